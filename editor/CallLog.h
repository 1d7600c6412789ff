#pragma once

#include <juce_core/juce_core.h>

namespace core::ui
{
/** The calls a view's owner made, one line each, so that tests and the UI test host's report can
    see what the view was asked. */
class CallLog
{
public:
    /** The log keeps at most this many lines, dropping the oldest: owners call some views on
        every timer tick. */
    static constexpr int maxCalls = 256;

    /** Appends a call to the log. */
    void record (const juce::String& call);

    /** The calls so far, oldest first. */
    const juce::StringArray& getCalls() const noexcept { return calls; }
    /** How many logged calls begin with the text. */
    int countCalls (const juce::String& prefix) const;

private:
    juce::StringArray calls;
};
}
