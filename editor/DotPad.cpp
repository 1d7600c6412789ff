/*
 * Keeps each dot's target value and the separate position it is drawn at, and moves both. Code
 * sets targets through setDotPosition, which either jumps or starts the timer that eases the drawn
 * positions towards them; pointers go through pointerDown and pointerDrag to moveDotTo, which sets
 * target and drawn position together. The touches object links pointer sources to dots, and a held
 * dot is passed over by glides and by other pointers' grabs. Pad, dot and chip rectangles are
 * worked out from the current size on each call, so hit testing and painting agree without a
 * stored layout.
 */
#include "editor/DotPad.h"

#include "processor/document/ValueClamps.h"

#include <cmath>
#include <limits>
#include <utility>

namespace core::ui
{
namespace
{
constexpr int glideIntervalMs = 16;
// A 16 ms tick covers 1 - exp(-16 / 55), about a quarter, of the remaining distance.
constexpr double glideTimeConstantMs = 55.0;
// Caps a step after a stall: even then a dot covers at most about 84 % of the rest, so the glide
// stays visible.
constexpr double longestGlideStepMs = 100.0;
/** A change from code up to this on both axes jumps instead of gliding. */
constexpr float glideThreshold = 0.06f;
// Each step covers only a share of the distance, so a dot this close on both axes is put on its
// target to let the timer stop.
constexpr float glideSnapDistance = 0.0015f;

/** The chip takes clicks this far beside and above or below itself. */
constexpr float chipSlopX = 6.0f, chipSlopY = 8.0f;

template <typename Value>
void assignAndRepaint (juce::Component& component, Value& field, Value value)
{
    if (std::exchange (field, value) != value)
        component.repaint();
}
}

juce::Colour dotPadDotColour (int index) noexcept
{
    static constexpr juce::uint32 colours[DotPad::maxDots] = { 0xFFFFBE4D, 0xFF6FCBE8, 0xFFC98AFF, 0xFF8FE3B0 };
    return juce::Colour (colours[juce::jlimit (0, DotPad::maxDots - 1, index)]);
}

DotPad::DotPad() = default;

DotPad::~DotPad() = default;

int DotPad::addDot (const juce::String& name, const juce::String& label, float x, float y)
{
    if (dotCount >= maxDots)
        return -1;

    const auto index = dotCount++;
    auto& dot = dots[(size_t) index];
    dot.name = name;
    dot.label = label;
    dot.x = clamp01 (x);
    dot.y = clamp01 (y);
    dot.colour = dotPadDotColour (index);
    // The drawn position starts on the target, so a new dot doesn't glide in from (0, 0).
    shown[(size_t) index] = { dot.x, dot.y };
    return index;
}

void DotPad::setDotPosition (int index, float x, float y)
{
    if (! juce::isPositiveAndBelow (index, dotCount))
        return;

    auto& dot = dots[(size_t) index];
    x = quantiseToSteps (clamp01 (x), dot.stepsX);
    y = quantiseToSteps (clamp01 (y), dot.stepsY);

    // Compared after quantising, so a new value within the current step changes nothing: with 4
    // steps, 0.30 and 0.45 both become 0.375.
    if (x == dot.x && y == dot.y)
        return;

    dot.x = x;
    dot.y = y;
    auto& position = shown[(size_t) index];
    // The distance is taken from the drawn position, not from the old target, so a change in
    // mid-glide is judged by what is on screen. Before the first paint there is nothing to glide
    // from.
    const auto glides = hasPainted && isShowing() && ! isDotHeld (index)
                        && (std::abs (x - position.x) > glideThreshold || std::abs (y - position.y) > glideThreshold);

    if (! glides)
        position = { x, y };
    else if (! isTimerRunning())
    {
        // The clock restarts only with the timer; while other dots already glide, resetting it
        // would lose the time since their last tick.
        glideClock = clock();
        startTimer (glideIntervalMs);
    }

    repaint();
}

juce::Point<float> DotPad::getShownPosition (int index) const
{
    return juce::isPositiveAndBelow (index, dotCount) ? shown[(size_t) index] : juce::Point<float>();
}

void DotPad::setTileStyle (bool shouldUseTileStyle)
{
    assignAndRepaint (*this, tileStyle, shouldUseTileStyle);
}

void DotPad::setDotShape (int shape)
{
    assignAndRepaint (*this, dotShape, shape);
}

void DotPad::setShowAllGuides (bool shouldShowAllGuides)
{
    assignAndRepaint (*this, showAllGuides, shouldShowAllGuides);
}

void DotPad::setLoopState (int state)
{
    assignAndRepaint (*this, loopState, state);
}

float DotPad::quantiseToSteps (float v, int steps) noexcept
{
    if (steps < 2)
        return v;

    // Compared before the conversion, so that not-a-number and huge values stay defined.
    const auto scaled = (float) steps * v;
    // Not-a-number fails the comparison and gives step 0. With 4 steps, 1.0 scales to 4 and is
    // held to step 3, whose centre is 0.875.
    const auto k = scaled > 0.0f ? (int) juce::jmin (scaled, (float) (steps - 1)) : 0;
    return ((float) k + 0.5f) / (float) steps;
}

juce::Rectangle<float> DotPad::padArea() const
{
    // A 200 x 100 pad with a title and a readout gives x 1, y 15, width 198, height 71: 14 px go
    // to the title and 13 to the readout. The tile look puts both into one 24 px header and gives
    // 4, 25, 192, 71.
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto innerWidth = juce::jmax (w - 2.0f, 0.0f), innerHeight = juce::jmax (h - 2.0f, 0.0f);
    auto top = 1.0f, height = innerHeight;

    if (isTileLook())
    {
        if (hasRows() && (title.isNotEmpty() || readoutText != nullptr))
        {
            const auto header = juce::jmin (innerHeight, 24.0f);
            top = header + 1.0f;
            height = innerHeight - header;
        }

        return { 4.0f, top, juce::jmax (innerWidth - 6.0f, 0.0f), juce::jmax (height - 3.0f, 0.0f) };
    }

    if (hasRows() && title.isNotEmpty())
    {
        const auto titleRow = juce::jmin (innerHeight, 14.0f);
        top += titleRow;
        height -= titleRow;
    }

    if (hasRows() && readoutText != nullptr)
        height -= juce::jmin (height, 13.0f);

    return { 1.0f, top, innerWidth, height };
}

juce::Rectangle<float> DotPad::cornerChipBounds() const
{
    if (onChipClicked == nullptr || ! hasRows())
        return {};

    const auto right = juce::jmax ((float) getWidth() - 1.0f, 0.0f) + 0.5f;
    return isTileLook() ? juce::Rectangle<float> (right - 48.0f, 4.5f, 40.0f, 16.0f)
                        : juce::Rectangle<float> (right - 42.0f, 2.0f, 36.0f, 12.0f);
}

float DotPad::dotRadius() const
{
    const auto area = padArea();
    return juce::jlimit (6.0f, 13.0f, 0.1f * juce::jmin (area.getWidth(), area.getHeight()));
}

juce::Rectangle<float> DotPad::dotArea (int index) const
{
    const auto& dot = dots[(size_t) juce::jlimit (0, maxDots - 1, index)];
    const auto area = padArea();
    return dot.areaFn != nullptr ? dot.areaFn (area) : area.reduced (dotMargin());
}

juce::Point<float> DotPad::dotCentre (int index) const
{
    const auto area = dotArea (index);
    const auto position = getShownPosition (index);
    return { area.getX() + area.getWidth() * position.x,
             area.getBottom() - area.getHeight() * position.y };
}

bool DotPad::isDotHeld (int index) const
{
    return touches.isHeld (index);
}

int DotPad::heldDot() const
{
    return touches.firstHeldDot();
}

int DotPad::dotAt (juce::Point<float> position) const
{
    const auto area = padArea();
    auto nearest = -1;
    auto nearestDistance = std::numeric_limits<float>::max();

    for (int i = 0; i < dotCount; ++i)
    {
        const auto& dot = dots[(size_t) i];

        // A held dot is left out, so a second pointer gets the nearest of the others.
        if (isDotHeld (i) || (dot.hitAreaFn != nullptr && ! dot.hitAreaFn (area).contains (position)))
            continue;

        const auto distance = dotCentre (i).getDistanceFrom (position);

        if (distance < nearestDistance)
        {
            nearest = i;
            nearestDistance = distance;
        }
    }

    return nearest;
}

void DotPad::moveDotTo (int index, juce::Point<float> position)
{
    if (! juce::isPositiveAndBelow (index, dotCount))
        return;

    auto& dot = dots[(size_t) index];
    const auto area = dotArea (index);
    const auto x = quantiseToSteps (juce::jlimit (0.0f, 1.0f, (position.x - area.getX()) / juce::jmax (area.getWidth(), 1.0f)),
                                    dot.stepsX);
    // An area function may flatten the area to a line; there is no y to read then, so the dot
    // keeps its own.
    const auto y = area.getHeight() <= 0.0f
                       ? dot.y
                       : quantiseToSteps (juce::jlimit (0.0f, 1.0f, (area.getBottom() - position.y) / juce::jmax (area.getHeight(), 1.0f)),
                                          dot.stepsY);
    // Must be worked out before the fields are overwritten, as it decides whether onDotMoved is
    // called.
    const auto changed = x != dot.x || y != dot.y;

    // No glide under a finger.
    dot.x = x;
    dot.y = y;
    shown[(size_t) index] = { x, y };
    repaint();

    if (changed && onDotMoved != nullptr)
        onDotMoved (index, x, y);
}

void DotPad::pointerDown (int source, juce::Point<float> position)
{
    const auto chip = cornerChipBounds();

    // The chip comes before the dots, so a press on it or its margin doesn't grab a dot beneath.
    if (! chip.isEmpty() && chip.expanded (chipSlopX, chipSlopY).contains (position))
    {
        onChipClicked();
        return;
    }

    if (dotCount == 0 || touches.dotHeldBy (source) >= 0)
        return;

    const auto dot = dotAt (position);

    if (dot < 0)
        return;

    // The grab is recorded before the hook runs, so the dot already counts as held inside it; the
    // owner hears of the grab before the first move.
    touches.grab (source, dot);

    if (onDotGrabbed != nullptr)
        onDotGrabbed (dot, true);

    moveDotTo (dot, position);
}

void DotPad::pointerDrag (int source, juce::Point<float> position)
{
    const auto dot = touches.dotHeldBy (source);

    if (dot >= 0)
        moveDotTo (dot, position);
}

void DotPad::pointerUp (int source)
{
    const auto dot = touches.release (source);

    if (dot < 0)
        return;

    if (onDotGrabbed != nullptr)
        onDotGrabbed (dot, false);

    repaint();
}

void DotPad::mouseDown (const juce::MouseEvent& e)
{
    pointerDown (e.source.getIndex(), e.position);
}

void DotPad::mouseDrag (const juce::MouseEvent& e)
{
    pointerDrag (e.source.getIndex(), e.position);
}

void DotPad::mouseUp (const juce::MouseEvent& e)
{
    pointerUp (e.source.getIndex());
}

void DotPad::timerCallback()
{
    const auto now = clock();
    // A clock that runs backwards counts as no time.
    const auto dt = juce::jlimit (0.0, longestGlideStepMs, now - glideClock);
    glideClock = now;
    const auto approach = (float) (1.0 - std::exp (-dt / glideTimeConstantMs));
    auto moving = false;

    for (int i = 0; i < dotCount; ++i)
    {
        const auto& dot = dots[(size_t) i];
        const juce::Point<float> target { dot.x, dot.y };
        auto& position = shown[(size_t) i];

        if (isDotHeld (i))
        {
            position = target;
            continue;
        }

        position += (target - position) * approach;

        if (std::abs (target.x - position.x) <= glideSnapDistance && std::abs (target.y - position.y) <= glideSnapDistance)
            position = target;
        else
            moving = true;
    }

    repaint();

    // A hidden pad doesn't glide on: its dots go straight to their targets.
    if (! moving || ! isShowing())
    {
        snapShownToTargets();
        stopTimer();
    }
}

void DotPad::snapShownToTargets()
{
    for (int i = 0; i < dotCount; ++i)
        shown[(size_t) i] = { dots[(size_t) i].x, dots[(size_t) i].y };
}
}
