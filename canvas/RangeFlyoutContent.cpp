/*
 * Edits the note ranges of one lane through two rows of buttons, one for notes and one for the
 * curve. Each click copies the lane's settings from the model, changes one pair of notes in the
 * copy, stores the whole copy and then calls refresh, which rereads the model. The rows keep just
 * the low note and the toggle states for display, so the model holds the actual range. Call
 * setLane before showing it for another lane.
 */
#include "canvas/RangeFlyoutContent.h"

#include "canvas/RailText.h"
#include "editor/HudTheme.h"
#include "processor/document/PatternModel.h"

namespace Korvane
{
namespace HudTheme = core::HudTheme;

namespace
{
constexpr int captionWidth = 68, octaveButtonWidth = 30, noteBoxWidth = 54, octavesGap = 72, spanButtonWidth = 32,
              rowHeight = 32, rowGap = 6, octave = 12;

/** The row's pair of notes in a lane's settings. */
std::pair<std::int32_t&, std::int32_t&> rangeOf (ColourConfig& config, bool curveRow)
{
    if (curveRow)
        return { config.curveLow, config.curveHigh };

    return { config.noteLow, config.noteHigh };
}
}

RailView::RangeFlyoutContent::RangeFlyoutContent (PatternModel& document, juce::LookAndFeel& look)
    : model (document)
{
    for (const auto curveRow : { false, true })
    {
        auto& row = rowFor (curveRow);
        row.down.onClick = [this, curveRow] { shiftLowNote (curveRow, -octave); };
        row.up.onClick = [this, curveRow] { shiftLowNote (curveRow, octave); };

        // k is the span in octaves, captured by value, and the button for it sits at index k - 1.
        for (int k = 1; k <= (int) row.spans.size(); ++k)
        {
            row.spans[(size_t) k - 1].setButtonText (juce::String (k));
            row.spans[(size_t) k - 1].onClick = [this, curveRow, k] { setSpan (curveRow, k); };
        }

        for (auto* button : row.all())
        {
            button->setLookAndFeel (&look);
            addAndMakeVisible (*button);
        }
    }

    // Fills the rows from lane 0 and hides the curve buttons, so the model must be readable at
    // construction.
    setLane (0, false);
}

RailView::RangeFlyoutContent::~RangeFlyoutContent()
{
    // Detaches the shared look before the buttons that point to it are destroyed.
    for (auto* row : { &plaxels, &curve })
        for (auto* button : row->all())
            button->setLookAndFeel (nullptr);
}

juce::Button& RailView::RangeFlyoutContent::getOctaveButton (bool curveRow, bool up) noexcept
{
    auto& row = rowFor (curveRow);
    return up ? row.up : row.down;
}

juce::Button& RailView::RangeFlyoutContent::getSpanButton (bool curveRow, int span) noexcept
{
    // Out-of-range spans are clamped before indexing: 0 gives the first button and 9 the fifth.
    return rowFor (curveRow).spans[(size_t) juce::jlimit (1, 5, span) - 1];
}

// Changes visibility and values but not bounds. The curve buttons are placed by the next resized,
// which follows when the owner applies a changed preferredHeight().
void RailView::RangeFlyoutContent::setLane (int newLane, bool showCurve)
{
    lane = juce::jlimit (0, PatternModel::numColours - 1, newLane);
    showCurveRow = showCurve;

    for (auto* button : curve.all())
        button->setVisible (showCurveRow);

    refresh();
}

void RailView::RangeFlyoutContent::refresh()
{
    const auto& config = model.getColourConfig (lane);
    plaxels.low = config.noteLow;
    curve.low = config.curveLow;

    for (auto [row, span] : { std::pair { &plaxels, octaveSpan (config.noteLow, config.noteHigh) },
                              std::pair { &curve, octaveSpan (config.curveLow, config.curveHigh) } })
        for (int k = 1; k <= (int) row->spans.size(); ++k)
            row->spans[(size_t) k - 1].setToggleState (k == span, juce::dontSendNotification);

    repaint();
}

void RailView::RangeFlyoutContent::shiftLowNote (bool curveRow, int semitones)
{
    auto config = model.getColourConfig (lane);
    auto [low, high] = rangeOf (config, curveRow);

    // The span stays whole octaves even when the stored range was not, and a shift stops at
    // either end of the MIDI range.
    const auto span = octave * octaveSpan (low, high);
    // With a span of 24, a low note of 4 shifted down by 12 stops at 0 rather than -8, and high
    // becomes 24. Shifting up again then gives 12, not 4.
    low = juce::jlimit (0, ColourConfig::maxNote - span, low + semitones);
    high = juce::jmin (low + span, ColourConfig::maxNote);

    model.setColourConfig (lane, config);
    refresh();
}

void RailView::RangeFlyoutContent::setSpan (bool curveRow, int octaves)
{
    auto config = model.getColourConfig (lane);
    auto [low, high] = rangeOf (config, curveRow);

    const auto span = octave * octaves;
    // The low note stays where it is if the new span fits above it, otherwise it moves down. Five
    // octaves are 60 semitones, so low ends at maxNote - 60 at most.
    low = juce::jlimit (0, ColourConfig::maxNote - span, low);
    high = low + span;

    model.setColourConfig (lane, config);
    refresh();
}

void RailView::RangeFlyoutContent::resized()
{
    auto area = getLocalBounds();
    layoutRangeRow (plaxels, area.removeFromTop (rowHeight));

    if (showCurveRow)
    {
        // The two rows and the gap add up to 32 + 6 + 32 = 70, which must stay equal to
        // heightWithCurveRow.
        area.removeFromTop (rowGap);
        layoutRangeRow (curve, area.removeFromTop (rowHeight));
    }
}

void RailView::RangeFlyoutContent::layoutRangeRow (Row& row, juce::Rectangle<int> area)
{
    // The columns end at 68, 98, 152, 182, 254 and, after five span buttons, 414, which fits the
    // preferred width of 430. The note box has no component of its own; its rectangle is kept for
    // painting.
    area.removeFromLeft (captionWidth);
    row.down.setBounds (area.removeFromLeft (octaveButtonWidth));
    row.noteBox = area.removeFromLeft (noteBoxWidth);
    row.up.setBounds (area.removeFromLeft (octaveButtonWidth));
    area.removeFromLeft (octavesGap);

    for (auto& button : row.spans)
        button.setBounds (area.removeFromLeft (spanButtonWidth));
}

void RailView::RangeFlyoutContent::paint (juce::Graphics& g)
{
    paintRangeRow (g, plaxels, "PLAXELS", 0);

    // This offset must match the one resized uses for the second row, or the caption leaves its
    // buttons.
    if (showCurveRow)
        paintRangeRow (g, curve, "CURVE", rowHeight + rowGap);
}

void RailView::RangeFlyoutContent::paintRangeRow (juce::Graphics& g, const Row& row, const juce::String& caption,
                                                  int y) const
{
    const auto captionColour = HudTheme::text.withAlpha ((juce::uint8) 0xB2);
    g.setFont (HudTheme::hudFont (10.5f, false));
    g.setColour (captionColour);
    g.drawText (caption, juce::Rectangle<int> (0, y, captionWidth, rowHeight), juce::Justification::centredLeft, false);

    g.setColour (HudTheme::text.withAlpha ((juce::uint8) 0x0F));
    g.fillRoundedRectangle (row.noteBox.toFloat(), 7.0f);
    g.setColour (HudTheme::text);
    g.setFont (HudTheme::hudFont (13.0f, true));
    g.drawText (noteName (row.low), row.noteBox, juce::Justification::centred, false);

    g.setColour (captionColour);
    g.setFont (HudTheme::hudFont (10.5f, false));
    // Starts at 152 + 36 = 188 and is 66 wide, so the text area ends at 254, where the first span
    // button begins.
    g.drawText ("OCTAVES", juce::Rectangle<int> (row.noteBox.getRight() + 36, y, 66, rowHeight),
                juce::Justification::centredLeft, false);
}
}
