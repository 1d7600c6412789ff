/*
 * Draws the plane in a real GL window and checks the pixels and the renderer's cache counters. A
 * test fills in the fixture's snapshot and asks for a frame; the window's GL thread then clears,
 * advances a copy of the snapshot and renders it, and the picture comes back as an image. Expected
 * colours are computed with the same blending sums, while the counters tell which cached layers a
 * change rebuilt. The snapshot and the size override are changed only between frames, because the
 * GL thread reads them while it draws. Where no GL window can be had, the tests are skipped with
 * the reason.
 */
#include <gtest/gtest.h>

#include "canvas/PlaxelsPlaneRenderer.h"
#include "editor/HudTheme.h"
#include "support/CapturedLog.h"
#include "support/GLTestWindow.h"

#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <tuple>
#include <utility>

using namespace juce::gl;

namespace
{
// The pixel positions in the tests are worked out for this size, apart from those of the resize
// test.
constexpr int canvasWidth = 920;
constexpr int canvasHeight = 523;

/** What the editor's background clears to before the plane is drawn. */
const juce::Colour clearColour { 0xFF0A0A14 };

// Channels run from 0 to 255 but are kept as doubles, so that nested blends do not round at each
// step.
struct Rgb
{
    double r, g, b;
};

/** colour at alpha over below, as the plane's blending mixes them. */
Rgb over (Rgb colour, double alpha, Rgb below)
{
    return { colour.r * alpha + below.r * (1.0 - alpha), colour.g * alpha + below.g * (1.0 - alpha),
             colour.b * alpha + below.b * (1.0 - alpha) };
}

const Rgb black { 0, 0, 0 };
const Rgb magenta { 255, 0, 255 };
/** The backdrop at the default background opacity over the clear colour. */
const Rgb backdrop = over ({ 26, 26, 26 }, 0.6 * 0.85, { 10, 10, 20 });

// Allows two levels of difference per channel for the rounding of 8-bit colours, and names the
// pixel on failure.
void expectPixel (const juce::Image& frame, int x, int y, Rgb expected)
{
    const auto c = frame.getPixelAt (x, y);
    EXPECT_NEAR (c.getRed(), expected.r, 2.0) << "red at " << x << ", " << y;
    EXPECT_NEAR (c.getGreen(), expected.g, 2.0) << "green at " << x << ", " << y;
    EXPECT_NEAR (c.getBlue(), expected.b, 2.0) << "blue at " << x << ", " << y;
}

/** The plaxel a drag between two points of the canvas adds. */
PlanePlaxel dragged (float fromX, float fromY, float toX, float toY, int colour, int id)
{
    // Positions and sizes are fractions of the canvas: a drag from x 230 to 460 gives x 0.25 and
    // width 0.25. A drag to the left or upwards would give a negative size.
    return { fromX / (float) canvasWidth, fromY / (float) canvasHeight, (toX - fromX) / (float) canvasWidth,
             (toY - fromY) / (float) canvasHeight, colour, id };
}

/** The smallest rectangle holding every pixel in which the frames differ; empty when they are alike. */
juce::Rectangle<int> differingArea (const juce::Image& a, const juce::Image& b)
{
    // The first differing pixel replaces this empty rectangle and later ones widen it. The loops
    // follow the size of a alone, so both frames should be equally large.
    juce::Rectangle<int> area;

    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                area = area.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : area.getUnion ({ x, y, 1, 1 });

    return area;
}

bool showsOnlyTheClearColour (const juce::Image& frame)
{
    for (int y = 0; y < frame.getHeight(); ++y)
        for (int x = 0; x < frame.getWidth(); ++x)
            if (frame.getPixelAt (x, y) != clearColour)
                return false;

    // An image that was never made has no pixels to fail on, so it is turned down here instead of
    // passing.
    return frame.isValid();
}

// Puts the counters and the last upload into one comparable value. make_tuple copies them, so a
// result taken earlier keeps its numbers when the renderer goes on counting.
auto tieCounters (const PlaxelsPlaneRenderer::CacheCounters& c)
{
    return std::make_tuple (c.gridBuilds, c.textRedraws, c.statusRedraws, c.textureAllocations, c.lastTextUpload);
}

/** A window at the canvas's size whose GL frames do what the editor's background does: clear,
    copy the snapshot, move its playheads on to the frame's time and draw the plane. */
class PlaneRendererTest : public ::testing::Test
{
protected:
    // Loads the fonts before it makes the window, whose callbacks initialise the renderer, draw
    // with it and release it. Those callbacks capture the fixture, so the window must be gone
    // before the renderer and the snapshot are.
    void SetUp() override
    {
        core::HudTheme::loadHudFonts();

        window = std::make_unique<plaxels::test::GLTestWindow> (canvasWidth, canvasHeight,
            plaxels::test::GLTestWindow::Callbacks {
                [this] (juce::OpenGLContext& c) { renderer.initialise (c, nullptr); },
                [this] (juce::OpenGLContext&, int width, int height) { drawFrame (width, height); },
                [this] (juce::OpenGLContext&) { renderer.release(); } });

        // Skipping here keeps the test body from running, so tests can use the window without
        // asking again.
        if (const auto reason = window->getUnavailableReason(); reason.isNotEmpty())
            GTEST_SKIP() << reason;

        // A default snapshot has the plane switched off.
        snapshot.planeEnabled = true;
    }

    // Destroys the window while the members its callbacks use are still alive.
    void TearDown() override { window.reset(); }

    juce::Image frame()
    {
        // A fatal check cannot be used in a function that returns a value, so an invalid image is
        // reported and still handed back.
        auto image = window->renderFrame();
        EXPECT_TRUE (image.isValid()) << "no frame was drawn";
        return image;
    }

    // Callers pass functions that write to their locals by reference and read them right
    // afterwards, so this relies on fn having finished when the call returns.
    void onGLThread (std::function<void (juce::OpenGLContext&)> fn) { window->runOnGLThread (std::move (fn)); }

    /** Every buffer, vertex array, texture, program and shader of the context. */
    int countGLObjects()
    {
        int count = 0;

        onGLThread ([&count] (juce::OpenGLContext&)
        {
            // GL offers no list of its objects, so each name up to 4096 is asked for. Buffers,
            // vertex arrays and textures number their names separately, which is why one name can
            // count more than once. A name that was generated but not yet bound is not counted.
            for (GLuint name = 1; name <= 4096; ++name)
                count += (glIsBuffer (name) ? 1 : 0) + (glIsVertexArray (name) ? 1 : 0) + (glIsTexture (name) ? 1 : 0)
                       + (glIsProgram (name) ? 1 : 0) + (glIsShader (name) ? 1 : 0);
        });

        return count;
    }

    // Refers to the live counters, so a test that compares before and after must take a copy
    // first, as with const auto before.
    const PlaxelsPlaneRenderer::CacheCounters& counters() const { return renderer.getCacheCounters(); }

    // Declared ahead of the window, so that it exists when the renderer is first initialised.
    plaxels::test::CapturedLog log;
    PlaxelsPlaneRenderer renderer;
    /** Read by the GL thread only inside a frame, while the test waits for it. */
    PlaneSnapshot snapshot;
    /** The size given to render instead of the window's. */
    std::optional<std::pair<int, int>> renderSize;
    /** The time the last frame moved the playheads on to. */
    double lastFrameMs = 0.0;
    // Declared after the members its callbacks use, and therefore destroyed before them even
    // without TearDown.
    std::unique_ptr<plaxels::test::GLTestWindow> window;

private:
    void drawFrame (int width, int height)
    {
        juce::OpenGLHelpers::clear (clearColour);

        // The advance changes the copy alone, so every frame starts from the positions the test
        // has set.
        auto local = snapshot;
        // Kept for the test of the gliding playhead, which works out from it where the playhead
        // was drawn.
        lastFrameMs = juce::Time::getMillisecondCounterHiRes();

        if (local.planeEnabled)
            advancePlaneSnapshot (local, lastFrameMs);

        const auto [w, h] = renderSize.value_or (std::pair { width, height });
        renderer.render (w, h, local);
    }
};
}

TEST_F (PlaneRendererTest, AllFourProgramsLinkOnACoreContext)
{
    GLint profile = 0, major = 0, minor = 0;

    onGLThread ([&] (juce::OpenGLContext&)
    {
        glGetIntegerv (GL_CONTEXT_PROFILE_MASK, &profile);
        glGetIntegerv (GL_MAJOR_VERSION, &major);
        glGetIntegerv (GL_MINOR_VERSION, &minor);
    });

    EXPECT_NE (profile & (GLint) GL_CONTEXT_CORE_PROFILE_BIT, 0);
    // Folds the version into one number: 3.3 becomes 33, and 4.1 passes as 41.
    EXPECT_GE (major * 10 + minor, 33);
    EXPECT_TRUE (renderer.isReady());
    EXPECT_TRUE (log.lines.isEmpty()) << log.lines.joinIntoString ("\n");
}

TEST_F (PlaneRendererTest, ABrokenShaderIsLoggedOnceAndNothingOfThePlaneIsDrawn)
{
    // Gives the plane a plaxel, a playhead and a text to draw, so that an empty frame means
    // something.
    snapshot.plaxels = { dragged (230, 183, 460, 314, 0, 1) };
    snapshot.playheadPhase[1] = 0.6f;
    snapshot.hudTopLeft = "GRID  16x8  /  POLY 4";

    for (const auto* kind : { "line", "plaxel", "circle", "textured" })
    {
        ::setenv ("HX_PLAXELS_TEST_BROKEN_SHADER", kind, 1);
        // Initialises again over the programs already made, without a release in between. The
        // variable is set around this call alone, so it cannot reach the attempt after the loop.
        onGLThread ([this] (juce::OpenGLContext& c) { renderer.initialise (c, nullptr); });
        ::unsetenv ("HX_PLAXELS_TEST_BROKEN_SHADER");

        // Taking the lines empties the log, so each round counts only its own message.
        const auto lines = log.take();
        ASSERT_EQ (lines.size(), 1) << kind << ": " << lines.joinIntoString ("\n");
        const auto prefix = juce::String ("PlaxelsPlaneRenderer: ") + kind + " shader compile failed: ";
        EXPECT_TRUE (lines[0].startsWith (prefix)) << lines[0];
        EXPECT_GT (lines[0].length(), prefix.length()) << "the driver's text is missing";

        EXPECT_FALSE (renderer.isReady()) << kind;
        // One broken program keeps the whole plane away, including the parts whose own programs
        // are sound.
        EXPECT_TRUE (showsOnlyTheClearColour (frame())) << kind;
    }

    // A new attempt with sound sources draws again.
    onGLThread ([this] (juce::OpenGLContext& c) { renderer.initialise (c, nullptr); });
    EXPECT_TRUE (renderer.isReady());
    expectPixel (frame(), 230, 250, magenta);
}

TEST_F (PlaneRendererTest, DraggedPlaxelsShowTheirBorderAndInsideOverTheBackdrop)
{
    // The first plaxel covers columns 230 to 459 and rows 183 to 313. Its border takes the outer
    // two pixels within that area, so 232 is the first inner column.
    snapshot.plaxels = { dragged (230, 183, 460, 314, 0, 1), dragged (600, 60, 760, 160, 2, 2) };
    const auto image = frame();

    // The full colour on the two pixels of each side.
    for (const auto& [x, y] : { std::pair { 230, 250 }, { 231, 250 }, { 458, 250 }, { 459, 250 },
                                { 300, 183 }, { 300, 184 }, { 300, 312 }, { 300, 313 } })
        expectPixel (image, x, y, magenta);

    // Inside, away from the grid lines, the colour at 0.7 over the backdrop.
    expectPixel (image, 300, 250, { 184, 5, 185 });
    // Red is 255 × 0.7 + 18.2 × 0.3 = 184, green 18.2 × 0.3 = 5 and blue 255 × 0.7 + 23.1 × 0.3 =
    // 185.
    expectPixel (image, 400, 300, { 184, 5, 185 });
    expectPixel (image, 232, 250, { 184, 5, 185 });

    // The bare backdrop: 26 × 0.51 + 10 × 0.49 = 18 for red and green, and 26 × 0.51 + 20 × 0.49 =
    // 23 for blue.
    expectPixel (image, 600, 420, { 18, 18, 23 });
    expectPixel (image, 100, 100, { 18, 18, 23 });

    // Colour 2 is yellow.
    expectPixel (image, 600, 100, { 255, 255, 0 });
    expectPixel (image, 650, 100, { 184, 184, 7 });
}

TEST_F (PlaneRendererTest, CurveModeDimsThePlaxelsUnderTheVeil)
{
    snapshot.plaxels = { dragged (230, 183, 460, 314, 0, 1) };
    snapshot.curveMode = true;
    snapshot.plaxelAlpha = 0.35f;
    const auto image = frame();

    // The veil is black at 0.25 over everything, so it is the outermost blend. On the border red
    // is 255 × 0.35 + 18.2 × 0.65 = 101, and 76 under the veil. Inside, the two alphas multiply to
    // 0.245.
    expectPixel (image, 230, 250, over (black, 0.25, over (magenta, 0.35, backdrop)));
    expectPixel (image, 300, 250, over (black, 0.25, over (magenta, 0.35 * 0.7, backdrop)));
    expectPixel (image, 600, 420, over (black, 0.25, backdrop));
}

TEST_F (PlaneRendererTest, TheHudTextsLieInsideTheCornerBrackets)
{
    // No playhead is shown in this snapshot, so nothing moves between the two frames and whatever
    // differs is text.
    const auto bare = frame();

    snapshot.hudTopLeft = "GRID  16x8  /  POLY 4";
    snapshot.hudTopRight = "BAR 1  /  BEAT 1.1";
    snapshot.hudBottomLeft = "SCALE  /  STATIC";
    snapshot.hudBottomRight = "PLAXELS  0";
    const auto texts = frame();

    const juce::Rectangle<int> brackets (8, 8, canvasWidth - 16, canvasHeight - 16);
    EXPECT_TRUE (brackets.contains (differingArea (bare, texts))) << differingArea (bare, texts).toString();

    // Each box is 240 by 14 and keeps 40 pixels from its side: the right-hand ones run from 640 to
    // 880.
    const juce::Rectangle<int> boxes[] = { { 40, 16, 240, 14 }, { canvasWidth - 280, 16, 240, 14 },
                                           { 40, canvasHeight - 24, 240, 14 },
                                           { canvasWidth - 280, canvasHeight - 24, 240, 14 } };

    for (const auto& box : boxes)
        EXPECT_FALSE (differingArea (bare.getClippedImage (box), texts.getClippedImage (box)).isEmpty())
            << "no text in " << box.toString();

    // The brackets' corners are lit; just outside them is the backdrop.
    for (const auto& [x, y] : { std::pair { 8, 8 }, { 29, 8 }, { 8, 29 }, { canvasWidth - 9, canvasHeight - 9 } })
        EXPECT_GT (bare.getPixelAt (x, y).getRed(), 60) << x << ", " << y;

    // Each bracket arm is 22 pixels long, from 8 to 29, and one pixel thick, so 30 lies past its
    // end and (9, 9) inside its corner.
    for (const auto& [x, y] : { std::pair { 7, 8 }, { 30, 8 }, { 8, 30 }, { 9, 9 } })
        expectPixel (bare, x, y, backdrop);
}

TEST_F (PlaneRendererTest, APlayingNoteOutlinesItsPlaxelInItsColourUntilItEnds)
{
    // The id 7 is what the hit below names, and colour 1 is cyan: green and blue alike, with no
    // red.
    snapshot.plaxels = { dragged (300, 90, 420, 120, 1, 7) };
    snapshot.hits[1] = { true, 7, 1.0f, 100 };
    const auto playing = frame();

    // A default hit has its gate closed and names plaxel -1, which ends the outline.
    snapshot.hits[1] = {};
    const auto ended = frame();

    // Above the plaxel's top edge, away from grid lines: frames at 1 and 2 pixels, rings at 8 to 10.
    int litRows = 0;

    for (int y = 78; y < 90; ++y)
    {
        const auto lit = playing.getPixelAt (380, y);

        // The backdrop's green is 18, so a value above 60 can only come from the outline.
        if (lit.getGreen() > 60)
        {
            ++litRows;
            EXPECT_NEAR (lit.getGreen(), lit.getBlue(), 6) << "row " << y;
            EXPECT_LE (lit.getRed(), backdrop.r + 2) << "row " << y;
        }

        expectPixel (ended, 380, y, backdrop);
    }

    EXPECT_GE (litRows, 3);
}

TEST_F (PlaneRendererTest, ThePlayheadGlidesBetweenFramesOfOneSnapshot)
{
    snapshot.playheadPhase[0] = 0.3f;
    snapshot.playheadRate[0] = 1.0f;

    const auto columnAt = [this] (double nowMs)
    {
        // The phase times the width: 0.3 is column 276, and 30 ms later 0.33 is column 303.
        return (int) std::floor ((0.3 + (nowMs - snapshot.timestampMs) * 0.001) * canvasWidth);
    };

    for (int attempt = 0; attempt < 10; ++attempt)
    {
        // Stamped anew for each attempt, so that both frames can fall within the time the playhead
        // still moves.
        snapshot.timestampMs = juce::Time::getMillisecondCounterHiRes();
        const auto first = frame();
        const auto firstMs = lastFrameMs;
        juce::Thread::sleep (30);
        const auto second = frame();
        const auto secondMs = lastFrameMs;

        // A machine that stalls past the quarter second a snapshot glides for shows no motion.
        if (secondMs - snapshot.timestampMs >= 240.0)
            continue;

        ASSERT_GE (secondMs - firstMs, 20.0);
        const auto column = columnAt (firstMs);
        // At 0.92 pixels per millisecond, the 20 ms asked for above are 18.4 pixels, so the
        // playhead has clearly left the first column.
        ASSERT_GE (columnAt (secondMs) - column, 18);

        EXPECT_NE (first.getPixelAt (column, 300), second.getPixelAt (column, 300));
        EXPECT_GT (first.getPixelAt (column, 300).getRed(), 200) << "the playhead's core";
        EXPECT_LT (second.getPixelAt (column, 300).getRed(), 100) << "the faint end of its trail";
        // One attempt that kept to the time is enough; the others are only there for slow ones.
        return;
    }

    FAIL() << "no two frames came within the quarter second a snapshot glides for";
}

TEST_F (PlaneRendererTest, EachInputRebuildsOnlyTheLayerThatShowsIt)
{
    struct Case
    {
        const char* name;
        std::function<void (PlaneSnapshot&)> change;
        // By how much each counter must grow in the single frame drawn after the change.
        int grid, text, status;
    };

    const Case cases[] = {
        { "transport position", [] (PlaneSnapshot& s) { s.hudTopRight = "BAR 1  /  BEAT 1.2"; }, 0, 0, 1 },
        { "background opacity", [] (PlaneSnapshot& s) { s.backgroundOpacity = 0.6f; }, 1, 0, 0 },
        { "view window", [] (PlaneSnapshot& s) { s.viewX1 = 0.5f; }, 1, 0, 0 },
        { "loop length", [] (PlaneSnapshot& s) { s.loopBars = 2; s.loopLengthBars = 4.0; }, 1, 0, 0 },
        { "static text", [] (PlaneSnapshot& s) { s.hudBottomRight = "PLAXELS  2"; }, 0, 1, 0 },
        { "curve labels", [] (PlaneSnapshot& s) { s.curveMode = true; s.rangeTopLabel = "+12 ST"; }, 0, 1, 0 },
        { "plaxels and playheads", [] (PlaneSnapshot& s) { s.plaxels = { { 0.1f, 0.1f, 0.2f, 0.2f, 3, 9 } };
                                                           s.playheadPhase[2] = 0.5f; }, 0, 0, 0 },
    };

    for (const auto& c : cases)
    {
        // Back to a common start. The frame drawn from it settles the caches, so rebuilds caused
        // by undoing the previous case are not counted.
        snapshot = {};
        snapshot.planeEnabled = true;
        snapshot.hudTopRight = "BAR 1  /  BEAT 1.1";
        frame();
        const auto before = counters();

        c.change (snapshot);
        frame();
        EXPECT_EQ (counters().gridBuilds - before.gridBuilds, c.grid) << c.name;
        EXPECT_EQ (counters().textRedraws - before.textRedraws, c.text) << c.name;
        EXPECT_EQ (counters().statusRedraws - before.statusRedraws, c.status) << c.name;
        // The size stays the same, so even a redrawn text goes into the texture that is already
        // there.
        EXPECT_EQ (counters().textureAllocations, before.textureAllocations) << c.name;
    }
}

TEST_F (PlaneRendererTest, ATransportChangeUploadsOnlyTheStatusRegion)
{
    snapshot.hudTopLeft = "GRID  16x8  /  POLY 4";
    snapshot.hudTopRight = "BAR 1  /  BEAT 1.1";
    const auto before = frame();

    snapshot.hudTopRight = "BAR 2  /  BEAT 3.4";
    const auto after = frame();

    // The top right text box (640, 16, 240, 14) with a margin of 4 pixels on every side.
    const juce::Rectangle<int> statusRegion (canvasWidth - 284, 12, 248, 22);
    EXPECT_EQ (counters().lastTextUpload, statusRegion);
    const auto changed = differingArea (before, after);
    EXPECT_FALSE (changed.isEmpty());
    EXPECT_TRUE (statusRegion.contains (changed)) << changed.toString();
}

TEST_F (PlaneRendererTest, AResizeReallocatesTheTextureOnceAndRebuildsTheGrid)
{
    snapshot.plaxels = { dragged (230, 183, 460, 314, 0, 1) };
    frame();
    const auto before = counters();

    window->setSize (1000, 600);
    const auto resized = frame();
    ASSERT_EQ (resized.getWidth(), 1000);
    ASSERT_EQ (resized.getHeight(), 600);
    EXPECT_EQ (counters().textureAllocations, before.textureAllocations + 1);
    EXPECT_EQ (counters().gridBuilds, before.gridBuilds + 1);
    EXPECT_EQ (counters().textRedraws, before.textRedraws + 1);
    // The new texture has no earlier content to keep, so the upload covers it in full and not just
    // the status region.
    EXPECT_EQ (counters().lastTextUpload, juce::Rectangle<int> (0, 0, 1000, 600));

    // The plaxel keeps its place in the plane: a quarter of the width in.
    expectPixel (resized, 250, 280, magenta);
    // The border is still two pixels wide at the new size, so column 252 is the first inner one.
    expectPixel (resized, 252, 280, over (magenta, 0.7, backdrop));

    // A second frame at the new size must find everything cached, with no counter moving.
    const auto afterResize = counters();
    frame();
    EXPECT_EQ (tieCounters (counters()), tieCounters (afterResize));
}

TEST_F (PlaneRendererTest, AZeroSizeDrawsNothingAndKeepsTheCachedKeys)
{
    snapshot.plaxels = { dragged (230, 183, 460, 314, 0, 1) };
    snapshot.hudTopRight = "BAR 1  /  BEAT 1.1";
    const auto drawn = frame();
    const auto before = counters();

    for (const auto& size : { std::pair { 0, canvasHeight }, { canvasWidth, 0 }, { -1, -1 } })
    {
        renderSize = size;
        EXPECT_TRUE (showsOnlyTheClearColour (frame())) << size.first << " x " << size.second;
        // The call has to leave the caches alone as well, not just draw nothing.
        EXPECT_EQ (tieCounters (counters()), tieCounters (before));
    }

    renderSize.reset();
    // The same picture without a single rebuild shows that the cached layers were still valid for
    // the old size.
    EXPECT_TRUE (differingArea (drawn, frame()).isEmpty());
    EXPECT_EQ (tieCounters (counters()), tieCounters (before));
}

TEST_F (PlaneRendererTest, ReleaseTwiceIsHarmlessAndLeavesTheFrameEmpty)
{
    snapshot.plaxels = { dragged (230, 183, 460, 314, 0, 1) };

    // The second call finds nothing left to delete. The window's own release callback must cope
    // with the same state.
    onGLThread ([this] (juce::OpenGLContext&)
    {
        renderer.release();
        renderer.release();
    });

    EXPECT_FALSE (renderer.isReady());
    EXPECT_TRUE (showsOnlyTheClearColour (frame()));
}

TEST_F (PlaneRendererTest, RepeatedInitialiseAndReleaseLeakNoGLObjects)
{
    snapshot.plaxels = { dragged (230, 183, 460, 314, 0, 1) };
    snapshot.hudTopRight = "BAR 1  /  BEAT 1.1";
    // Drawn before counting, so that objects made during the first frame are included.
    frame();
    const auto withRenderer = countGLObjects();

    onGLThread ([this] (juce::OpenGLContext&) { renderer.release(); });
    const auto withoutRenderer = countGLObjects();
    // Makes sure the count sees the renderer's objects at all; without that the equalities below
    // would prove nothing.
    EXPECT_LT (withoutRenderer, withRenderer);

    for (int cycle = 0; cycle < 10; ++cycle)
    {
        onGLThread ([this] (juce::OpenGLContext& c) { renderer.initialise (c, nullptr); });
        // Each cycle draws before it counts, to match how the first count was taken.
        expectPixel (frame(), 230, 250, magenta);
        EXPECT_EQ (countGLObjects(), withRenderer) << "cycle " << cycle;

        onGLThread ([this] (juce::OpenGLContext&) { renderer.release(); });
        EXPECT_EQ (countGLObjects(), withoutRenderer) << "cycle " << cycle;
    }
}
