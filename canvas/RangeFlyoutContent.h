#pragma once

#include "canvas/RailView.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace Korvane
{
class PatternModel;

/** The RANGE flyout: a lane's note range as a low note, moved by octaves, and a span of 1 to 5
    octaves; in curve draw mode a second row sets the range of the lane's pitch curve. Every
    change is stored in the document at once and the flyout stays open for more. */
class RailView::RangeFlyoutContent : public juce::Component
{
public:
    /** The size the rail gives the content, with or without the CURVE row. */
    static constexpr int preferredWidth = 430, heightWithoutCurveRow = 32, heightWithCurveRow = 70;

    /** Its buttons use the look given, which must outlive the content. */
    RangeFlyoutContent (PatternModel& model, juce::LookAndFeel& look);
    ~RangeFlyoutContent() override;

    /** Binds it to a lane (clamped to 0..3) before an opening and shows or hides the CURVE row. */
    void setLane (int lane, bool showCurveRow);
    /** Rereads the lane's ranges. */
    void refresh();

    int getLane() const noexcept { return lane; }
    bool showsCurveRow() const noexcept { return showCurveRow; }
    int preferredHeight() const noexcept { return showCurveRow ? heightWithCurveRow : heightWithoutCurveRow; }

    /** "<" (up false) or ">" of a row. */
    juce::Button& getOctaveButton (bool curveRow, bool up) noexcept;
    /** The span button 1..5 of a row. */
    juce::Button& getSpanButton (bool curveRow, int span) noexcept;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    struct Row
    {
        juce::TextButton down { "<" }, up { ">" };
        std::array<juce::TextButton, 5> spans;
        juce::Rectangle<int> noteBox;
        int low = 48;

        std::array<juce::TextButton*, 7> all() noexcept
        {
            return { &down, &up, &spans[0], &spans[1], &spans[2], &spans[3], &spans[4] };
        }
    };

    Row& rowFor (bool curveRow) noexcept { return curveRow ? curve : plaxels; }
    void shiftLowNote (bool curveRow, int semitones);
    void setSpan (bool curveRow, int octaves);
    void layoutRangeRow (Row&, juce::Rectangle<int> area);
    void paintRangeRow (juce::Graphics&, const Row&, const juce::String& caption, int y) const;

    PatternModel& model;
    int lane = 0;
    bool showCurveRow = false;
    Row plaxels, curve;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RangeFlyoutContent)
};
}
