#include <gtest/gtest.h>

#include "support/HostShot.h"
#include "support/ImageCompare.h"
#include "support/ScopedEnvironment.h"
#include "support/ScreenTestSupport.h"

#include <map>

// The visual settings page as a card inside the UI test host's editor at 1200 x 700, driven by the
// host's pointer steps, and the frozen background read back from the screen after each change.
// The card hides the GL background while it is open, so each shot follows its Close.

using namespace plaxels::uitest;
using plaxels::test::ScopedEnvironment;

namespace
{
const juce::StringArray editorArguments { "--page=editor", "--size=1200x700", "--after=100" };

ScopedEnvironment cardsAndFrozenSphere()
{
    return ScopedEnvironment ({ { "HX_INWINDOW_DIALOGS", "1" }, { "HX_UITEST_FREEZE", "1" } });
}

juce::String at (const char* verb, juce::Point<int> p)
{
    return juce::String (verb) + " " + juce::String (p.x) + "," + juce::String (p.y);
}

juce::StringArray withActions (const juce::String& script)
{
    auto arguments = editorArguments;
    arguments.add ("--actions=" + script);
    return arguments;
}

juce::Rectangle<int> boundsOf (const juce::String& fields)
{
    const auto f = juce::StringArray::fromTokens (fields, " ", {});
    return f.size() < 4 ? juce::Rectangle<int>()
                        : juce::Rectangle<int> (f[0].getIntValue(), f[1].getIntValue(), f[2].getIntValue(), f[3].getIntValue());
}

/** The page's values as the report gives them ('settingsText' lines). */
juce::StringArray pageValues (const HostRun& run)
{
    juce::StringArray values;

    for (const auto& line : run.lines)
        if (line.startsWith ("settingsText "))
            values.add (line);

    return values;
}

/** Where the logo, the settings card's controls and the theme menu's items lie in the window, as
    the host reports them, found once: the logo from a bare run, the card's controls with the card
    opened by a click on it, and the menu's items with the menu opened by a click on the box. */
struct Layout
{
    juce::Point<int> logo;
    std::map<juce::String, juce::Rectangle<int>> controls;
    std::vector<juce::Rectangle<int>> menuItems;
    /** What a fresh install's page shows: 'settingsText' lines. */
    juce::StringArray freshValues;

    juce::Point<int> centre (const juce::String& control) const
    {
        const auto found = controls.find (control);
        return found == controls.end() ? juce::Point<int>() : found->second.getCentre();
    }

    /** The point at that fraction of a horizontal slider's width, on its middle line. */
    juce::Point<int> along (const juce::String& slider, float fraction) const
    {
        const auto found = controls.find (slider);
        return found == controls.end() ? juce::Point<int>()
                                       : juce::Point<int> (found->second.getX() + juce::roundToInt (fraction * (float) found->second.getWidth()),
                                                           found->second.getCentreY());
    }

    /** Opens the card with a click on the logo. */
    juce::String open() const { return at ("click", logo); }

    /** Closes the card with its Close button. */
    juce::String close() const { return at ("click", centre ("close")); }

    static const Layout& get()
    {
        static const Layout layout = find();
        return layout;
    }

private:
    static Layout find()
    {
        const auto environment = cardsAndFrozenSphere();
        Layout layout;
        const auto bare = runHost (editorArguments);
        const auto logoArea = boundsOf (bare.value ("logoArea")).toFloat();
        layout.logo = (logoArea.getCentre() * bare.value ("uiScale").getFloatValue()).roundToInt();

        const auto opened = runHost (withActions (layout.open()));

        for (const auto& line : opened.lines)
            if (line.startsWith ("settingsControl "))
            {
                const auto rest = line.fromFirstOccurrenceOf ("settingsControl ", false, false);
                layout.controls[rest.upToFirstOccurrenceOf (" ", false, false)] = boundsOf (rest.fromFirstOccurrenceOf (" ", false, false));
            }

        layout.freshValues = pageValues (opened);
        const auto menu = runHost (withActions (layout.open() + "; " + at ("click", layout.centre ("themeCombo"))));

        for (int i = 0; menu.value ("menuItem " + juce::String (i)).isNotEmpty(); ++i)
            layout.menuItems.push_back (boundsOf (menu.value ("menuItem " + juce::String (i))));

        return layout;
    }
};

/** What the sphere adds to a shot: over the disc it turns in, behind the canvas's middle, the
    channels' excess over the shot's own backdrop (read in the canvas's left quarter, which the
    sphere leaves free), at the pixels that show the backdrop in the same frame without the
    sphere (not the grid's lines). The backdrop itself follows the opacity. */
double sphereLight (const juce::Image& shot, const juce::Image& withoutSphere)
{
    const auto sum = [] (juce::Colour c) { return c.getRed() + c.getGreen() + c.getBlue(); };
    const juce::Point<int> backdrop (100, 150);
    const auto plain = withoutSphere.getPixelAt (backdrop.x, backdrop.y);
    const auto base = sum (shot.getPixelAt (backdrop.x, backdrop.y));
    double light = 0.0;

    for (int y = 313 - 200; y < 313 + 200; ++y)
        for (int x = 460 - 200; x < 460 + 200; ++x)
            if (withoutSphere.getPixelAt (x, y) == plain)
                light += std::max (0, sum (shot.getPixelAt (x, y)) - base);

    return light;
}

const juce::Rectangle<int> canvas (0, 52, 920, 523);
}

TEST (SettingsHostWindow, DraggingOpacityOrWireframeDimsTheFrozenSphereResetBringsItsFrameBackAndUntickingEnableLeavesTheBackdrop)
{
    const auto& layout = Layout::get();
    ASSERT_FALSE (layout.logo.isOrigin());
    ASSERT_FALSE (layout.centre ("opacitySlider").isOrigin());
    ASSERT_EQ (layout.freshValues.size(), 16) << "8 sliders, 7 toggles and the theme";
    const auto environment = cardsAndFrozenSphere();

    // Opacity 0.4 and wireframe brightness 0.7 at first; each drag goes lower.
    const auto drag = [&] (const char* slider, float from, float to)
    {
        return layout.open() + "; " + at ("press", layout.along (slider, from)) + "; "
             + at ("move", layout.along (slider, (from + to) / 2.0f)) + "; " + at ("move", layout.along (slider, to)) + "; "
             + at ("release", layout.along (slider, to)) + "; " + layout.close();
    };
    const auto reset = layout.open() + "; " + at ("click", layout.centre ("resetButton"));

    // The context is made anew at each Close; the last frame is the same without the sphere, and
    // the page is opened once more after a last reset.
    const auto [run, shots] = runHostWithShots (editorArguments,
                                                "contexts 2; frames 3; shot; "
                                                + drag ("opacitySlider", 0.4f, 0.28f) + "; contexts 3; frames 3; shot; "
                                                + drag ("opacitySlider", 0.28f, 0.16f) + "; contexts 4; frames 3; shot; "
                                                + reset + "; " + layout.close() + "; contexts 5; frames 3; shot; "
                                                + drag ("wireframeSlider", 0.6f, 0.3f) + "; contexts 6; frames 3; shot; "
                                                + reset + "; " + at ("click", layout.centre ("enableToggle")) + "; " + layout.close()
                                                + "; contexts 7; frames 3; shot; "
                                                  "visual showSphere=0; frames 3; shot; "
                                                + reset);
    ASSERT_EQ (shots.size(), 7u);

    for (const auto& shot : shots)
        ASSERT_TRUE (shot.isValid());

    EXPECT_EQ (run.value ("glContexts"), juce::String ("7"));

    const auto& withoutSphere = shots[6];
    const auto light = [&] (size_t shot) { return sphereLight (shots[shot], withoutSphere); };
    EXPECT_GT (light (0), 100000.0) << "the sphere at the defaults";
    EXPECT_LT (light (1), 0.9 * light (0)) << "opacity lowered";
    EXPECT_LT (light (2), 0.9 * light (1)) << "opacity lowered again";
    EXPECT_GT (light (2), 0.02 * light (0)) << "dimmed, still drawn";
    EXPECT_EQ (differingPixels (shots[3], shots[0], canvas), 0) << "the defaults' frame again";
    EXPECT_LT (light (4), 0.9 * light (0)) << "wireframe brightness lowered";
    EXPECT_GT (light (4), 0.02 * light (0));

    // Unticked: the plane's backdrop at opacity 0.4 under the canvas, and no sphere.
    EXPECT_EQ (light (5), 0.0);

    for (const auto& [x, y] : { std::pair { 100, 150 }, { 400, 150 }, { 600, 350 } })
        EXPECT_TRUE (closeTo (shots[5].getPixelAt (x, y), juce::Colour (18, 18, 23), 3)) << x << "," << y << " " << shots[5].getPixelAt (x, y).toString();

    // The page shows every default again, as on a fresh install.
    EXPECT_EQ (pageValues (run).joinIntoString ("\n"), layout.freshValues.joinIntoString ("\n"));
}

TEST (SettingsHostWindow, OceanFromTheThemeMenuColoursAPlaxelAndTheEighthTileOnScreenAndIsSelectedAtTheNextOpening)
{
    const auto& layout = Layout::get();
    ASSERT_EQ (layout.menuItems.size(), 9u) << "the nine themes, Ocean last";
    EXPECT_TRUE (layout.freshValues.contains ("settingsText themeCombo Cyberpunk")) << "a fresh document";
    const auto environment = cardsAndFrozenSphere();
    const auto ocean = layout.menuItems.back().getCentre();

    // A colour-0 plaxel at (0.02, 0.2) of the canvas, 0.1 x 0.2 of it, and eight tiles of a bar.
    // A menu takes no release in its first 250 ms: the wait is that least time, not a guess.
    const auto [run, shots] = runHostWithShots (editorArguments,
                                                "add-plaxel 0.02,0.2,0.1,0.2,0; segments 1,1,1,1,1,1,1,1; contexts 2; frames 3; shot; "
                                                + layout.open() + "; " + at ("click", layout.centre ("themeCombo")) + "; " + at ("hover", ocean)
                                                + "; wait 300; " + at ("click", ocean) + "; " + layout.close()
                                                + "; contexts 3; frames 3; shot; " + layout.open());
    ASSERT_EQ (shots.size(), 2u);
    ASSERT_TRUE (shots[0].isValid() && shots[1].isValid());
    EXPECT_EQ (run.value ("settingsText themeCombo"), juce::String ("Ocean")) << "the next opening";

    // The strip lies at (0, 580); a white key in the scale (E) of the eighth tile, below the black keys.
    const auto tiles = juce::StringArray::fromTokens (run.value ("stripTiles"), "|", "");
    ASSERT_EQ (tiles.size(), 8);
    const auto eighth = boundsOf (tiles[7].trim()).translated (0, 580);
    const juce::Point<int> key (eighth.getX() + juce::roundToInt (eighth.getWidth() * 2.5f / 7.0f), eighth.getBottom() - 15);

    struct State
    {
        const char* theme;
        juce::Colour lane1, segment8;
    };

    const State states[] = { { "Cyberpunk", juce::Colour (0xFFFF00FF), juce::Colour (0xFF6E5A4E) },
                             { "Ocean", juce::Colour (0xFF0077B6), juce::Colour (0xFF7A7B6E) } };

    for (size_t i = 0; i < 2; ++i)
    {
        const auto& shot = shots[i];
        const auto border = shot.getPixelAt (19, 52 + 150);
        EXPECT_TRUE (closeTo (border, states[i].lane1, 40)) << states[i].theme << ": the plaxel's edge " << border.toString();

        // The keys take the tile's colour, brightened and saturated: its hue.
        const auto keyColour = shot.getPixelAt (key.x, key.y);
        EXPECT_NEAR (keyColour.getHue(), states[i].segment8.getHue(), 0.02f) << states[i].theme << ": the key " << keyColour.toString();
        EXPECT_GT (keyColour.getSaturation(), 0.5f) << states[i].theme << ": the key " << keyColour.toString();
    }
}
