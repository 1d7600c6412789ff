#pragma once

#include <juce_core/juce_core.h>

namespace core::osc
{
/** All OSC output settings, a plain value. */
struct OscOutputConfig
{
    /** Replaces the settings from an OscOutput element; any other element changes nothing. */
    void fromXml (const juce::XmlElement&) {}
};
}
