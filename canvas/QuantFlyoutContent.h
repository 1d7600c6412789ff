#pragma once

#include "canvas/RailView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace Korvane
{
class PatternModel;

/** The QUANT flyout: the six quantise modes of a lane, the lane's own lit. */
class RailView::QuantFlyoutContent : public juce::Component
{
public:
    /** The size the rail gives the content. */
    static constexpr int preferredWidth = 202, preferredHeight = 68;

    /** Its buttons use the look given, which must outlive the content. */
    QuantFlyoutContent (PatternModel& model, juce::LookAndFeel& look);
    ~QuantFlyoutContent() override;

    /** After a choice has been stored; the rail closes the flyout from here through the
        message queue, after the click. */
    std::function<void()> onChosen;

    /** Binds it to a lane (clamped to 0..3) before an opening, and refreshes. */
    void setLane (int lane);
    int getLane() const noexcept { return lane; }
    /** Lights the lane's quantise mode. */
    void refresh();

    juce::Button& getButton (int mode) noexcept { return buttons[(size_t) juce::jlimit (0, 5, mode)]; }

    void resized() override;

private:
    void choose (int mode);

    PatternModel& model;
    int lane = 0;
    std::array<juce::TextButton, 6> buttons;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (QuantFlyoutContent)
};
}
