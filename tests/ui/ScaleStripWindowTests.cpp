#include <gtest/gtest.h>

#include "editor/HudTheme.h"
#include "support/HostShot.h"
#include "support/ScopedEnvironment.h"
#include "support/ScreenTestSupport.h"

using namespace plaxels::uitest;
using plaxels::test::ScopedEnvironment;

namespace
{
// At 1200 × 700 the strip lies at (0, 580, 920, 120): header 25 high, tiles from (4, 30) over
// 912 × 85 of it.
constexpr int stripY = 580;

HostRun runEditor (const juce::String& actions)
{
    const ScopedEnvironment environment ({ { "HX_STANDALONE_TRANSPORT", "1" }, { "HX_UITEST_FREEZE", "1" } });
    return runHost ({ "--page=editor", "--size=1200x700", "--after=200", "--actions=" + actions });
}

ScriptedShots runEditorWithShots (const juce::String& script)
{
    const ScopedEnvironment environment ({ { "HX_STANDALONE_TRANSPORT", "1" }, { "HX_UITEST_FREEZE", "1" } });
    return runHostWithShots ({ "--page=editor", "--size=1200x700", "--after=200" }, script);
}

/** A pointer step at a point of the strip. */
juce::String at (const char* verb, int x, int y)
{
    return juce::String (verb) + " " + juce::String (x) + "," + juce::String (y + stripY);
}

/** The centre of a strip area as the report gives it ("X Y W H"), in strip coordinates. */
juce::Point<int> centreOf (const juce::String& area)
{
    const auto f = juce::StringArray::fromTokens (area, " ", {});
    return f.size() == 4 ? juce::Point<int> (f[0].getIntValue() + f[2].getIntValue() / 2, f[1].getIntValue() + f[3].getIntValue() / 2)
                         : juce::Point<int>();
}

int brightest (juce::Colour c)
{
    return juce::jmax (c.getRed(), c.getGreen(), c.getBlue());
}

// The keyboard of a tile over the whole width: white key s centred at x 5.5 + (s + 0.5) × 129.9,
// black keys at 0.7, 1.7, 3.7, 4.7 and 5.7 key widths, down to y 89.
constexpr float whiteKey = 909.0f / 7.0f;
constexpr int keysY = 100, blackKeysY = 70;
}

TEST (ScaleStripWindow, PlusAddsACopyAndADragOnATilesRightEdgeStoresItsBarsOnceOnRelease)
{
    // "+" at the top right; the two tiles of 4 bars meet at x 460, 114 px a bar.
    const auto run = runEditorWithShots ("wait 100; strip-state; shot; " + at ("click", 904, 12) + "; wait 100; strip-state; "
                                         + at ("press", 460, 50) + "; " + at ("move", 517, 50) + "; " + at ("move", 574, 50)
                                         + "; strip-state; " + at ("release", 574, 50) + "; wait 100; strip-state; "
                                         + at ("press", 511, 50) + "; " + at ("release", 511, 50) + "; wait 100; strip-state; "
                                         + "segments 1,1,1,1,1,1,1,1,1,1,1,1,1,1,1,1; wait 100; " + at ("click", 904, 12));
    const auto& report = run.run;

    // The fresh document: one C major tile of 4 bars with its twelve keys, white in the scale.
    EXPECT_EQ (report.value ("at0 stripSegments"), juce::String ("4:1:0:-1"));
    EXPECT_EQ (report.value ("at0 stripTiles"), juce::String ("4 30 912 85"));
    ASSERT_TRUE (run.shots[0].isValid());

    for (int slot = 0; slot < 7; ++slot)
    {
        const auto c = run.shots[0].getPixelAt ((int) (5.5f + ((float) slot + 0.5f) * whiteKey), stripY + keysY);
        EXPECT_GT (brightest (c), 100) << "white key " << slot << " " << c.toString();
    }

    for (const auto position : { 0.7f, 1.7f, 3.7f, 4.7f, 5.7f })
    {
        const auto c = run.shots[0].getPixelAt ((int) (5.5f + position * whiteKey), stripY + blackKeysY);
        EXPECT_LT (brightest (c), 40) << "black key at " << position << " " << c.toString();
    }

    EXPECT_EQ (report.value ("at1 stripSegments"), juce::String ("4:1:0:-1 4:1:0:-1")) << "a copy with no pitch-class mask";
    EXPECT_EQ (report.value ("at1 stripTiles"), juce::String ("4 30 456 85 | 460 30 456 85"));
    EXPECT_EQ (report.value ("at1 stripStores"), juce::String ("1"));

    EXPECT_EQ (report.value ("at2 stripTiles"), juce::String ("4 30 507 85 | 511 30 405 85")) << "the strip follows the drag";
    EXPECT_EQ (report.value ("at2 stripSegments"), juce::String ("4:1:0:-1 4:1:0:-1")) << "the document waits for the release";
    EXPECT_EQ (report.value ("at3 stripSegments"), juce::String ("5:1:0:-1 4:1:0:-1"));
    EXPECT_EQ (report.value ("at3 stripStores"), juce::String ("2")) << "once, on release";

    EXPECT_EQ (report.value ("at4 stripSegments"), juce::String ("5:1:0:-1 4:1:0:-1"));
    EXPECT_EQ (report.value ("at4 stripStores"), juce::String ("3")) << "a release without movement stores the list unchanged";

    EXPECT_EQ (report.value ("stripSegments").upToFirstOccurrenceOf (" ", false, false), juce::String ("1:1:0:-1"));
    EXPECT_EQ (juce::StringArray::fromTokens (report.value ("stripSegments"), " ", {}).size(), 16) << "no 17th segment";
    EXPECT_EQ (report.value ("stripStores"), juce::String ("3"));
}

TEST (ScaleStripWindow, WhilePlayingThePlayheadCrossesTheSequenceAndOnlyItsBandsRepaint)
{
    // 2 and 6 bars in 4/4; at 65536 Hz a block of 512 is 1/64 beat, so 640 blocks are 10 beats.
    // The strip takes each stretch of blocks in one step of its own, as the editor's timer would.
    const auto run = runEditor ("segments 2,6; play; blocks 100; wait 150; strip-state; blocks 540; strip-tick; strip-state; strip-flash-end; "
                                "strip-state; strip-repaints; blocks 20; strip-tick; blocks 20; strip-tick");

    EXPECT_EQ (run.value ("at0 stripCurrent"), juce::String ("0"));
    EXPECT_EQ (run.value ("at0 stripFlash"), juce::String ("0.000000"));
    EXPECT_EQ (run.value ("at1 stripPlayhead"), juce::String ("0.312500"));
    EXPECT_EQ (run.value ("at1 stripCurrent"), juce::String ("1"));
    EXPECT_GT (run.value ("at1 stripFlash").getFloatValue(), 0.0f) << "the change to segment 1 flashes";
    EXPECT_EQ (run.value ("at2 stripFlash"), juce::String ("0.000000"));

    // With no note sounding and the flash gone, each move repaints the old and the new band.
    const auto repaints = run.value ("stripRepaints");
    EXPECT_TRUE (repaints.startsWith ("0 ")) << repaints;
    const auto areas = juce::StringArray::fromTokens (repaints.fromFirstOccurrenceOf (" ", false, false), "|", {});
    EXPECT_EQ (areas.size(), 4) << repaints;

    for (const auto& area : areas)
    {
        const auto f = juce::StringArray::fromTokens (area.trim(), " ", {});
        ASSERT_EQ (f.size(), 4) << area;
        EXPECT_TRUE (f[1] == "29" && f[3] == "87" && (f[2] == "12" || f[2] == "13")) << area;
    }
}

TEST (ScaleStripWindow, ANoteALaneSendsLightsItsKeyInTheLanesColourUntil220MsOnTheFeedbackClock)
{
    // Lane 0 (magenta) plays E at the loop's start; its key is white key 2 of the C major tile.
    const juce::Point<int> eKey { (int) (5.5f + 2.5f * whiteKey), stripY + keysY };
    const auto run = runEditorWithShots ("clock freeze; add-plaxel 0.0,0.5056,0.05,0.1,0; wait 100; shot; play; blocks 2; wait 150; "
                                         "shot; clock +150; wait 150; shot; clock +71; wait 150; shot");
    ASSERT_EQ (run.shots.size(), 4u);

    for (const auto& shot : run.shots)
        ASSERT_TRUE (shot.isValid());

    EXPECT_NE (run.run.value ("midi"), juce::String()) << "the lane played";
    const auto before = run.shots[0].getPixelAt (eKey.x, eKey.y);
    const auto lit = run.shots[1].getPixelAt (eKey.x, eKey.y);
    EXPECT_TRUE (lit.getRed() > 200 && lit.getBlue() > 200 && lit.getGreen() < 120) << lit.toString();
    EXPECT_FALSE (closeTo (run.shots[2].getPixelAt (eKey.x, eKey.y), before)) << "still faintly lit at 150 ms";
    EXPECT_TRUE (closeTo (run.shots[3].getPixelAt (eKey.x, eKey.y), before)) << run.shots[3].getPixelAt (eKey.x, eKey.y).toString();
}

TEST (ScaleStripWindow, FollowingTheHostShowsTheBannerAndLocksAllButTheChordButtons)
{
    const auto shown = runEditor ("follow on; wait 200");
    ASSERT_TRUE (shown.shot.isValid());
    EXPECT_EQ (shown.value ("stripFollowing"), juce::String ("1"));
    EXPECT_EQ (shown.value ("stripAdd"), juce::String ("disabled"));

    // The banner at strip (385, 4, 150, 18): its accent outline and its accent text.
    EXPECT_TRUE (closeTo (shown.shot.getPixelAt (460, stripY + 4), core::HudTheme::accent)) << shown.shot.getPixelAt (460, stripY + 4).toString();
    int accentPixels = 0;

    for (int y = stripY + 7; y < stripY + 20; ++y)
        for (int x = 400; x < 520; ++x)
            if (closeTo (shown.shot.getPixelAt (x, y), core::HudTheme::accent, 24))
                ++accentPixels;

    EXPECT_GT (accentPixels, 20) << "FOLLOWING HOST";

    // "+", a tile, its right edge and TUNING do nothing; the chord-mode button cycles OFF, BAR, SEG.
    const auto tuning = centreOf (shown.value ("stripTuningButton"));
    const auto mode = centreOf (shown.value ("stripChordMode"));
    ASSERT_NE (mode, juce::Point<int>());
    const auto run = runEditor ("segments 2,6; follow on; wait 200; " + at ("click", 904, 12) + "; " + at ("click", 300, 60) + "; "
                                + at ("press", 915, 50) + "; " + at ("move", 600, 50) + "; " + at ("release", 600, 50) + "; "
                                + at ("click", tuning.x, tuning.y) + "; " + at ("click", mode.x, mode.y) + "; wait 100; strip-state; "
                                + at ("click", mode.x, mode.y) + "; wait 100");
    EXPECT_EQ (run.value ("stripSegments"), juce::String ("4:1:0:-1")) << "the host's one segment";
    EXPECT_EQ (run.value ("stripStores"), juce::String ("0"));
    EXPECT_EQ (run.value ("component stripPopup"), juce::String());
    EXPECT_EQ (run.value ("at0 chordMode"), juce::String ("1"));
    EXPECT_EQ (run.value ("chordMode"), juce::String ("2"));
}
