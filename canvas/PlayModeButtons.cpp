/*
 * Lets the user pick the play mode, for all colours together or for each colour, and shows the
 * moving playheads inside the mode glyphs. A tap on a segment or chip goes to setPlayMode or
 * setPerColour, which write to the PatternModel and end in afterEdit, where the controls are
 * refreshed and the listeners told. The modes are not kept here but read from the model whenever
 * they are needed. Playhead phases are pushed in from outside and cause a repaint only after a
 * large enough move. The size class decides whether the segmented controls or their compact chips
 * are visible.
 */
#include "canvas/PlayModeButtons.h"

#include "editor/HudTheme.h"
#include "engine/playback/PlaybackEngine.h"
#include "processor/document/PatternModel.h"
#include "processor/document/ValueClamps.h"

#include <cmath>

namespace Korvane
{
namespace HudTheme = core::HudTheme;

namespace
{
constexpr int numModes = 4;

// Indexed by the value of PlayMode, as are the segments of modeControl, so the order has to follow
// the enum.
const char* const modeTooltips[numModes] = {
    "Forward: play the pattern left to right",
    "Reverse: play the pattern right to left",
    "Pendulum: bounce back and forth at the loop edges",
    "Probability: shuffle the step order every loop",
};

// Limits before the cast, so no index gives a value outside the enum: -1 becomes Forward and 7
// becomes Probability.
PlayMode modeAt (int index) noexcept
{
    return (PlayMode) juce::jlimit (0, numModes - 1, index);
}

// The callers store a phase only when this returns true. Small moves therefore add up against the
// last stored value until they reach phaseStep, and a slow playhead is still shown moving.
bool movedEnough (float from, float to) noexcept
{
    return std::abs (to - from) >= PlayModeButtons::phaseStep;
}
}

//==============================================================================
void PlayModeButtons::Chip::mouseEnter (const juce::MouseEvent&)
{
    hovered = true;
    repaint();
}

void PlayModeButtons::Chip::mouseExit (const juce::MouseEvent&)
{
    hovered = false;
    repaint();
}

// Acts on the press, without waiting for the release.
void PlayModeButtons::Chip::mouseDown (const juce::MouseEvent&)
{
    if (onTap)
        onTap();
}

void PlayModeButtons::Chip::paint (juce::Graphics& g)
{
    // The pill is one pixel smaller than the chip and starts at 0.5, so it keeps half a pixel from
    // each edge. A chip 28 wide gets a pill from 0.5 to 27.5, and the limit stops an empty chip
    // from giving a negative size.
    const auto w = (float) juce::jmax (getWidth() - 1, 0), h = (float) juce::jmax (getHeight() - 1, 0);
    const juce::Rectangle<float> pill (0.5f, 0.5f, w, h);

    g.setColour (HudTheme::withAlpha (HudTheme::text, hovered ? 0.09f : 0.055f));
    g.fillRoundedRectangle (pill, h * 0.5f);
    paintContent (g, pill);
}

// Uses only the pill's size and takes its origin to be 0.5, 0.5 as paint sets it. A box 20 wide in
// a pill 27 wide starts at 3.5 + 0.5 = 4.
juce::Rectangle<float> PlayModeButtons::Chip::centredBox (juce::Rectangle<float> pill, float width, float height) noexcept
{
    return { (pill.getWidth() - width) * 0.5f + 0.5f, (pill.getHeight() - height) * 0.5f + 0.5f, width, height };
}

juce::String PlayModeButtons::ScopeChip::getTooltip()
{
    return "Play mode for all colours, or one per colour (tap to switch)";
}

void PlayModeButtons::ScopeChip::paintContent (juce::Graphics& g, juce::Rectangle<float> pill)
{
    if (paintGlyph)
        paintGlyph (g, centredBox (pill, 20.0f, 13.0f));
}

juce::String PlayModeButtons::CycleChip::getTooltip()
{
    return juce::String ("Play mode: ") + playModeName (getMode ? getMode() : PlayMode::Forward) + " (tap for the next)";
}

void PlayModeButtons::CycleChip::paintContent (juce::Graphics& g, juce::Rectangle<float> pill)
{
    paintPlayModeGlyph (g, centredBox (pill, 26.0f, 11.0f), getMode ? getMode() : PlayMode::Forward,
                        getColour ? getColour() : HudTheme::text, getPhase ? getPhase() : -1.0f);
}

//==============================================================================
PlayModeButtons::PlayModeButtons (PatternModel& modelToEdit) : model (modelToEdit)
{
    modeControl.setName ("playMode");
    modeControl.setPillStyle();
    // The number of strings sets the number of segments. They are empty because glyphs are drawn
    // in place of labels.
    modeControl.setSegments ({ "", "", "", "" });

    for (int i = 0; i < numModes; ++i)
    {
        modeControl.setSegmentTooltip (i, modeTooltips[i]);
        // The mode is captured by value, so each segment keeps its own after the loop has moved
        // on.
        modeControl.setSegmentGlyph (i, [this, mode = modeAt (i)] (juce::Graphics& g, juce::Rectangle<float> area,
                                                                   const core::ui::SegmentedControl::GlyphContext& context)
                                     {
                                         paintModeSegmentGlyph (g, area, context, mode);
                                     },
                                     30.0f, 12.0f);
    }

    modeControl.onChange = [this] (int index) { setPlayMode (modeAt (index)); };
    addAndMakeVisible (modeControl);

    scopeControl.setName ("playModeScope");
    scopeControl.setPillStyle();
    scopeControl.setSegments ({ "", "" });
    scopeControl.setSegmentTooltip (0, "All: one play mode for every colour");
    scopeControl.setSegmentTooltip (1, "Per colour: pick a colour, then its play mode");

    for (int i = 0; i < 2; ++i)
        scopeControl.setSegmentGlyph (i, [this, perColour = i == 1] (juce::Graphics& g, juce::Rectangle<float> area,
                                                                     const core::ui::SegmentedControl::GlyphContext& context)
                                      {
                                          const auto lanes = laneColours();
                                          paintScopeGlyph (g, area, perColour, context.colour, context.selected ? nullptr : &lanes);
                                      },
                                      18.0f, 12.0f);

    scopeControl.onChange = [this] (int index) { setPerColour (index == 1); };
    addAndMakeVisible (scopeControl);

    cycleChip.setName ("playModeChip");
    // The chip asks through these callbacks each time it paints, so a repaint is enough to show a
    // change of the model, the selection or the phase.
    cycleChip.getMode = [this] { return currentPlayMode(); };
    cycleChip.getPhase = [this] { return isPerColour() ? colourPhases[selectedColourIndex()] : globalPhase; };
    cycleChip.getColour = [this] { return isPerColour() ? laneColour (selectedColourIndex()) : HudTheme::text; };
    cycleChip.onTap = [this] { cycleToNextMode(); };
    // Both chips start out hidden, and setSizeClass shows them in place of the wider controls.
    addChildComponent (cycleChip);

    scopeChip.setName ("playModeScopeChip");
    scopeChip.paintGlyph = [this] (juce::Graphics& g, juce::Rectangle<float> area)
    {
        const auto lanes = laneColours();
        paintScopeGlyph (g, area, isPerColour(), HudTheme::text, &lanes);
    };
    scopeChip.onTap = [this] { setPerColour (! isPerColour()); };
    addChildComponent (scopeChip);

    refresh();
}

PlayModeButtons::~PlayModeButtons() = default;

//==============================================================================
bool PlayModeButtons::isPerColour() const noexcept
{
    return model.getPlayModes().perColour;
}

PlayMode PlayModeButtons::colourMode (int colour) const noexcept
{
    // The document holds the mode as a plain integer, so it is limited before it becomes a
    // PlayMode. The colour is used as an index unchecked and has to be within 0 to numColours - 1.
    return (PlayMode) PlayModeSettings::limitMode (model.getPlayModes().colourModes[colour]);
}

juce::Colour PlayModeButtons::laneColour (int colour) const
{
    return juce::Colour (model.getColourConfig (colour).colour);
}

LaneColours PlayModeButtons::laneColours() const
{
    return { laneColour (0), laneColour (1), laneColour (2), laneColour (3) };
}

int PlayModeButtons::selectedColourIndex() const
{
    // Falls back to colour 0 when no callback is set. The limit makes the result fit for indexing
    // colourPhases and the model's modes.
    return selectedColour ? juce::jlimit (0, numColours - 1, selectedColour()) : 0;
}

PlayMode PlayModeButtons::currentPlayMode() const noexcept
{
    if (isPerColour())
        return colourMode (selectedColourIndex());

    return (PlayMode) PlayModeSettings::limitMode (model.getPlayModes().mode);
}

//==============================================================================
void PlayModeButtons::setPerColour (bool perColour)
{
    if (perColour == isPerColour())
        return;

    // Has to be read before the model changes, since afterEdit compares it with the state after
    // the edit.
    const auto before = usesProbabilityMode (model.getPlayModes());
    model.setPlayModesPerColour (perColour);
    afterEdit (before, -1);
}

// In per-colour scope only the selected colour's mode is written, otherwise the shared one. Unlike
// setPerColour it does not return early, so choosing the current mode again still notifies.
void PlayModeButtons::setPlayMode (PlayMode mode)
{
    const auto before = usesProbabilityMode (model.getPlayModes());
    auto colour = -1;

    if (isPerColour())
    {
        colour = selectedColourIndex();
        model.setColourPlayMode (colour, (int) mode);
    }
    else
    {
        model.setPlayMode ((int) mode);
    }

    afterEdit (before, colour);
}

// Refreshes first, so that the listeners find the controls up to date. The probability callback
// fires only when the answer has flipped and comes before the general one, which is given -1 when
// the edit was not to a single colour.
void PlayModeButtons::afterEdit (bool probabilityBefore, int colour)
{
    refresh();

    const auto after = usesProbabilityMode (model.getPlayModes());

    if (onProbabilityModeChanged && after != probabilityBefore)
        onProbabilityModeChanged (after);

    if (onPlayModeChanged)
        onPlayModeChanged (colour);
}

void PlayModeButtons::cycleToNextMode()
{
    // Wraps around at the end: Probability is 3, and (3 + 1) % 4 is Forward again.
    setPlayMode (modeAt (((int) currentPlayMode() + 1) % numModes));
}

// Copies the model's state into the controls. The highlight colour is stored in modeControl, so
// this has to run again after the selected colour or the model was changed elsewhere.
void PlayModeButtons::refresh()
{
    const auto perColour = isPerColour();

    modeControl.setSelectedIndex ((int) currentPlayMode(), false);
    modeControl.selectionColour = perColour ? laneColour (selectedColourIndex()) : HudTheme::accent;
    scopeControl.setSelectedIndex (perColour ? 1 : 0, false);

    for (auto* child : std::initializer_list<juce::Component*> { &modeControl, &scopeControl, &cycleChip, &scopeChip })
        child->repaint();
}

//==============================================================================
void PlayModeButtons::setGlobalPhase (float phase)
{
    phase = clamp01 (phase);

    if (! movedEnough (globalPhase, phase))
        return;

    // Stored in per-colour scope too, only without a repaint, so that a switch back to the shared
    // mode shows a current position.
    globalPhase = phase;

    if (! isPerColour())
        repaintModeDisplay();
}

void PlayModeButtons::setColourPhases (const float (&phases)[numColours])
{
    auto moved = false;

    for (int c = 0; c < numColours; ++c)
    {
        const auto phase = clamp01 (phases[c]);

        // Each colour is measured against its own stored phase, and several that moved in one call
        // still share a single repaint.
        if (movedEnough (colourPhases[c], phase))
        {
            colourPhases[c] = phase;
            moved = true;
        }
    }

    if (moved && isPerColour())
        repaintModeDisplay();
}

void PlayModeButtons::repaintModeDisplay()
{
    if (narrowest)
        cycleChip.repaint();
    else
        modeControl.repaint();
}

void PlayModeButtons::paintModeSegmentGlyph (juce::Graphics& g, juce::Rectangle<float> area,
                                             const core::ui::SegmentedControl::GlyphContext& context, PlayMode segmentMode)
{
    if (! isPerColour())
    {
        // With one mode for all, only the selected segment shows the playhead; the others are
        // passed -1.
        paintPlayModeGlyph (g, area, segmentMode, context.colour, context.selected ? globalPhase : -1.0f);
        return;
    }

    paintPlayModeGlyph (g, area, segmentMode, context.colour, -1.0f);

    auto count = 0;

    // Counted ahead of the painting because each marker is given its place and the total. If
    // colours 0 and 2 play in Pendulum, that segment gets markers 0 of 2 and 1 of 2, and index
    // moves on only for colours that match.
    for (int c = 0; c < numColours; ++c)
        count += colourMode (c) == segmentMode ? 1 : 0;

    const auto selected = selectedColourIndex();

    for (int c = 0, index = 0; c < numColours; ++c)
        if (colourMode (c) == segmentMode)
            paintColourMarker (g, area, colourPhases[c], index++, count,
                               context.selected && c == selected ? context.colour : laneColour (c));
}

//==============================================================================
int PlayModeButtons::preferredWidth (int sizeClass, int unit) noexcept
{
    // These sums mirror the layout in resized. With a unit of 30, class 0 asks for 176: 52 for the
    // scope control, a gap of 4 and 120 for four mode segments. Class 1 asks for 150: a chip of
    // 28, a gap of 2 and the same 120.
    if (sizeClass >= 2)
        return 72;

    return sizeClass == 1 ? 4 * unit + 30 : 5 * unit + 26;
}

void PlayModeButtons::setSizeClass (int newSizeClass)
{
    newSizeClass = juce::jlimit (0, 2, newSizeClass);

    if (newSizeClass == sizeClass)
        return;

    // Class 0 shows both segmented controls, class 1 swaps the scope control for its chip, and
    // class 2 swaps the mode control too.
    sizeClass = newSizeClass;
    narrowest = sizeClass == 2;
    modeControl.setVisible (sizeClass < 2);
    cycleChip.setVisible (sizeClass == 2);
    scopeControl.setVisible (sizeClass == 0);
    scopeChip.setVisible (sizeClass != 0);
    // Called directly because the bounds may be unchanged, in which case JUCE would not lay the
    // children out again.
    resized();
}

void PlayModeButtons::paint (juce::Graphics& g)
{
    g.fillAll (HudTheme::ink);
}

void PlayModeButtons::resized()
{
    const auto w = getWidth(), h = getHeight();

    if (sizeClass == 0)
    {
        // Recovers the unit from the width. Below 2 the scope control stays at 23 pixels, and the
        // limits around it give it the space first, then the gap, then the modes: at width 20 the
        // modes get 0 and never a negative width.
        const auto n = (w - 26) / 5;
        const auto scopeWidth = juce::jmin (w, n < 2 ? 23 : n + 22);
        const auto gap = juce::jmin (w - scopeWidth, 4);
        scopeControl.setBounds (0, 0, scopeWidth, h);
        modeControl.setBounds (scopeWidth + gap, 0, w - scopeWidth - gap, h);
        return;
    }

    const auto chipWidth = juce::jmin (w, 28);
    const auto gap = juce::jmin (w - chipWidth, 2);
    scopeChip.setBounds (0, 0, chipWidth, h);
    modeControl.setBounds (chipWidth + gap, 0, w - chipWidth - gap, h);
    // Takes the same place as the mode control, as only one of the two is visible in a size class.
    cycleChip.setBounds (modeControl.getBounds());
}
}
