#pragma once

#include <juce_core/juce_core.h>

namespace plaxels::test
{
/** Collects the lines written through juce::Logger while it is alive, instead of printing them. */
class CapturedLog : public juce::Logger
{
public:
    CapturedLog() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~CapturedLog() override { juce::Logger::setCurrentLogger (previous); }

    void logMessage (const juce::String& message) override { lines.add (message); }

    /** The lines so far, and forgets them. */
    juce::StringArray take()
    {
        auto taken = lines;
        lines.clear();
        return taken;
    }

    juce::StringArray lines;

private:
    juce::Logger* previous;

    JUCE_DECLARE_NON_COPYABLE (CapturedLog)
};
}
