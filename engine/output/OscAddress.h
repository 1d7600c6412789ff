#pragma once

#include <juce_core/juce_core.h>

namespace core::osc
{
/** "/hx/" + word + "/" + kind + "/" + index + "/" + event, e.g. "/hx/plaxels/color/2/hit". */
juce::String oscEventAddress (const juce::String& word, const juce::String& kind, int index, const juce::String& event);

/** A route template with each "{i}" replaced by index and each "{i+N}" / "{i-N}" by index + N
    (N saturates to the int range; the sum to the int64 range). Other braces and an unclosed
    "{" are kept as written. */
juce::String expandRouteAddress (const juce::String& addressTemplate, int index);
}
