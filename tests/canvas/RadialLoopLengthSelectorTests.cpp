/*
 * Exercises the radial selector for steps (1..16) and bars (1..64) with synthetic mouse events on
 * a laid-out component that is never shown. A press picks a zone, and that zone keeps the gesture
 * until release: a short one is a tap that reports once, a longer one a drag that reports each new
 * value. Values come from the pointer's angle, with bars on the ring snapped to a list of choices,
 * while the steppers move by one. Using global is a separate state, left when a value is chosen.
 * The selector carries its values from one gesture to the next, so the order of taps within a test
 * matters.
 */
#include <gtest/gtest.h>

#include "canvas/RadialLoopLengthSelector.h"
#include "support/MouseEvents.h"

#include <cmath>

using core::ui::RadialLoopLengthSelector;
using Zone = RadialLoopLengthSelector::Zone;
using plaxels::test::mouseEventAt;

namespace
{
juce::String utf8 (const char* text)
{
    // A juce::String built straight from a char pointer expects ASCII, so text with the
    // multiplication sign has to be marked as UTF-8.
    return juce::String (juce::CharPointer_UTF8 (text));
}

/** A selector laid out as in a lane popup (300 × 443, with GLOBAL), recording every report. */
struct Fixture
{
    // The options are built by a lambda called on the spot, because the selector is constructed in
    // the initialiser list and needs them complete by then.
    explicit Fixture (int steps = 16, int bars = 4, bool usingGlobal = false, bool allowGlobal = true)
        : selector (steps, bars, [&]
          {
              RadialLoopLengthSelector::Options o;
              o.allowGlobal = allowGlobal;
              o.usingGlobal = usingGlobal;
              return o;
          }())
    {
        // The GLOBAL button and its gap take 48 pixels. Without them the component is that much
        // shorter, so the dial keeps its size in both forms.
        selector.setSize (300, allowGlobal ? 443 : 395);
        // Both hooks capture this, so a fixture must stay where it was built: a copied or moved
        // one would still report into the old object.
        selector.onChange = [this] (int s, int b) { changes.push_back ({ s, b }); };
        selector.onUseGlobal = [this] { ++globalPresses; };
    }

    const RadialLoopLengthSelector::Layout& layout() const { return selector.getLayout(); }

    /** The point at a radius and an angle in degrees clockwise from 12 o'clock. */
    juce::Point<float> at (float radius, float degrees) const
    {
        // JUCE measures this angle clockwise from the top, the same convention as the parameter,
        // so converting to radians is enough.
        return layout().centre.toFloat().getPointOnCircumference (radius, juce::degreesToRadians (degrees));
    }

    // The handlers are called directly, so no window or event loop is needed. Points are relative
    // to the selector and may lie outside it, as in a real drag that leaves the component.
    void press (juce::Point<float> p)   { selector.mouseDown (mouseEventAt (selector, p)); }
    void dragTo (juce::Point<float> p)  { selector.mouseDrag (mouseEventAt (selector, p)); }
    void release (juce::Point<float> p) { selector.mouseUp (mouseEventAt (selector, p)); }
    void tap (juce::Point<float> p)     { press (p); release (p); }
    void tap (juce::Rectangle<int> r)   { tap (r.getCentre().toFloat()); }

    RadialLoopLengthSelector selector;
    std::vector<std::pair<int, int>> changes;
    int globalPresses = 0;
};

juce::Image snapshot (juce::Component& c)
{
    // A cleared software image, whose pixels can be read back without a native graphics context.
    // Passing false below keeps the component's own alpha in the painting.
    juce::Image image (juce::Image::ARGB, c.getWidth(), c.getHeight(), true, juce::SoftwareImageType());
    juce::Graphics g (image);
    c.paintEntireComponent (g, false);
    return image;
}
}

TEST (RadialLoopLengthSelector, LayoutOfThePopupsDial)
{
    // The first has the GLOBAL button, the second is built without it; the loop checks that the
    // dial has the same size in both.
    Fixture lane, global (16, 4, false, false);

    for (auto* f : { &lane, &global })
    {
        EXPECT_EQ (f->layout().diameter, 254);
        EXPECT_FLOAT_EQ (f->layout().scale, 254.0f / 246.0f);
        EXPECT_FLOAT_EQ (f->layout().outerRadius, 0.39f * 254.0f);
        EXPECT_EQ (f->layout().stepsMinus.getWidth(), 40);
        EXPECT_EQ (f->layout().stepsValue.getWidth(), 43);
    }

    // The centres differ by the 48 pixels of the button: 219 - 171. Everything on the dial moves
    // with them.
    EXPECT_EQ (lane.layout().centre, juce::Point<int> (150, 219));
    EXPECT_EQ (global.layout().centre, juce::Point<int> (150, 171));
    EXPECT_EQ (lane.selector.getGlobalArea(), juce::Rectangle<int> (14, 44, 272, 38));
    EXPECT_TRUE (global.selector.getGlobalArea().isEmpty());

    const auto& l = lane.layout();
    // Each stepper group is 40 + 43 + 40 = 123 pixels wide: minus at 20, value at 60, plus at 103.
    // The bars group starts at 157, 14 pixels after the steps group ends at 143, and both keep 20
    // pixels to the sides.
    EXPECT_EQ (l.stepsMinus, juce::Rectangle<int> (20, 352, 40, 42));
    EXPECT_EQ (l.stepsPlus, juce::Rectangle<int> (103, 352, 40, 42));
    EXPECT_EQ (l.barsMinus, juce::Rectangle<int> (157, 352, 40, 42));
    EXPECT_EQ (l.barsPlus, juce::Rectangle<int> (240, 352, 40, 42));
    EXPECT_EQ (l.summaryLine, juce::Rectangle<int> (14, 400, 272, 20));
    EXPECT_EQ (l.descriptionLine, juce::Rectangle<int> (14, 420, 272, 15));

    // A tiny area still gives a dial of at least 80 pixels.
    EXPECT_EQ (RadialLoopLengthSelector::computeLayout ({ 0, 0, 10, 10 }).diameter, 80);
}

TEST (RadialLoopLengthSelector, TapsPickFromTheAngleAndReportOnce)
{
    struct Case
    {
        const char* name;
        bool outer;
        float degrees;
        std::pair<int, int> result;
    };

    Fixture f;
    const auto outer = f.layout().outerRadius, inner = f.layout().innerRadius;
    // The cases run in order on one selector, and each must change the value in force, or it would
    // report nothing. The inner-disc cases expect 64 bars because the last outer tap left them
    // there. The inner disc gives each of the 16 steps 22.5 degrees: 180 / 22.5 = 8 full segments,
    // so 6 o'clock is in the ninth. The outer ring holds its end values around 12 o'clock, 1 up to
    // 19 degrees and 64 from 340.5.
    const Case cases[] = {
        { "3 o'clock: 15 snapped to 16 bars", true, 90.0f, { 16, 16 } },
        { "12 o'clock: 1 bar", true, 0.0f, { 16, 1 } },
        { "340 degrees and beyond: 64 bars", true, 340.5f, { 16, 64 } },
        { "below 20 degrees is still 1 bar", true, 19.0f, { 16, 1 } },
        { "half past: 32 bars", true, 180.0f, { 16, 32 } },
        { "just before 12 o'clock: 64 bars", true, 359.5f, { 16, 64 } },
        { "inner disc at 6 o'clock: 9 steps", false, 180.0f, { 9, 64 } },
        { "inner disc just right of 12 o'clock: 1 step", false, 1.0f, { 1, 64 } },
        { "inner disc just left of 12 o'clock: 16 steps", false, 359.0f, { 16, 64 } },
    };

    for (const auto& c : cases)
    {
        f.changes.clear();
        // The inner ring counts over the whole disc: this tap lies well inside the ring itself.
        f.tap (f.at (c.outer ? outer : inner * 0.4f, c.degrees));
        EXPECT_EQ (f.changes, (std::vector<std::pair<int, int>> { c.result })) << c.name;
    }

    f.changes.clear();
    // 350 degrees means 64 bars, and the last case left 16 × 64, so nothing changes.
    f.tap (f.at (outer, 350.0f));
    EXPECT_TRUE (f.changes.empty()) << "a tap on the value in force reports nothing";
}

TEST (RadialLoopLengthSelector, PressesOutsideEveryZoneChangeNothing)
{
    Fixture f (12, 8);
    const auto& l = f.layout();
    const auto s = l.scale;
    // The ring margins grow with the dial's scale of 254 / 246. The first point is 16 × 1.03 + 2 =
    // 18.5 pixels outside the inner radius, the second 15.4 outside the outer one, each just past
    // the reach of its ring. The numbers between the steppers are no zone either.
    const juce::Point<float> misses[] = {
        f.at (l.innerRadius + 16.0f * s + 2.0f, 45.0f),   // between the rings
        f.at (l.outerRadius + 13.0f * s + 2.0f, 100.0f),  // beyond the outer ring
        f.selector.getTitleArea().getCentre().toFloat(),
        { 4.0f, 4.0f },
        { 150.0f, 440.0f },
        l.stepsValue.getCentre().toFloat(),
        l.barsValue.getCentre().toFloat(),
    };

    for (const auto& p : misses)
    {
        EXPECT_EQ (f.selector.zoneAt (p), Zone::none) << p.toString();
        f.press (p);
        // Moves about 42 pixels, well past the tap limit: a press that hit no zone must not turn
        // into a drag on the way.
        f.dragTo (p + juce::Point<float> (30.0f, 30.0f));
        f.release (p + juce::Point<float> (30.0f, 30.0f));
    }

    EXPECT_TRUE (f.changes.empty());
    EXPECT_EQ (f.selector.getSteps(), 12);
    EXPECT_EQ (f.selector.getBars(), 8);
}

TEST (RadialLoopLengthSelector, BarsSnapToTheNearestChoiceInListOrder)
{
    Fixture f;
    // Ties go to the choice that comes first in the list, and the list isn't ascending. 7 is as
    // near to 6 as to 8 and gives 8, while 5 gives 4 and not 6. Sorting the choices would change
    // the result for 7.
    const std::pair<int, int> cases[] = { { 3, 2 }, { 5, 4 }, { 6, 6 }, { 7, 8 }, { 9, 8 }, { 15, 16 }, { 17, 16 },
                                          { 33, 32 }, { 63, 64 }, { 1, 1 }, { 12, 12 }, { 40, 40 } };

    for (const auto& [value, snapped] : cases)
        EXPECT_EQ (f.selector.snapToBarChoice (value), snapped) << value;
}

TEST (RadialLoopLengthSelector, TapVersusDrag)
{
    Fixture f (16, 4);
    const auto r = f.layout().outerRadius;

    // Moving at most 4 pixels keeps the press a tap: one report, from the press angle.
    f.press (f.at (r, 90.0f));
    // Exactly 4 pixels, the largest movement that still counts as a tap.
    f.dragTo (f.at (r, 90.0f) + juce::Point<float> (0.0f, 4.0f));
    f.release (f.at (r, 90.0f) + juce::Point<float> (0.0f, 4.0f));
    EXPECT_EQ (f.changes, (std::vector<std::pair<int, int>> { { 16, 16 } }));

    // A drag along the ring reports every new value once, and the release adds no tap.
    f.changes.clear();
    f.press (f.at (r, 25.0f));

    // Neighbouring points are about 8.6 pixels apart on the ring, so the first move already makes
    // this a drag. The 61 moves often land on the same choice again, which must not be reported
    // twice.
    for (float degrees = 30.0f; degrees <= 330.0f; degrees += 5.0f)
        f.dragTo (f.at (r, degrees));

    ASSERT_FALSE (f.changes.empty());

    for (size_t i = 1; i < f.changes.size(); ++i)
    {
        // Strictly greater rules out both a repeated value and a step backwards.
        EXPECT_GT (f.changes[i].second, f.changes[i - 1].second) << "each new value once, in order";
        EXPECT_EQ (f.changes[i].first, 16);
    }

    EXPECT_EQ (f.changes.back().second, f.selector.barsForAngle (juce::degreesToRadians (330.0)));
    const auto reports = f.changes.size();

    // Far off the ring and outside the selector the value still follows the pointer's angle.
    f.dragTo (f.at (3.0f * r, 90.0f));
    EXPECT_EQ (f.selector.getBars(), 16);
    f.release (f.at (3.0f * r, 90.0f));
    EXPECT_EQ (f.changes.size(), reports + 1);

    // The inner ring drags steps the same way.
    f.changes.clear();
    // Starts 10 pixels from the centre and ends far beyond the outer ring, yet steps change,
    // because the zone was fixed at the press. 185 / 22.5 = 8.2 puts the pointer in the ninth
    // segment. The press at 5 degrees, in the first segment, reports nothing, since the gesture
    // became a drag.
    f.press (f.at (10.0f, 5.0f));
    f.dragTo (f.at (400.0f, 185.0f));
    f.release (f.at (400.0f, 185.0f));
    EXPECT_EQ (f.changes, (std::vector<std::pair<int, int>> { { 9, 16 } }));
}

TEST (RadialLoopLengthSelector, SteppersMoveByOneWithinTheLimits)
{
    struct Case
    {
        const char* name;
        int steps, bars;
        bool usingGlobal;
        Zone stepper;
        // The reports expected from one tap; empty where the value is already at its limit.
        std::vector<std::pair<int, int>> changes;
    };

    // Steppers bypass the snapping of the ring: 4 bars go to 5, although snapping 5 would give 4
    // again.
    const Case cases[] = {
        { "steps + at 16", 16, 4, false, Zone::stepsPlus, {} },
        { "steps + at 16 while using global", 16, 4, true, Zone::stepsPlus, {} },
        { "bars - at 1", 16, 1, false, Zone::barsMinus, {} },
        { "bars - at 1 while using global", 16, 1, true, Zone::barsMinus, {} },
        { "steps - at 1", 1, 1, false, Zone::stepsMinus, {} },
        { "bars + at 64", 3, 64, false, Zone::barsPlus, {} },
        { "steps -", 16, 4, false, Zone::stepsMinus, { { 15, 4 } } },
        { "bars + does not snap", 16, 4, false, Zone::barsPlus, { { 16, 5 } } },
        { "steps + while using global", 12, 4, true, Zone::stepsPlus, { { 13, 4 } } },
    };

    for (const auto& c : cases)
    {
        Fixture f (c.steps, c.bars, c.usingGlobal);
        const auto& l = f.layout();
        const auto box = c.stepper == Zone::stepsMinus ? l.stepsMinus
                       : c.stepper == Zone::stepsPlus  ? l.stepsPlus
                       : c.stepper == Zone::barsMinus  ? l.barsMinus
                                                       : l.barsPlus;
        EXPECT_EQ (f.selector.zoneAt (box.getCentre().toFloat()), c.stepper) << c.name;
        f.tap (box);
        EXPECT_EQ (f.changes, c.changes) << c.name;
        // A stepper that can't move is no choice, so global stays in force at a limit; going from
        // 12 to 13 steps ends it.
        EXPECT_EQ (f.selector.isUsingGlobal(), c.usingGlobal && c.changes.empty()) << c.name;
    }

    Fixture f (8, 60);
    for (int i = 0; i < 100; ++i)
    {
        f.tap (f.layout().stepsPlus);
        f.tap (f.layout().barsPlus);
    }

    EXPECT_EQ (f.selector.getSteps(), 16);
    EXPECT_EQ (f.selector.getBars(), 64);
    // 8 steps to 16 makes 8 reports and 60 bars to 64 makes 4. The other 188 taps hit a limit and
    // stay silent.
    EXPECT_EQ (f.changes.size(), 12u);
}

TEST (RadialLoopLengthSelector, GlobalIsLeftOnlyByChoosingAValue)
{
    Fixture f (16, 2);
    const auto global = f.selector.getGlobalArea().getCentre().toFloat();

    f.tap (global);
    EXPECT_EQ (f.globalPresses, 1);
    EXPECT_TRUE (f.selector.isUsingGlobal());
    EXPECT_EQ (f.selector.summaryLine(), "Using global");
    EXPECT_EQ (f.selector.descriptionLine(), "");

    f.tap (global);
    EXPECT_EQ (f.globalPresses, 1) << "pressing GLOBAL again reports nothing";
    EXPECT_TRUE (f.changes.empty());

    // The same values while using global are still a choice.
    f.selector.setValue (16, 2);
    EXPECT_FALSE (f.selector.isUsingGlobal());
    EXPECT_EQ (f.changes, (std::vector<std::pair<int, int>> { { 16, 2 } }));
    f.selector.setValue (16, 2);
    EXPECT_EQ (f.changes.size(), 1u);

    // Without the button, the options' using-global flag and presses in its place do nothing.
    Fixture noButton (16, 2, true, false);
    EXPECT_FALSE (noButton.selector.isUsingGlobal());
    // This point lies inside the area the button has in the other form, (14, 44, 272, 38).
    noButton.tap (juce::Point<float> (150.0f, 60.0f));
    EXPECT_EQ (noButton.globalPresses, 0);
}

TEST (RadialLoopLengthSelector, StartingValuesAreClamped)
{
    // Steps and bars treat low values differently: steps of 0 or -3 become the full 16, while bars
    // of 0 or -2 become 1. Values that are too high stop at 16 and 64.
    const std::tuple<int, int, int, int> cases[] = { { 0, 0, 16, 1 }, { -3, 5, 16, 5 }, { 20, 100, 16, 64 },
                                                     { 1, 64, 1, 64 }, { 7, -2, 7, 1 } };

    for (const auto& [steps, bars, expectedSteps, expectedBars] : cases)
    {
        RadialLoopLengthSelector selector (steps, bars, {});
        EXPECT_EQ (selector.getSteps(), expectedSteps) << steps;
        EXPECT_EQ (selector.getBars(), expectedBars) << bars;
    }

    RadialLoopLengthSelector selector (4, 4, {});
    selector.setValue (99, -1);
    EXPECT_EQ (selector.getSteps(), 16);
    EXPECT_EQ (selector.getBars(), 1);
}

TEST (RadialLoopLengthSelector, SummaryTexts)
{
    // The length in bars is steps × bars / 16: 12 × 4 = 48 gives 3, and 5 × 3 = 15 gives 0.94,
    // shown as 0.9. Exactly 1 takes the singular. In these cases a step count that divides 16 is
    // called straight, the others a polyrhythm.
    const std::tuple<int, int, const char*, const char*> cases[] = {
        { 12, 4, "12 \xc3\x97 4 = 3 bars", "12-step polyrhythm" },
        { 5, 3, "5 \xc3\x97 3 = 0.9 bars", "5-step polyrhythm" },
        { 16, 1, "16 \xc3\x97 1 = 1 bar", "Straight 16-step bar" },
        { 8, 2, "8 \xc3\x97 2 = 1 bar", "Straight 8-step bar" },
        { 1, 64, "1 \xc3\x97 64 = 4 bars", "Straight 1-step bar" },
    };

    for (const auto& [steps, bars, summary, description] : cases)
    {
        RadialLoopLengthSelector selector (steps, bars, {});
        EXPECT_EQ (selector.summaryLine(), utf8 (summary));
        EXPECT_EQ (selector.descriptionLine(), description);
    }

    RadialLoopLengthSelector::Options options;
    // A formatter replaces the whole summary line, including the computed length; the description
    // has its own switch.
    options.formatter = [] (int s, int b) { return juce::String (s) + "/" + juce::String (b); };
    options.showStepsDescription = false;
    RadialLoopLengthSelector formatted (3, 7, options);
    EXPECT_EQ (formatted.summaryLine(), "3/7");
    EXPECT_EQ (formatted.descriptionLine(), "");
}

TEST (RadialLoopLengthSelector, TheDialIsFadedWhileUsingGlobal)
{
    const juce::Colour background (0xFF1A1A1A);
    const auto firstSegment = juce::Colour (121, 183, 255);   // the accent 0xFF4A9EFF lightened

    Fixture own (4, 4, false), global (4, 4, true);
    const auto& l = own.layout();
    // The middle of the first of 16 segments, 11.25 degrees, which is lit at 4 steps. The next
    // point is the middle of the ninth, 191.25 degrees, which is not.
    const auto midSegment = own.at (l.innerRadius, 360.0f / 32.0f).toInt();
    const auto unlitSegment = own.at (l.innerRadius, 360.0f / 16.0f * 8.5f).toInt();
    const auto button = own.selector.getGlobalArea().getTopLeft() + juce::Point<int> (20, 6);

    // The dial is faded while global is in use, but the button is not: it then takes the full
    // accent colour. Both fixtures have the same size, so the points taken from the first fit the
    // second.
    for (auto [f, alpha, buttonFill] : { std::tuple { &own, 1.0f, juce::Colour (0xFF2A2A2A) },
                                         std::tuple { &global, 0.45f, juce::Colour (0xFF4A9EFF) } })
    {
        const auto image = snapshot (f->selector);
        const auto expect = [&] (juce::Point<int> p, juce::Colour colour)
        {
            const auto pixel = image.getPixelAt (p.x, p.y);
            // A tolerance of 2 per channel absorbs rounding in the blending.
            EXPECT_NEAR (pixel.getRed(), colour.getRed(), 2) << p.toString() << " " << pixel.toString();
            EXPECT_NEAR (pixel.getGreen(), colour.getGreen(), 2) << p.toString() << " " << pixel.toString();
            EXPECT_NEAR (pixel.getBlue(), colour.getBlue(), 2) << p.toString() << " " << pixel.toString();
        };

        // Drawing at 45 % opacity equals moving that far from the background to the colour. For
        // the unlit segment, red goes from 26 towards 44: 26 + 0.45 × 18 = 34.
        expect (midSegment, background.interpolatedWith (firstSegment, alpha));
        expect (unlitSegment, background.interpolatedWith (juce::Colour (0xFF2C2C2C), alpha));
        expect (button, buttonFill);
        expect ({ 150, 2 }, background);
    }
}
