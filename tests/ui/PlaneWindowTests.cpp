#include <gtest/gtest.h>

#include "support/HostShot.h"
#include "support/ScopedEnvironment.h"
#include "support/ScreenTestSupport.h"

// The GL plane behind the canvas in the UI test host's editor at 1200 x 700, where the canvas lies
// at (0, 52, 920, 523), read back from the screen. The first plaxel is dragged in colour 0 from
// (230, 183) to (460, 314); the second is added in colour 2 at (552, 366, 184, 105).

using namespace plaxels::uitest;
using plaxels::test::ScopedEnvironment;

namespace
{
constexpr const char* drawTwoPlaxels = "press 230,183; move 300,250; move 460,314; release 460,314;"
                                       "add-plaxel 0.6,0.6,0.2,0.2,2";
// The editor's start-up resize makes the second GL context; until it is up the surface is flat.
constexpr const char* glUp = "contexts 2; frames 3; ";
const juce::Colour flat (0xFF0A0A14), backdrop (18, 18, 23);

HostRun runPlane (const juce::String& actions, const juce::StringArray& launcher = {})
{
    return runHost ({ "--page=editor", "--size=1200x700", "--after=800", "--actions=" + actions }, launcher);
}

/** How many lines the host printed that start with the text. */
int countLines (const HostRun& run, const juce::String& start)
{
    int count = 0;

    for (const auto& line : run.lines)
        count += line.startsWith (start) ? 1 : 0;

    return count;
}

/** Pixels in the area that are neither the backdrop nor a grid line: text. */
int textPixels (const juce::Image& shot, juce::Rectangle<int> area)
{
    const juce::Colour gridLine (51, 51, 51);
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = shot.getPixelAt (x, y);
            count += closeTo (p, backdrop, 6) || closeTo (p, gridLine, 6) ? 0 : 1;
        }

    return count;
}

struct Spot
{
    const char* what;
    int x, y;
    juce::Colour expected;
};

void expectSpots (const HostRun& run, std::initializer_list<Spot> spots, const char* context)
{
    for (const auto& spot : spots)
    {
        const auto actual = run.shot.getPixelAt (spot.x, spot.y);
        EXPECT_TRUE (plaxels::uitest::closeTo (actual, spot.expected)) << context << ": " << spot.what << " at " << spot.x << ","
                                                                       << spot.y << " is " << actual.toDisplayString (false);
    }
}

/** The leftmost bright column of the row, or -1. */
int playheadColumn (const juce::Image& shot, int y)
{
    for (int x = 0; x < shot.getWidth(); ++x)
        if (shot.getPixelAt (x, y).getPerceivedBrightness() > 0.3f)
            return x;

    return -1;
}

const juce::Rectangle<int> topLeftText { 36, 62, 200, 24 }, bottomRightText { 700, 545, 200, 24 };
}

TEST (PlaneWindow, ADraggedPlaxelShowsOnTheGLPlaneInItsColourWithTheHudTexts)
{
    const auto run = runPlane (juce::String (glUp) + drawTwoPlaxels);
    ASSERT_TRUE (run.shot.isValid());
    EXPECT_EQ (run.value ("plaxelCount"), juce::String ("2"));

    expectSpots (run, { { "the left border", 230, 250, juce::Colour (0xFFFF00FF) },
                        { "the left border's second pixel", 231, 250, juce::Colour (0xFFFF00FF) },
                        { "the top border", 300, 184, juce::Colour (0xFFFF00FF) },
                        { "the inside", 260, 220, juce::Colour (184, 5, 185) },
                        { "the backdrop", 600, 470, backdrop } },
                 "dragged");

    const auto yellow = run.shot.getPixelAt (660, 410);
    EXPECT_GT (yellow.getRed(), 150) << yellow.toDisplayString (false);
    EXPECT_GT (yellow.getGreen(), 150) << yellow.toDisplayString (false);
    EXPECT_LT (yellow.getBlue(), 40) << yellow.toDisplayString (false);

    EXPECT_GT (textPixels (run.shot, topLeftText), 30) << "the grid and voice texts in the top-left bracket";
    EXPECT_GT (textPixels (run.shot, bottomRightText), 30) << "the plaxel count in the bottom-right bracket";

}

TEST (PlaneWindow, CurveModeDimsThePlaxelsUnderTheVeil)
{
    const auto plain = runPlane (juce::String (glUp) + drawTwoPlaxels);
    const auto curve = runPlane (juce::String (glUp) + drawTwoPlaxels + "; draw-mode curve");
    ASSERT_TRUE (plain.shot.isValid() && curve.shot.isValid());

    const auto lit = plain.shot.getPixelAt (260, 220), dimmed = curve.shot.getPixelAt (260, 220);
    EXPECT_LT (dimmed.getRed(), lit.getRed() * 0.6f) << lit.toDisplayString (false) << " " << dimmed.toDisplayString (false);
    EXPECT_GT (dimmed.getRed(), 40) << "still there: " << dimmed.toDisplayString (false);
}

TEST (PlaneWindow, ABrokenShaderLogsOnceAContextDrawsNoPlaneAndTheCanvasStillTakesTheDrag)
{
    const ScopedEnvironment broken ({ { "HX_PLAXELS_TEST_BROKEN_SHADER", "plaxel" } });
    const auto run = runPlane (drawTwoPlaxels);
    ASSERT_TRUE (run.shot.isValid());

    const auto contexts = run.value ("glContexts").getIntValue();
    EXPECT_GE (contexts, 1);
    EXPECT_EQ (countLines (run, "PlaxelsPlaneRenderer: plaxel shader compile failed: "), contexts) << run.lines.joinIntoString ("\n");
    EXPECT_EQ (countLines (run, "PlaxelsPlaneRenderer: "), contexts) << "no other kind fails";
    EXPECT_EQ (run.value ("plaxelCount"), juce::String ("2")) << "the drag reached the canvas";

    expectSpots (run, { { "the border", 230, 250, flat }, { "the inside", 260, 220, flat }, { "the backdrop", 600, 470, flat },
                        { "a grid line", 230, 400, flat } },
                 "broken");
}

TEST (PlaneWindow, PlaxelsAddedWhileTheSurfaceIsDetachedShowOnceItIsBack)
{
    const auto run = runPlane ("wait 600; gl detach; wait 100; add-plaxel 0.6,0.6,0.2,0.2,2; wait 100; gl reattach; wait 300");
    ASSERT_TRUE (run.shot.isValid());

    const auto yellow = run.shot.getPixelAt (660, 410);
    EXPECT_GT (yellow.getRed(), 150) << yellow.toDisplayString (false);
    EXPECT_LT (yellow.getBlue(), 40) << yellow.toDisplayString (false);
    EXPECT_GE (run.value ("glContexts").getIntValue(), 2) << "a fresh context after the re-attach";
}

TEST (PlaneWindow, WithoutGLXTheEditorStaysFlatLogsOnceAndTakesTheDrag)
{
    const auto run = runPlane (drawTwoPlaxels, { "env", "-u", "DISPLAY", "HX_XVFB_ARGS=-extension GLX", PLAXELS_WITH_DISPLAY });
    ASSERT_TRUE (run.shot.isValid()) << run.lines.joinIntoString ("\n");

    EXPECT_EQ (countLines (run, "OpenGLBackground: no GL background, the X display has no GLX extension"), 1)
        << run.lines.joinIntoString ("\n");
    EXPECT_EQ (run.value ("glContexts"), juce::String ("0"));
    EXPECT_EQ (run.value ("plaxelCount"), juce::String ("2")) << "the drag reached the canvas";

    expectSpots (run, { { "under the canvas", 600, 470, flat }, { "under the plaxel", 260, 220, flat },
                        { "the PLAXELS tab", 310, 25, juce::Colour (111, 227, 214) },
                        { "the rail's second swatch", 1026, 85, juce::Colour (0xFF00FFFF) } },
                 "no GLX");

    // A rail flyout paints over the flat canvas, where without it all is flat.
    for (int y = 127; y < 229; y += 4)
        for (int x = 712; x < 914; x += 4)
            ASSERT_TRUE (closeTo (run.shot.getPixelAt (x, y), flat)) << x << "," << y;

    const ScopedEnvironment flyout ({ { "HX_UITEST_RAIL_FLYOUT", "quant" } });
    const auto withFlyout = runPlane ("wait 100", { "env", "-u", "DISPLAY", "HX_XVFB_ARGS=-extension GLX", PLAXELS_WITH_DISPLAY });
    ASSERT_TRUE (withFlyout.shot.isValid());
    EXPECT_EQ (withFlyout.value ("component railFlyout"), juce::String ("712 127 202 102 visible"));
    int painted = 0;

    for (int y = 127; y < 229; y += 4)
        for (int x = 712; x < 914; x += 4)
            painted += closeTo (withFlyout.shot.getPixelAt (x, y), flat) ? 0 : 1;

    EXPECT_GT (painted, 40) << "the flyout's frame and texts";
    EXPECT_TRUE (closeTo (withFlyout.shot.getPixelAt (600, 470), flat)) << "beside it";
}

TEST (PlaneWindow, ThePlayheadGlidesBetweenFramesOfOneSnapshotForAQuarterOfASecond)
{
    // Colour 0's playhead published once at a quarter of the 920-px plane, moving at half a loop
    // per second: the frames alone carry it on, by at most a quarter of a second. Xvfb's swap
    // waits for no display, yet the frames keep to 60 a second.
    const auto [run, shots] = runHostWithShots ({ "--page=plane", "--after=100" },
                                                "count-frames; wait 600; publish 0.25,0.5; shot; wait 400; shot; wait 100; shot");
    ASSERT_EQ (shots.size(), 3u);
    ASSERT_EQ (run.value ("glContexts"), juce::String ("1"));

    int columns[3] {};

    for (int i = 0; i < 3; ++i)
    {
        ASSERT_TRUE (shots[(size_t) i].isValid()) << i;
        columns[i] = playheadColumn (shots[(size_t) i], 300);
    }

    // The first shot may come before the first frame of the snapshot.
    if (columns[0] >= 0)
    {
        EXPECT_GE (columns[0], 228);
        EXPECT_LE (columns[0], columns[1]);
    }

    EXPECT_NEAR (columns[1], 0.375 * 920, 4.0) << "moved on from 230 by the frames alone";
    EXPECT_EQ (columns[2], columns[1]) << "a quarter of a second at most";
    EXPECT_LE (run.value ("glFramesPerSecond").getDoubleValue(), 62.0);
}
