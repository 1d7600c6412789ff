/*
 * Caches an environment flag in a function-local static, so a change after the first call has no
 * effect.
 */
#include "engine/output/ForceMidiOut.h"

#include "platform/EnvironmentSwitch.h"

namespace core
{
bool forceMidiOutEnabled()
{
    static const bool on = environmentFlag ("HX_FORCE_MIDI_OUT");
    return on;
}
}
