/*
 * Turns mouse gestures on two concentric rings and four stepper buttons into a loop length of
 * steps times bars. The inner ring picks steps and the outer ring bars. Layout is computed in
 * resized, and the hit test and angle reading depend on it. Rings and steppers both end in
 * setValue, which leaves global mode and reports the new pair, while a press on the global area
 * enters that mode and keeps the stored pair.
 */
#include "canvas/RadialLoopLengthSelector.h"

#include <cmath>

namespace core::ui
{
namespace
{
/** The outer ring's arc runs from 20 to 340 degrees clockwise from 12 o'clock. */
constexpr double arcStartDegrees = 20.0, arcSpanDegrees = 320.0;
/** A press that moves further than this is a drag, not a tap. */
constexpr int tapSlopPixels = 4;

// Raises the limits to at least 1, because they later serve as upper bounds of clamps that start
// at 1, and maxSteps also as a divisor.
RadialLoopLengthSelector::Options sanitised (RadialLoopLengthSelector::Options options)
{
    options.maxSteps = juce::jmax (1, options.maxSteps);
    options.maxBars = juce::jmax (1, options.maxBars);
    options.defaultSteps = juce::jmax (1, options.defaultSteps);
    return options;
}
}

RadialLoopLengthSelector::Layout RadialLoopLengthSelector::computeLayout (juce::Rectangle<int> area)
{
    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    const auto usableWidth = juce::jmax (w - 12, 40);

    Layout l;
    // The dial takes the smaller of the free width and height but never goes below 80, so a very
    // small area is overrun. A 272 × 400 area gives a usable width of 260 and a diameter of min
    // (317, 260) = 260.
    l.diameter = juce::jmax (80, juce::jmin (h - 83, usableWidth));
    const auto d = (float) l.diameter;
    l.scale = d / 246.0f;
    l.centre = { x + w / 2, y + l.diameter / 2 };
    l.outerRadius = 0.39f * d;
    l.outerThickness = 0.065f * d;
    l.innerRadius = 0.244f * d;
    l.innerThickness = 0.057f * d;
    l.knobRadius = 0.045f * d;

    const auto top = y + l.diameter + 6, rowHeight = 42;
    const auto column = (usableWidth - 14) / 2;
    // Reserves up to 40 pixels for the value and splits the rest between two buttons of at least
    // 26. With a usable width of 260 the column is 123, each button 40 and the value box 43.
    const auto button = juce::jmax ((column - juce::jmin (column / 3, 40)) / 2 - 1, 26);
    const auto placeColumn = [&] (int left, juce::Rectangle<int>& minus, juce::Rectangle<int>& value,
                                  juce::Rectangle<int>& plus)
    {
        minus = { left, top, button, rowHeight };
        value = { left + button, top, column - 2 * button, rowHeight };
        plus = { left + column - button, top, button, rowHeight };
    };

    placeColumn (x + 6, l.stepsMinus, l.stepsValue, l.stepsPlus);
    placeColumn (x + column + 20, l.barsMinus, l.barsValue, l.barsPlus);
    l.summaryLine = { x, top + 48, w, 20 };
    l.descriptionLine = { x, top + 68, w, 15 };
    return l;
}

RadialLoopLengthSelector::RadialLoopLengthSelector (int initialSteps, int initialBars, Options o)
    : options (sanitised (std::move (o)))
{
    // An initial step count below 1 selects the maximum, whereas a bar count below 1 becomes 1.
    steps = initialSteps < 1 ? options.maxSteps : juce::jmin (initialSteps, options.maxSteps);
    bars = juce::jlimit (1, options.maxBars, initialBars);
    usingGlobal = options.allowGlobal && options.usingGlobal;
}

RadialLoopLengthSelector::~RadialLoopLengthSelector() = default;

void RadialLoopLengthSelector::setValue (int newSteps, int newBars)
{
    newSteps = juce::jlimit (1, options.maxSteps, newSteps);
    newBars = juce::jlimit (1, options.maxBars, newBars);

    // In global mode even an unchanged pair passes this check, so that the call can end global
    // mode and notify.
    if (newSteps == steps && newBars == bars && ! usingGlobal)
        return;

    steps = newSteps;
    bars = newBars;
    usingGlobal = false;
    repaint();

    if (onChange)
        onChange (steps, bars);
}

double RadialLoopLengthSelector::angleAt (juce::Point<float> position) const noexcept
{
    const auto centre = layout.centre.toFloat();
    // Passing x first and negated y second puts zero at 12 o'clock and turns clockwise. A point
    // straight right of the centre gives a quarter turn; one straight left gives minus a quarter,
    // which the next line lifts to three quarters.
    const auto angle = std::atan2 ((double) (position.x - centre.x), (double) -(position.y - centre.y));
    return angle < 0.0 ? angle + juce::MathConstants<double>::twoPi : angle;
}

RadialLoopLengthSelector::Zone RadialLoopLengthSelector::zoneAt (juce::Point<float> position) const noexcept
{
    const auto p = position.toInt();

    for (auto [box, zone] : { std::pair { layout.stepsMinus, Zone::stepsMinus }, std::pair { layout.stepsPlus, Zone::stepsPlus },
                              std::pair { layout.barsMinus, Zone::barsMinus }, std::pair { layout.barsPlus, Zone::barsPlus } })
        if (box.contains (p))
            return zone;

    const auto distance = position.getDistanceFrom (layout.centre.toFloat());
    const auto s = layout.scale;

    // This zone is a full disc, centre included, reaching about 0.309 of the diameter. The outer
    // band covers about 0.337 to 0.443, so a press in the gap between them hits nothing.
    if (distance <= layout.innerRadius + 16.0f * s)
        return Zone::innerRing;

    if (std::abs (distance - layout.outerRadius) <= 13.0f * s)
        return Zone::outerRing;

    return Zone::none;
}

int RadialLoopLengthSelector::stepsForAngle (double angle) const noexcept
{
    // The circle is cut into equal sectors, the first starting at 12 o'clock. With 16 steps each
    // spans 22.5 degrees, so 90 degrees gives floor (4) + 1 = 5. The clamp covers an angle that
    // rounds up to a full turn.
    const auto sector = juce::MathConstants<double>::twoPi / options.maxSteps;
    return juce::jlimit (1, options.maxSteps, (int) std::floor (angle / sector) + 1);
}

int RadialLoopLengthSelector::barsForAngle (double angle) const noexcept
{
    const auto degrees = juce::radiansToDegrees (angle);
    // Angles in the open gap at the top stick to the nearer end: below 20 degrees gives the
    // minimum, above 340 the maximum. With 16 bars, 180 degrees gives t = 0.5, k = round (7.5) = 8
    // and so 9 bars before snapping.
    const auto t = degrees < arcStartDegrees ? 0.0
                 : degrees > arcStartDegrees + arcSpanDegrees ? 1.0
                 : (degrees - arcStartDegrees) / arcSpanDegrees;
    const auto k = (int) std::round ((options.maxBars - 1) * t);
    return snapToBarChoice (juce::jlimit (1, options.maxBars, k + 1));
}

int RadialLoopLengthSelector::snapToBarChoice (int value) const noexcept
{
    // A choice attracts its direct neighbours, so a choice of 8 also catches 7 and 9. The first
    // match in list order wins, and it is clamped because a choice may exceed maxBars.
    for (const auto choice : options.barChoices)
        if (std::abs (choice - value) <= 1)
            return juce::jlimit (1, options.maxBars, choice);

    return value;
}

juce::String RadialLoopLengthSelector::lengthText (int stepCount, int barCount, int stepsPerBar)
{
    // 12 steps × 4 bars at 16 steps per bar is exactly "3 bars"; 5 × 3 is 0.9375, shown as "0.9
    // bars". The small tolerance keeps rounding errors from adding a decimal to whole lengths.
    const auto length = (double) stepCount * (double) barCount / (double) juce::jmax (1, stepsPerBar);
    const auto whole = std::round (length);
    const auto lengthPart = std::abs (length - whole) < 0.001
                              ? juce::String ((juce::int64) whole) + (whole == 1.0 ? " bar" : " bars")
                              : juce::String (length, 1) + " bars";

    return juce::String (stepCount) + juce::String (juce::CharPointer_UTF8 (" \xc3\x97 ")) + juce::String (barCount)
         + " = " + lengthPart;
}

juce::String RadialLoopLengthSelector::loopSummaryText (int stepCount, int barCount) const
{
    return options.formatter ? options.formatter (stepCount, barCount)
                             : lengthText (stepCount, barCount, options.defaultSteps);
}

juce::String RadialLoopLengthSelector::stepsDescription (int stepCount)
{
    if (stepCount == 1 || stepCount == 2 || stepCount == 4 || stepCount == 8 || stepCount == 16)
        return "Straight " + juce::String (stepCount) + "-step bar";

    return juce::String (stepCount) + "-step polyrhythm";
}

juce::String RadialLoopLengthSelector::summaryLine() const
{
    return usingGlobal ? juce::String ("Using global") : loopSummaryText (steps, bars);
}

juce::String RadialLoopLengthSelector::descriptionLine() const
{
    return usingGlobal || ! options.showStepsDescription ? juce::String() : stepsDescription (steps);
}

void RadialLoopLengthSelector::resized()
{
    const auto h = getHeight();
    titleArea = { 14, 14, 272, 22 };
    globalArea = options.allowGlobal ? juce::Rectangle<int> (14, 44, 272, 38) : juce::Rectangle<int>();
    // The dial starts below the global row at 92, or at 44 without that row; both heights leave a
    // 14 pixel margin at the bottom.
    layout = computeLayout (options.allowGlobal ? juce::Rectangle<int> (14, 92, 272, h - 106)
                                                : juce::Rectangle<int> (14, 44, 272, h - 58));
}

//==============================================================================
void RadialLoopLengthSelector::mouseDown (const juce::MouseEvent& e)
{
    // Clearing the gesture first makes the following drag and release do nothing unless this press
    // lands on a ring.
    drag = {};

    if (options.allowGlobal && globalArea.contains (e.getPosition()))
    {
        if (usingGlobal)
            return;

        usingGlobal = true;
        repaint();

        if (onUseGlobal)
            onUseGlobal();

        return;
    }

    const auto zone = zoneAt (e.position);

    // A ring press only records its zone and angle, and the value waits for a drag or the release.
    // Steppers act at once, on the press.
    if (zone == Zone::innerRing || zone == Zone::outerRing)
        drag = { zone, false, e.getPosition(), angleAt (e.position) };
    else if (zone != Zone::none)
        pressStepper (zone);
}

void RadialLoopLengthSelector::mouseDrag (const juce::MouseEvent& e)
{
    if (drag.zone == Zone::none)
        return;

    // The flag stays set for the rest of the gesture, so returning close to the start keeps
    // following the pointer and the release is not taken for a tap.
    if (e.getPosition().getDistanceFrom (drag.start) > tapSlopPixels)
        drag.dragged = true;

    // Below the slop a press is still a tap: its value comes from the press angle on release.
    if (drag.dragged)
        applyRingValue (drag.zone, angleAt (e.position));
}

void RadialLoopLengthSelector::mouseUp (const juce::MouseEvent&)
{
    // The gesture is copied and cleared before the value is applied, so onChange runs with no
    // gesture in progress.
    const auto gesture = drag;
    drag = {};

    if (gesture.zone != Zone::none && ! gesture.dragged)
        applyRingValue (gesture.zone, gesture.startAngle);
}

void RadialLoopLengthSelector::applyRingValue (Zone ring, double angle)
{
    // Each ring changes one half of the pair and passes the other through. Comparing first keeps a
    // drag within one sector from reporting the same value again and again.
    if (ring == Zone::innerRing)
    {
        const auto picked = stepsForAngle (angle);

        if (picked != steps)
            setValue (picked, bars);
    }
    else
    {
        const auto picked = barsForAngle (angle);

        if (picked != bars)
            setValue (steps, picked);
    }
}

void RadialLoopLengthSelector::pressStepper (Zone stepper)
{
    // The steppers move by one and do not snap to the bar choices.
    auto newSteps = steps, newBars = bars;

    // Starting from the current pair, one case alters one number by one within its limits; zones
    // that are not steppers leave without a change.
    switch (stepper)
    {
        case Zone::stepsMinus: newSteps = juce::jmax (1, steps - 1); break;
        case Zone::stepsPlus:  newSteps = juce::jmin (options.maxSteps, steps + 1); break;
        case Zone::barsMinus:  newBars = juce::jmax (1, bars - 1); break;
        case Zone::barsPlus:   newBars = juce::jmin (options.maxBars, bars + 1); break;
        case Zone::none:
        case Zone::innerRing:
        case Zone::outerRing:  return;
    }

    if (newSteps != steps || newBars != bars)
        setValue (newSteps, newBars);
}
}
