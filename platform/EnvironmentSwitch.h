#pragma once

#include <juce_core/juce_core.h>

namespace core
{
/** The value of an environment variable, or an empty string when it is not set.
    Unset and empty are the same to every caller: both mean "off". */
juce::String environmentValue (const char* name);

/** Reads a decimal integer the way the C library's atoi does: optional leading white space
    and sign, then the leading digits; text without digits gives 0. Values beyond the int range
    saturate instead of overflowing. */
int parseLeadingInteger (const juce::String& text) noexcept;

/** True when the variable is set and its value, read by parseLeadingInteger, is not 0. */
bool environmentFlag (const char* name);
}
