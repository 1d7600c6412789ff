/*
 * Arithmetic of a tuning definition: it splits a key into degree and octave around the reference
 * key, turns those into a frequency, and turns the frequency into a fractional MIDI pitch.
 */
#include "engine/music/TuningDefinition.h"

#include <algorithm>
#include <cmath>

TuningDefinition makeTwelveTetDefinition() noexcept
{
    TuningDefinition definition;

    // The other members already default to 12 degrees, a 1200-cent period and key 69 at 440 Hz.
    for (int d = 0; d < 12; ++d)
        definition.cents[(size_t) d] = 100.0 * d;

    return definition;
}

int usableDegreeCount (const TuningDefinition& definition) noexcept
{
    return std::clamp (definition.degreeCount, 1, TuningDefinition::maxDegrees);
}

int tuningDegreeOfKey (const TuningDefinition& definition, int key) noexcept
{
    return wrapIndex (key - definition.referenceKey, usableDegreeCount (definition));
}

double tuningPitchHz (const TuningDefinition& definition, int key) noexcept
{
    static constexpr double silentDefinitionHz = 440.0;

    if (definition.degreeCount < 1)
        return silentDefinitionHz;

    // A count beyond the array would read past the cents table; such a definition plays its
    // first 64 degrees.
    const auto n = usableDegreeCount (definition);
    const auto k = key - definition.referenceKey;
    const auto degree = wrapIndex (k, n);
    // Removing the degree first makes the division exact and so rounds down below the reference: k
    // = -1 with 12 degrees is degree 11 of octave -1, or -1200 + 1100 = -100 cents.
    const auto octave = (k - degree) / n;

    return definition.referenceHz
         * std::exp2 ((octave * definition.period + definition.cents[(size_t) degree]) / 1200.0);
}

float tuningKeyPitch (const TuningDefinition& definition, int key) noexcept
{
    return (float) (12.0 * std::log2 (tuningPitchHz (definition, key) / 440.0) + 69.0);
}

int tuningRootDegree (int degreeCount, int rootPitchClass) noexcept
{
    if (degreeCount == 12)
        return rootPitchClass;

    // Integer division rounds down: 19 degrees and pitch class 7 give 133 / 12 = 11.
    return rootPitchClass * std::max (degreeCount, 1) / 12;
}
