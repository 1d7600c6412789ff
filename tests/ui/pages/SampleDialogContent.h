#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace plaxels::ui
{
/** A dialog content of a given size in one colour, with a Close button in its bottom-right
    corner that dismisses whichever dialog holds it. */
class SampleDialogContent : public juce::Component
{
public:
    SampleDialogContent (int width, int height, juce::Colour fill);
    ~SampleDialogContent() override;

    juce::Button& getCloseButton() noexcept { return closeButton; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    juce::Colour fill;
    juce::TextButton closeButton { "Close" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleDialogContent)
};
}
