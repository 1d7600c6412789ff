/*
 * Appends call lines, dropping the first when a new one exceeds the cap, and counts lines by
 * prefix.
 */
#include "editor/CallLog.h"

namespace core::ui
{
void CallLog::record (const juce::String& call)
{
    calls.add (call);

    if (calls.size() > maxCalls)
        calls.remove (0);
}

int CallLog::countCalls (const juce::String& prefix) const
{
    int count = 0;

    for (const auto& call : calls)
        count += call.startsWith (prefix) ? 1 : 0;

    return count;
}
}
