#pragma once

#include <juce_core/juce_core.h>

namespace core::osc
{
/** A user-defined destination for a 0..1 value: an address template and the range the value is
    mapped onto. */
struct Route
{
    /** Address template with "{i}" / "{i+N}" placeholders; empty = the built-in address applies. */
    juce::String address;
    /** Sent for input 0. */
    float min = 0.0f;
    /** Sent for input 1; below min reverses the mapping. */
    float max = 1.0f;
    /** Sends an int32 (rounded, halves to even) instead of a float32. */
    bool isInt = false;

    bool operator== (const Route& other) const noexcept
    {
        return address == other.address && min == other.min && max == other.max && isInt == other.isInt;
    }
};
}
