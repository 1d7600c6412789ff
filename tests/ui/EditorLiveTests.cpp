#include <gtest/gtest.h>

#include "support/HostShot.h"
#include "support/ScopedEnvironment.h"
#include "support/ScreenTestSupport.h"

#include <algorithm>
#include <set>

using namespace plaxels::uitest;
using plaxels::test::ScopedEnvironment;

namespace
{
/** The test host's editor at 1200 × 700 (content scale 1) running a script whose 'shot N' steps
    write PNGs; the pixel at the point of each shot, in order. */
struct LiveRun
{
    LiveRun (const juce::String& page, const juce::String& script, juce::Point<int> point, bool frozen = false)
    {
        const ScopedEnvironment environment ({ { "HX_STANDALONE_TRANSPORT", "1" }, { "HX_UITEST_FREEZE", frozen ? "1" : "" } });
        auto shots = runHostWithShots ({ "--page=" + page, "--size=1200x700", "--after=100" }, script);
        run = shots.run;

        for (const auto& image : shots.shots)
            pixels.push_back (image.isValid() ? image.getPixelAt (point.x, point.y) : juce::Colour());
    }

    HostRun run;
    std::vector<juce::Colour> pixels;
};

/** n shots, ms apart. */
juce::String shotsEvery (int ms, int n)
{
    juce::StringArray steps;

    for (int i = 0; i < n; ++i)
        steps.add ("shot;wait " + juce::String (ms));

    return steps.joinIntoString (";");
}

/** A spot of the Silent Mode pill, left of its text, and of the MIDI pill. */
constexpr juce::Point<int> silentSpot { 1130, 26 }, midiSpot { 1073, 26 };

juce::String blues (const std::vector<juce::Colour>& pixels)
{
    juce::StringArray values;

    for (const auto& p : pixels)
        values.add (juce::String (p.getBlue()));

    return values.joinIntoString (" ");
}
}

TEST (EditorLive, TheSilentModeButtonPulsesWhileOnAndStandsStillWhenFrozen)
{
    const LiveRun pulsing ("editor", "click 1130,26;wait 100;" + shotsEvery (150, 14), silentSpot);
    ASSERT_EQ (pulsing.pixels.size(), 14u);
    int lowest = 255, highest = 0;

    for (const auto& p : pulsing.pixels)
    {
        lowest = juce::jmin (lowest, (int) p.getBlue());
        highest = juce::jmax (highest, (int) p.getBlue());
    }

    // 0.62 to 1 of the resting colour's brightness: a blue of about 55 to 90 on the pill.
    EXPECT_GE (lowest, 52) << blues (pulsing.pixels);
    EXPECT_LE (highest, 92) << blues (pulsing.pixels);
    EXPECT_GE (highest - lowest, 20) << "it moves over 2 s: " << blues (pulsing.pixels);

    const LiveRun frozen ("editor", "click 1130,26;wait 100;" + shotsEvery (150, 14), silentSpot, true);
    ASSERT_EQ (frozen.pixels.size(), 14u);

    for (const auto& p : frozen.pixels)
        EXPECT_NEAR ((int) p.getBlue(), 90, 2) << blues (frozen.pixels);
}

TEST (EditorLive, TheMidiButtonFlashesInTheColoursOfTheLanesThatPlay)
{
    const LiveRun run ("editor-playing", shotsEvery (80, 40), midiSpot);
    ASSERT_EQ (run.pixels.size(), 40u);
    const juce::Colour lanes[] = { juce::Colour (0xFFFF00FF), juce::Colour (0xFF00FFFF), juce::Colour (0xFFFFFF00),
                                   juce::Colour (0xFFFF3366) };
    std::set<int> seen;
    juce::StringArray shown;

    for (const auto& p : run.pixels)
    {
        shown.add (p.toDisplayString (false));

        if (p.getSaturation() < 0.5f || p.getBrightness() < 0.15f)
            continue;

        for (int lane = 0; lane < 4; ++lane)
            if (std::abs (p.getHue() - lanes[lane].getHue()) < 0.03f)
                seen.insert (lane);
    }

    // Each lane plays once in the two seconds of its loop, a quarter of it after the one before.
    EXPECT_GE (seen.size(), 3u) << shown.joinIntoString (" ");
    EXPECT_GT (run.run.value ("glPulses").getIntValue(), 0) << "the background hears the notes";
}

TEST (EditorLive, AnUnmappedWindowPausesTheTickAndMappingItResumesIt)
{
    // Silent Mode pulses the button every tick: while unmapped it stands still.
    const LiveRun run ("editor",
                       "click 1130,26;wait 200;shot;wait 200;shot;wait 200;shot;xdotool windowunmap %w;wait 100;shot;"
                       "wait 400;shot;xdotool windowmap %w;wait 300;shot;wait 300;shot",
                       silentSpot);
    ASSERT_EQ (run.pixels.size(), 7u);
    const auto& p = run.pixels;

    // Two shots equal by chance would lie on either side of a peak: three cannot.
    EXPECT_TRUE (p[0] != p[1] || p[1] != p[2]) << "pulsing before: " << blues (p);
    EXPECT_EQ (p[3], p[4]) << "paused while unmapped: " << blues (p);
    EXPECT_TRUE (p[5] != p[4] || p[6] != p[4]) << "going on once mapped: " << blues (p);
    EXPECT_EQ (run.run.value ("glRepainting"), juce::String ("1")) << "the GL surface repaints again";
}

TEST (EditorLive, ANotePlayedOutlinesItsPlaxelOnTheGLPlaneInItsColourUntilItEnds)
{
    // Two pixels left of colour 0's plaxel, which starts at x 0.02 of its two-second loop.
    const LiveRun run ("editor-playing", "wait 300;" + shotsEvery (10, 90), { 16, 210 });
    ASSERT_EQ (run.pixels.size(), 90u);

    const auto isOutline = [] (juce::Colour p) { return p.getRed() > 60 && p.getBlue() > 60 && p.getGreen() < 30; };
    const auto lit = std::find_if (run.pixels.begin(), run.pixels.end(), isOutline);
    ASSERT_NE (lit, run.pixels.end()) << "an outline in the lane's magenta";

    const auto gone = std::find_if (lit, run.pixels.end(), [] (juce::Colour p) { return closeTo (p, juce::Colour (18, 18, 23)); });
    EXPECT_NE (gone, run.pixels.end()) << "the backdrop again once the note ended";
}
