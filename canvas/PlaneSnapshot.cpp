#include "canvas/PlaneSnapshot.h"

#include <cmath>

namespace
{
/** An unrefreshed snapshot runs on this long, then stands still. */
constexpr double maxExtrapolationSeconds = 0.25;
/** Where a probability playhead waits when it would have to guess the step after the next. */
constexpr double stepEndFraction = 0.999;

double wrapToLoop (double x) noexcept
{
    const auto wrapped = std::fmod (x, 1.0);
    return wrapped < 0.0 ? wrapped + 1.0 : wrapped;
}

/** The shown position of a shuffled playhead: it glides inside the step being played and may
    enter the next known step, but never further. Works in doubles throughout, so a large step
    count or rate never overflows an int. */
double advanceProbability (const PlaneSnapshot& s, int c, double motion) noexcept
{
    const auto steps = (double) s.stepCount[(size_t) c];
    const auto base = (double) s.linearPhase[(size_t) c] * steps;
    const auto pos = base + motion * steps;
    const auto startStep = std::trunc (base);
    const auto step = std::trunc (pos);
    const auto fraction = pos - step;

    auto shown = (double) s.currentStep[(size_t) c] + stepEndFraction;

    if (step == startStep)
        shown = (double) s.currentStep[(size_t) c] + fraction;
    else if (step == startStep + 1.0 && s.nextStep[(size_t) c] >= 0)
        shown = (double) s.nextStep[(size_t) c] + fraction;

    return juce::jlimit (0.0, 1.0, shown / steps);
}

void advancePlayhead (PlaneSnapshot& s, int c, double dt) noexcept
{
    const auto i = (size_t) c;
    const auto phase = (double) s.playheadPhase[i];
    const auto rate = (double) s.playheadRate[i];

    if (! (phase >= 0.0) || rate == 0.0)
        return;

    const auto motion = dt * rate;
    const bool probability = s.stepCount[i] > 0;

    // The reflection and the step arithmetic would turn these into plausible positions.
    if (! std::isfinite (phase) || ! std::isfinite (motion)
        || (probability && ! std::isfinite (s.linearPhase[i])))
    {
        s.playheadPhase[i] = -1.0f;
        return;
    }

    if (probability)
    {
        s.playheadPhase[i] = (float) advanceProbability (s, c, motion);
    }
    else if (s.pendulum[i])
    {
        auto x = phase + motion;

        if (x > 1.0)
            x = 2.0 - x;

        if (x < 0.0)
            x = -x;

        s.playheadPhase[i] = (float) juce::jlimit (0.0, 1.0, x);
    }
    else
    {
        s.playheadPhase[i] = (float) wrapToLoop (phase + motion);
    }
}
}

void advancePlaneSnapshot (PlaneSnapshot& s, double nowMs) noexcept
{
    if (s.timestampMs <= 0.0)
        return;

    const auto dt = juce::jlimit (0.0, maxExtrapolationSeconds, (nowMs - s.timestampMs) * 0.001);

    if (! (dt > 0.0))
        return;

    for (int c = 0; c < PlaneSnapshot::numColours; ++c)
    {
        advancePlayhead (s, c, dt);

        const auto i = (size_t) c;

        // A curve phase that is not finite stays so; the orb builder draws nothing for it.
        if (s.orbs[i].visible && s.curveRate[i] != 0.0f)
        {
            s.curvePhase[i] = (float) wrapToLoop ((double) s.curvePhase[i] + dt * (double) s.curveRate[i]);
            s.orbs[i].phase = s.curvePhase[i];
        }
    }
}
