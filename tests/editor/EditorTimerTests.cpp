/*
 * Calls the editor's timer callback and change callback by hand and checks what reaches the
 * buttons, the feedback clock, the pulse ring, the software visuals and the GL surface. Most tests
 * build a fresh EditorRig, set state on the processor, tick a known number of times and read the
 * views back, so the results are exact tick counts. The change-routing tests compare counters with
 * a baseline taken after their own setup. The surface tests need a window that the X server has
 * really mapped, so they assert that it is shown before they start counting.
 */
#include "canvas/RailLane.h"
#include "editor/EditorRig.h"
#include "editor/HudTheme.h"
#include "editor/MidiLamp.h"
#include "editor/SilentModePulse.h"
#include "panels/PresetDrawer.h"
#include "platform/NativeWindow.h"
#include "support/RepaintCounter.h"
#include "support/ScopedEnvironment.h"
#include "support/TestHelpers.h"
#include "tuning/ScaleStripView.h"
#include "visuals/BackgroundVisualizationComponent.h"
#include "visuals/OpenGLBackgroundComponent.h"

#include <X11/Xlib.h>

#include <thread>

using namespace plaxels::test;
namespace property = core::HudTheme::property;

namespace
{
// The colour sits in the property as a signed int, so it is read as int first and then
// reinterpreted: 0xFFFF00FF is held as -65281 and comes back with the same bits. An absent
// property gives nullopt, which differs from a colour of value 0.
std::optional<juce::uint32> buttonColour (juce::Button& button)
{
    if (const auto* value = button.getProperties().getVarPointer (property::buttonColour))
        return (juce::uint32) (int) *value;

    return std::nullopt;
}

// Calls the callback directly instead of waiting for the timer, so a test knows exactly how many
// ticks have run. The editor must be open, since the pointer is not checked.
void tick (EditorRig& rig, int ticks = 1)
{
    for (int i = 0; i < ticks; ++i)
        rig.editor->timerCallback();
}
}

TEST (EditorTimer, TheMidiLampLightsInTheLaneColourOfANoteOnAndGoesOutInFifteenTicks)
{
    EditorRig rig;
    // The plaxel starts at x 0, so the very first engine block reaches it and sends its note on.
    rig.processor.getModel().addPlaxel (0.0f, 0.5f, 0.1f, 0.1f, 0);
    auto& midi = rig.view<juce::TextButton> ("midiButton");

    tick (rig);
    EXPECT_FALSE (buttonColour (midi).has_value()) << "dark before any note";

    playEngineBlock (rig.processor, 0.0);
    // Asserted, because the lamp checks below mean nothing unless exactly one note went out.
    ASSERT_EQ (rig.processor.getEngine().getMidiNoteOnCount(), 1);
    tick (rig);
    EXPECT_EQ (buttonColour (midi), std::optional<juce::uint32> (0xFFFF00FF));
    EXPECT_TRUE (midi.getToggleState());

    // The tick that lit the lamp has already run, so dimming 1 is the second tick since the note.
    // The two signs of light end apart: the toggle is on through dimming tick 5 and off from 6,
    // while the colour stays through 14 and is removed at 15.
    for (int dimming = 1; dimming <= 15; ++dimming)
    {
        tick (rig);
        EXPECT_EQ (midi.getToggleState(), dimming < 6) << "dimming tick " << dimming;
        EXPECT_EQ (buttonColour (midi).has_value(), dimming < 15) << "dimming tick " << dimming;
    }
}

TEST (EditorTimer, AnEditorOpenedAgainLightsTheMidiLampOnlyForNotesSentSinceItOpened)
{
    EditorRig rig;
    auto& model = rig.processor.getModel();
    model.addPlaxel (0.0f, 0.5f, 0.1f, 0.1f, 0);
    // This plaxel lies a little later and in another lane, so block 0 plays the first one alone
    // and the second is left for the reopened editor.
    model.addPlaxel (0.05f, 0.5f, 0.1f, 0.1f, 1);
    playEngineBlock (rig.processor, 0.0);
    ASSERT_EQ (rig.processor.getEngine().getMidiNoteOnCount(), 1);

    closeEditor (rig.processor, rig.editor);
    rig.open();
    // Looked up only after the reopening, because the button belongs to the new editor and a
    // reference from the closed one would dangle.
    auto& midi = rig.view<juce::TextButton> ("midiButton");
    tick (rig);
    EXPECT_FALSE (midi.getToggleState()) << "the note was sent before this editor opened";
    EXPECT_FALSE (buttonColour (midi).has_value());

    // The transport plays on to the second plaxel.
    const auto blockQuarters = engineBlockSize / engineBlockRate * 2.0;
    // Block 0 has been played, so counting starts at 1. Size over rate is a block's length in
    // seconds, and the factor 2 turns that into quarters at 120 BPM. The limit of 400 blocks ends
    // the loop if the second note never comes, and the assertion after it then fails.
    for (int block = 1; block < 400 && rig.processor.getEngine().getMidiNoteOnCount() < 2; ++block)
        playEngineBlock (rig.processor, block * blockQuarters);

    // The total still includes the note from before the reopening, so 2 means a single new note
    // for this editor's lamp.
    ASSERT_EQ (rig.processor.getEngine().getMidiNoteOnCount(), 2);
    tick (rig);
    EXPECT_TRUE (midi.getToggleState());
}

TEST (EditorTimer, TheMidiLampTakesTheTextColourForTheChordLaneAndDimsTowardTheInk)
{
    // Four colours for lanes 0 to 3. The chord lane is index 4, one past the end, so the lamp has
    // to choose its colour without reading this array.
    const std::array<std::uint32_t, 4> lanes { 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFF00, 0xFFFF3366 };
    Korvane::MidiLamp lamp;

    // A count of 0 on a new lamp is no change, so nothing lights.
    EXPECT_FALSE (lamp.tick (0, 0, lanes)) << "no note yet";
    // The count moves from 0 to 7. The lamp reacts to the change and not to its size, so several
    // notes between two ticks light it once.
    EXPECT_TRUE (lamp.tick (7, 4, lanes));
    EXPECT_EQ (lamp.buttonColour()->getARGB(), 0xFFE8E4DAu);

    // The same count again means no new note, so the level falls from 1 to 0.8. The mix is then
    // 0.35 + 0.65 × 0.8 = 0.87 of the way from the ink to the text colour.
    EXPECT_TRUE (lamp.tick (7, 4, lanes));
    EXPECT_FLOAT_EQ (lamp.getLevel(), 0.8f);
    EXPECT_EQ (lamp.buttonColour()->getARGB(),
               core::HudTheme::ink.interpolatedWith (juce::Colour (0xFFE8E4DA), 0.35f + 0.65f * 0.8f).getARGB());

    // The level was still 0.8 here, so this shows that a changed count lights the lamp without
    // waiting for it to go out. Lane 2 picks the third colour.
    EXPECT_TRUE (lamp.tick (8, 2, lanes)) << "a new note lights it again at once";
    EXPECT_EQ (lamp.buttonColour()->getARGB(), 0xFFFFFF00u);
}

TEST (EditorTimer, TheSilentModePulseBreathesWithinItsBrightnessesAndRestsWhenOffOrFrozen)
{
    // The argument says whether the pulse is frozen: false lets it move, and the instance built
    // with true further down never gives a colour.
    Korvane::SilentModePulse pulse (false);
    const juce::Colour resting (Korvane::SilentModePulse::restingColour);
    float lowest = 1.0f, highest = 0.0f;
    std::vector<int> peaks;
    float previous = 0.0f, beforePrevious = 0.0f;

    for (int t = 0; t < 400; ++t)
    {
        const auto colour = pulse.tick (true);
        ASSERT_TRUE (colour.has_value());
        // Only the brightness may move. Hue and saturation get a small tolerance because the
        // colour is rounded to 8 bits per channel.
        EXPECT_NEAR (colour->getHue(), resting.getHue(), 0.01f);
        EXPECT_NEAR (colour->getSaturation(), resting.getSaturation(), 0.01f);
        EXPECT_EQ (colour->getAlpha(), 255);

        const auto brightness = colour->getBrightness();
        lowest = juce::jmin (lowest, brightness);
        highest = juce::jmax (highest, brightness);

        // A peak is a sample above the one before it and not below the one after, so it is known
        // one tick late and stored as t - 1. With >= on the falling side a flat top of equal
        // samples counts once, at its first tick. The first two rounds are skipped because the
        // earlier samples are still the zeros they started with.
        if (t >= 2 && previous > beforePrevious && previous >= brightness)
            peaks.push_back (t - 1);

        beforePrevious = previous;
        previous = brightness;
    }

    // One 8-bit step of brightness is about 0.004, so the tolerance of 0.006 allows one step of
    // rounding and not two.
    EXPECT_NEAR (lowest, 0.545f, 0.006f);
    EXPECT_NEAR (highest, 0.878f, 0.006f);
    // 400 ticks hold about 7.3 cycles of 54.5 ticks, so at least six peaks must turn up. The check
    // also keeps the division below from having zero gaps.
    ASSERT_GE (peaks.size(), 6u);
    // Each peak falls on a whole tick, so a single gap cannot show half a tick. Averaging from the
    // first peak to the last spreads that rounding over all the gaps.
    EXPECT_NEAR ((float) (peaks.back() - peaks.front()) / (float) (peaks.size() - 1), 54.5f, 0.2f) << "ticks per cycle";

    // The first tick after switching off hands out the resting colour once, and later ones give
    // nothing. A caller that skips this one tick would leave the button at whatever brightness it
    // had.
    EXPECT_EQ (pulse.tick (false), std::optional<juce::Colour> (resting)) << "switched off it rests";
    EXPECT_EQ (pulse.tick (false), std::nullopt) << "and is left alone";

    Korvane::SilentModePulse frozen (true);

    // 60 ticks are more than a full cycle, so a pulse that was moving would have shown itself.
    for (int t = 0; t < 60; ++t)
        EXPECT_EQ (frozen.tick (true), std::nullopt) << "the button keeps its colour";
}

TEST (EditorTimer, TheEditorsSilentModeButtonTakesThePulseAndTheProcessorsState)
{
    EditorRig rig;
    auto& silent = rig.view<juce::TextButton> ("silentButton");
    // The state is set on the processor and not on the button, so the toggle can only change
    // through the tick.
    rig.processor.setSilentMode (true);

    tick (rig);
    EXPECT_TRUE (silent.getToggleState()) << "the toggle follows the processor";
    const auto first = buttonColour (silent);
    // Ten ticks are well short of the cycle of 54.5, so the pulse cannot have come round to the
    // same phase.
    tick (rig, 10);
    EXPECT_NE (buttonColour (silent), first) << "it pulses while on";

    rig.processor.setSilentMode (false);
    // One tick has to do both: clear the toggle and write the resting colour, which the pulse
    // gives only on the first tick after it is switched off.
    tick (rig);
    EXPECT_FALSE (silent.getToggleState());
    EXPECT_EQ (buttonColour (silent), std::optional<juce::uint32> (Korvane::SilentModePulse::restingColour));
}

TEST (EditorTimer, LeavesATransportThatTheHostDrivesAlone)
{
    // Without the standalone's own transport the top bar hides it and the tick keeps off it.
    const ScopedEnvironment hostTransport ({ { "HX_STANDALONE_TRANSPORT", "" } });
    // Built after the environment is changed, so the setting is in force while the editor is
    // constructed. It is also destroyed first, before the setting is restored.
    EditorRig rig;
    auto& tempo = rig.view<juce::Slider> ("tempoSlider");
    const auto tempoBefore = tempo.getValue();

    // Both requests differ from what the controls show, a start against a stopped button and a
    // tempo 12 higher, so a tick that followed either would be seen.
    rig.processor.getStandaloneStartRequest().store (true);
    rig.processor.getStandaloneTempoRequest().store (tempoBefore + 12.0);
    tick (rig);
    EXPECT_FALSE (rig.view<juce::TextButton> ("playButton").getToggleState());
    EXPECT_EQ (tempo.getValue(), tempoBefore);
}

TEST (EditorTimer, TheUiClockNeverGoesBackWhenAnEditorIsOpenedAgain)
{
    EditorRig rig;
    auto& feedback = rig.processor.getNoteFeedback();
    tick (rig);
    // Real time has to pass, because the clock is read from the system and does not advance by a
    // fixed step for each tick. The check below asks for 19 ms and not 20, which leaves room for
    // rounding.
    std::this_thread::sleep_for (std::chrono::milliseconds (20));
    tick (rig);
    const auto last = feedback.nowMs.load();
    EXPECT_GE (last, 19.0f);
    // The same tick must give the gate and the note feedback the same time, or stamps from one
    // could not be compared with the other.
    EXPECT_EQ (rig.processor.getGateNowMs().load(), last);

    // A clock that started again from zero with each editor would put hits stamped earlier into
    // the future, so the new editor has to carry on from the last value.
    closeEditor (rig.processor, rig.editor);
    rig.open();
    tick (rig);
    EXPECT_GE (feedback.nowMs.load(), last) << "hits stamped before stay in the past";
}

//==============================================================================
namespace
{
struct PulseLog
{
    // The two counts come from separate receivers of the same hits: pulses popped from the ring,
    // and bursts held by the software layer. They differ once the ring is full.
    int queued = 0, notes = 0;
};

/** Takes the pulses waiting in the GL background's ring (nothing else reads it here) and counts
    the notes the software layer heard: each made a burst (its timer does not run here). */
PulseLog pulseLog (EditorRig& rig)
{
    auto& ring = rig.view<Korvane::OpenGLBackgroundComponent> ("glBackground").getPulseRing();
    auto& visual = rig.view<Korvane::BackgroundVisualizationComponent> ("backgroundVisual");
    PulseLog log;
    Korvane::PulseEvent pulse;

    // Popping empties the ring, so a second call would report no queued pulses, while the bursts
    // are only counted and stay.
    while (ring.pop (pulse))
        ++log.queued;

    log.notes = (int) visual.getBursts().size();
    return log;
}
}

TEST (EditorTimer, SendsOnePulsePerNewPlaxelOfALane)
{
    // Each character of hits is one tick of the lane's feedback, and pulses is the number expected
    // after the whole string.
    struct Case
    {
        const char* hits;
        int pulses;
    };

    // A and B are plaxels, - a release, x a plaxel deleted after its hit.
    const Case cases[] = { { "AA", 1 }, { "ABA", 3 }, { "A-A", 2 }, { "x", 0 }, { "AxA", 2 } };

    for (const auto& c : cases)
    {
        EditorRig rig;
        auto& model = rig.processor.getModel();
        const auto a = model.addPlaxel (0.2f, 0.4f, 0.2f, 0.2f, 1).id;
        const auto b = model.addPlaxel (0.6f, 0.1f, 0.1f, 0.1f, 1).id;
        // Added and removed again, which gives an id that was once real but that the model no
        // longer finds.
        const auto gone = model.addPlaxel (0.0f, 0.0f, 0.1f, 0.1f, 1).id;
        model.removePlaxel (gone);
        auto& lane = rig.processor.getNoteFeedback().lanes[1];
        // Full MIDI velocity, which reaches the visuals as 1.
        lane.velocity = 127;

        for (const auto hit : juce::String (c.hits))
        {
            // The hit is told by a change of id from one tick to the next. "AA" changes once and
            // sends 1 pulse, while in "A-A" the release writes -1 between, so the second A is new
            // and makes 2. In "AxA" the deleted plaxel sends nothing but still counts as a change,
            // so the A after it pulses again.
            lane.plaxelId = hit == 'A' ? a : (hit == 'B' ? b : (hit == 'x' ? gone : -1));
            tick (rig);
        }

        const auto log = pulseLog (rig);
        EXPECT_EQ (log.queued, c.pulses) << c.hits;
        EXPECT_EQ (log.notes, c.pulses) << c.hits;
    }

    // The centre of A, velocity 1 and the lane's loop phase reach the software layer.
    EditorRig rig;
    const auto a = rig.processor.getModel().addPlaxel (0.2f, 0.4f, 0.2f, 0.2f, 1).id;
    auto& lane = rig.processor.getNoteFeedback().lanes[1];
    lane.velocity = 127;
    lane.plaxelId = a;
    tick (rig);
    const auto& layer = rig.view<Korvane::BackgroundVisualizationComponent> ("backgroundVisual");
    ASSERT_EQ (layer.getBursts().size(), 1u);
    const auto& burst = layer.getBursts()[0];
    EXPECT_EQ (burst.lane, 1);
    // The centre is the corner plus half the size: 0.2 + 0.1 = 0.3 across and 0.4 + 0.1 = 0.5
    // down.
    EXPECT_FLOAT_EQ (burst.x, 0.3f);
    EXPECT_FLOAT_EQ (burst.y, 0.5f);
    EXPECT_FLOAT_EQ (burst.velocity, 1.0f);
    EXPECT_EQ (layer.getParticles().size(), 8u) << "velocity 1 at the default particle intensity";
    EXPECT_FLOAT_EQ (layer.getWaveforms()[1].level, 0.8f);
    EXPECT_NE (layer.getWaveforms()[1].velocities[0], 0.0f) << "the wave kicked at loop phase 0";

    Korvane::PulseEvent pulse;
    ASSERT_TRUE (rig.view<Korvane::OpenGLBackgroundComponent> ("glBackground").getPulseRing().pop (pulse));
    EXPECT_EQ (pulse.lane, 1);
    // The GL background gets a point on a sphere instead of the flat position. 0.3 across becomes
    // the angle 0.6π and 0.5 down becomes 0.5π, so x is cos(0.6π) × 1, about -0.309, and y is 0 at
    // half height.
    EXPECT_NEAR (pulse.x, std::cos (0.6f * juce::MathConstants<float>::pi) * std::sin (0.5f * juce::MathConstants<float>::pi), 1.0e-6f);
    EXPECT_NEAR (pulse.y, 0.0f, 1.0e-6f);
    EXPECT_FLOAT_EQ (pulse.intensity, 1.0f);
}

TEST (EditorTimer, AFullPulseRingStillTellsTheSoftwareLayer)
{
    EditorRig rig;
    auto& model = rig.processor.getModel();
    // Two plaxels of one lane, taken in turn below, so that the id changes on every tick and each
    // tick is a new hit.
    const int ids[] = { model.addPlaxel (0.1f, 0.1f, 0.1f, 0.1f, 0).id, model.addPlaxel (0.5f, 0.5f, 0.1f, 0.1f, 0).id };

    for (int t = 0; t < 40; ++t)
    {
        // The velocity is left unset, so the notes are silent ones, which keeps the particles easy
        // to count.
        rig.processor.getNoteFeedback().lanes[0].plaxelId = ids[t % 2];
        tick (rig);
    }

    const auto log = pulseLog (rig);
    // The ring takes one pulse fewer than it has slots. The pushes that no longer fit are dropped,
    // and the 40 particles show that the software layer still heard every hit.
    EXPECT_EQ (log.queued, Korvane::PulseRing::numSlots - 1) << "nothing reads the ring";
    // Each silent note leaves one particle (the bursts stop at 20).
    EXPECT_EQ (rig.view<Korvane::BackgroundVisualizationComponent> ("backgroundVisual").getParticles().size(), 40u);
}

//==============================================================================
namespace
{
/** The refreshes the change routing made, by view. */
struct Refreshes
{
    // Attaches the counters first, then brings the editor into a state where each refresh leaves a
    // trace, and reads the baseline last. The setup causes refreshes of its own, and with an
    // earlier baseline they would show up in made().
    explicit Refreshes (EditorRig& r)
        : rig (r),
          plane (countRepaints (rig.view ("sequencingPlane"))),
          pitch (countRepaints (rig.view ("pitchSequencer"))),
          playModes (countRepaints (rig.view ("playModeButtons"))),
          xyPad (countRepaints (rig.view ("xyPad"))),
          swatches (countRepaints (rig.view ("colourSelector"))),
          tabs (countRepaints (rig.view ("viewTabs"))),
          // A refresh repaints every loop bar.
          railBar (countRepaints (rig.view<Korvane::RailView> ("rail").getLane (0).plaxelBar)),
          // A refresh of the SOUND tab repaints its SPACE pad once.
          spacePad (countRepaints (rig.view ("spacePad")))
    {
        // The pad shows only while a lane plays Probability.
        rig.processor.getModel().setPlayMode ((int) Korvane::PlayMode::Probability);
        // Routes the new play mode now, so that its change is not still pending when a test marks
        // its own bits.
        rig.editor->changeListenerCallback (nullptr);

        // The rail reopens an open flyout whenever the editor lays it out.
        auto& rail = rig.view<Korvane::RailView> ("rail");
        // Counts the request instead of showing anything. With the flyout open, each layout of the
        // editor asks for it again, which makes a layout visible as one more show.
        rail.onShowFlyout = [this] (juce::Component*, juce::Component*, juce::Rectangle<int>, std::function<void()>) { ++flyoutShows; };
        rail.onCloseFlyout = nullptr;
        rail.toggleFlyout (0, Korvane::RailView::ChipKind::Range);
        // The routing gives the GL background the document's lane colours, never these.
        gl().setThemeColours (unrefreshedTheme);

        // A refresh ticks the strip, which reads the segments.
        auto& strip = rig.view<Korvane::ScaleStripView> ("scaleStrip");
        // The capture copies the old getConfig before the member is replaced, so the wrapper
        // counts a read and then calls the original and not itself. The strip inside the view is
        // handed the changed callbacks too.
        strip.callbacks.getConfig = [this, read = strip.callbacks.getConfig] { ++stripReads; return read(); };
        strip.getStrip().setCallbacks (strip.callbacks);
        // Has to stay the last step: opening the flyout has already raised flyoutShows.
        start = counts();
    }

    /** The views refreshed since the start, each with its number of refreshes. */
    juce::String made() const
    {
        // Both lists come from counts() in one fixed order, so entries are compared by position. A
        // single refresh gives the bare name and more give a suffix, such as "plane x2", so an
        // expected string of bare names also demands exactly one refresh each.
        const auto now = counts();
        juce::StringArray names;

        for (size_t i = 0; i < now.size(); ++i)
            if (now[i].second != start[i].second)
                names.add (now[i].first + (now[i].second - start[i].second == 1 ? "" : " x" + juce::String (now[i].second - start[i].second)));

        return names.joinIntoString (" ");
    }

private:
    // Four transparent colours that serve as a mark: if the background still holds them, the
    // routing has not given it a theme.
    const std::array<juce::Colour, 4> unrefreshedTheme {};

    Korvane::OpenGLBackgroundComponent& gl() const { return rig.view<Korvane::OpenGLBackgroundComponent> ("glBackground"); }

    std::vector<std::pair<juce::String, int>> counts() const
    {
        // The order here is the order of the names in made(), so the expected strings of the tests
        // depend on it. The theme entry is a flag and not a count, so it cannot tell two refreshes
        // from one.
        return { { "plane", plane.count },
                 { "pitch", pitch.count },
                 { "rail", railBar.count },
                 { "sound", spacePad.count },
                 { "strip", stripReads },
                 // A repaint of each of its two visible controls.
                 { "playModes", playModes.count / 2 },
                 { "xyPad", xyPad.count },
                 { "swatches", swatches.count },
                 { "tabs", tabs.count },
                 { "theme", gl().getThemeColours() != unrefreshedTheme ? 1 : 0 },
                 // The editor lays itself out again, and the rail its flyout.
                 { "probability", flyoutShows } };
    }

    // Declared before the counters, because members are initialised in declaration order and each
    // counter is looked up through rig.
    EditorRig& rig;
    RepaintCounter &plane, &pitch, &playModes, &xyPad, &swatches, &tabs, &railBar, &spacePad;
    int flyoutShows = 0, stripReads = 0;
    std::vector<std::pair<juce::String, int>> start;
};
}

TEST (EditorTimer, TheChangeWordRefreshesOnlyTheViewsOfItsBits)
{
    struct Case
    {
        std::uint32_t bits;
        const char* refreshed;
    };

    // An empty change word stands for everything and refreshes every view; any other word
    // refreshes just the views listed beside it. The names must follow the order in counts().
    const Case cases[] = {
        { 0, "plane pitch rail sound strip playModes xyPad swatches tabs theme probability" },
        { 0x01, "plane" },
        { 0x02, "plane pitch rail sound swatches tabs theme" },
        { 0x04, "plane rail" },
        { 0x08, "plane rail" },
        { 0x10, "strip" },
        { 0x20, "rail playModes xyPad probability" },
        { 0x40, "strip" },
        { 0x80, "plane pitch rail probability" },
    };

    for (const auto& c : cases)
    {
        EditorRig rig;
        // The SOUND tab is refreshed only while visible, so without this line "sound" would be
        // missing from the rows that name it.
        rig.view ("soundTab").setVisible (true);
        Refreshes refreshes (rig);

        // For the row with 0 nothing is marked, so the callback finds an empty change word.
        if (c.bits != 0)
            rig.processor.getModel().markDirty (c.bits);

        rig.editor->changeListenerCallback (nullptr);
        EXPECT_EQ (refreshes.made(), juce::String (c.refreshed)) << "bits " << c.bits;
    }

    // The same bits as the 0x02 row, but with the SOUND tab left hidden: the result is that row
    // without "sound".
    EditorRig rig;
    Refreshes refreshes (rig);
    rig.processor.getModel().markDirty (0x02);
    rig.editor->changeListenerCallback (nullptr);
    EXPECT_EQ (refreshes.made(), juce::String ("plane pitch rail swatches tabs theme")) << "a hidden SOUND tab is left alone";
}

//==============================================================================
namespace
{
/** The editor on the screen, shown once the X server maps its window; meanwhile its own timer
    has run down the re-attach countdown of its first layout. */
struct ShownRig : EditorRig
{
    // Waits for the window to be mapped and for the GL surface to be attached, because the tests
    // count ticks from a settled, attached state.
    ShownRig()
    {
        editor->setVisible (true);
        editor->addToDesktop (0);
        shown = pumpUntil ([this] { return ! core::isNativeWindowHidden (*editor) && gl().isGLAttached(); });
    }

    Korvane::OpenGLBackgroundComponent& gl() { return view<Korvane::OpenGLBackgroundComponent> ("glBackground"); }

    /** The ticks, from 1, after which the condition held and before which it did not. */
    std::vector<int> ticksTurning (const std::function<bool()>& condition, int ticks)
    {
        std::vector<int> found;

        for (int t = 1; t <= ticks; ++t)
        {
            // Read again right before every tick, so only a change from false to true made by that
            // tick counts. A condition that holds from the start is not reported unless it fails
            // and comes back. With a surface that detaches on tick 5 and attaches on tick 7,
            // asking for detached gives { 5 } and asking for attached gives { 7 }.
            const auto before = condition();
            editor->timerCallback();

            if (! before && condition())
                found.push_back (t);
        }

        return found;
    }

    // Watches one direction of the surface's state: true finds the ticks that attach it, false the
    // ticks that detach it.
    std::vector<int> ticksTurning (bool attached, int ticks)
    {
        return ticksTurning ([this, attached] { return gl().isGLAttached() == attached; }, ticks);
    }

    static bool pumpUntil (const std::function<bool()>& condition)
    {
        // Gives up after 500 rounds, so a missing display or GL driver makes the result false
        // instead of hanging the run.
        for (int i = 0; i < 500 && ! condition(); ++i)
            pumpMessages (10);

        return condition();
    }

    // Kept as a flag because a constructor cannot use the fatal assertions of GoogleTest; each
    // test asserts it first.
    bool shown = false;
};

using Ticks = std::vector<int>;
}

TEST (EditorTimer, AResizeDetachesTheGLSurfaceOnTheFifthTickAndAttachesItOnTheSeventh)
{
    ShownRig rig;
    ASSERT_TRUE (rig.shown);

    rig.editor->setSize (1000, 700);
    // Ten ticks cover the whole countdown, which is why the surface is attached again right after.
    // That it turns up once also shows that the surface is not detached twice.
    EXPECT_EQ (rig.ticksTurning (false, 10), Ticks { 5 });
    EXPECT_TRUE (rig.gl().isGLAttached());
    EXPECT_FALSE (rig.gl().isSuspended());

    // One run of ticks can watch only one direction, so a second resize starts a new countdown to
    // find the attaching tick. The width must differ from the last one, since setting an equal
    // size lays nothing out.
    rig.editor->setSize (1100, 700);
    EXPECT_EQ (rig.ticksTurning (true, 10), Ticks { 7 });
}

TEST (EditorTimer, AnOpenPresetDrawerKeepsTheCountdownFromStartingOrCancelsIt)
{
    ShownRig rig;
    ASSERT_TRUE (rig.shown);
    auto& drawer = rig.view<core::ui::PresetDrawer> ("presetDrawer");

    drawer.setOpen (true);
    // The drawer is already open when the layout happens, so no countdown starts.
    rig.editor->setSize (1000, 700);
    EXPECT_EQ (rig.ticksTurning (false, 10), Ticks {}) << "not armed";

    drawer.setOpen (false);
    rig.editor->setSize (1100, 700);
    // Takes the countdown one tick in before the drawer opens. Were it to go on, the detach would
    // come on the fourth of the ticks below.
    rig.editor->timerCallback();
    drawer.setOpen (true);
    EXPECT_EQ (rig.ticksTurning (false, 10), Ticks {}) << "cancelled";
}

TEST (EditorTimer, AResizeOnTheSoundTabAttachesNothing)
{
    ShownRig rig;
    ASSERT_TRUE (rig.shown);

    rig.editor->setActiveTab (1);
    rig.editor->setSize (1000, 700);
    // Ten ticks go past the seventh, where the surface would attach on the other tab. Here it
    // stays suspended.
    EXPECT_EQ (rig.ticksTurning (true, 10), Ticks {});
    EXPECT_FALSE (rig.gl().isGLAttached());
    EXPECT_TRUE (rig.gl().isSuspended());
}

TEST (EditorTimer, ACountdownThatEndsWhileTheBackgroundIsHiddenAttachesOnceItShows)
{
    ShownRig rig;
    ASSERT_TRUE (rig.shown);

    // As an in-window card hides it.
    rig.gl().setVisible (false);
    rig.editor->setSize (1000, 700);
    // The detach comes on the fifth tick as usual, and the run goes on past the seventh to show
    // that a hidden background is not attached then.
    EXPECT_EQ (rig.ticksTurning (false, 12), Ticks { 5 });
    EXPECT_FALSE (rig.gl().isGLAttached());

    rig.gl().setVisible (true);
    // The first tick after it shows attaches the surface, so the attach was still pending and no
    // new countdown of seven ticks is needed.
    EXPECT_EQ (rig.ticksTurning (true, 3), Ticks { 1 });
    EXPECT_TRUE (rig.gl().isGLAttached());
    EXPECT_FALSE (rig.gl().isSuspended());
}

TEST (EditorTimer, AnUnmappedWindowPausesTheTickAndMappingItResumesIt)
{
    ShownRig rig;
    ASSERT_TRUE (rig.shown);
    rig.processor.setSilentMode (true);
    // Brings the button to on while the window is mapped, so that a paused tick can later be told
    // by the button failing to follow the processor.
    rig.editor->timerCallback();
    auto& silent = rig.view<juce::TextButton> ("silentButton");
    ASSERT_TRUE (silent.getToggleState());

    // A connection of the test's own, so the window is unmapped behind JUCE's back and the editor
    // still counts as visible to JUCE.
    auto* display = XOpenDisplay (nullptr);
    ASSERT_NE (display, nullptr);
    // JUCE gives the X window id as a void pointer, so it goes through an integer of pointer size
    // before it becomes a Window.
    const auto window = (::Window) (juce::pointer_sized_uint) rig.editor->getPeer()->getNativeHandle();
    XUnmapWindow (display, window);
    // Xlib only buffers requests. The sync makes the server carry out the unmapping before the
    // next tick looks at the window.
    XSync (display, False);

    rig.processor.setSilentMode (false);
    // The first paused tick also stops the GL background's continuous repainting, and it is the
    // only one of the three that changes it.
    EXPECT_EQ (rig.ticksTurning ([&rig] { return ! rig.gl().isRepaintingContinuously(); }, 3), Ticks { 1 });
    EXPECT_TRUE (silent.getToggleState()) << "paused: nothing follows the processor";

    XMapWindow (display, window);
    XSync (display, False);
    // The first tick after mapping resumes the work and, in the same call, catches up with the
    // silent mode that was switched off during the pause.
    EXPECT_EQ (rig.ticksTurning ([&rig] { return rig.gl().isRepaintingContinuously(); }, 3), Ticks { 1 });
    EXPECT_FALSE (silent.getToggleState());
    XCloseDisplay (display);
}

namespace
{
/** A desktop window that the system could minimise: JUCE's peers cannot be minimised without a
    window manager, so this one says so when told. */
class MinimisablePeer : public juce::ComponentPeer
{
public:
    using ComponentPeer::ComponentPeer;
    using ComponentPeer::localToGlobal;
    using ComponentPeer::globalToLocal;

    // There is no system window behind this peer, so the tick can learn of the pause only from
    // what JUCE itself reports.
    void* getNativeHandle() const override { return nullptr; }
    void setVisible (bool) override {}
    void setTitle (const juce::String&) override {}
    // Only remembers the rectangle; the two conversions below shift by its position. At (10, 20)
    // the local point (1, 2) is (11, 22) on the screen, and back.
    void setBounds (const juce::Rectangle<int>& newBounds, bool) override { bounds = newBounds; }
    juce::Rectangle<int> getBounds() const override { return bounds; }
    juce::Point<float> localToGlobal (juce::Point<float> p) override { return p + bounds.getPosition().toFloat(); }
    juce::Point<float> globalToLocal (juce::Point<float> p) override { return p - bounds.getPosition().toFloat(); }
    void setMinimised (bool shouldBeMinimised) override { minimised = shouldBeMinimised; }
    bool isMinimised() const override { return minimised; }
    void setFullScreen (bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon (const juce::Image&) override {}
    // The point is relative to the window, so the bounds are moved to the origin before the test.
    bool contains (juce::Point<int> p, bool) const override { return bounds.withZeroOrigin().contains (p); }
    OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop (bool) override { return false; }
    void toFront (bool) override {}
    void toBehind (ComponentPeer*) override {}
    bool isFocused() const override { return false; }
    void grabFocus() override {}
    void repaint (const juce::Rectangle<int>&) override {}
    void performAnyPendingRepaintsNow() override {}
    void setAlpha (float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return { "Software Renderer" }; }
    void textInputRequired (juce::Point<int>, juce::TextInputTarget&) override {}

private:
    juce::Rectangle<int> bounds;
    bool minimised = false;
};

// Overrides the peer factory, so that addToDesktop gives this window the peer above. The component
// owns the peer it is given and deletes it.
struct MinimisableWindow : juce::Component
{
    juce::ComponentPeer* createNewPeer (int styleFlags, void*) override { return new MinimisablePeer (*this, styleFlags); }
};
}

TEST (EditorTimer, AMinimisedWindowPausesTheTick)
{
    EditorRig rig;
    MinimisableWindow window;
    window.setBounds (rig.editor->getLocalBounds());
    // The editor becomes a child, so whether it is showing depends on this window's peer. The rig
    // still owns it.
    window.addAndMakeVisible (*rig.editor);
    window.setVisible (true);
    window.addToDesktop (0);
    auto& gl = rig.view<Korvane::OpenGLBackgroundComponent> ("glBackground");

    // The first tick proves that this setup works unpaused; otherwise the check after minimising
    // could pass for the wrong reason.
    rig.editor->timerCallback();
    EXPECT_TRUE (gl.isRepaintingContinuously()) << "not paused while it shows";

    window.getPeer()->setMinimised (true);
    EXPECT_FALSE (rig.editor->isShowing()) << "JUCE does not count it as showing";
    rig.editor->timerCallback();
    EXPECT_FALSE (gl.isRepaintingContinuously());

    window.getPeer()->setMinimised (false);
    rig.editor->timerCallback();
    EXPECT_TRUE (gl.isRepaintingContinuously());
    // Takes the editor out again before the window goes, since the window is destroyed before the
    // rig that owns the editor.
    window.removeChildComponent (rig.editor.get());
}

TEST (EditorTimer, TheColourSelectorRepaintsWhileALaneSoundsAndOnceMoreAfter)
{
    EditorRig rig;
    auto& repaints = countRepaints (rig.view ("colourSelector"));
    auto& lane = rig.processor.getNoteFeedback().lanes[2];

    // Three ticks with no lane lit set the baseline: the tick alone does not repaint the selector.
    tick (rig, 3);
    EXPECT_EQ (repaints.count, 0) << "nothing lit";

    // A long note, whose hit flash is long over: its dot is lit while it sounds.
    lane.sounding = true;
    // One repaint for each tick while the lane sounds.
    tick (rig, 3);
    EXPECT_EQ (repaints.count, 3);

    lane.sounding = false;
    // Of these three ticks only the first repaints, which takes the count from 3 to 4. The other
    // two show that it then stops.
    tick (rig, 3);
    EXPECT_EQ (repaints.count, 4) << "one more, so that the dot is not left lit";
}
