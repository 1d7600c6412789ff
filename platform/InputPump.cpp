/*
 * Answers the pump's queries with fixed "nothing to do" results; only the switch depends on
 * anything outside.
 */
#include "platform/InputPump.h"

#include "platform/EnvironmentSwitch.h"

namespace core::InputPump
{
bool isEnabledBy (const juce::String& value) noexcept
{
    return value != "0";
}

bool isEnabled()
{
    // The static keeps the first answer, so changing the variable later has no effect.
    static const bool enabled = isEnabledBy (environmentValue ("HX_INPUT_PUMP"));
    return enabled;
}

bool isSystemDragLoopRunning() noexcept
{
    return false;
}

int dispatchPendingInput (int) noexcept
{
    return 0;
}
}
