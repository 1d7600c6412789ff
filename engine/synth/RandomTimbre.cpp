/*
 * Rolls a random timbre from a seed: first the partials and pull, unless the caller keeps them,
 * then cut and peak, a life shape, its length and touch. Each choice takes the next draw of one
 * generator, so the order of draws is part of the result, and moving or adding one changes what a
 * seed produces. The spectrum also decides whether the swell shape may be chosen.
 */
#include "engine/synth/RandomTimbre.h"

#include "processor/document/ValueClamps.h"

#include <algorithm>
#include <cmath>

namespace
{
/** The dice's linear congruential generator: each draw is a float in 0..1. */
struct Dice
{
    std::uint32_t state;

    float next() noexcept
    {
        state = state * 1664525u + 1013904223u;
        // The upper 24 bits fit a float exactly, so the largest draw is 16777215/16777216 and 1 is
        // never reached. The state's unsigned overflow wraps by definition.
        return (float) (state >> 8) * (1.0f / 16777216.0f);
    }
};

/** Rolls the partials and pull; returns whether the life may sustain. */
bool rollSpectrum (Korvane::SkyParameters& p, Dice& r) noexcept
{
    const auto exponent = 0.5f + 1.1f * r.next();
    // Yields 4 to 16 partials, since the cast drops the fraction of at most 12.99.
    const auto partialCount = 4 + (int) (12.99f * r.next());
    const auto evenFactor = r.next() < 0.3f ? 0.4f * r.next() : 1.0f;
    const auto dropChance = r.next() < 0.5f ? 0.25f * r.next() : 0.0f;
    const auto formantCentre = 2.0f + 10.0f * r.next();
    const auto formantGain = r.next() < 0.5f ? 0.5f * r.next() : 0.0f;
    const auto bell = r.next() < 0.18f;

    const auto sustainRoll = r.next();
    const auto sustained = ! bell && sustainRoll < 0.35f;
    // One roll splits the timbres that are no bell: below 0.35 every partial holds, from there to
    // 0.55 only the first 1 to 4 do, and above that all decay.
    const auto decayStart = (! bell && sustainRoll >= 0.35f && sustainRoll < 0.55f) ? 1 + (int) (3.99f * r.next()) : 0;

    const auto decayBase = 0.6f + 0.3f * r.next();
    const auto decayStep = 0.015f + 0.04f * r.next();

    static constexpr float audibleLevel = 0.04f;

    for (int i = 0; i < Korvane::SkyParameters::numPartials; ++i)
    {
        const auto k = (float) (i + 1);
        auto amplitude = 0.95f / std::pow (k, exponent);

        if (i % 2 == 1)
            amplitude *= evenFactor;

        const auto distance = (k - formantCentre) / 1.5f;
        amplitude += formantGain * std::exp (-distance * distance);

        // Both are drawn even for a silent partial, so the loop takes the same number of draws
        // whatever it drops.
        const auto u = r.next();
        const auto v = r.next();
        const auto silent = dropChance > u || i >= partialCount || amplitude < audibleLevel;
        p.partialLevels[i] = clamp01 (silent ? 0.0f : amplitude);
        // Higher partials get smaller values: with base 0.75 and step 0.03, index 10 gets 0.45,
        // give or take 0.04.
        p.partialDecays[i] = (sustained || i < decayStart)
                                 ? 1.0f
                                 : clampNanSafe (decayBase - (float) i * decayStep + 0.08f * (v - 0.5f), 0.12f, 0.95f);
    }

    // Brings the fundamental back when the drop roll silenced it.
    p.partialLevels[0] = std::fmax (p.partialLevels[0], 0.8f);

    const auto pullRoll = r.next();
    p.pull = bell ? 0.35f + 0.45f * pullRoll : (pullRoll < 0.25f ? 0.5f * pullRoll : 0.0f);

    return sustained || decayStart > 0;
}
}

void generateRandomTimbre (Korvane::SkyParameters& p, std::uint32_t& seed, bool keepSpectrum) noexcept
{
    using namespace Korvane;

    Dice r { seed };
    // Keeping the spectrum skips its draws altogether, so the same seed then gives other values
    // below, and a sustaining shape is allowed without looking at the partials.
    const auto maySustain = keepSpectrum || rollSpectrum (p, r);

    if (r.next() < 0.5f)
    {
        p.cut = 1.0f;
        p.peak = 0.0f;
        r.next(); // keeps the sequence the same length on both paths
    }
    else
    {
        p.cut = 0.3f + 0.6f * r.next();
        p.peak = 0.35f * r.next();
    }

    const auto shapeRoll = r.next();
    int shape;

    if (maySustain)
    {
        static constexpr int shapes[] = { lifePluck, lifeSwell, lifeWah, lifeStab };
        shape = shapes[std::min ((int) (4.0f * shapeRoll), 3)];
    }
    else
    {
        static constexpr int shapes[] = { lifePluck, lifeWah, lifeStab };
        shape = shapes[std::min ((int) (3.0f * shapeRoll), 2)];
    }

    p.applyLifeShape (shape);

    const auto factor = (shape == lifeSwell || shape == lifeWah) ? 0.4f : 1.0f;
    // The factor scales the length found after applyLifeShape by 0.6 to 1.6, or by 0.6 to 1.0 for
    // swell and wah.
    p.lifeLength = clampNanSafe ((0.6f + factor * r.next()) * p.lifeLength,
                                 SkyParameters::minLifeLengthSeconds, SkyParameters::maxLifeLengthSeconds);
    p.linger = 0.0f;
    p.touch = r.next() < 0.3f ? 0.3f + 0.4f * r.next() : 0.0f;

    // Hands the advanced state back, so the next call continues the sequence instead of repeating
    // this timbre.
    seed = r.state;
}
