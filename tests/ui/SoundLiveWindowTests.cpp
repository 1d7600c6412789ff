#include <gtest/gtest.h>

#include "support/HostAudio.h"
#include "support/ImageCompare.h"
#include "support/ScopedEnvironment.h"
#include "support/Spectrum.h"

#include <cmath>

using namespace plaxels::uitest;
using plaxels::test::ScopedEnvironment;

TEST (SoundLiveWindow, ColourOnesNoteMovesItsTilesAtThirtyHzAndAnUnmappedWindowPausesTheTicks)
{
    // Colour 1's note the whole loop long, played for a quarter of a second; the tiles read the
    // note's age from the UI clock the editor's tick hands on, so the second shot waits for a
    // tick. Then the transport stops while the window is unmapped.
    const ScopedEnvironment environment ({ { "HX_STANDALONE_TRANSPORT", "1" }, { "HX_UITEST_FREEZE", "1" }, { "HX_PLAXELS_UITEST_LINK", "each" } });
    const auto [run, shots] = runHostWithShots (
        { "--page=editor", "--size=1200x700", "--after=100" },
        "click 596,26;wait 300;shot;wait 100;shot;timer-mark idle;"
        "add-plaxel 0,0.3666667,1,0.1,0;play;blocks 32;wait 300;shot;wait 100;wait-ui-tick;shot;timer-mark playing;"
        "xdotool windowunmap %w;stop;wait 400;timer-mark hidden;xdotool windowmap %w;wait 400;timer-mark shown");

    ASSERT_EQ (shots.size(), 4u);

    for (const auto& shot : shots)
        ASSERT_TRUE (shot.isValid());

    EXPECT_TRUE (run.value ("soundSlots").startsWith ("0 ")) << "colour 1's voice tiles";

    for (const auto* id : { "skyline", "life" })
    {
        const auto area = run.bounds (id);
        ASSERT_FALSE (area.isEmpty()) << id;
        EXPECT_EQ (differingPixels (shots[0], shots[1], area), 0) << id << " stands still while nothing plays";
        EXPECT_GT (differingPixels (shots[2], shots[3], area), 20) << id << " moves with the note";
    }

    EXPECT_EQ (run.value ("soundTimer idle"), "12");
    EXPECT_EQ (run.value ("soundTimer playing"), "30");
    EXPECT_EQ (run.value ("soundTimer hidden"), "30") << "an unmapped window's ticks do nothing, the rate included";
    EXPECT_EQ (run.value ("soundTimer shown"), "12") << "mapped again, the stopped transport's tab settles";
}

namespace
{
juce::String at (juce::Point<float> p)
{
    return juce::String (juce::roundToInt (p.x)) + "," + juce::String (juce::roundToInt (p.y));
}

/** The editor on the SOUND tab, colour 1's voice shown, after the script. */
HostRun colourOneTab (const juce::String& script)
{
    const ScopedEnvironment environment ({ { "HX_STANDALONE_TRANSPORT", "1" }, { "HX_UITEST_FREEZE", "1" }, { "HX_PLAXELS_UITEST_LINK", "each" } });
    return runHost ({ "--page=editor", "--size=1200x700", "--after=100", "--actions=click 596,26;wait-piano" + script });
}

/** The same, dry, then colour 1's notes at key 69 a beat long at 0 and 1 s played, the steps
    given run at 0.5 s; the audio of those 1.5 s kept. */
AudioRun colourOneTabPlaying (const juce::String& script, const juce::String& between = {})
{
    const ScopedEnvironment environment ({ { "HX_STANDALONE_TRANSPORT", "1" }, { "HX_UITEST_FREEZE", "1" }, { "HX_PLAXELS_UITEST_LINK", "each" } });
    return runHostForAudio ({ "--page=editor", "--size=1200x700", "--after=100" },
                            "click 596,26;wait-piano;dry" + script + ";add-plaxel 0,0.3666667,0.25,0.1,0;add-plaxel 0.5,0.3666667,0.25,0.1,0"
                                + ";play;blocks 64" + between + ";blocks 128");
}

/** Partial n's level in dB below the loudest of the first 16, each the strongest of the
    frequencies from 0.99 to 1.062 of n × 440 Hz (piano partials run sharp) over a quarter
    second from 30 ms. */
std::vector<double> partialLevelsDb (const AudioRun& run)
{
    std::vector<double> levels;

    for (int n = 1; n <= 16; ++n)
    {
        double best = 0.0;

        for (int k = 0; k < 7; ++k)
            best = std::max (best, plaxels::test::sineAmplitude (run.left, (size_t) (0.03 * hostAudioRate), (size_t) (0.25 * hostAudioRate),
                                                                 (0.99 + 0.012 * k) * n * 440.0, hostAudioRate));

        levels.push_back (20.0 * std::log10 (std::max (best, 1.0e-12)));
    }

    const auto loudest = *std::max_element (levels.begin(), levels.end());

    for (auto& level : levels)
        level -= loudest;

    return levels;
}

/** Fields from..to of a report line, as printed. */
juce::String words (const HostRun& run, const juce::String& key, int from, int to)
{
    const auto all = juce::StringArray::fromTokens (run.value (key), " ", {});
    juce::StringArray kept;

    for (int i = from; i <= to && i < all.size(); ++i)
        kept.add (all[i]);

    return kept.joinIntoString (" ");
}

std::vector<float> fields (const HostRun& run, const juce::String& key)
{
    std::vector<float> values;

    for (const auto& field : juce::StringArray::fromTokens (run.value (key), " ", {}))
        values.push_back (field.getFloatValue());

    return values;
}
}

TEST (SoundLiveWindow, ThePianoSwitchCarriesLevelAndSendToThePianoWhichPlaysTheNoteAndPluckBringsBackTheAdditiveVoice)
{
    const auto layout = colourOneTab ("");
    const auto trackOf = [&layout] (int index)
    {
        const auto f = fields (layout, "faderTrack synthFader " + juce::String (index));
        return f.size() == 4 ? juce::Rectangle<float> (f[0], f[1], f[2], f[3]) : juce::Rectangle<float>();
    };
    const auto level = trackOf (0), send = trackOf (1);
    ASSERT_FALSE (level.isEmpty() || send.isEmpty()) << layout.lines.joinIntoString ("\n");

    const auto press = [] (juce::Rectangle<float> track, float value)
    {
        const auto p = at ({ track.getCentreX(), track.getBottom() - value * track.getHeight() });
        return ";press " + p + ";release " + p;
    };
    const auto centreOf = [&layout] (const char* id) { return ";click " + at (layout.bounds (id).toFloat().getCentre()); };

    // LEVEL about 0.6 and SEND about 0.1 on the synth fader, then PIANO.
    const auto toPiano = press (level, 0.6f) + press (send, 0.1f) + centreOf ("skylinePiano");
    const auto pianoRun = colourOneTabPlaying (toPiano);
    const auto& piano = pianoRun.run;
    const auto voice = fields (piano, "soundVoice 0");
    ASSERT_GE (voice.size(), 2u);
    EXPECT_NEAR (voice[0], 0.6f, 0.05f);
    EXPECT_NEAR (voice[1], 0.1f, 0.05f);
    EXPECT_EQ (piano.value ("soundPiano 0"), "3 " + words (piano, "soundVoice 0", 0, 1)) << "the piano pair took LEVEL and SEND";
    EXPECT_TRUE (piano.value ("component pianoFader").endsWith ("visible"));
    EXPECT_TRUE (piano.value ("component synthFader").endsWith ("hidden"));

    // LEVEL about 0.3 on the piano fader, where the synth fader was, then PLUCK.
    const auto backRun = colourOneTabPlaying (toPiano + press (level, 0.3f) + centreOf ("skylinePluck"));
    const auto& back = backRun.run;
    const auto pianoPair = fields (back, "soundPiano 0");
    ASSERT_EQ (pianoPair.size(), 3u);
    EXPECT_EQ (pianoPair[0], 1.0f) << "the synth again";
    EXPECT_NEAR (pianoPair[1], 0.3f, 0.05f);
    EXPECT_EQ (words (back, "soundVoice 0", 0, 1), words (back, "soundPiano 0", 1, 2)) << "the voice took the piano's LEVEL and SEND";
    EXPECT_EQ (words (back, "soundVoice 0", 1, 1), words (piano, "soundVoice 0", 1, 1)) << "SEND as before";
    EXPECT_TRUE (back.value ("component synthFader").endsWith ("visible"));

    // Back on PLUCK the notes are the additive voice's, sample for sample as the synth fader set
    // straight to the same LEVEL and SEND plays them. PIANO clicked there at 0.5 s gives the
    // second note to the piano at that LEVEL: it is the PIANO run's note scaled by the ratio of
    // the two levels (both below the piano's unity level of 0.8, where its gain is linear).
    const auto reference = colourOneTabPlaying (press (level, 0.6f) + press (send, 0.1f) + press (level, 0.3f), centreOf ("skylinePiano"));
    ASSERT_EQ (backRun.left.size(), reference.left.size());
    ASSERT_EQ (pianoRun.left.size(), reference.left.size());
    ASSERT_GT (reference.rms (0.0, 0.5), 0.01);
    double synthDifference = 0.0, pianoDifference = 0.0, pianoPeak = 0.0;
    const auto half = (size_t) (0.5 * hostAudioRate);
    const auto referencePair = fields (reference.run, "soundPiano 0");
    ASSERT_EQ (referencePair.size(), 3u);
    EXPECT_EQ (referencePair[0], 3.0f) << "the piano";
    const auto ratio = (double) voice[0] / referencePair[1];

    for (size_t i = 0; i < half; ++i)
        synthDifference = std::max (synthDifference, (double) std::abs (backRun.left[i] - reference.left[i]));

    for (auto i = 2 * half; i < 3 * half; ++i)
    {
        pianoPeak = std::max (pianoPeak, (double) std::abs (pianoRun.left[i]));
        pianoDifference = std::max (pianoDifference, std::abs (pianoRun.left[i] - ratio * reference.left[i]));
    }

    EXPECT_LT (synthDifference, 1.0e-6) << "the additive voice's note";
    EXPECT_GT (pianoPeak, 0.05);
    EXPECT_LT (pianoDifference, 1.0e-4 * pianoPeak) << "the piano's note at LEVEL " << voice[0];

    const auto pianoLevels = partialLevelsDb (pianoRun), additive = partialLevelsDb (reference);
    double apart = 0.0;

    for (size_t i = 0; i < additive.size(); ++i)
        apart = std::max (apart, std::abs (additive[i] - pianoLevels[i]));

    EXPECT_GT (apart, 10.0) << "the piano's partials are not the synth's";
}
