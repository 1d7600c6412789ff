#include "engine/PianoBank.h"

namespace core::dsp
{
std::shared_ptr<const PianoBank> sharedPianoBank()
{
    return {};
}
}
