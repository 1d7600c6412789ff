#include <gtest/gtest.h>

#include "support/HostShot.h"
#include "support/ScopedEnvironment.h"
#include "support/ScreenTestSupport.h"

#include <cmath>
#include <functional>

// The GL background read back from the screen: alone on the UI test host's plane page at 640 x 480
// (its clock stands still until 'advance' steps it, so that its frames repeat between steps), and
// behind the editor's canvas.

using namespace plaxels::uitest;
using plaxels::test::ScopedEnvironment;

namespace
{
const juce::Colour flat (0xFF0A0A14);
constexpr int width = 640, height = 480;
/** One step of the stepped clock: a frame at 60 a second. */
const juce::String frame ("advance 16.667");

ScriptedShots runPlane (const juce::String& script)
{
    return runHostWithShots ({ "--page=plane", "--size=640x480", "--after=100" }, script);
}

/** The lines the background logged, in order: the ones that start with one of the texts. */
juce::StringArray logged (const HostRun& run)
{
    static const juce::StringArray starts { "Shader", "GLShaderPipeline", "=== SHADER", "Error: ", "Bloom", "GeometricVisualizer",
                                            "PlaxelsPlaneRenderer" };
    juce::StringArray lines;

    for (const auto& line : run.lines)
        for (const auto& start : starts)
            if (line.startsWith (start))
            {
                lines.add (line);
                break;
            }

    return lines;
}

bool isFlat (juce::Colour c)
{
    return closeTo (c, flat);
}

/** Pixels that pass the test, and the farthest of them from the centre. */
struct Census
{
    int count = 0;
    double farthest = 0.0;
};

Census countPixels (const juce::Image& shot, const std::function<bool (int x, int y)>& test)
{
    Census census;

    for (int y = 0; y < shot.getHeight(); ++y)
        for (int x = 0; x < shot.getWidth(); ++x)
            if (test (x, y))
            {
                ++census.count;
                census.farthest = std::max (census.farthest, std::hypot (x + 0.5 - shot.getWidth() / 2.0, y + 0.5 - shot.getHeight() / 2.0));
            }

    return census;
}

Census offTheBackdrop (const juce::Image& shot)
{
    return countPixels (shot, [&shot] (int x, int y) { return ! isFlat (shot.getPixelAt (x, y)); });
}

bool cornersAreFlat (const juce::Image& shot)
{
    for (const auto& [x, y] : { std::pair { 0, 0 }, { width - 1, 0 }, { 0, height - 1 }, { width - 1, height - 1 } })
        if (! isFlat (shot.getPixelAt (x, y)))
            return false;

    return true;
}
}

TEST (BackgroundWindow, StartsItsProgramsAndDrawsTheSphereDirectlyWhenBloomCannotStart)
{
    struct Case
    {
        const char* brokenShader;
        const char* brokenFramebuffer;
        juce::StringArray log;
        const char* path;
    };

    const Case cases[] = {
        { "", "", { "Shader compiled successfully: BrightPass", "Shader compiled successfully: Blur", "Shader compiled successfully: Composite",
                    "GLShaderPipeline initialized successfully", "Shader compiled successfully: GeometricVisualizer" }, "bloom" },
        { "BrightPass:link", "", { "=== SHADER LINKING ERROR ===", "Shader: BrightPass", "Error: ",
                                   "GLShaderPipeline initialization failed: Shader linking failed for BrightPass",
                                   "Bloom initialization failed: Shader linking failed for BrightPass",
                                   "Shader compiled successfully: GeometricVisualizer" }, "direct" },
        { "Composite", "", { "Shader compiled successfully: BrightPass", "Shader compiled successfully: Blur",
                             "=== SHADER COMPILATION ERROR ===", "Shader: Composite", "Error: ",
                             "GLShaderPipeline initialization failed: Fragment shader compilation failed for Composite",
                             "Bloom initialization failed: Fragment shader compilation failed for Composite",
                             "Shader compiled successfully: GeometricVisualizer" }, "direct" },
        { "", "start", { "Shader compiled successfully: BrightPass", "Shader compiled successfully: Blur",
                         "Shader compiled successfully: Composite", "GLShaderPipeline initialization failed: Failed to create scene framebuffer",
                         "Bloom initialization failed: Failed to create scene framebuffer",
                         "Shader compiled successfully: GeometricVisualizer" }, "direct" },
    };

    for (const auto& c : cases)
    {
        const ScopedEnvironment broken ({ { "HX_PLAXELS_TEST_BROKEN_SHADER", c.brokenShader },
                                          { "HX_PLAXELS_TEST_BROKEN_FRAMEBUFFER", c.brokenFramebuffer } });
        const auto [run, shots] = runPlane ("frames 2; " + frame + ",3; shot");
        const auto context = juce::String (c.brokenShader) + c.brokenFramebuffer;
        const auto lines = logged (run);

        ASSERT_EQ (lines.size(), c.log.size()) << context << ":\n" << lines.joinIntoString ("\n");

        for (int i = 0; i < lines.size(); ++i)
        {
            EXPECT_TRUE (lines[i].startsWith (c.log[i])) << context << ": " << lines[i];

            if (c.log[i] == "Error: ")
            {
                EXPECT_GT (lines[i].length(), 10) << context << ": the driver's text";
            }
        }

        EXPECT_EQ (run.value ("glPath"), juce::String (c.path)) << context;
        ASSERT_EQ (shots.size(), 1u);
        EXPECT_GT (offTheBackdrop (shots[0]).count, 2000) << context << ": the sphere";
        EXPECT_TRUE (cornersAreFlat (shots[0])) << context;
    }
}

TEST (BackgroundWindow, WithoutReactionTheSphereStaysInsideItsRadiusAndBloomGlowsAroundItsBrightestLines)
{
    // The same frame without and with bloom: frames between the clock's steps repeat the lines.
    const auto [run, shots] = runPlane ("visual bloomEnabled=0; " + frame + ",30; shot; path; visual bloomEnabled=1; frames 2; shot; path");
    ASSERT_EQ (shots.size(), 2u);
    EXPECT_EQ (run.value ("glPaths"), juce::String ("direct bloom"));
    EXPECT_EQ (run.value ("glBrightness"), juce::String ("0.42")) << "opacity 0.4 x 1.5 x wireframe 0.7";

    const auto& direct = shots[0];
    const auto& bloom = shots[1];
    const auto lines = offTheBackdrop (direct);
    EXPECT_GT (lines.count, 2000);
    // Radius 0.7 of the half height, rippling by at most 10.5 %, and the line's width.
    EXPECT_LE (lines.farthest, 188.0);

    // The bright pass finds the centre, where the lines of the polyhedra and of the trail meet.
    const auto glow = countPixels (bloom, [&] (int x, int y)
    {
        return bloom.getPixelAt (x, y).getBrightness() > direct.getPixelAt (x, y).getBrightness() + 0.01f;
    });
    EXPECT_GT (glow.count, 500) << "the glow over and around the brightest lines";
    EXPECT_TRUE (cornersAreFlat (direct));
    EXPECT_TRUE (cornersAreFlat (bloom)) << "the composite's background";
}

TEST (BackgroundWindow, SettingsThatHideTheSphereLeaveTheFlatColourWithThePlaneStillDrawn)
{
    // Each setting on a fresh frame of the stepped clock.
    const auto [run, shots] = runPlane ("frames 2; visual enabled=0; " + frame + "; shot; path;"
                                        "visual enabled=1,showSphere=0; " + frame + "; shot; path;"
                                        "visual showSphere=1,opacity=0.009; " + frame + "; shot; path;"
                                        "publish 0.25,0; " + frame + "; shot;"
                                        "visual opacity=0.01; " + frame + "; path;"
                                        "visual opacity=0.4,bloomIntensity=0.001; " + frame + "; path;"
                                        "visual bloomIntensity=0.0011; " + frame + "; path");
    ASSERT_EQ (shots.size(), 4u);
    EXPECT_EQ (run.value ("glPaths"), juce::String ("flat flat flat bloom direct bloom"));

    for (size_t i = 0; i < 3; ++i)
        EXPECT_EQ (offTheBackdrop (shots[i]).count, 0) << "setting " << i;

    // The plane's backdrop over the flat colour, everywhere.
    for (const auto& [x, y] : { std::pair { 330, 250 }, { 100, 100 }, { 620, 450 } })
        EXPECT_TRUE (closeTo (shots[3].getPixelAt (x, y), juce::Colour (18, 18, 23))) << x << "," << y << " " << shots[3].getPixelAt (x, y).toString();
}

TEST (BackgroundWindow, PulsesWaitingBeforeTheContextReachTheSphereOnItsFirstFrame)
{
    // The ring keeps 31 of 40; the first frame of the new context takes them all, on a clock that
    // stands still, so the envelope stays at its top.
    const auto [run, shots] = runPlane ("frames 2; gl detach; pulse 0,0.5,0.5,1,40; gl reattach; frames 3");
    EXPECT_EQ (run.value ("glContexts"), juce::String ("2"));
    EXPECT_EQ (run.value ("glFirstFramePulses"), juce::String ("31"));
    EXPECT_EQ (run.value ("glPulses"), juce::String ("31"));
    EXPECT_EQ (run.value ("glEnvelope"), juce::String ("1"));
}

TEST (BackgroundWindow, OnTheSteppedClockAPulseChangesTheFrameAroundItsPointAndFramesRepeat)
{
    // A lane-0 pulse at u 0.25, v 0.5 lands at (0, 0, 1): the centre of the picture.
    const juce::String before (frame + ",6; "), after ("; " + frame + ",6; shot; frames 3; shot");
    const auto pulsed = runPlane (before + "pulse 0,0.25,0.5,1" + after);
    const auto quiet = runPlane (before + "path" + after);
    ASSERT_EQ (pulsed.shots.size(), 2u);
    ASSERT_EQ (quiet.shots.size(), 2u);

    for (const auto* run : { &pulsed, &quiet })
        EXPECT_EQ (countPixels (run->shots[0], [run] (int x, int y) { return run->shots[0].getPixelAt (x, y) != run->shots[1].getPixelAt (x, y); }).count, 0)
            << "the frames between steps repeat";

    const auto& a = pulsed.shots[0];
    const auto& b = quiet.shots[0];
    const auto changed = countPixels (a, [&] (int x, int y) { return ! closeTo (a.getPixelAt (x, y), b.getPixelAt (x, y), 8); });
    const auto nearTheCentre = countPixels (a, [&] (int x, int y)
    {
        return std::hypot (x - 320, y - 240) < 60 && ! closeTo (a.getPixelAt (x, y), b.getPixelAt (x, y), 8);
    });
    EXPECT_GT (nearTheCentre.count, 300);
    EXPECT_LT (changed.farthest, 230.0) << "the sphere bulges a little where it is lit, nothing beyond";
}

TEST (BackgroundWindow, ThemeColoursGivenBeforeTheContextColourThePolyhedraFromTheFirstPulse)
{
    // Green lanes: the default ones make a green-dominant pixel only where cyan and yellow cross.
    const auto greenDominant = [] (const juce::Image& shot)
    {
        return countPixels (shot, [&shot] (int x, int y)
        {
            const auto c = shot.getPixelAt (x, y);
            return c.getGreen() > c.getRed() + 30 && c.getGreen() > c.getBlue() + 30;
        }).count;
    };

    const auto [run, shots] = runPlane ("frames 2; gl detach; colours FF00FF00,FF00FF00,FF00FF00,FF00FF00; gl reattach; frames 3; "
                                        + frame + ",5; shot; pulse 2,0.5,0.5,1; " + frame + ",5; shot");
    ASSERT_EQ (shots.size(), 2u);
    const auto before = greenDominant (shots[0]), after = greenDominant (shots[1]);
    EXPECT_LT (before, 50) << "no pulse yet";
    EXPECT_GT (after, 10 * std::max (before, 20));
}

TEST (BackgroundWindow, AFramebufferThatCannotBeMadeAgainAtAResizeLeavesTheFramesDirect)
{
    const ScopedEnvironment broken ({ { "HX_PLAXELS_TEST_BROKEN_FRAMEBUFFER", "resize" } });
    const auto [run, shots] = runPlane ("frames 2; path; resize 600x400; frames 3; " + frame + ",5; path; shot");
    EXPECT_EQ (run.value ("glPaths"), juce::String ("bloom direct"));
    EXPECT_EQ (run.value ("glContexts"), juce::String ("1"));

    int failures = 0;

    for (const auto& line : run.lines)
        failures += line == "Bloom resize failed: Failed to create scene framebuffer" ? 1 : 0;

    EXPECT_EQ (failures, 1) << run.lines.joinIntoString ("\n");
    ASSERT_EQ (shots.size(), 1u);
    EXPECT_GT (offTheBackdrop (shots[0]).count, 2000) << "the sphere, drawn directly";
}

TEST (BackgroundWindow, TheEditorDrawsTheSphereBehindTheCanvasAndThePlane)
{
    // Blue-dominant pixels come from the sphere alone: the backdrop and the grid are grey, the
    // plaxels and their outlines magenta, cyan, yellow and pink. Not along the canvas's middle
    // row, where the lanes' orbs ride their flat curves: the magenta one's glow (20 px, 28 in a
    // hit's flash) turns blue-dominant over the cyan plaxel and the backdrop.
    const auto sphereInCanvas = [] (const juce::Image& shot)
    {
        return countPixels (shot.getClippedImage ({ 0, 52, 920, 523 }), [&shot] (int x, int y)
        {
            const auto c = shot.getPixelAt (x, y + 52);
            return std::abs (y - 523 / 2) > 30 && c.getBlue() > c.getGreen() + 12 && c.getBlue() > c.getRed() + 6;
        }).count;
    };

    // Once the editor's start-up resize has re-attached the surface. The software layer's bursts
    // and waves, which would land on the playing plaxel's border, are off: only the sphere moves.
    const auto shown = runHost ({ "--page=editor-playing", "--size=1200x700", "--after=800",
                                  "--actions=visual showWaveforms=0,showParticles=0,showFractals=0; contexts 2; frames 3" });
    const auto off = runHost ({ "--page=editor-playing", "--size=1200x700", "--after=800", "--actions=visual enabled=0; contexts 2; frames 3" });
    ASSERT_TRUE (shown.shot.isValid() && off.shot.isValid());

    EXPECT_GT (sphereInCanvas (shown.shot), 1000);
    EXPECT_EQ (sphereInCanvas (off.shot), 0);
    EXPECT_GT (shown.value ("glPulses").getIntValue(), 0) << "the notes reach the sphere";

    // The first plaxel (colour 0 at 0.02, 0.2, 0.1 x 0.2 of the canvas) over it, in its colour:
    // magenta, which its playing outline and the glow around it lighten by varying amounts, never
    // the sphere's blue or the dark backdrop.
    for (const auto* run : { &shown, &off })
    {
        const auto border = run->shot.getPixelAt (19, 52 + 150);
        EXPECT_TRUE (border.getRed() > 180 && border.getGreen() + 90 < border.getRed() && border.getBlue() > border.getGreen())
            << border.toString();
    }
}

TEST (BackgroundWindow, TenEditorsOpenedAndClosedDeleteEveryGLObjectTheyMake)
{
    const ScopedEnvironment census ({ { "HX_PLAXELS_TEST_GL_CENSUS", "1" } });
    juce::StringArray steps { "frames 3" };

    for (int i = 0; i < 10; ++i)
        steps.add ("reopen 1; frames 3");

    steps.add ("gl detach");
    const auto run = runHost ({ "--page=editor", "--size=1200x700", "--after=100", "--actions=" + steps.joinIntoString ("; ") });
    const auto counts = juce::StringArray::fromTokens (run.value ("glObjects"), " ", "");
    ASSERT_EQ (counts.size(), 6) << run.value ("glObjects");

    EXPECT_GE (counts[5].getIntValue(), 11) << "every editor's context closed";
    EXPECT_GE (counts[1].getIntValue(), 11 * 40) << "the pipeline's, the sphere's and the plane's objects";
    EXPECT_EQ (counts[3], juce::String ("0"));
}

TEST (BackgroundWindow, UnderTheFreezeSwitchTheSphereStandsStillBehindTheEditorsCanvas)
{
    const auto canvasChanges = [] (bool frozen)
    {
        const ScopedEnvironment freeze ({ { "HX_UITEST_FREEZE", frozen ? "1" : "" } });
        // Once the editor's start-up resize has re-attached the surface.
        const auto [run, shots] = runHostWithShots ({ "--page=editor", "--size=1200x700", "--after=100" },
                                                    "contexts 2; frames 3; shot; wait 300; frames 10; shot");
        EXPECT_EQ (run.value ("glContexts"), juce::String ("2"));
        EXPECT_EQ (shots.size(), 2u);

        if (shots.size() != 2)
            return -1;

        return countPixels (shots[0].getClippedImage ({ 0, 52, 920, 523 }), [&shots = shots] (int x, int y)
        {
            return shots[0].getPixelAt (x, y + 52) != shots[1].getPixelAt (x, y + 52);
        }).count;
    };

    EXPECT_GT (canvasChanges (false), 1000) << "the sphere turns";
    EXPECT_EQ (canvasChanges (true), 0);
}
