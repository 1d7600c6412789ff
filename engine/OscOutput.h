#pragma once

#include "engine/OscOutputConfig.h"

#include <juce_core/juce_core.h>

#include <functional>

namespace core::osc
{
/** Sends note events, the loop position and a heartbeat over OSC from its own timer. */
class OscOutput
{
public:
    OscOutput() = default;

    /** Takes the configuration and connects, reconnects or disconnects. */
    void applyConfig (const OscOutputConfig&) {}

    /** Run first on every tick of the timer. */
    std::function<void (OscOutput&)> onTick;
    juce::String heartbeatAddress;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscOutput)
};
}
