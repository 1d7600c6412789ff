#include <gtest/gtest.h>

#include "editor/HudTheme.h"
#include "support/HostShot.h"
#include "support/ScopedEnvironment.h"
#include "support/ScreenTestSupport.h"

using namespace plaxels::uitest;
using plaxels::test::ScopedEnvironment;
using Bounds = juce::Rectangle<int>;

namespace
{
// At 1200 × 700 with the transport shown: the view tabs' centres, a point of the empty canvas
// left of the background's sphere and off the grid, one of the canvas that the SOUND tab leaves bare (between its skyline and life tiles) and one
// of a colour swatch on the rail.
constexpr int tabsY = 26, plaxelsX = 502, soundX = 596, songX = 689;
const juce::Point<int> canvasPoint { 120, 280 }, bareTabPoint { 470, 300 }, swatchPoint { 940, 120 };
// The GL plane's backdrop, off its grid lines.
const auto planeBackdrop = juce::Colour (18, 18, 23);

HostRun runEditor (const juce::String& actions = {})
{
    const ScopedEnvironment environment ({ { "HX_STANDALONE_TRANSPORT", "1" }, { "HX_UITEST_FREEZE", "1" } });
    juce::StringArray arguments { "--page=editor", "--size=1200x700", "--after=200" };

    if (actions.isNotEmpty())
        arguments.add ("--actions=" + actions);

    return runHost (arguments);
}

juce::String clickStep (int x, int y)
{
    return "click " + juce::String (x) + "," + juce::String (y);
}

juce::Colour pixel (const HostRun& run, juce::Point<int> p)
{
    return run.shot.getPixelAt (p.x, p.y);
}

juce::String glState (const HostRun& run)
{
    return run.value ("glAttached") == "1" ? "attached" : "detached";
}
}

TEST (EditorTabsWindow, SoundAndSongCoverTheBodyAndDetachTheGLSurfaceAndPlaxelsBringsItBack)
{
    // The wait outlasts the re-attach after the first layout; then the new context draws frames,
    // however long a loaded machine takes to.
    const auto canvas = runEditor ("wait 1000; frames 3");
    ASSERT_TRUE (canvas.shot.isValid());
    EXPECT_TRUE (closeTo (pixel (canvas, canvasPoint), planeBackdrop)) << pixel (canvas, canvasPoint).toString();
    EXPECT_FALSE (closeTo (pixel (canvas, swatchPoint), juce::Colours::black)) << "a lit swatch";

    for (const auto& [tabX, shown, hidden] : { std::tuple { soundX, "soundTab", "songTab" }, { songX, "songTab", "soundTab" } })
    {
        const auto run = runEditor (clickStep (tabX, tabsY));
        EXPECT_EQ (run.value ("component " + juce::String (shown)), juce::String ("0 52 1200 648 visible")) << shown;
        EXPECT_TRUE (run.value ("component " + juce::String (hidden)).endsWith ("hidden")) << hidden;
        EXPECT_EQ (glState (run), juce::String ("detached")) << shown;
        EXPECT_EQ (run.value ("glSuspended"), juce::String ("1"));

        // In front of the canvas and the rail alike: bare ground over the canvas; over the swatch
        // the SONG tab's ground and the SOUND tab's WHEN tile, whose frame is even along a row.
        EXPECT_TRUE (closeTo (pixel (run, bareTabPoint), juce::Colours::black)) << shown;
        const auto alongTheRow = pixel (run, swatchPoint + juce::Point<int> (60, 0));
        EXPECT_TRUE (closeTo (pixel (run, swatchPoint), juce::String (shown) == "songTab" ? juce::Colours::black : alongTheRow))
            << shown << " at " << swatchPoint.toString();
    }

    const auto back = runEditor (clickStep (soundX, tabsY) + "; " + clickStep (plaxelsX, tabsY) + "; wait 1000; frames 3");
    EXPECT_TRUE (back.value ("component soundTab").endsWith ("hidden"));
    EXPECT_EQ (glState (back), juce::String ("attached"));
    EXPECT_TRUE (closeTo (pixel (back, canvasPoint), planeBackdrop)) << pixel (back, canvasPoint).toString();
}

TEST (EditorTabsWindow, WithTheDrawerOpenPlaxelsLeavesTheGLSurfaceDetached)
{
    const ScopedEnvironment drawer ({ { "HX_PLAXELS_UITEST_DRAWER", "1" } });
    // Pinned, so that the taps on the tabs leave it open.
    const auto run = runEditor ("drawer-settle; " + clickStep (715, 66) + "; " + clickStep (soundX, tabsY) + "; " + clickStep (plaxelsX, tabsY));
    EXPECT_TRUE (run.value ("component presetDrawer").endsWith ("visible"));
    EXPECT_TRUE (run.value ("component soundTab").endsWith ("hidden"));
    // The drawer open from the start: the surface was never attached.
    EXPECT_NE (glState (run), juce::String ("attached"));
    EXPECT_EQ (run.value ("glSuspended"), juce::String ("1"));
}

TEST (EditorTabsWindow, TheLogoLightensUnderThePointerAndAClickOpensTheSettings)
{
    const auto plain = runEditor();
    const auto area = juce::StringArray::fromTokens (plain.value ("logoArea"), " ", {});
    ASSERT_EQ (area.size(), 4);
    const Bounds logoArea (area[0].getIntValue(), area[1].getIntValue(), area[2].getIntValue(), area[3].getIntValue());
    const auto centre = logoArea.getCentre();

    // The pointer of the X server, which the next repaint (the host's picture) reads.
    const auto hovered = runEditor ("xdotool mousemove " + juce::String (centre.x) + " " + juce::String (centre.y));
    const auto lighter = [] (juce::Colour c)
    {
        const auto up = [] (juce::uint8 v) { return (juce::uint8) (v + (255 - v) * 0x1A / 255); };
        return juce::Colour (up (c.getRed()), up (c.getGreen()), up (c.getBlue()));
    };

    for (const auto& point : { logoArea.getTopLeft(), logoArea.getBottomRight() - juce::Point<int> (1, 1), centre })
        EXPECT_TRUE (closeTo (pixel (hovered, point), lighter (pixel (plain, point)))) << point.toString() << ": "
            << pixel (plain, point).toString() << " -> " << pixel (hovered, point).toString();

    const auto outside = logoArea.getTopLeft() - juce::Point<int> (2, 0);
    EXPECT_TRUE (closeTo (pixel (hovered, outside), pixel (plain, outside))) << "only the logo's area";

    EXPECT_TRUE (runEditor (clickStep (centre.x, centre.y)).value ("dialog").startsWith ("native PLAXELS Settings page "));

    const ScopedEnvironment cards ({ { "HX_INWINDOW_DIALOGS", "1" } });
    EXPECT_TRUE (runEditor (clickStep (centre.x, centre.y)).value ("dialog").startsWith ("card "));
}

TEST (EditorTabsWindow, TheRailsQuantFlyoutLiesLeftOfItsChipAndAClickOnTheCanvasClosesIt)
{
    const ScopedEnvironment flyout ({ { "HX_UITEST_RAIL_FLYOUT", "quant" } });
    const auto open = runEditor();
    // Lane 0's QUANT chip spans y 163 to 193 of the content: the frame is centred on it, 6 pixels left of the rail.
    EXPECT_EQ (open.value ("component railFlyout"), juce::String ("712 127 202 102 visible"));

    const auto closed = runEditor (clickStep (canvasPoint.x, canvasPoint.y) + "; wait 100");
    EXPECT_EQ (closed.value ("component railFlyout"), juce::String());
}

TEST (EditorTabsWindow, AStripPopupDimsTheContentUntilAClickOutsideClosesIt)
{
    // Shown through the strip's popup hook at strip point (400, 20): centred above it.
    const auto open = runEditor ("strip-popup");
    EXPECT_EQ (open.value ("component stripPopup"), juce::String ("320 535 160 60 visible"));
    EXPECT_TRUE (closeTo (pixel (open, { 462, 26 }), juce::Colour (83, 170, 160))) << "the selected tab's pill under the overlay "
                                                                                  << pixel (open, { 462, 26 }).toString();
    EXPECT_EQ (glState (open), juce::String ("detached"));

    const auto closed = runEditor ("strip-popup; " + clickStep (canvasPoint.x, canvasPoint.y));
    EXPECT_TRUE (closeTo (pixel (closed, { 462, 26 }), core::HudTheme::accent)) << pixel (closed, { 462, 26 }).toString();
    EXPECT_EQ (glState (closed), juce::String ("attached"));
}

TEST (EditorTabsWindow, HostFollowTurnedOnTakesTheOverlayAwayWithTheStripsPopup)
{
    // The strip locks under the banner and closes its popups through the editor, whose overlay goes.
    const auto followed = runEditor ("strip-popup; wait 100; follow on; wait 1000");
    EXPECT_EQ (followed.value ("stripFollowing"), juce::String ("1"));
    EXPECT_TRUE (closeTo (pixel (followed, { 462, 26 }), core::HudTheme::accent)) << pixel (followed, { 462, 26 }).toString();
    EXPECT_EQ (glState (followed), juce::String ("attached"));
}
