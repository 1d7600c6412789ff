#include <gtest/gtest.h>

#include "support/HostShot.h"
#include "support/ImageCompare.h"
#include "support/ScopedEnvironment.h"

using namespace plaxels::uitest;
using plaxels::test::ScopedEnvironment;

TEST (SoundLiveWindow, ColourOnesNoteMovesItsTilesAtThirtyHzAndAnUnmappedWindowPausesTheTicks)
{
    // Colour 1's note the whole loop long, played for a quarter of a second; then the transport
    // stops while the window is unmapped.
    const ScopedEnvironment environment ({ { "HX_STANDALONE_TRANSPORT", "1" }, { "HX_UITEST_FREEZE", "1" }, { "HX_PLAXELS_UITEST_LINK", "each" } });
    const auto [run, shots] = runHostWithShots (
        { "--page=editor", "--size=1200x700", "--after=100" },
        "click 596,26;wait 300;shot;wait 100;shot;timer-mark idle;"
        "add-plaxel 0,0.3666667,1,0.1,0;play;blocks 32;wait 300;shot;wait 100;shot;timer-mark playing;"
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

TEST (SoundLiveWindow, ThePianoSwitchCarriesLevelAndSendToThePianoFaderAndPluckCarriesThemBack)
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
    const auto piano = colourOneTab (toPiano);
    const auto voice = fields (piano, "soundVoice 0");
    ASSERT_GE (voice.size(), 2u);
    EXPECT_NEAR (voice[0], 0.6f, 0.05f);
    EXPECT_NEAR (voice[1], 0.1f, 0.05f);
    EXPECT_EQ (piano.value ("soundPiano 0"), "3 " + words (piano, "soundVoice 0", 0, 1)) << "the piano pair took LEVEL and SEND";
    EXPECT_TRUE (piano.value ("component pianoFader").endsWith ("visible"));
    EXPECT_TRUE (piano.value ("component synthFader").endsWith ("hidden"));

    // LEVEL about 0.3 on the piano fader, where the synth fader was, then PLUCK.
    const auto back = colourOneTab (toPiano + press (level, 0.3f) + centreOf ("skylinePluck"));
    const auto pianoPair = fields (back, "soundPiano 0");
    ASSERT_EQ (pianoPair.size(), 3u);
    EXPECT_EQ (pianoPair[0], 1.0f) << "the synth again";
    EXPECT_NEAR (pianoPair[1], 0.3f, 0.05f);
    EXPECT_EQ (words (back, "soundVoice 0", 0, 1), words (back, "soundPiano 0", 1, 2)) << "the voice took the piano's LEVEL and SEND";
    EXPECT_EQ (words (back, "soundVoice 0", 1, 1), words (piano, "soundVoice 0", 1, 1)) << "SEND as before";
    EXPECT_TRUE (back.value ("component synthFader").endsWith ("visible"));
}
