#include <gtest/gtest.h>

#include "pages/PlayControlsPage.h"
#include "support/ScreenTestSupport.h"

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <vector>

// The colour selector, the play-mode controls and the probability pad in a window, driven by the
// pointer through the X server while the page's host thread plays its document; what a user
// hears is read from the MIDI the processor wrote.

namespace HudTheme = core::HudTheme;
using namespace plaxels::uitest;
using plaxels::ui::PlayControlsPage;
using plaxels::ui::RealTimeHost;
using Korvane::PlayMode;
using Notes = std::vector<int>;

namespace
{
constexpr juce::int64 loopSamples = (juce::int64) (4 * RealTimeHost::samplesPerBeat);
/** How many notes each lane plays in a loop. */
constexpr size_t notesPerLoop[4] = { 4, 16, 4, 2 };
/** The musical time may lag the clock on a loaded machine (or under a sanitizer). */
constexpr int audioTimeoutMs = 60000;

/** Each lane's pitches fall from left to right, so a forward loop plays them falling. */
void expectFallingForwardLoops (const std::vector<Notes>& lanes)
{
    ASSERT_EQ (lanes.size(), 4u) << "the host never played a loop";

    for (int lane = 0; lane < 4; ++lane)
    {
        EXPECT_EQ (lanes[(size_t) lane].size(), notesPerLoop[lane]) << "lane " << lane;
        const auto& notes = lanes[(size_t) lane];
        EXPECT_EQ (std::adjacent_find (notes.begin(), notes.end(), std::less_equal<int>()), notes.end())
            << "lane " << lane << " plays distinct falling pitches";
    }
}

/** The page in a window at the screen's origin, so that page and screen coordinates agree. */
struct PageWindow
{
    explicit PageWindow (int sizeClass = 0) : page (sizeClass)
    {
        window.addAndMakeVisible (page);
        page.setBounds (window.getLocalBounds());

        const auto swatch = onScreen (selector, selector.swatchArea (0).getCentre());
        shown = waitForScreenColour (swatch.x, swatch.y, laneColour (0));
    }

    juce::Point<int> onScreen (const juce::Component& c, juce::Point<int> local) const
    {
        return c.getScreenPosition() + local;
    }

    void tap (const juce::Component& c, juce::Point<int> local)
    {
        const auto p = onScreen (c, local);
        click (p.x, p.y);
    }

    juce::Colour laneColour (int colour)
    {
        return juce::Colour (page.getProcessor().getModel().getColourConfig (colour).colour);
    }

    juce::Colour screenAt (const juce::Component& c, juce::Point<int> local) const
    {
        const auto p = onScreen (c, local);
        return screenPixel (p.x, p.y);
    }

    /** Waits until the screen shows the colour at a point of the component. */
    bool shows (const juce::Component& c, juce::Point<int> local, juce::Colour colour, int tolerance = 2) const
    {
        const auto p = onScreen (c, local);
        return waitForScreenColour (p.x, p.y, colour, tolerance);
    }

    juce::Component& child (juce::Component& parent, const char* name)
    {
        for (auto* c : parent.getChildren())
            if (c->getName() == name)
                return *c;

        throw std::runtime_error (std::string ("no child ") + name);
    }

    /** The centre of a segment of one of the play-mode controls' segmented controls. */
    juce::Point<int> segmentCentre (const char* control, int index)
    {
        auto& segments = dynamic_cast<core::ui::SegmentedControl&> (child (page.getPlayModeButtons(), control));
        return page.getPlayModeButtons().getLocalPoint (&segments, segments.segmentBounds (index).getCentre().toInt());
    }

    void tapSegment (const char* control, int index) { tap (page.getPlayModeButtons(), segmentCentre (control, index)); }

    /** Waits until the host has played up to the sample. */
    bool playedTo (juce::int64 sample)
    {
        return pumpUntil ([this, sample] { return page.getHost().samplesProcessed() >= sample; }, audioTimeoutMs);
    }

    /** The first loop start from which every block runs after what the page has done so far. */
    juce::int64 nextLoop()
    {
        const auto after = page.getHost().samplesProcessed() + RealTimeHost::blockSize;
        return (after + loopSamples - 1) / loopSamples * loopSamples;
    }

    /** The notes lane (0..3) started in [from, to), in order. */
    Notes notes (int lane, juce::int64 from, juce::int64 to)
    {
        Notes result;

        for (const auto& event : page.getHost().midiLog())
            if (event.message.isNoteOn() && event.message.getChannel() == lane + 1 && event.sample >= from && event.sample < to)
                result.push_back (event.message.getNoteNumber());

        return result;
    }

    Notes loopNotes (int lane, juce::int64 loopStart) { return notes (lane, loopStart, loopStart + loopSamples); }

    /** The notes of each lane in the first loop, where every lane plays Forward: each lane's
        pitches falling. */
    std::vector<Notes> forwardLoop()
    {
        std::vector<Notes> lanes;

        if (playedTo (loopSamples))
            for (int lane = 0; lane < 4; ++lane)
                lanes.push_back (loopNotes (lane, 0));

        expectFallingForwardLoops (lanes);
        return lanes;
    }

    TestWindow window { { 0, 0, 800, 400 }, HudTheme::ink };
    PlayControlsPage page;
    Korvane::ColorSelectorComponent& selector = page.getSelector();
    bool shown = false;
};

Notes reversed (Notes notes)
{
    std::reverse (notes.begin(), notes.end());
    return notes;
}

/** The dimmed form of a lane colour, as the selector draws it. */
juce::Colour dimmed (juce::Colour c)
{
    return c.withMultipliedSaturation (0.6f).withMultipliedBrightness (0.35f);
}
}

TEST (PlayControlsWindow, ATapOnASwatchMakesItTheBrushAndMovesTheOutline)
{
    PageWindow w;
    ASSERT_TRUE (w.shown);
    auto& selector = w.selector;
    const auto topOf = [&selector] (int colour) { return juce::Point<int> (selector.swatchArea (colour).getCentreX(), 0); };
    EXPECT_TRUE (w.shows (selector, topOf (0), HudTheme::text)) << "colour 0 starts selected";

    // Per colour, the mode control's selected pill takes the brush colour's lane colour.
    w.tapSegment ("playModeScope", 1);
    w.tap (selector, selector.swatchArea (2).getCentre());

    EXPECT_EQ (selector.getSelectedColour(), 2);
    EXPECT_EQ (w.page.getBrushColour(), 2);
    EXPECT_TRUE (w.shows (selector, topOf (2), HudTheme::text)) << w.screenAt (selector, topOf (2)).toString();
    EXPECT_TRUE (w.shows (selector, topOf (0), HudTheme::ink)) << w.screenAt (selector, topOf (0)).toString();

    auto& modes = dynamic_cast<core::ui::SegmentedControl&> (w.child (w.page.getPlayModeButtons(), "playMode"));
    const auto pill = w.page.getPlayModeButtons().getLocalPoint (&modes, modes.segmentBounds (0).getTopLeft().toInt() + juce::Point<int> (8, 14));
    EXPECT_TRUE (w.shows (w.page.getPlayModeButtons(), pill, w.laneColour (2))) << w.screenAt (w.page.getPlayModeButtons(), pill).toString();

    // What a canvas drag adds now has the brush colour (the canvas itself comes with the rail).
    auto& model = w.page.getProcessor().getModel();
    EXPECT_EQ (model.addPlaxel (0.3f, 0.3f, 0.1f, 0.1f, w.page.getBrushColour()).colour, 2);
}

TEST (PlayControlsWindow, MuteDimsTheSwatchAndTakesOnlyItsLaneOutOfTheMidi)
{
    PageWindow w;
    ASSERT_TRUE (w.shown);
    auto& selector = w.selector;
    ASSERT_TRUE (w.playedTo (RealTimeHost::blockSize));

    w.tap (selector, selector.muteToggleBounds (1).getCentre());
    const auto muted = w.page.getHost().samplesProcessed() + RealTimeHost::blockSize;
    const auto loop = w.nextLoop();

    EXPECT_TRUE (w.page.getProcessor().getEngine().isMuted (1));
    EXPECT_TRUE (w.shows (selector, selector.swatchArea (1).getCentre(), dimmed (w.laneColour (1)), 3));
    EXPECT_TRUE (w.shows (selector, selector.swatchArea (0).getCentre(), w.laneColour (0))) << "only swatch 1 dims";
    const auto m = selector.muteToggleBounds (1);
    EXPECT_TRUE (w.shows (selector, { m.getX() + 3, m.getCentreY() }, HudTheme::text)) << "the M toggle is on";

    ASSERT_TRUE (w.playedTo (loop + loopSamples));
    EXPECT_TRUE (w.notes (1, muted, loop + loopSamples).empty());

    for (const auto lane : { 0, 2, 3 })
        EXPECT_EQ (w.loopNotes (lane, loop).size(), notesPerLoop[lane]) << "lane " << lane << " goes on";
}

TEST (PlayControlsWindow, SoloLeavesOnlyItsLaneAndASecondTapClearsIt)
{
    PageWindow w;
    ASSERT_TRUE (w.shown);
    auto& selector = w.selector;
    const auto soloToggle = selector.soloToggleBounds (3).getCentre();

    w.tap (selector, soloToggle);
    const auto soloed = w.page.getHost().samplesProcessed() + RealTimeHost::blockSize;
    const auto loop = w.nextLoop();
    EXPECT_EQ (w.page.getProcessor().getEngine().soloColour(), 3);

    for (int colour = 0; colour < 4; ++colour)
    {
        const auto expected = colour == 3 ? w.laneColour (colour) : dimmed (w.laneColour (colour));
        EXPECT_TRUE (w.shows (selector, selector.swatchArea (colour).getCentre(), expected, 3))
            << "swatch " << colour << " reads " << w.screenAt (selector, selector.swatchArea (colour).getCentre()).toString();
    }

    ASSERT_TRUE (w.playedTo (loop + loopSamples));
    for (const auto lane : { 0, 1, 2 })
        EXPECT_TRUE (w.notes (lane, soloed, loop + loopSamples).empty()) << "lane " << lane;
    EXPECT_EQ (w.loopNotes (3, loop).size(), notesPerLoop[3]);

    w.tap (selector, soloToggle);
    const auto cleared = w.nextLoop();
    EXPECT_EQ (w.page.getProcessor().getEngine().soloColour(), -1);
    EXPECT_TRUE (w.shows (selector, selector.swatchArea (0).getCentre(), w.laneColour (0)));

    ASSERT_TRUE (w.playedTo (cleared + loopSamples));
    for (int lane = 0; lane < 4; ++lane)
        EXPECT_EQ (w.loopNotes (lane, cleared).size(), notesPerLoop[lane]) << "lane " << lane << " plays again";
}

TEST (PlayControlsWindow, AGateDotLightsWhileItsNoteSoundsAndGoesOutAfterTheFlash)
{
    PageWindow w;
    ASSERT_TRUE (w.shown);
    auto& selector = w.selector;
    auto& host = w.page.getHost();
    auto& feedback = w.page.getProcessor().getNoteFeedback();

    const auto ageOf = [&feedback] (int lane) { return feedback.nowMs.load() - feedback.lanes[lane].hitMs.load(); };
    const auto dotCore = [&selector] (int lane) { return juce::Point<int> (selector.swatchArea (lane).getRight() - 8, 10); };

    // The audio stops between two blocks (as a device that drops out) once the lane's state is
    // as wanted, so that the dot can be read while the UI clock goes on.
    const auto holdWhen = [&] (std::function<bool()> state)
    {
        for (int attempt = 0; attempt < 20; ++attempt)
        {
            host.hold (false);
            if (! pumpUntil (state, audioTimeoutMs))
                return false;

            host.hold (true);
            if (pumpUntil ([&host] { return host.isHeld(); }) && state())
                return true;
        }

        return false;
    };

    const auto lit = [] (juce::Colour shown, juce::Colour swatch)
    {
        return shown.getGreen() > 200 && shown.getBlue() > 200 && ! closeTo (shown, swatch, 30);
    };

    const auto dark = [&] (int lane)
    {
        return ! feedback.lanes[lane].sounding.load() && ageOf (lane) > 150.0f + 2 * PlayControlsPage::timerMs;
    };

    for (const auto lane : { 0, 3 })
    {
        // Soloed, so that no other lane's flash keeps the selector repainting.
        w.tap (selector, selector.soloToggleBounds (lane).getCentre());
        ASSERT_EQ (w.page.getProcessor().getEngine().soloColour(), lane);

        const auto swatch = w.laneColour (lane);
        const auto core = w.onScreen (selector, dotCore (lane));
        const auto sounding = [&feedback, lane] { return feedback.lanes[lane].sounding.load(); };
        const auto othersDark = [&] { return dark ((lane + 1) % 4) && dark ((lane + 2) % 4) && dark ((lane + 3) % 4); };

        // While the note sounds the dot is fully lit, however old the hit is.
        ASSERT_TRUE (holdWhen (sounding)) << "lane " << lane;
        EXPECT_TRUE (pumpUntil ([&] { return ageOf (lane) > 300.0f; }));
        EXPECT_TRUE (pumpUntil ([&] { return lit (screenPixel (core.x, core.y), swatch); }))
            << "lane " << lane << " reads " << screenPixel (core.x, core.y).toString();

        // Once the note has ended and the hit is more than 150 ms old, the dot is gone: after
        // the 100 ms notes of lane 0 at the end of the flash, after the long ones of lane 3 as the
        // note ends.
        ASSERT_TRUE (holdWhen ([&] { return ! sounding() && othersDark(); })) << "lane " << lane;
        EXPECT_TRUE (pumpUntil ([&] { return dark (lane); }));
        EXPECT_TRUE (waitForScreenColour (core.x, core.y, swatch))
            << "lane " << lane << " reads " << screenPixel (core.x, core.y).toString();
    }

    host.hold (false);
}

TEST (PlayControlsWindow, ReverseInGlobalScopeReversesEveryLaneFromTheNextLoop)
{
    PageWindow w;
    ASSERT_TRUE (w.shown);
    const auto forward = w.forwardLoop();
    ASSERT_EQ (forward.size(), 4u);

    w.tapSegment ("playMode", 1);
    EXPECT_EQ ((PlayMode) w.page.getProcessor().getModel().getPlayModes().mode.load(), PlayMode::Reverse);
    const auto loop = w.nextLoop();

    ASSERT_TRUE (w.playedTo (loop + 2 * loopSamples));
    for (int lane = 0; lane < 4; ++lane)
        for (const auto start : { loop, loop + loopSamples })
            EXPECT_EQ (w.loopNotes (lane, start), reversed (forward[(size_t) lane])) << "lane " << lane;
}

TEST (PlayControlsWindow, PendulumOnTheSelectedColourBouncesOnlyItsLane)
{
    PageWindow w;
    ASSERT_TRUE (w.shown);
    const auto forward = w.forwardLoop();
    ASSERT_EQ (forward.size(), 4u);

    w.tapSegment ("playModeScope", 1);
    w.tap (w.selector, w.selector.swatchArea (2).getCentre());
    w.tapSegment ("playMode", 2);
    const auto loop = w.nextLoop();

    const auto& modes = w.page.getProcessor().getModel().getPlayModes();
    EXPECT_TRUE (modes.perColour.load());
    for (int colour = 0; colour < 4; ++colour)
        EXPECT_EQ ((PlayMode) modes.colourModes[colour].load(), colour == 2 ? PlayMode::Pendulum : PlayMode::Forward);
    EXPECT_EQ ((PlayMode) modes.mode.load(), PlayMode::Forward);

    // Restarted where the song is, the lane runs on to the loop's end and turns there.
    ASSERT_TRUE (w.playedTo (loop + 2 * loopSamples));
    EXPECT_EQ (w.loopNotes (2, loop), reversed (forward[2]));
    EXPECT_EQ (w.loopNotes (2, loop + loopSamples), forward[2]);

    for (const auto lane : { 0, 1, 3 })
        for (const auto start : { loop, loop + loopSamples })
            EXPECT_EQ (w.loopNotes (lane, start), forward[(size_t) lane]) << "lane " << lane;
}

TEST (PlayControlsWindow, TheNarrowestCycleChipStepsFromProbabilityToForwardAndNamesIt)
{
    PageWindow w (2);
    ASSERT_TRUE (w.shown);
    auto& chip = dynamic_cast<Korvane::PlayModeButtons::CycleChip&> (w.child (w.page.getPlayModeButtons(), "playModeChip"));
    ASSERT_TRUE (chip.isVisible());
    const auto& modes = w.page.getProcessor().getModel().getPlayModes();

    for (const auto mode : { PlayMode::Reverse, PlayMode::Pendulum, PlayMode::Probability })
    {
        w.tap (chip, chip.getLocalBounds().getCentre());
        EXPECT_EQ ((PlayMode) modes.mode.load(), mode);
    }

    EXPECT_TRUE (w.page.isProbabilityActive());
    w.tap (chip, chip.getLocalBounds().getCentre());
    EXPECT_EQ ((PlayMode) modes.mode.load(), PlayMode::Forward);
    EXPECT_FALSE (w.page.isProbabilityActive());

    // The pointer rests on the chip: the tooltip that shows names the mode.
    struct TipRecorder : HudTheme::LookAndFeel
    {
        void drawTooltip (juce::Graphics& g, const juce::String& text, int width, int height) override
        {
            shown = text;
            HudTheme::LookAndFeel::drawTooltip (g, text, width, height);
        }

        juce::String shown;
    } recorder;

    juce::TooltipWindow tips (nullptr, 50);
    tips.setLookAndFeel (&recorder);
    const auto centre = w.onScreen (chip, chip.getLocalBounds().getCentre());
    movePointer (centre.x + 1, centre.y);
    EXPECT_TRUE (pumpUntil ([&recorder] { return recorder.shown.isNotEmpty(); }));
    EXPECT_EQ (recorder.shown, "Play mode: Forward (tap for the next)");
    EXPECT_TRUE (chip.isHovered());
    tips.setLookAndFeel (nullptr);
}

TEST (PlayControlsWindow, APressAtThePadsTopLeftStoresJumpZeroAndProbabilityOneAndPostsNothing)
{
    PageWindow w;
    ASSERT_TRUE (w.shown);
    auto& model = w.page.getProcessor().getModel();
    auto& pad = w.page.getProbabilityPad().getPad();
    runPostedMessages();

    struct ChangeCounter : juce::ChangeListener
    {
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
        int count = 0;
    } changes;
    model.addChangeListener (&changes);

    w.tap (pad, { 0, 0 });
    runPostedMessages();
    model.removeChangeListener (&changes);

    EXPECT_EQ (model.getPlayModes().jump.load(), 0.0f);
    EXPECT_EQ (model.getPlayModes().probability.load(), 1.0f);
    EXPECT_EQ (model.getPlayModes().jumpSteps(), 1);
    EXPECT_EQ (changes.count, 0);

    // The knob sits on the corner.
    EXPECT_TRUE (w.shows (pad, { 1, 1 }, juce::Colour (0xFF00AAFF), 12)) << w.screenAt (pad, { 1, 1 }).toString();
}

TEST (PlayControlsWindow, ADragPastEveryEdgePinsTheValues)
{
    PageWindow w;
    ASSERT_TRUE (w.shown);
    auto& model = w.page.getProcessor().getModel();
    auto& pad = w.page.getProbabilityPad().getPad();
    const auto values = [&model] { return juce::Point<float> (model.getPlayModes().jump, model.getPlayModes().probability); };
    const auto screen = pad.getScreenBounds();

    movePointer (screen.getCentreX(), screen.getCentreY());
    pressButton();
    EXPECT_NEAR (values().x, 0.5f, 0.01f);

    const struct
    {
        juce::Point<int> to;
        juce::Point<float> expected;
    } moves[] = {
        { { screen.getX() - 20, screen.getY() - 20 }, { 0.0f, 1.0f } },
        { { screen.getRight() + 30, screen.getY() - 20 }, { 1.0f, 1.0f } },
        { { screen.getRight() + 30, screen.getBottom() + 30 }, { 1.0f, 0.0f } },
        { { screen.getX() - 20, screen.getBottom() + 30 }, { 0.0f, 0.0f } },
    };

    for (const auto& move : moves)
    {
        movePointer (move.to.x, move.to.y);
        EXPECT_TRUE (pumpUntil ([&] { return values() == move.expected; })) << move.to.toString() << " gives " << values().toString();
    }

    releaseButton();
    EXPECT_EQ (pad.getActivePointer(), -1);
    EXPECT_TRUE (w.shows (pad, { 1, pad.getHeight() - 2 }, juce::Colour (0xFF00AAFF), 12)) << "the knob stays on the edge";
}

TEST (PlayControlsWindow, WithProbabilityOnTheLanesOrderOfPlaxelsDiffersBetweenLoops)
{
    PageWindow w;
    ASSERT_TRUE (w.shown);
    const auto forward = w.forwardLoop();
    ASSERT_EQ (forward.size(), 4u);

    // Probability for all lanes, then the pad's top-right corner: the widest jump, a swap per step.
    w.tapSegment ("playMode", 3);
    EXPECT_TRUE (w.page.isProbabilityActive());
    auto& pad = w.page.getProbabilityPad().getPad();
    w.tap (pad, { pad.getWidth() - 1, 0 });
    EXPECT_EQ (w.page.getProcessor().getModel().getPlayModes().jumpSteps(), 16);
    const auto loop = w.nextLoop();

    constexpr int loops = 3;
    ASSERT_TRUE (w.playedTo (loop + loops * loopSamples));
    std::vector<Notes> orders;

    for (int k = 0; k < loops; ++k)
    {
        const auto order = w.loopNotes (1, loop + k * loopSamples);
        auto sorted = order;
        std::sort (sorted.rbegin(), sorted.rend());
        EXPECT_EQ (sorted, forward[1]) << "loop " << k << " plays every plaxel once";
        orders.push_back (order);
    }

    for (int k = 1; k < loops; ++k)
        EXPECT_NE (orders[(size_t) k], orders[(size_t) k - 1]) << "loops " << k - 1 << " and " << k;
    EXPECT_NE (orders[0], forward[1]);
}
