/*
 * Maps MIDI notes onto the keys of a tuning and tells which of its degrees a mode allows.
 * resolveTunedPitch estimates the matching key, scans one period either side, drops keys that
 * degreeAllowedInMode rejects and keeps the one closest in pitch. Mode flags count from the root
 * degree while degree masks are absolute, so the functions here convert between the two.
 */
#include "engine/music/TunedPitch.h"

#include "engine/music/TuningRegistry.h"

#include <algorithm>
#include <cmath>

namespace
{
const TuningMode* chosenMode (const TuningSystem& tuning, int mode) noexcept
{
    if (tuning.modes.empty())
        return nullptr;

    // A tuning with fewer modes than the requested index uses its last one.
    return &tuning.modes[(size_t) std::clamp (mode, 0, (int) tuning.modes.size() - 1)];
}

bool hasBit (std::uint64_t mask, int bit) noexcept
{
    // The range test comes before the shift because shifting a 64-bit value by a negative amount
    // or by 64 or more is undefined.
    return bit >= 0 && bit < 64 && ((mask >> bit) & 1u) != 0;
}
}

std::uint64_t tuningDegreeMask (int tuningIndex, int rootPitchClass, int mode) noexcept
{
    const auto& tuning = tuningAt (tuningIndex);
    const auto n = usableDegreeCount (tuning.definition);
    const auto* chosen = chosenMode (tuning, mode);

    // All 64 bits need their own case, as shifting by 64 is undefined; 12 degrees give 4095.
    if (chosen == nullptr)
        return n >= 64 ? ~std::uint64_t {} : (std::uint64_t { 1 } << n) - 1;

    const auto rootDegree = tuningRootDegree (tuning.definition.degreeCount, wrapIndex (rootPitchClass, 12));
    std::uint64_t mask = 0;

    // Turns the flags to the root: with 12 degrees and root degree 7, flag 7 lands on degree 14,
    // wrapped to 2.
    for (int j = 0; j < n; ++j)
        if (chosen->flags[(size_t) j])
            mask |= std::uint64_t { 1 } << wrapIndex (rootDegree + j, n);

    return mask;
}

bool degreeAllowedInMode (const TuningSystem& tuning, int rootDegree, int key,
                          bool useDegreeMask, std::uint64_t degreeMask, int mode) noexcept
{
    const auto n = usableDegreeCount (tuning.definition);
    const auto degree = tuningDegreeOfKey (tuning.definition, key);

    // The mask holds absolute degrees, so rootDegree plays no part when it is used.
    if (useDegreeMask)
        return hasBit (degreeMask, degree);

    const auto* chosen = chosenMode (tuning, mode);

    if (chosen == nullptr)
        return true;

    return chosen->flags[(size_t) wrapIndex (degree - rootDegree, n)];
}

TunedPitch resolveTunedPitch (int tuningIndex, int root, int mode, int note,
                              bool useDegreeMask, std::uint64_t degreeMask) noexcept
{
    // The 12-TET answer is filled in first and stands whenever the search finds no allowed key.
    TunedPitch result { note, (float) note, note, 0.0 };

    if (tuningIndex == 0)
        return result;

    const auto& tuning = tuningAt (tuningIndex);
    const auto& definition = tuning.definition;
    const auto n = usableDegreeCount (definition);
    const auto rootDegree = tuningRootDegree (definition.degreeCount, wrapIndex (root, 12));
    // Scales the distance from the reference key by degrees per twelve semitones: note 76 with
    // reference 69 and 19 degrees is 7 x 19 / 12 = 11.08, so key 80.
    const auto estimate = definition.referenceKey
                        + (int) std::lround ((note - definition.referenceKey) * (double) n / 12.0);

    auto found = false;
    auto bestDistance = 1.0e9f;
    auto bestKey = 0;
    auto bestPitch = 0.0f;

    for (auto key = estimate - n; key <= estimate + n; ++key)
    {
        if (! degreeAllowedInMode (tuning, rootDegree, key, useDegreeMask, degreeMask, mode))
            continue;

        const auto pitch = tuningKeyPitch (definition, key);
        const auto distance = std::abs (pitch - (float) note);

        // The strict comparison keeps the earlier, lower key on a tie.
        if (distance < bestDistance)
        {
            found = true;
            bestDistance = distance;
            bestKey = key;
            bestPitch = pitch;
        }
    }

    if (found)
    {
        result.key = bestKey;
        result.pitch = bestPitch;
        // Past the ends of the MIDI range the clamp leaves the remainder in cents: a pitch of
        // 128.25 gives note 127 and 125 cents.
        result.nearestNote = std::clamp ((int) std::lround (bestPitch), 0, 127);
        result.cents = ((double) bestPitch - result.nearestNote) * 100.0;
    }

    return result;
}
