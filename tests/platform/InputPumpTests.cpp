/*
 * Checks the switch that turns the input pump off: first the rule for its text, on plain strings,
 * then the reading of HX_INPUT_PUMP from the environment, which sticks for the life of the
 * process.
 */
#include "platform/InputPump.h"
#include "support/ScopedEnvironment.h"

#include <gtest/gtest.h>

using plaxels::test::ScopedEnvironment;

TEST (InputPump, OnlyAValueOfExactlyZeroTurnsItOff)
{
    const std::pair<const char*, bool> cases[] = {
        { "", true }, { "0", false }, { "1", true }, { "00", true }, { " 0", true }, { "0 ", true }, { "off", true },
    };

    for (const auto& [value, enabled] : cases)
        EXPECT_EQ (core::InputPump::isEnabledBy (value), enabled) << '"' << value << '"';
}

TEST (InputPump, TheSwitchIsReadOncePerProcess)
{
    {
        // This must be the first isEnabled call of the process, because an earlier one would
        // already have fixed the answer.
        const ScopedEnvironment off ({ { "HX_INPUT_PUMP", "0" } });
        EXPECT_FALSE (core::InputPump::isEnabled());
    }

    EXPECT_FALSE (core::InputPump::isEnabled()) << "unset later, it keeps its first reading";

    // X delivers its events through JUCE's own loop: nothing to pump, no system drag loop.
    EXPECT_EQ (core::InputPump::dispatchPendingInput (core::InputPump::maxMessagesPerTick), 0);
    EXPECT_FALSE (core::InputPump::isSystemDragLoopRunning());
}
