/*
 * Drives the play mode controls on a real pattern model and records what their hooks report as a
 * list of strings, so that the order of reports is checked too. Edits enter through the child
 * controls, the cycle chip or the setters; the tests then look at the model's modes, the dirty
 * bits it published and the recorded events. Changes made in the model directly appear in the
 * controls through refresh, which reports nothing. The last two tests count repaints and measure
 * the markers in a painted image.
 */
#include <gtest/gtest.h>

#include "canvas/PlayModeButtons.h"
#include "editor/HudTheme.h"
#include "processor/document/PatternModel.h"
#include "support/RepaintCounter.h"

#include <limits>
#include <stdexcept>
#include <string>
#include <vector>

using Korvane::PlayMode;
using Korvane::PlayModeButtons;
using core::ui::SegmentedControl;
namespace HudTheme = core::HudTheme;

namespace
{
// unit is the width of one mode segment, so the four modes take 208 pixels.
constexpr int unit = 52, height = 28;

/** The controls on a document, their hooks writing what they are told into one list. */
struct ButtonsFixture
{
    explicit ButtonsFixture (int sizeClass = 0)
    {
        buttons.setSizeClass (sizeClass);
        buttons.setBounds (0, 0, PlayModeButtons::preferredWidth (sizeClass, unit), height);
        buttons.setVisible (true);
        buttons.selectedColour = [this] { return selected; };
        buttons.onProbabilityModeChanged = [this] (bool on) { events.push_back (on ? "probability on" : "probability off"); };
        buttons.onPlayModeChanged = [this] (int colour) { events.push_back ("mode changed " + std::to_string (colour)); };
        // Drops any bits left from the setup, so that the first check sees only what the test
        // itself edits.
        model.takeDirtyBits();
    }

    // Finds a direct child by its component name. A missing name throws, and so does the cast to a
    // reference if the child has another type, so a test never goes on with a null.
    template <typename Child>
    Child& child (const char* name)
    {
        for (auto* c : buttons.getChildren())
            if (c->getName() == name)
                return dynamic_cast<Child&> (*c);

        throw std::runtime_error (std::string ("no child ") + name);
    }

    SegmentedControl& modeControl() { return child<SegmentedControl> ("playMode"); }
    SegmentedControl& scopeControl() { return child<SegmentedControl> ("playModeScope"); }
    PlayModeButtons::CycleChip& cycleChip() { return child<PlayModeButtons::CycleChip> ("playModeChip"); }

    // Hands over the list and leaves an empty one, so each check covers the events since the last.
    std::vector<std::string> takeEvents() { return std::exchange (events, {}); }

    /** Whether an edit published the play-mode bit (and only that). */
    bool publishedPlayModes() { return model.takeDirtyBits() == Korvane::PatternModel::playModesChanged; }

    PlayMode colourMode (int colour) const { return (PlayMode) model.getPlayModes().colourModes[colour].load(); }
    PlayMode globalMode() const { return (PlayMode) model.getPlayModes().mode.load(); }

    Korvane::PatternModel model;
    // Holds on to the model it is given, which is therefore declared before it and destroyed after
    // it.
    PlayModeButtons buttons { model };
    std::vector<std::string> events;
    int selected = 0;
};

using Events = std::vector<std::string>;
}

TEST (PlayModeButtons, PreferredWidthsAndTheLayoutOfEachSizeClass)
{
    // The widths are sums from the layouts below: 74 + 4 + 208 = 286, 28 + 2 + 208 = 238 and 28 +
    // 2 + 42 = 72. The last one does not depend on the unit, and class 5 is taken as class 2.
    EXPECT_EQ (PlayModeButtons::preferredWidth (0, 52), 286);
    EXPECT_EQ (PlayModeButtons::preferredWidth (1, 52), 238);
    EXPECT_EQ (PlayModeButtons::preferredWidth (2, 52), 72);
    EXPECT_EQ (PlayModeButtons::preferredWidth (2, 40), 72);
    EXPECT_EQ (PlayModeButtons::preferredWidth (5, 52), 72);
    EXPECT_EQ (PlayModeButtons::preferredWidth (-1, 40), 226);

    struct Case
    {
        int sizeClass;
        // An empty rectangle stands for a child that must be hidden in that class.
        juce::Rectangle<int> scope, scopeChip, mode, cycle;
    };

    // At the preferred widths every mode segment is one unit wide.
    const Case cases[] = {
        { 0, { 0, 0, 74, height }, {}, { 78, 0, 208, height }, {} },
        { 1, {}, { 0, 0, 28, height }, { 30, 0, 208, height }, {} },
        { 2, {}, { 0, 0, 28, height }, {}, { 30, 0, 42, height } },
    };

    for (const auto& c : cases)
    {
        ButtonsFixture f (c.sizeClass);
        auto& scopeChip = f.child<juce::Component> ("playModeScopeChip");
        // Turns a hidden child into an empty rectangle, because its bounds alone would not tell
        // that it is hidden.
        const auto shown = [] (juce::Component& child) { return child.isVisible() ? child.getBounds() : juce::Rectangle<int>(); };

        EXPECT_EQ (shown (f.scopeControl()), c.scope) << "class " << c.sizeClass;
        EXPECT_EQ (shown (scopeChip), c.scopeChip) << "class " << c.sizeClass;
        EXPECT_EQ (shown (f.modeControl()), c.mode) << "class " << c.sizeClass;
        EXPECT_EQ (shown (f.cycleChip()), c.cycle) << "class " << c.sizeClass;
    }

    ButtonsFixture f;
    f.buttons.setSizeClass (7);
    EXPECT_EQ (f.buttons.getSizeClass(), 2);
    f.buttons.setSizeClass (-3);
    EXPECT_EQ (f.buttons.getSizeClass(), 0);
    // Coming back from the narrowest class must show the full scope control again.
    EXPECT_TRUE (f.scopeControl().isVisible());
}

TEST (PlayModeButtons, AScopeSwitchPublishesThenReportsTheProbabilityFlipThenTheChange)
{
    ButtonsFixture f;
    // Written to the model directly, so no hook runs. The scope is still global and the global
    // mode is Forward, so probability comes into force only with the switch.
    f.model.setColourPlayMode (1, (int) PlayMode::Probability);
    f.model.takeDirtyBits();

    // A click on the control's per-colour segment, as the pointer gives it.
    f.scopeControl().setSelectedIndex (1, true);
    EXPECT_TRUE (f.model.getPlayModes().perColour.load());
    EXPECT_TRUE (f.publishedPlayModes());
    // The flip comes before the change. The -1 says that the change is not about a single colour.
    EXPECT_EQ (f.takeEvents(), (Events { "probability on", "mode changed -1" }));

    f.buttons.setPerColour (true);
    EXPECT_TRUE (f.takeEvents().empty()) << "the scope in force";
    // The bits were taken above and the repeated scope adds none, so this is the value for no
    // published bit.
    EXPECT_EQ (f.model.takeDirtyBits(), (std::uint32_t) Korvane::PatternModel::everythingChanged) << "nothing published";

    f.buttons.setPerColour (false);
    // The setter has to move the control along, as no click did it.
    EXPECT_EQ (f.scopeControl().getSelectedIndex(), 0);
    EXPECT_TRUE (f.publishedPlayModes());
    EXPECT_EQ (f.takeEvents(), (Events { "probability off", "mode changed -1" }));
    EXPECT_EQ (f.colourMode (1), PlayMode::Probability) << "the modes keep their values";
    EXPECT_EQ (f.globalMode(), PlayMode::Forward);

    // Without a probability lane a switch reports only the change.
    f.model.setColourPlayMode (1, (int) PlayMode::Reverse);
    f.buttons.setPerColour (true);
    EXPECT_EQ (f.takeEvents(), (Events { "mode changed -1" }));
}

TEST (PlayModeButtons, ModeEditsAddressTheGlobalModeOrTheSelectedColourClamped)
{
    struct Case
    {
        bool perColour;
        int selected;
        PlayMode mode;
        // The colour whose mode must change, or -1 when the edit goes to the global mode.
        int colour;
        Events events;
    };

    // Global edits ignore the selection. Per colour it is clamped to 0 to 3, so 7 addresses colour
    // 3 and -2 addresses colour 0, and the reported number is the clamped one.
    const Case cases[] = {
        { false, 2, PlayMode::Reverse, -1, { "mode changed -1" } },
        { false, 0, PlayMode::Probability, -1, { "probability on", "mode changed -1" } },
        { true, 2, PlayMode::Pendulum, 2, { "mode changed 2" } },
        { true, 7, PlayMode::Reverse, 3, { "mode changed 3" } },
        { true, -2, PlayMode::Probability, 0, { "probability on", "mode changed 0" } },
    };

    for (const auto& c : cases)
    {
        ButtonsFixture f;
        f.model.setPlayModesPerColour (c.perColour);
        f.model.takeDirtyBits();
        f.selected = c.selected;
        // Brings the controls up to the scope just set in the model, before the click is made.
        f.buttons.refresh();

        // The segments stand in the order of the modes, so a mode's value is also its index.
        f.modeControl().setSelectedIndex ((int) c.mode, true);

        const auto name = std::string (c.perColour ? "per colour, " : "global, ") + "selected " + std::to_string (c.selected);
        EXPECT_TRUE (f.publishedPlayModes()) << name;
        EXPECT_EQ (f.takeEvents(), c.events) << name;
        EXPECT_EQ (f.buttons.currentPlayMode(), c.mode) << name;

        // The other colours must still be on Forward, their default; for a global edit that holds
        // for all four.
        for (int colour = 0; colour < 4; ++colour)
            EXPECT_EQ (f.colourMode (colour), colour == c.colour ? c.mode : PlayMode::Forward) << name << ", colour " << colour;

        EXPECT_EQ (f.globalMode(), c.perColour ? PlayMode::Forward : c.mode) << name;
    }

    // No selection hook: colour 0.
    ButtonsFixture f;
    f.buttons.selectedColour = nullptr;
    f.buttons.setPerColour (true);
    EXPECT_EQ (f.buttons.selectedColourIndex(), 0);
}

TEST (PlayModeButtons, SettingTheModeALaneHasStillPublishesAndReports)
{
    ButtonsFixture f;
    // Forward is already the mode. Unlike the scope, which ignores a repeated value, the mode
    // setter publishes and reports it again.
    f.buttons.setPlayMode (PlayMode::Forward);
    EXPECT_TRUE (f.publishedPlayModes());
    EXPECT_EQ (f.takeEvents(), (Events { "mode changed -1" }));

    // The control itself reports only a real change of its selection.
    f.modeControl().setSelectedIndex (0, true);
    EXPECT_TRUE (f.takeEvents().empty());
}

TEST (PlayModeButtons, TheCycleChipStepsThroughTheModesAndNamesTheModeInItsTooltip)
{
    ButtonsFixture f (2);
    auto& chip = f.cycleChip();
    EXPECT_EQ (chip.getTooltip(), "Play mode: Forward (tap for the next)");

    // The chip starts on Forward, so the fourth tap wraps around to it.
    const PlayMode order[] = { PlayMode::Reverse, PlayMode::Pendulum, PlayMode::Probability, PlayMode::Forward };

    for (const auto mode : order)
    {
        chip.onTap();
        EXPECT_EQ (f.globalMode(), mode);
        EXPECT_EQ (chip.getTooltip(), juce::String ("Play mode: ") + Korvane::playModeName (mode) + " (tap for the next)");
    }

    // Four taps give six events: the third enters probability and the fourth leaves it, and each
    // of these puts its flip ahead of the change.
    EXPECT_EQ (f.takeEvents(), (Events { "mode changed -1", "mode changed -1", "probability on", "mode changed -1",
                                         "probability off", "mode changed -1" }));

    // Per colour it steps the selected colour's mode.
    f.buttons.setPerColour (true);
    // Changed without a refresh; the tap asks the hook for the selection at that moment.
    f.selected = 1;
    chip.onTap();
    EXPECT_EQ (f.colourMode (1), PlayMode::Reverse);
    EXPECT_EQ (f.globalMode(), PlayMode::Forward);
}

TEST (PlayModeButtons, RefreshShowsTheModeOfTheScopeAndTheSelectedLanesAccent)
{
    ButtonsFixture f;
    f.model.setPlayMode ((int) PlayMode::Pendulum);
    f.model.setColourPlayMode (2, (int) PlayMode::Reverse);
    f.buttons.refresh();
    EXPECT_EQ (f.modeControl().getSelectedIndex(), 2);
    // In global scope the selection has the theme's accent; per colour it takes the configured
    // colour of the selected lane.
    EXPECT_EQ (f.modeControl().selectionColour, HudTheme::accent);
    EXPECT_EQ (f.scopeControl().getSelectedIndex(), 0);

    f.model.setPlayModesPerColour (true);
    f.selected = 2;
    f.buttons.refresh();
    EXPECT_EQ (f.modeControl().getSelectedIndex(), 1);
    EXPECT_EQ (f.modeControl().selectionColour, juce::Colour (f.model.getColourConfig (2).colour));
    EXPECT_EQ (f.scopeControl().getSelectedIndex(), 1);
    EXPECT_TRUE (f.takeEvents().empty()) << "refresh reports nothing";
}

TEST (PlayModeButtons, PhasesRepaintTheShownModeOnlyForAMoveOfASixtyFourthInTheirScope)
{
    struct Case
    {
        const char* name;
        int sizeClass;
        bool perColour;
        // Chooses which setter is moved, so that a phase outside the scope in force can be tried
        // as well.
        bool colourPhase;
        float to;
        int repaints;
    };

    // A sixty-fourth is 0.0156: the move of 0.01 stays below it and repaints nothing, while 0.02
    // exceeds it. In the wrong scope even a move of 0.4 leaves the control alone.
    const Case cases[] = {
        { "global 0.50 to 0.51", 0, false, false, 0.51f, 0 },
        { "global 0.50 to 0.52", 0, false, false, 0.52f, 1 },
        { "global 0.50 to 0.52, narrowest", 2, false, false, 0.52f, 1 },
        { "global phase in per-colour scope", 0, true, false, 0.9f, 0 },
        { "colour 0.50 to 0.51", 0, true, true, 0.51f, 0 },
        { "colour 0.50 to 0.52", 0, true, true, 0.52f, 1 },
        { "colour phase in global scope", 0, false, true, 0.9f, 0 },
    };

    for (const auto& c : cases)
    {
        ButtonsFixture f (c.sizeClass);
        f.model.setPlayModesPerColour (c.perColour);
        // Both kinds of phase are brought to 0.5 before the counters are attached, so this first
        // move is not counted.
        const float half[4] = { 0.5f, 0.5f, 0.5f, 0.5f };
        f.buttons.setGlobalPhase (0.5f);
        f.buttons.setColourPhases (half);

        // The casts give both branches one type, since the chip and the segmented control are
        // different classes.
        auto& shown = c.sizeClass == 2 ? (juce::Component&) f.cycleChip() : (juce::Component&) f.modeControl();
        auto& hidden = c.sizeClass == 2 ? (juce::Component&) f.modeControl() : (juce::Component&) f.cycleChip();
        hidden.setVisible (true); // a repaint of the hidden one would count
        auto& repaints = plaxels::test::countRepaints (shown);
        auto& stray = plaxels::test::countRepaints (hidden);

        if (c.colourPhase)
        {
            // Moving a single colour is enough to need a repaint.
            const float moved[4] = { 0.5f, c.to, 0.5f, 0.5f };
            f.buttons.setColourPhases (moved);
        }
        else
        {
            f.buttons.setGlobalPhase (c.to);
        }

        EXPECT_EQ (repaints.count, c.repaints) << c.name;
        EXPECT_EQ (stray.count, 0) << c.name;
    }

    // Out-of-range phases are clamped: 1.4 shows at the glyph's end.
    ButtonsFixture f (2);
    f.buttons.setGlobalPhase (1.4f);
    EXPECT_EQ (f.cycleChip().getPhase(), 1.0f);
    f.buttons.setGlobalPhase (std::numeric_limits<float>::quiet_NaN());
    // A value that is not a number cannot be clamped by comparison, and must show at the glyph's
    // start.
    EXPECT_EQ (f.cycleChip().getPhase(), 0.0f);
}

TEST (PlayModeButtons, PerColourMarkersShrinkWhenTwoColoursShareAMode)
{
    // The mode control painted ten times as large: the glyph's unit is 10 pixels.
    constexpr float scale = 10.0f;
    constexpr int reverse = 1;

    // Gives the rows of column x whose pixel is within 8 levels of the colour in each channel. The
    // first and last of them mark the marker's top and bottom.
    const auto runOf = [] (const juce::Image& image, int x, juce::Colour colour)
    {
        std::vector<int> rows;

        for (int y = 0; y < image.getHeight(); ++y)
        {
            const auto p = image.getPixelAt (x, y);
            if (std::abs (p.getRed() - colour.getRed()) < 8 && std::abs (p.getGreen() - colour.getGreen()) < 8
                && std::abs (p.getBlue() - colour.getBlue()) < 8)
                rows.push_back (y);
        }

        return rows;
    };

    struct Case
    {
        const char* name;
        std::vector<int> reverseColours;
        int measured;
        // Measured from the top of the glyph, in unscaled units.
        float centreUnits, radiusUnits;
        // Set where a marker drawn later hides the lower end, which then cannot be measured.
        bool coveredBelow;
    };

    // Two markers lie 1.5 units above and below the centre line; colour 3's, drawn last, covers
    // the lower end of colour 0's.
    const Case cases[] = {
        { "colour 0 alone", { 0 }, 0, 6.0f, 2.2f, false },
        { "colours 0 and 3: colour 3", { 0, 3 }, 3, 7.5f, 1.7f, false },
        { "colours 0 and 3: colour 0", { 0, 3 }, 0, 4.5f, 1.7f, true },
    };

    // Alone, the marker runs from 6 - 2.2 = 3.8 to 8.2. As a pair, colour 0 runs from 2.8 to 6.2
    // and colour 3 from 5.8 to 9.2, so the two overlap between 5.8 and 6.2.
    for (const auto& c : cases)
    {
        ButtonsFixture f;
        f.selected = 1; // on Forward, so that the Reverse segment is not the selected one
        f.model.setPlayModesPerColour (true);
        for (const auto colour : c.reverseColours)
            f.model.setColourPlayMode (colour, reverse);

        const float phases[4] = { 0.5f, 0.5f, 0.5f, 0.5f };
        f.buttons.setColourPhases (phases);
        f.buttons.refresh();

        auto& control = f.modeControl();
        // A software image keeps its pixels in ordinary memory, where they can be read back one by
        // one.
        juce::Image image (juce::Image::RGB, (int) scale * control.getWidth(), (int) scale * control.getHeight(), true,
                           juce::SoftwareImageType());
        {
            // Lives in a block of its own, so that drawing has ended before the pixels are read.
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (scale));
            control.paintEntireComponent (g, false);
        }

        // The markers stand at x = 4 + 22 × 0.5 units of the glyph.
        const auto glyph = control.labelLayout (reverse).glyphArea;
        // The glyph's position is in unscaled units, so the 15 is added before scaling to image
        // pixels.
        const auto x = juce::roundToInt ((glyph.getX() + 15.0f) * scale);
        const auto colour = juce::Colour (f.model.getColourConfig (c.measured).colour);
        const auto rows = runOf (image, x, colour);
        // Fatal, because front and back must not be called on an empty list.
        ASSERT_FALSE (rows.empty()) << c.name;

        const auto top = (float) rows.front() / scale - glyph.getY();
        // The last row belongs to the marker, so its lower edge is one row further down. Dividing
        // by the scale turns ten image rows into one unit.
        const auto bottom = (float) (rows.back() + 1) / scale - glyph.getY();
        EXPECT_NEAR (top, c.centreUnits - c.radiusUnits, 0.15f) << c.name;

        if (! c.coveredBelow)
        {
            EXPECT_NEAR (bottom, c.centreUnits + c.radiusUnits, 0.15f) << c.name;
        }
    }
}
