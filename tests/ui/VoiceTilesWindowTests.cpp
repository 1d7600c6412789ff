#include <gtest/gtest.h>

#include "editor/PillLookAndFeel.h"
#include "engine/synth/RandomTimbre.h"
#include "processor/document/PatternModel.h"
#include "resources/EmbeddedPianoBank.h"
#include "sound/LifeTile.h"
#include "sound/PianoHarmonics.h"
#include "sound/SkylineTile.h"
#include "sound/SoundTabLayout.h"
#include "support/HostAudio.h"
#include "support/ImageCompare.h"
#include "support/ScopedEnvironment.h"
#include "support/Spectrum.h"

#include <cmath>

using namespace plaxels::uitest;
using plaxels::test::ScopedEnvironment;
using Korvane::SkyParameters;

namespace
{
// The SOUND tab's button in the top bar at 1200 × 700.
constexpr const char* soundTabClick = "click 596,26";
// Colour 1's lane at key 69 (a plaxel centred at 15/36 of its range 84..48), the whole loop
// long (4 beats) or two beats long.
constexpr const char* longNote = "add-plaxel 0,0.3666667,1,0.1,0";
constexpr const char* twoBeatNote = "add-plaxel 0,0.3666667,0.5,0.1,0";
constexpr double rate = hostAudioRate;
/** Blocks of 512 samples at 65536 Hz: 1/128 s each. */
constexpr int blocksPerSecond = 128;

juce::String point (juce::Point<float> p)
{
    return juce::String (juce::roundToInt (p.x)) + "," + juce::String (juce::roundToInt (p.y));
}

std::vector<float> fieldsOf (const HostRun& run, const juce::String& key)
{
    std::vector<float> values;

    for (const auto& field : juce::StringArray::fromTokens (run.value (key), " ", {}))
        values.push_back (field.getFloatValue());

    return values;
}

juce::Point<float> pointOf (const HostRun& run, const juce::String& key)
{
    const auto f = fieldsOf (run, key);
    return f.size() < 2 ? juce::Point<float>() : juce::Point<float> (f[0], f[1]);
}

juce::Rectangle<float> rectangleOf (const HostRun& run, const juce::String& key)
{
    const auto f = fieldsOf (run, key);
    return f.size() < 4 ? juce::Rectangle<float>() : juce::Rectangle<float> (f[0], f[1], f[2], f[3]);
}

/** The editor's environment for these checks: the standalone transport off, Silent Mode's pulse
    frozen, and the switches given (by default the colours each with their own voice). */
struct Environment
{
    explicit Environment (std::initializer_list<std::pair<const char*, const char*>> extra = { { "HX_PLAXELS_UITEST_LINK", "each" } })
        : fixed ({ { "HX_STANDALONE_TRANSPORT", "1" }, { "HX_UITEST_FREEZE", "1" } }), switches (extra)
    {
    }

    ScopedEnvironment fixed, switches;
};

juce::StringArray editorArguments()
{
    return { "--page=editor", "--size=1200x700", "--after=100" };
}

/** The editor on the SOUND tab after a real click on it, then the script. */
HostRun runSoundTab (const juce::String& script, std::initializer_list<std::pair<const char*, const char*>> extra = { { "HX_PLAXELS_UITEST_LINK", "each" } })
{
    const Environment environment (extra);
    auto arguments = editorArguments();
    arguments.add ("--actions=" + juce::String (soundTabClick) + (script.isEmpty() ? "" : "; " + script));
    return runHost (arguments);
}

/** The same, playing the blocks the script asks for and writing their audio. */
AudioRun runSoundTabForAudio (const juce::String& script)
{
    const Environment environment;
    return runHostForAudio (editorArguments(), juce::String (soundTabClick) + "; " + script);
}

/** The SOUND tab's voice tiles where the editor lays them out at 1200 × 700 (the tab 1200 × 648
    at y 52, the synth section), rebuilt here to find their controls in window coordinates. */
struct TabTiles
{
    TabTiles()
    {
        using namespace Korvane::SoundTabLayout;

        for (const auto& [tile, bounds] : soundArea (Section::synth, frame (1200, 648).soundArea))
        {
            if (tile == Tile::skyline)
                skyline.setBounds (bounds.translated (0, tabTop));
            else if (tile == Tile::life)
                life.setBounds (bounds.translated (0, tabTop));
        }
    }

    /** A point of a tile in window coordinates. */
    static juce::Point<float> inWindow (const juce::Component& tile, juce::Point<float> local)
    {
        return local + tile.getPosition().toFloat();
    }

    static constexpr int tabTop = 52;
    core::ui::PillLookAndFeel lookAndFeel;
    Korvane::SkylineTile skyline { lookAndFeel };
    Korvane::LifeTile life { lookAndFeel };
};

/** A click on a button of the skyline or life tile, by its component ID. */
juce::String clickOn (const juce::String& componentId)
{
    const TabTiles tiles;

    for (const auto* tile : { static_cast<const juce::Component*> (&tiles.skyline), static_cast<const juce::Component*> (&tiles.life) })
        for (auto* child : tile->getChildren())
            if (child->getComponentID() == componentId)
                return "click " + point (TabTiles::inWindow (*tile, child->getBounds().toFloat().getCentre()));

    ADD_FAILURE() << "no button " << componentId;
    return {};
}

/** A real drag through a few points, from one point to another. */
juce::String drag (juce::Point<float> from, juce::Point<float> to, int steps = 4)
{
    juce::StringArray script { "press " + point (from) };

    for (int i = 1; i <= steps; ++i)
        script.add ("move " + point (from + (to - from) * ((float) i / (float) steps)));

    script.add ("release " + point (to));
    return script.joinIntoString ("; ");
}

/** Plays the note from the song's start for the seconds given. */
juce::String play (const char* note, double seconds)
{
    return juce::String (note) + "; play; blocks " + juce::String (juce::roundToInt (seconds * blocksPerSecond));
}

/** The voice of a slot as reported, the whole record in hexadecimal. */
juce::String voiceBytes (const HostRun& run, int slot)
{
    return run.value ("voice" + juce::String (slot) + " bytes");
}

juce::String bytesOf (const VoiceParams& voice)
{
    return juce::String::toHexString (&voice, (int) sizeof (VoiceParams), 0);
}

/** Partial k's amplitude (a Hann-windowed DFT at k × 440 Hz) over a stretch of the audio. */
double partial (const AudioRun& run, int k, double fromSeconds, double toSeconds)
{
    const auto from = (size_t) (fromSeconds * rate), count = (size_t) ((toSeconds - fromSeconds) * rate);
    return plaxels::test::sineAmplitude (run.left, from, count, 440.0 * k, rate);
}

/** The RMS of each 50 ms from one time to another. */
std::vector<double> envelope (const AudioRun& run, double fromSeconds, double toSeconds)
{
    std::vector<double> values;

    for (auto t = fromSeconds; t + 0.05 <= toSeconds + 1.0e-9; t += 0.05)
        values.push_back (run.rms (t, t + 0.05));

    return values;
}

juce::String text (const std::vector<double>& values)
{
    juce::StringArray fields;

    for (auto v : values)
        fields.add (juce::String (v, 5));

    return fields.joinIntoString (" ");
}

/** The magnitude of the synth's partial filter at a harmonic ratio for a filter position h
    (in harmonics) and a resonance Q: two second-order low-passes, of Q 1.33 and of Q. */
double partialFilter (double ratio, double h, double q)
{
    const auto u = ratio / h, v = (1.0 - u * u) * (1.0 - u * u);
    return 1.0 / std::sqrt (std::max ((u / 1.33) * (u / 1.33) + v, 1.0e-9)) / std::sqrt (std::max ((u / q) * (u / q) + v, 1.0e-9));
}

/** The filter position of a stroke under a top harmonic. */
double filterPosition (double stroke, double top)
{
    return 0.5 * std::exp2 (stroke * std::log2 (2.0 * std::max (top, 0.5)));
}

/** Dry, SQUARE clicked on colour 1's skyline, then the long note: the reference of the filter. */
const AudioRun& squareRun()
{
    static const AudioRun run = runSoundTabForAudio ("dry; " + clickOn ("skylineSquare") + "; " + play (longNote, 1.6));
    return run;
}

/** Dry, SWELL then PLUCK clicked, and SAW's partials, which never fade, so that the note's level
    is its life's alone; then the two-beat note. */
const AudioRun& pluckRun()
{
    static const AudioRun run = runSoundTabForAudio ("dry; " + clickOn ("lifeSwell") + "; " + clickOn ("lifePluck") + "; "
                                                     + clickOn ("skylineSaw") + "; " + play (twoBeatNote, 1.0));
    return run;
}
}

//==============================================================================
TEST (VoiceTilesWindow, SquareGivesColourOneTheSquarePartialsAndOnlyOddHarmonicsSound)
{
    const auto& run = squareRun();
    ASSERT_TRUE (run.midi().contains ("midi 0 0 on 1 69")) << run.midi().joinIntoString ("\n");

    Korvane::PatternModel fresh;
    auto expected = fresh.getColourConfig (0).voice;
    expected.sky.applyStartShape (Korvane::startSquare);
    EXPECT_EQ (voiceBytes (run.run, 0), bytesOf (expected));
    EXPECT_EQ (voiceBytes (run.run, 1), bytesOf (fresh.getColourConfig (1).voice)) << "only colour 1's voice";
    EXPECT_TRUE (run.run.value ("component skylineSquare").endsWith ("on"));

    // Early in the note, while the life's stroke keeps the filter open.
    for (int k = 1; k <= 9; k += 2)
    {
        const auto odd = partial (run, k, 0.02, 0.12);
        EXPECT_GT (odd, 0.03 * partial (run, 1, 0.02, 0.12)) << "harmonic " << k;

        for (const auto even : { k - 1, k + 1 })
        {
            if (even < 2)
                continue;

            EXPECT_LT (partial (run, even, 0.02, 0.12), 0.01 * odd) << "harmonic " << even << " at least 40 dB below " << k;
        }
    }
}

TEST (VoiceTilesWindow, TheFilterDotAtItsLeftEndStoresCut003AndDarkensAsThePartialFilterSays)
{
    const TabTiles tiles;
    const auto& sky = tiles.skyline;
    const auto g = sky.skylineGeometry (SkyParameters());
    const auto dot = TabTiles::inWindow (sky, { g.dotX, g.dotY });
    // Along and a little below the dot's line, so that PEAK stays at 0.
    const auto leftEnd = TabTiles::inWindow (sky, { g.left - 30.0f, g.dotY + 3.0f });

    const auto& open = squareRun();
    const auto cut = runSoundTabForAudio ("dry; " + clickOn ("skylineSquare") + "; "
                                          + drag (dot, leftEnd) + "; " + play (longNote, 1.6));
    ASSERT_EQ (fieldsOf (cut.run, "voice0 filter").size(), 3u);
    EXPECT_EQ (fieldsOf (cut.run, "voice0 filter")[0], 0.03f);
    EXPECT_EQ (fieldsOf (cut.run, "voice0 filter")[1], 0.0f) << "PEAK stays";
    EXPECT_EQ (fieldsOf (open.run, "voice0 filter")[0], 1.0f);

    // From 0.9 s the held note waits at its life's last point, so the filter stands still: each
    // partial keeps its ratio between the two renders, the filter's response at its place.
    const SkyParameters voice;
    const auto stroke = (double) voice.strokeCurve[voice.curvePointCount - 1];
    const auto q = 0.7071;
    const auto hOpen = filterPosition (stroke, 2.0 * 16.0), hCut = filterPosition (stroke, 1.0 + 0.03f * 15.0);
    double aboveThirdOpen = 0.0, aboveThirdCut = 0.0, expectedCut = 0.0;

    // SQUARE's odd partials.
    for (int k = 1; k <= 15; k += 2)
    {
        const auto a = partial (open, k, 1.0, 1.5), c = partial (cut, k, 1.0, 1.5);
        const auto response = partialFilter (k, hCut, q) / partialFilter (k, hOpen, q);

        if (k <= 7)
        {
            EXPECT_NEAR (c / a, response, 0.02 * response) << "partial " << k;
        }

        if (k > 3)
        {
            aboveThirdOpen += a * a;
            aboveThirdCut += c * c;
            expectedCut += a * a * response * response;
        }
    }

    EXPECT_NEAR (aboveThirdCut / aboveThirdOpen, expectedCut / aboveThirdOpen, 0.03 * expectedCut / aboveThirdOpen);
    EXPECT_LT (aboveThirdCut, 0.01 * aboveThirdOpen) << "at least 20 dB darker";
}

TEST (VoiceTilesWindow, TheDiceChangeTheVoiceAndUndoBringsItBackByteForByte)
{
    const auto fresh = bytesOf (Korvane::PatternModel().getColourConfig (0).voice);

    const auto run = runSoundTab (clickOn ("skylineDice") + "; voice-mark rolled; " + clickOn ("skylineDice") + "; " + clickOn ("skylineUndo"));
    EXPECT_NE (run.value ("rolled:voice0 bytes"), fresh);
    EXPECT_EQ (run.value ("rolled:skylineUndo"), "1") << "undo shows after a roll";
    EXPECT_EQ (voiceBytes (run, 0), fresh) << "undo after two rolls";
    EXPECT_EQ (run.value ("skylineUndo"), "0");
    EXPECT_TRUE (run.value ("component skylineUndo").contains ("hidden"));
}

TEST (VoiceTilesWindow, TheDiceSwitchRollsOnceOnTheSharedVoiceAsTheTabIsBuilt)
{
    const auto run = runSoundTab ({}, { { "HX_PLAXELS_UITEST_DICE", "12345" } });

    Korvane::PatternModel fresh;
    auto expected = fresh.getSharedVoice();
    std::uint32_t seed = 12345;
    generateRandomTimbre (expected.sky, seed, false);
    expected.sanitise();
    EXPECT_EQ (voiceBytes (run, 5), bytesOf (expected));
    EXPECT_EQ (run.value ("soundSlots").upToFirstOccurrenceOf (" ", false, false), "5");

    for (int slot = 0; slot < 4; ++slot)
        EXPECT_EQ (voiceBytes (run, slot), bytesOf (fresh.getColourConfig (slot).voice)) << slot;

    EXPECT_EQ (voiceBytes (run, 4), bytesOf (fresh.getChordVoice()));
}

TEST (VoiceTilesWindow, ThePianoPictureShowsTheLoadedBanksHarmonics)
{
    const auto run = runSoundTab ("wait-piano", { { "HX_PLAXELS_UITEST_SOURCE", "piano" } });
    ASSERT_TRUE (run.shot.isValid());
    EXPECT_EQ (run.value ("skylinePiano"), "1 60");
    EXPECT_EQ (run.value ("skylineReadout"), "SAMPLED GRAND   FILTER OPEN");
    EXPECT_TRUE (run.value ("component skylinePiano").endsWith ("on"));

    const auto bank = core::dsp::sharedPianoBank (Korvane::embeddedPianoContainer());
    ASSERT_NE (bank, nullptr);
    const auto harmonics = Korvane::analysePianoKey (*bank, bank->keyGroups[bank->keyToGroup[60]]);

    // Bars of the shared slot's colour (the text colour) as high as the bank's levels.
    const auto g = fieldsOf (run, "skylineGeometry");
    ASSERT_EQ (g.size(), 9u);
    const auto left = g[0], top = g[1], right = g[2], barsBottom = g[3], barWidth = g[7];
    int bars = 0;

    for (int k = 1; k <= 16; ++k)
    {
        const auto height = (barsBottom - top) * harmonics.levels[k - 1];
        const auto x = juce::roundToInt (left + barWidth / 2.0f + (float) (k - 1) / 15.0f * (right - left - barWidth));

        if (height < 6.0f)
            continue;

        ++bars;
        const auto inside = run.shot.getPixelAt (x, juce::roundToInt (barsBottom - 0.5f * height));
        const auto above = run.shot.getPixelAt (x, juce::roundToInt (barsBottom - height - 4.0f));
        EXPECT_GT (inside.getGreen(), 110) << "partial " << k << " filled";
        EXPECT_LT (above.getGreen(), 40) << "partial " << k << " no higher than its level";
    }

    EXPECT_GE (bars, 4);

    // The caption under the picture, where the synth has its pull line.
    const auto captionY = juce::roundToInt (g[6]);
    int lit = 0;

    for (int x = juce::roundToInt (left); x < juce::roundToInt (left) + 200; ++x)
        for (int y = captionY - 5; y <= captionY + 5; ++y)
            lit += run.shot.getPixelAt (x, y).getGreen() > 70 ? 1 : 0;

    EXPECT_GT (lit, 40) << "the caption's letters";
}

//==============================================================================
TEST (VoiceTilesWindow, SwellRisesOverItsFirstSecondWherePluckFallsFromTheStart)
{
    const auto swell = runSoundTabForAudio ("dry; " + clickOn ("lifeSwell") + "; " + play (twoBeatNote, 1.0));
    const auto& pluck = pluckRun();

    const auto life = fieldsOf (swell.run, "voice0 life");
    ASSERT_EQ (life.size(), 6u);
    EXPECT_EQ (life[0], 48.0f);
    EXPECT_FLOAT_EQ (life[1], 1.6f);
    EXPECT_FLOAT_EQ (life[2], 0.6f);
    EXPECT_TRUE (swell.run.value ("component lifeSwell").endsWith ("on"));
    EXPECT_FLOAT_EQ (fieldsOf (pluck.run, "voice0 life")[1], 0.9f);
    EXPECT_TRUE (pluck.run.value ("component lifePluck").endsWith ("on"));

    const auto rising = envelope (swell, 0.05, 0.9), falling = envelope (pluck, 0.0, 0.9);

    for (size_t i = 1; i < rising.size(); ++i)
        EXPECT_GT (rising[i], rising[i - 1]) << text (rising);

    for (size_t i = 1; i < falling.size(); ++i)
        EXPECT_LT (falling[i], falling[i - 1]) << text (falling);
}

TEST (VoiceTilesWindow, LenTimesTwoStoresRateTwoAndTheLifeRunsTwiceAsLong)
{
    const auto& once = pluckRun();
    const auto twice = runSoundTabForAudio ("dry; " + clickOn ("skylineSaw") + "; " + clickOn ("lifeLen") + "; " + play (twoBeatNote, 1.0));
    EXPECT_EQ (twice.run.value ("lifeLen"), "LEN x2");
    EXPECT_EQ (fieldsOf (twice.run, "voice0 life")[3], 2.0f);
    EXPECT_EQ (fieldsOf (once.run, "voice0 life")[3], 1.0f);

    // The time at which the note falls to a twentieth of its start, in 1 ms steps.
    const auto fallTime = [] (const AudioRun& run)
    {
        const auto start = run.rms (0.0, 0.01);

        for (auto t = 0.0; t < 0.99; t += 0.001)
            if (run.rms (t, t + 0.01) < 0.05 * start)
                return t;

        return 1.0;
    };

    const auto t1 = fallTime (once), t2 = fallTime (twice);
    EXPECT_GT (t1, 0.2);
    EXPECT_NEAR (t2, 2.0 * t1, 0.01) << t1 << " and " << t2;
}

TEST (VoiceTilesWindow, AStrokeDrawnAcrossThePlotBecomesALifeTheNoteFollows)
{
    const TabTiles tiles;
    const auto plot = tiles.life.curveArea() + tiles.life.getPosition().toFloat();
    const auto run = runSoundTabForAudio ("dry; " + drag (plot.getTopLeft() + juce::Point<float> (2, 2), plot.getBottomRight() - juce::Point<float> (2, 2), 6)
                                          + "; " + play (twoBeatNote, 1.6));

    const auto stroke = fieldsOf (run.run, "voice0 stroke"), loudness = fieldsOf (run.run, "voice0 loudness");
    ASSERT_GE (stroke.size(), 8u);
    EXPECT_GT (stroke.front(), 0.97f) << "bright";
    EXPECT_GT (loudness.front(), 0.97f) << "loud";
    EXPECT_LT (stroke.back(), 0.03f) << "dark";
    EXPECT_LT (loudness.back(), 0.03f) << "quiet";

    const auto life = fieldsOf (run.run, "voice0 life");
    EXPECT_EQ (life[2], 0.4f);
    EXPECT_GT (life[1], 0.1f) << "as long as the drawing took";

    // Loud at the start; waiting at 0.4 of the life while the key is held, then to its quiet end.
    const auto start = run.rms (0.0, 0.02), waiting = run.rms (0.6, 0.9), after = run.rms (1.0 + life[1], 1.1 + life[1]);
    EXPECT_LT (waiting, 0.8 * start);
    EXPECT_LT (after, 0.02 * start);
}

TEST (VoiceTilesWindow, WaitHereDraggedToTheStartHoldsTheNoteAtItsFirstLevelUntilTheNoteOff)
{
    const TabTiles tiles;
    // From the hold point (the default life's end) to beyond its first point, away from the path.
    const auto& life = tiles.life;
    const auto& voice = life.currentParameters();
    const auto from = TabTiles::inWindow (life, life.curveGeometry().holdPoint);
    const auto to = TabTiles::inWindow (life, life.plotPoint (voice.strokeCurve[0], voice.levelCurve[0])) - juce::Point<float> (8, 8);
    const auto run = runSoundTabForAudio ("dry; " + clickOn ("skylineSaw") + "; " + drag (from, to, 6) + "; " + play (twoBeatNote, 1.4));
    EXPECT_EQ (fieldsOf (run.run, "voice0 life")[2], 0.0f);

    const auto held = envelope (run, 0.05, 0.95);

    for (const auto v : held)
        EXPECT_NEAR (v, held.front(), 0.01 * held.front()) << text (held);

    EXPECT_LT (run.rms (1.3, 1.35), 0.1 * held.front()) << "the life goes on after the note-off";
}

TEST (VoiceTilesWindow, TheLifeLabelsSitWhereTheirPlacesAreForTheDefaultVoice)
{
    const TabTiles tiles;
    const auto run = runSoundTab ({});
    ASSERT_TRUE (run.shot.isValid());

    // Where the editor puts the tiles, as the other checks of this file press them.
    EXPECT_EQ (run.bounds ("skyline"), tiles.skyline.getBounds());
    EXPECT_EQ (run.bounds ("life"), tiles.life.getBounds());
    EXPECT_EQ (pointOf (run, "holdPoint"), TabTiles::inWindow (tiles.life, tiles.life.curveGeometry().holdPoint));

    const auto plot = rectangleOf (run, "lifePlot");
    const auto start = pointOf (run, "lifeStart"), hold = pointOf (run, "holdPoint");
    const auto handle = rectangleOf (run, "lingerHandle");
    EXPECT_EQ (run.value ("lingerLabel"), "HOLD");

    // Grey text (the HUD text colour, dimmed) or the slot's magenta, counted in a box of the shot.
    const auto count = [&run] (juce::Rectangle<float> box, bool magenta)
    {
        int n = 0;

        for (int y = (int) box.getY(); y < (int) box.getBottom(); ++y)
            for (int x = (int) box.getX(); x < (int) box.getRight(); ++x)
            {
                const auto p = run.shot.getPixelAt (x, y);
                n += magenta ? (p.getRed() > 150 && p.getBlue() > 150 && p.getGreen() < 60)
                             : (p.getGreen() > 90 && std::abs ((int) p.getRed() - (int) p.getBlue()) < 40);
            }

        return n;
    };

    // START: near the plot's top, below its marker and to its right.
    ASSERT_LT (start.y - plot.getY(), 20.0f);
    ASSERT_GT (plot.getRight() - start.x, 52.0f);
    EXPECT_GT (count ({ start.x + 10.0f, start.y + 9.0f, 30.0f, 10.0f }, false), 15);
    EXPECT_EQ (count ({ start.x - 50.0f, start.y + 9.0f, 40.0f, 10.0f }, false), 0);
    EXPECT_EQ (count ({ start.x + 10.0f, start.y - 17.0f, 40.0f, 10.0f }, false), 0);

    // WAIT HERE: the hold point is the life's end near the bottom, over 52 px from the right edge:
    // above it and to its right, in the slot's colour (the rows above the linger handle).
    ASSERT_GT (plot.getRight() - hold.x, 52.0f);
    EXPECT_GT (count ({ hold.x + 13.0f, hold.y - 17.0f, 45.0f, 7.0f }, true), 20);
    EXPECT_EQ (count ({ hold.x - 77.0f, hold.y - 17.0f, 64.0f, 7.0f }, true), 0);

    // HOLD: the hold point lies within 24 px of the bottom and the track runs left, so the label
    // sits left of the handle, above the track.
    ASSERT_GT (hold.y, plot.getBottom() - 24.0f);
    EXPECT_GT (count ({ handle.getX() - 44.0f, hold.y - 15.0f, 40.0f, 10.0f }, false), 10);
    EXPECT_EQ (count ({ handle.getCentreX() - 20.0f, hold.y + 11.0f, 40.0f, 10.0f }, false), 0);
}

TEST (VoiceTilesWindow, RecOnTheSkylineThenAFilterDotStrokeMakesALoopTheDotFollows)
{
    const TabTiles tiles;
    const auto& sky = tiles.skyline;
    const auto g = sky.skylineGeometry (SkyParameters());
    const auto dot = TabTiles::inWindow (sky, { g.dotX, g.dotY });
    const auto rec = TabTiles::inWindow (sky, sky.loopButtonBounds().getCentre());

    // A block at 120 BPM first, so that the tab knows the tempo; then REC and a stroke of the dot
    // to and fro along its line, a step every 50 ms.
    juce::StringArray script { soundTabClick, "play", "blocks 1", "click " + point (rec), "press " + point (dot) };

    for (int i = 1; i <= 24; ++i)
        script.add ("move " + point (dot + juce::Point<float> (-60.0f * std::sin ((float) i * 0.26f), 0.0f)));

    script.add ("release " + point (dot));
    script.addArray ({ "blocks 16", "wait 150", "shot", "blocks 24", "wait 150", "shot" });

    const Environment environment;
    const auto [run, shots] = runHostWithShots (editorArguments(), script.joinIntoString (";"));
    ASSERT_EQ (shots.size(), 2u);

    // Colour 1's FILTER lane 1 plays its loop 0.
    const auto lane = fieldsOf (run, "gestureLane 1");
    ASSERT_EQ (lane.size(), 3u) << run.lines.joinIntoString ("\n");
    EXPECT_EQ (lane[0], 2.0f) << "looping";
    EXPECT_EQ (lane[1], 1.0f);
    EXPECT_GE (lane[2], 0.25f);
    EXPECT_TRUE (run.value ("gestureLane 3").isEmpty()) << "the fader's lane stays off";

    // The dot moves along the loop between the shots, a little over a quarter of a beat apart.
    const auto area = run.bounds ("skyline");
    ASSERT_FALSE (area.isEmpty());
    EXPECT_GT (differingPixels (shots[0], shots[1], area), 20);
}
