#pragma once

#include "canvas/RailView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Korvane
{
/** A flyout's frame beside the rail: a black panel with a border and header in the accent
    colour around one content, which stays owned by the rail. */
class RailView::Flyout : public juce::Component
{
public:
    /** Height the frame adds to its content: the header above and the margin below. */
    static constexpr int headerAndMargin = 34;

    /** Shows the content as its child; the frame is as wide as the content size given and as
        high as it plus the header and margin, so the content keeps its height. */
    Flyout (juce::String title, juce::Component& content, juce::Colour accent, int contentWidth, int contentHeight);
    /** Gives the content back: it is removed, not deleted. */
    ~Flyout() override;

    /** Escape without Shift, Ctrl or Alt. The rail closes the flyout from here only through the
        message queue, never inside the key handler. */
    std::function<void()> onDismiss;

    juce::Component& getContent() const noexcept { return content; }

    void paint (juce::Graphics&) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    juce::String title;
    juce::Component& content;
    juce::Colour accent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Flyout)
};
}
