/*
 * Edits a working copy of one scale segment in a popup that is drawn and hit-tested from the same
 * rectangles. A tap that changes the copy ends in commit, which reports the whole segment to the
 * owner and repaints; the delete callbacks go straight to the owner. Tuning index 0 uses sixteen
 * fixed scales and a piano keyboard held as a pitch-class mask, while other indexes use the
 * tuning's modes and a degree mask. Picking a scale or root resets both masks, so hand-picked
 * notes last only until then.
 */
#include "tuning/SegmentEditor.h"

#include "editor/HudTheme.h"
#include "engine/music/ScaleTables.h"
#include "engine/music/TunedPitch.h"
#include "engine/music/TuningRegistry.h"

#include <cmath>

namespace core
{
namespace
{
const juce::Colour background { 0xFF1E1E1E }, cellFill { 0xFF2A2A2A }, cellOutline { 0x99555555 }, labelGrey { 0xFF808080 };
// The sections stack without overlapping: four scale rows end at 120, three root rows at 214, two
// bar rows at 284, the keyboard at 330 and the user-tuning buttons at 360, which needs the taller
// userTuningHeight. The label positions in paint, 126 and 220, sit 16 px above rootTop and barsTop
// and must move with them.
constexpr int numScaleCells = 16, numRoots = 12, cellsPerRow = 4, cellHeight = 24;
constexpr int scaleTop = 24, rootTop = 142, barsTop = 236, keyboardTop = 290, keyboardHeight = 40, buttonsTop = 336;

constexpr int whitePitchClasses[] = { 0, 2, 4, 5, 7, 9, 11 };
constexpr int blackPitchClasses[] = { 1, 3, 6, 8, 10 };
// Centres of the black keys, counted in white-key widths from the left edge: with keys 0.6 wide,
// the first one spans 0.4 to 1.0.
constexpr float blackPositions[] = { 0.7f, 1.7f, 3.7f, 4.7f, 5.7f };

/** The key colour of a selected key: the accent brightened and saturated. */
juce::Colour selectedKey (bool root)
{
    auto colour = HudTheme::accent.brighter (0.2f).withSaturation (0.8f);

    if (root)
        colour = colour.brighter (0.3f);

    return colour.withAlpha ((juce::uint8) 0xD9);
}
}

// A length missing from barsChoices is replaced by its nearest choice here, so a segment of 5 bars
// opens as 4 and is reported as 4 by the first commit, even when that tap changed only the root.
ScaleSequencerStrip::SegmentEditor::SegmentEditor (const ScaleSegment& segment, int tuning, int index, bool deletable)
    : tuningIndex (tuning),
      segmentIndex (index),
      canDelete (deletable),
      scale (segment.scaleType),
      root (segment.root),
      pitchClassMask (segment.pitchClassMask),
      barsChoice (barsChoiceFor (segment.bars)),
      useDegreeMask (segment.useDegreeMask),
      degreeMask (segment.degreeMask)
{
}

ScaleSequencerStrip::SegmentEditor::~SegmentEditor() = default;

int ScaleSequencerStrip::SegmentEditor::barsChoiceFor (int bars)
{
    int best = 0;

    // The strict comparison keeps the earlier choice on a tie: 10 bars lie 2 away from both 8 and
    // 12 and give 8, while 100 gives 16.
    for (int i = 1; i < (int) barsChoices.size(); ++i)
        if (std::abs (barsChoices[(size_t) i] - bars) < std::abs (barsChoices[(size_t) best] - bars))
            best = i;

    return best;
}

int ScaleSequencerStrip::SegmentEditor::scaleChoiceCount() const
{
    if (tuningIndex == 0)
        return numScaleCells;

    return juce::jmin (numScaleCells, (int) tuningAt (tuningIndex).modes.size());
}

bool ScaleSequencerStrip::SegmentEditor::isUserTuning() const
{
    return ::isUserTuningIndex (tuningIndex);
}

void ScaleSequencerStrip::SegmentEditor::commit()
{
    // The callback must leave this editor alive, because repaint still runs on it afterwards.
    if (onCommit)
        onCommit (root, scale, barsChoices[(size_t) barsChoice], pitchClassMask, useDegreeMask, degreeMask);

    repaint();
}

//==============================================================================
int ScaleSequencerStrip::SegmentEditor::cellWidth() const noexcept
{
    return (getWidth() - 16) / cellsPerRow;
}

juce::Rectangle<int> ScaleSequencerStrip::SegmentEditor::scaleCell (int i) const
{
    // Cells run left to right, then down: at 290 px a cell is 68 px wide, and cell 6 is column 2
    // of row 1, at x 144 and y 48.
    return { 8 + (i % cellsPerRow) * cellWidth(), scaleTop + cellHeight * (i / cellsPerRow), cellWidth(), cellHeight };
}

juce::Rectangle<int> ScaleSequencerStrip::SegmentEditor::rootCell (int i) const
{
    return scaleCell (i).withY (rootTop + cellHeight * (i / cellsPerRow));
}

juce::Rectangle<int> ScaleSequencerStrip::SegmentEditor::barsCell (int i) const
{
    return scaleCell (i).withY (barsTop + cellHeight * (i / cellsPerRow));
}

juce::Rectangle<int> ScaleSequencerStrip::SegmentEditor::keyboardBounds() const
{
    return { 8, keyboardTop, getWidth() - 16, keyboardHeight };
}

juce::Rectangle<int> ScaleSequencerStrip::SegmentEditor::deleteBounds() const
{
    return { getWidth() - 48, 8, 40, 14 };
}

juce::Rectangle<int> ScaleSequencerStrip::SegmentEditor::saveModeBounds() const
{
    return { 8, buttonsTop, (getWidth() - 16) / 2 - 2, cellHeight };
}

juce::Rectangle<int> ScaleSequencerStrip::SegmentEditor::deleteModeBounds() const
{
    return { (getWidth() - 16) / 2 + 10, buttonsTop, (getWidth() - 16) / 2 - 2, cellHeight };
}

//==============================================================================
void ScaleSequencerStrip::SegmentEditor::paint (juce::Graphics& g)
{
    g.fillAll (background);
    g.setColour (HudTheme::accent);
    g.drawRect (getLocalBounds(), 2);

    const auto inner = getWidth() - 16;
    const auto label = [&g] (const juce::String& text, juce::Rectangle<int> box)
    {
        g.setColour (labelGrey);
        g.setFont (HudTheme::hudFont (11.0f, false));
        g.drawText (text, box, juce::Justification::centredLeft, true);
    };

    const auto cell = [&g] (const juce::String& text, juce::Rectangle<int> area, bool selected)
    {
        const auto box = juce::Rectangle<float> ((float) area.getX() + 1.0f, (float) area.getY() + 1.0f,
                                                 (float) juce::jmax (area.getWidth() - 2, 0), 22.0f);
        g.setColour (selected ? HudTheme::accent : cellFill);
        g.fillRoundedRectangle (box, 2.0f);
        g.setColour (cellOutline);
        g.drawRoundedRectangle (box, 2.0f, 0.5f);
        g.setColour (selected ? juce::Colours::black : juce::Colours::white);
        g.setFont (HudTheme::hudFont (10.0f, false));
        g.drawText (text, box, juce::Justification::centred, true);
    };

    label ("SCALE", { 8, 8, inner - 40, 14 });

    const auto del = deleteBounds().toFloat();
    g.setColour (canDelete ? juce::Colour (0xFF882222) : juce::Colour (0x66442222));
    g.fillRoundedRectangle (del, 2.0f);
    g.setColour (canDelete ? juce::Colours::white : labelGrey.withAlpha ((juce::uint8) 0x80));
    g.setFont (HudTheme::hudFont (10.0f, true));
    g.drawText ("DEL", del, juce::Justification::centred, false);

    const auto& tuning = tuningAt (tuningIndex);

    for (int i = 0; i < scaleChoiceCount(); ++i)
        cell (tuningIndex == 0 ? juce::String (scaleInfo (i).shortName) : tuning.modes[(size_t) i].shortName, scaleCell (i), i == scale);

    label ("ROOT", { 8, 126, inner, 14 });

    for (int i = 0; i < numRoots; ++i)
        cell (noteNames[(size_t) i], rootCell (i), i == root);

    label ("BARS", { 8, 220, inner, 14 });

    for (int i = 0; i < (int) barsChoices.size(); ++i)
        cell (juce::String (barsChoices[(size_t) i]), barsCell (i), i == barsChoice);

    if (tuningIndex == 0)
        paintPianoKeys (g, keyboardBounds().toFloat());
    else
        paintDegreeKeyboard (g, keyboardBounds().toFloat(), tuningIndex, root, scale, HudTheme::accent, 1.0f, {}, useDegreeMask,
                             degreeMask, HudTheme::accent);

    if (! isUserTuning())
        return;

    const auto button = [&g] (juce::Rectangle<int> area, const juce::String& text, bool enabled)
    {
        const auto box = area.toFloat();
        const auto outline = enabled ? HudTheme::accent : labelGrey.withAlpha ((juce::uint8) 0x80);
        g.setColour (enabled ? HudTheme::accent.withAlpha ((juce::uint8) 0x38) : juce::Colours::white.withAlpha ((juce::uint8) 0x0D));
        g.fillRoundedRectangle (box, 3.0f);
        g.setColour (outline);
        g.drawRoundedRectangle (box, 3.0f, 1.0f);
        g.setFont (HudTheme::hudFont (10.0f, true));
        g.drawText (text, box, juce::Justification::centred, false);
    };

    // Each button is lit by the state that mouseDown checks before acting: a degree mask to save,
    // or more than one mode so that a deletion leaves one.
    button (saveModeBounds(), "SAVE AS MODE", useDegreeMask);
    button (deleteModeBounds(), "DEL MODE", scaleChoiceCount() > 1);
}

void ScaleSequencerStrip::SegmentEditor::paintPianoKeys (juce::Graphics& g, juce::Rectangle<float> area) const
{
    g.setColour (juce::Colour (0xFF0A0A18));
    g.fillRoundedRectangle (area, 2.0f);

    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto kw = w / 7.0f;
    // A negative mask means that no notes were picked by hand and the scale decides; zero is a
    // real mask with no notes. Mask 145 has bits 0, 4 and 7 set and lights those three pitch
    // classes.
    const auto selected = [this] (int pc)
    {
        return pitchClassMask >= 0 ? ((pitchClassMask >> pc) & 1) != 0 : isNoteInScale (pc, root, scale);
    };

    for (int i = 0; i < 7; ++i)
    {
        const auto pc = whitePitchClasses[i];
        const juce::Rectangle<float> key (x + (float) i * kw + 0.5f, y + 0.5f, juce::jmax (kw - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f));

        if (selected (pc))
        {
            g.setColour (selectedKey (pc == root));
            g.fillRect (key);
        }

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x80));
        g.drawRect (key, 1.0f);

        if (pc == root)
        {
            const auto d = juce::jmin (4.0f, kw * 0.25f);
            g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0xE6));
            g.fillEllipse (x + (float) i * kw + kw / 2.0f - d / 2.0f, y + h - d - 2.0f, d, d);
        }
    }

    // Black keys come after the white ones because they overlap them; togglePitchClassAt repeats
    // the 0.6 factors and must change with them.
    const auto bw = kw * 0.6f, bh = h * 0.6f;

    for (int i = 0; i < 5; ++i)
    {
        const juce::Rectangle<float> key (x + kw * blackPositions[i] - bw / 2.0f + 0.5f, y + 0.5f, juce::jmax (bw - 1.0f, 0.0f),
                                          juce::jmax (bh - 1.0f, 0.0f));
        // The opaque base goes down first, since the selected colour is translucent and would let
        // the white keys show through.
        g.setColour (juce::Colour (0xFF1A1A2A));
        g.fillRect (key);

        if (selected (blackPitchClasses[i]))
        {
            g.setColour (selectedKey (false));
            g.fillRect (key);
        }

        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x66));
        g.drawRect (key, 1.0f);
    }
}

//==============================================================================
void ScaleSequencerStrip::SegmentEditor::startScale (int newScale, int newRoot)
{
    // A new scale or root discards the notes picked by hand.
    scale = newScale;
    root = newRoot;
    pitchClassMask = -1;
    useDegreeMask = false;
    degreeMask = 0;
    commit();
}

// Areas are tested in turn and the first hit ends the handling, so a tap causes at most one
// change. When canDelete is false a tap on DEL falls through, but no later area reaches up that
// far.
void ScaleSequencerStrip::SegmentEditor::mouseDown (const juce::MouseEvent& event)
{
    const auto p = event.getPosition();

    if (canDelete && deleteBounds().contains (p))
    {
        if (onDelete)
            onDelete();

        return;
    }

    for (int i = 0; i < scaleChoiceCount(); ++i)
        if (scaleCell (i).contains (p))
            return startScale (i, root);

    for (int i = 0; i < numRoots; ++i)
        if (rootCell (i).contains (p))
            return startScale (scale, i);

    for (int i = 0; i < (int) barsChoices.size(); ++i)
    {
        if (barsCell (i).contains (p))
        {
            barsChoice = i;
            commit();
            return;
        }
    }

    if (isUserTuning() && saveModeBounds().contains (p))
    {
        // A result of -1 means nothing to save, no handler bound or no mode made, and leaves the
        // segment as it was. Otherwise the editor switches to the new mode and clears the masks,
        // since the mode now carries the picked degrees.
        if (const auto mode = useDegreeMask && onSaveMode ? onSaveMode (root, degreeMask) : -1; mode >= 0)
        {
            scale = mode;
            pitchClassMask = -1;
            useDegreeMask = false;
            degreeMask = 0;
            commit();
        }

        return;
    }

    if (isUserTuning() && deleteModeBounds().contains (p))
    {
        // The strip deletes this editor once the mode is gone.
        if (scaleChoiceCount() > 1 && onDeleteMode)
            onDeleteMode (scale);

        return;
    }

    const auto keyboard = keyboardBounds().toFloat();
    const auto x = (float) p.x, y = (float) p.y;

    if (y < keyboard.getY() || y >= keyboard.getBottom())
        return;

    if (tuningIndex != 0 && x >= keyboard.getX() && x < keyboard.getRight())
        toggleDegreeAt (x);
    else if (tuningIndex == 0 && x >= keyboard.getX() && x < (float) getWidth() - 8.0f)
        togglePitchClassAt (x, y);
}

// Turns x into a fraction of the keyboard, then into cents within one period, and flips the degree
// found there. With five degrees 240 cents apart and a period of 1200, a tap in the middle is 600
// cents and hits degree 2, at 480.
void ScaleSequencerStrip::SegmentEditor::toggleDegreeAt (float x)
{
    const auto keyboard = keyboardBounds().toFloat();
    const auto f = (x - keyboard.getX()) / keyboard.getWidth();
    const auto& definition = tuningAt (tuningIndex).definition;
    // The clamp keeps the loop's indexes into cents between 0 and maxDegrees - 1, whatever count
    // the definition holds.
    const auto n = juce::jlimit (1, TuningDefinition::maxDegrees, definition.degreeCount);
    const auto period = definition.period > 0.0 ? definition.period : 1200.0;
    int degree = 0;

    // With ascending cents, going down from the top finds the last degree at or below the tap, so
    // a key reaches from its own cents to the next degree's; degree 0 is the fallback.
    for (int d = n - 1; d >= 0; --d)
    {
        if (definition.cents[(size_t) d] <= period * f)
        {
            degree = d;
            break;
        }
    }

    // The first tap starts from the degrees of the mode.
    if (! useDegreeMask)
    {
        degreeMask = tuningDegreeMask (tuningIndex, root, scale);
        useDegreeMask = true;
    }

    degreeMask ^= std::uint64_t { 1 } << degree;
    commit();
}

void ScaleSequencerStrip::SegmentEditor::togglePitchClassAt (float x, float y)
{
    const auto keyboard = keyboardBounds().toFloat();
    const auto kw = keyboard.getWidth() / 7.0f, bw = kw * 0.6f;
    auto pc = -1;

    // Black keys are tried first, as they lie over the white ones in the upper 60% of the
    // keyboard; below that a tap means a white key.
    for (int i = 0; i < 5 && pc < 0; ++i)
    {
        const auto left = keyboard.getX() + kw * blackPositions[i] - bw / 2.0f;

        if (x >= left && x < left + bw && y < keyboard.getY() + keyboard.getHeight() * 0.6f)
            pc = blackPitchClasses[i];
    }

    // At 290 px a white key is about 39.1 px wide, so a tap 100 px from the keyboard's left gives
    // index 2 and pitch class 4. The cap at 6 covers rounding at the right edge.
    if (pc < 0)
        pc = whitePitchClasses[juce::jmin (6, (int) std::floor ((x - keyboard.getX()) / kw))];

    // The first tap starts from the notes of the scale.
    const auto mask = pitchClassMask >= 0 ? pitchClassMask : scaleMaskFor (root, scale);
    // XOR adds a missing pitch class or removes a present one: mask 145 with pitch class 4 becomes
    // 129.
    pitchClassMask = mask ^ (1 << pc);
    commit();
}
}
