#pragma once

#include <juce_core/juce_core.h>

namespace Korvane
{
/** A 0..1 value as a whole percentage, halves rounded to even: 0.7 gives "70%", 0.125 "12%". */
juce::String formatPercent (float value);

/** A time without a space before its unit: below 10 ms with one decimal ("9.5ms"), below 1000 ms
    as whole milliseconds ("212ms"), from there as seconds with two decimals ("1.50s"). */
juce::String formatMilliseconds (float ms);
}
