#pragma once

#include "editor/CallLog.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace core::ui
{
/** Stands in for a view that is not built yet: it paints its class name in a faint frame and
    keeps the calls its owner makes, one line each, so that tests and a curious user can see what
    the view was asked. The real view later takes its place under the same class name. */
class PlaceholderView : public juce::Component,
                        public CallLog
{
public:
    /** The name is painted on line nameLine of the frame, so that views stacked over each
        other stay readable. */
    explicit PlaceholderView (const juce::String& className, int nameLine = 0);
    ~PlaceholderView() override;

    void paint (juce::Graphics&) override;

protected:
    /** A second line painted under the name; empty by default. */
    virtual juce::String statusText() const { return {}; }

private:
    juce::String className;
    int nameLine;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaceholderView)
};
}
