#include <gtest/gtest.h>

#include "support/ImageCompare.h"
#include "support/SoundTabHost.h"
#include "support/Spectrum.h"

#include <cmath>

using namespace plaxels::uitest;
namespace tab = plaxels::uitest::soundtab;

namespace
{
// Colour 1's lane at key 69 (440 Hz), the whole four-beat loop long.
constexpr const char* longNote = "add-plaxel 0,0.3666667,1,0.1,0";
// Blocks of 512 samples at 65536 Hz, 120 BPM: 64 to the beat, 128 to the second.
constexpr int blockSamples = 512;
constexpr int blocksPerBeat = 64;
constexpr int noteBlocks = 4 * blocksPerBeat;
// Stretches of four blocks for the spectra.
constexpr int windowSamples = 4 * blockSamples;

// Each colour with its own voice, so that colour 1's slot (lanes 1 and 3) is shown.
const tab::Environment eachVoice { { "HX_PLAXELS_UITEST_LINK", "each" } };

/** The tab as these tests find it, whose report gives the places they press. */
const HostRun& layout()
{
    static const HostRun shown = tab::run ({}, eachVoice);
    return shown;
}

/** A click on SAW, which gives colour 1 partials that never fade. */
juce::String sawClick()
{
    return tab::clickAt (layout().bounds ("skylineSaw").getCentre());
}

juce::String at (float x, float y)
{
    return juce::String (juce::roundToInt (x)) + "," + juce::String (juce::roundToInt (y));
}

juce::Rectangle<float> rectangleOf (const HostRun& run, const juce::String& key)
{
    const auto f = tab::fieldsOf (run, key);
    return f.size() < 4 ? juce::Rectangle<float>() : juce::Rectangle<float> (f[0], f[1], f[2], f[3]);
}

/** Where the synth fader's track puts a value, as the fader maps its knob. */
juce::Point<float> onTrack (juce::Rectangle<float> track, float value)
{
    const auto travel = track.getHeight() - 16.0f;
    return { track.getCentreX(), track.getY() + 8.0f + travel - value * travel };
}

/** A recording stroke under the tab's stepped clock: the press at 0 ms, then a move every 50 ms
    through the points, the last at 500 ms (a beat at 120 BPM), and the release there. */
juce::String steppedStroke (juce::Point<float> from, const std::vector<juce::Point<float>>& moves)
{
    juce::StringArray steps { "sound-clock 0", "press " + at (from.x, from.y) };

    for (size_t i = 0; i < moves.size(); ++i)
        steps.addArray ({ "sound-clock " + juce::String (50 * (int) (i + 1)), "move " + at (moves[i].x, moves[i].y) });

    steps.add ("release " + at (moves.back().x, moves.back().y));
    return steps.joinIntoString ("; ");
}

/** Ten points from a to b and back, the last at a. */
std::vector<juce::Point<float>> thereAndBack (juce::Point<float> a, juce::Point<float> b)
{
    std::vector<juce::Point<float>> points;

    for (int i = 1; i <= 10; ++i)
        points.push_back (a + (b - a) * (1.0f - std::abs ((float) i - 5.0f) / 5.0f));

    return points;
}

/** One coordinate (0 x, 1 y) of the table a lane's loop plays, as reported. */
std::vector<float> tableOf (const HostRun& run, int lane, int coordinate)
{
    const auto pairs = tab::fieldsOf (run, "gestureTable " + juce::String (lane));
    std::vector<float> values;

    for (size_t i = (size_t) coordinate; i < pairs.size(); i += 2)
        values.push_back (pairs[i]);

    return values;
}

/** A one-beat loop's value at a beat, between its table's points and from the last to the first. */
double loopValue (const std::vector<float>& table, double beat)
{
    const auto u = (beat - std::floor (beat)) * (double) table.size();
    const auto i0 = (size_t) u % table.size(), i1 = (i0 + 1) % table.size();
    return table[i0] + (u - std::floor (u)) * (table[i1] - table[i0]);
}

/** The mean of the loop's value over the blocks of the stretch from a sample on: each block
    plays the value at the beat it ends on. */
double loopOverWindow (const std::vector<float>& table, int firstSample)
{
    double sum = 0.0;

    for (int b = 0; b < windowSamples / blockSamples; ++b)
        sum += loopValue (table, (double) (firstSample / blockSamples + b + 1) / blocksPerBeat);

    return sum / (windowSamples / blockSamples);
}

double harmonic (const AudioRun& run, int k, int firstSample)
{
    return plaxels::test::sineAmplitude (run.left, (size_t) firstSample, windowSamples, 440.0 * k, hostAudioRate);
}
}

//==============================================================================
TEST (VoiceLoopAudioWindow, AFilterLoopRecordedOnTheSkylineDarkensAndBrightensTheNoteAsItPlays)
{
    const auto dot = tab::fieldsOf (layout(), "filterDot");
    const auto sky = tab::fieldsOf (layout(), "skylineGeometry");
    const auto rec = rectangleOf (layout(), "skylineLoopButton").getCentre();
    const auto send = rectangleOf (layout(), "faderTrack synthFader 1");
    ASSERT_TRUE (dot.size() == 2 && sky.size() == 9 && ! send.isEmpty()) << layout().lines.joinIntoString ("\n");

    // SAW's partials never fade, and from a second on the held note waits at its life's last
    // point: the loop alone moves its filter. The stroke runs along and a little below the dot's
    // line, so that PEAK stays, to the left end and back within a beat. A stroke of the SEND
    // fader without REC follows.
    const juce::Point<float> from (dot[0], dot[1] + 3.0f), leftEnd (sky[0] - 30.0f, dot[1] + 3.0f);
    const auto sendAt = [&send] (float v) { const auto p = onTrack (send, v); return at (p.x, p.y); };
    const auto run = tab::runForAudio (juce::StringArray {
        "dry", sawClick(), longNote, "play", "blocks 1", "click " + at (rec.x, rec.y),
        steppedStroke (from, thereAndBack (from, leftEnd)),
        "press " + sendAt (0.5f), "move " + sendAt (0.6f), "release " + sendAt (0.6f),
        "blocks " + juce::String (noteBlocks - 1) }.joinIntoString ("; "), eachVoice);

    const auto lane = tab::fieldsOf (run.run, "gestureLane 1");
    ASSERT_EQ (lane.size(), 3u) << run.run.lines.joinIntoString ("\n");
    EXPECT_EQ (lane[0], 2.0f) << "looping";
    EXPECT_EQ (lane[2], 1.0f) << "500 ms at 120 BPM";
    EXPECT_TRUE (run.run.value ("gestureLane 3").isEmpty()) << "a press of an idle lane records nothing";

    const auto cuts = tableOf (run.run, 1, 0);
    ASSERT_EQ (cuts.size(), 32u);
    EXPECT_GT (*std::max_element (cuts.begin(), cuts.end()), 0.99f);
    EXPECT_LT (*std::min_element (cuts.begin(), cuts.end()), 0.1f);

    for (const auto peak : tableOf (run.run, 1, 1))
        EXPECT_EQ (peak, 0.0f);

    // Brightness, partials 2..6 over the fundamental, in the stretches of the second second:
    // two turns of the loop.
    struct Stretch
    {
        double cut, brightness;
    };
    std::vector<Stretch> stretches;

    for (int first = (int) hostAudioRate; first + windowSamples <= noteBlocks * blockSamples; first += windowSamples)
    {
        double upper = 0.0;

        for (int k = 2; k <= 6; ++k)
            upper += harmonic (run, k, first) * harmonic (run, k, first);

        stretches.push_back ({ loopOverWindow (cuts, first), std::sqrt (upper) / harmonic (run, 1, first) });
    }

    ASSERT_EQ (stretches.size(), 32u);
    const auto turn = stretches.size() / 2;
    double brightest = 0.0, darkest = 1.0e9;

    for (size_t i = 0; i < stretches.size(); ++i)
    {
        brightest = std::max (brightest, stretches[i].brightness);
        darkest = std::min (darkest, stretches[i].brightness);

        if (i < turn)
        {
            EXPECT_NEAR (stretches[i + turn].brightness, stretches[i].brightness, 0.02 * stretches[i].brightness)
                << "a beat later the same: stretch " << i;
        }

        for (size_t j = 0; j < stretches.size(); ++j)
        {
            if (stretches[i].cut > stretches[j].cut + 0.1)
            {
                EXPECT_GT (stretches[i].brightness, stretches[j].brightness) << "stretches " << i << " and " << j;
            }
        }
    }

    // The life's last point already keeps the filter low; the loop moves it by over 6 dB.
    EXPECT_GT (brightest, 2.0 * darkest);
}

TEST (VoiceLoopAudioWindow, ASendLoopRecordedOnTheSynthFaderMovesItsFaderAndBracketAndTheEchoLevel)
{
    const auto send = rectangleOf (layout(), "faderTrack synthFader 1");
    const auto rec = rectangleOf (layout(), "faderLoopButton synthFader").getCentre();
    ASSERT_FALSE (send.isEmpty() || rec.isOrigin()) << layout().lines.joinIntoString ("\n");

    // The echo of DELAY at its shortest (30 ms), nothing fed back and no reverb: the output less
    // the dry note is the note sent, 30 ms late.
    const auto start = "dry; " + sawClick() + "; " + longNote + "; play; blocks 1";
    const auto dryRun = tab::runForAudio (start + "; blocks " + juce::String (noteBlocks - 1), eachVoice);

    // SEND from 0.1 up to 0.7 and back within a beat; then the fader at two places of the loop.
    const auto sent = tab::runForAudioWithShots (juce::StringArray {
        "delay 0 1 0 0", start, "click " + at (rec.x, rec.y),
        steppedStroke (onTrack (send, 0.1f), thereAndBack (onTrack (send, 0.1f), onTrack (send, 0.7f))),
        "blocks 31", "sound-tick", "send-mark top", "shot", "blocks 8", "sound-tick", "send-mark lower", "shot",
        "blocks " + juce::String (noteBlocks - 40) }.joinIntoString ("; "), eachVoice);
    const auto& run = sent.audio;

    const auto lane = tab::fieldsOf (run.run, "gestureLane 3");
    ASSERT_EQ (lane.size(), 3u) << run.run.lines.joinIntoString ("\n");
    EXPECT_EQ (lane[0], 2.0f) << "looping";
    EXPECT_EQ (lane[2], 1.0f);
    EXPECT_TRUE (run.run.value ("gestureLane 1").isEmpty());

    const auto sends = tableOf (run.run, 3, 1);
    ASSERT_EQ (sends.size(), 32u);
    EXPECT_NEAR (*std::min_element (sends.begin(), sends.end()), 0.1f, 0.01f);
    EXPECT_NEAR (*std::max_element (sends.begin(), sends.end()), 0.7f, 0.01f);

    // The fader shows the loop's SEND at the song's position, and moves between the shots.
    EXPECT_NEAR (run.run.value ("shownSend top").getDoubleValue(), loopValue (sends, 32.0 / blocksPerBeat), 1.0e-5);
    EXPECT_NEAR (run.run.value ("shownSend lower").getDoubleValue(), loopValue (sends, 40.0 / blocksPerBeat), 1.0e-5);
    ASSERT_EQ (sent.shots.size(), 2u);
    ASSERT_TRUE (sent.shots[0].isValid() && sent.shots[1].isValid());
    EXPECT_GT (differingPixels (sent.shots[0], sent.shots[1], run.run.bounds ("synthFader")), 20);

    // The range bracket right of the SEND track spans the loop's lowest to highest SEND: against
    // the tab before the loop, its column differs between the two and nowhere beyond.
    ASSERT_TRUE (layout().shot.isValid());
    const auto column = (int) std::floor (send.getRight() + 3.0f);
    const auto rowOf = [&send] (float v) { return juce::roundToInt (onTrack (send, v).y); };
    const auto top = rowOf (*std::max_element (sends.begin(), sends.end())), bottom = rowOf (*std::min_element (sends.begin(), sends.end()));
    const auto changedRows = [&] (int from, int to)
    {
        return differingPixels (sent.shots[0], layout().shot, { column, from, 1, to - from });
    };
    EXPECT_EQ (changedRows (top + 2, bottom - 2), bottom - top - 4);
    EXPECT_EQ (changedRows (top - 12, top - 3), 0);
    EXPECT_EQ (changedRows (bottom + 3, bottom + 12), 0);

    // Each stretch's echo over the dry note 30 ms before is the SEND its blocks played.
    ASSERT_EQ (run.left.size(), dryRun.left.size());
    AudioRun echo { {}, run.left };

    for (size_t i = 0; i < echo.left.size(); ++i)
        echo.left[i] -= dryRun.left[i];

    const auto lag = juce::roundToInt (0.03 * hostAudioRate);
    int checked = 0;

    for (int first = 4 * windowSamples; first + lag + windowSamples <= noteBlocks * blockSamples; first += windowSamples, ++checked)
        EXPECT_NEAR (harmonic (echo, 1, first + lag) / harmonic (dryRun, 1, first), loopOverWindow (sends, first), 0.02)
            << "stretch from " << first;

    EXPECT_GT (checked, 50);
}
