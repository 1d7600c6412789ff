#pragma once

#include <memory>

namespace core::dsp
{
/** The decoded recordings of the sampled piano; immutable once built and shared. */
class PianoBank
{
public:
    PianoBank() = default;

private:
    PianoBank (const PianoBank&) = delete;
    PianoBank& operator= (const PianoBank&) = delete;
};

/** The process-wide bank of the embedded piano recordings, decoded on first use; empty when
    none can be built. */
std::shared_ptr<const PianoBank> sharedPianoBank();
}
