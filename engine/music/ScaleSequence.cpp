/*
 * Numbers a note within a segment's scale by walking up from the root and counting the members
 * passed. Twelve-tone tunings walk pitch classes and other tunings walk their own degrees, but
 * both describe the scale as a bit mask of absolute positions and share numberAmongMembers.
 */
#include "engine/music/ScaleSequence.h"

#include "engine/music/ScaleTables.h"
#include "engine/music/TunedPitch.h"
#include "engine/music/TuningRegistry.h"

namespace
{
/** Position of target among the members met walking count steps up from start (wrapping), or
    -1 when target is not a member. */
template <typename IsMember>
int numberAmongMembers (int start, int count, int target, IsMember&& isMember) noexcept
{
    auto number = 0;

    for (int i = 0; i < count; ++i)
    {
        const auto step = wrapIndex (start + i, count);

        if (! isMember (step))
            continue;

        if (step == target)
            return number;

        // Only members advance the number: in C major, E (pitch class 4) comes after 0 and 2 and
        // so gets 2.
        ++number;
    }

    return -1;
}
}

std::int32_t degreeOfNote (const ScaleSegment& segment, int tuningIndex, int note) noexcept
{
    const auto rootPitchClass = pitchClassOf (segment.root);
    const auto& tuning = tuningAt (tuningIndex);

    if (tuningIndex == 0 || tuning.isTwelveTet)
    {
        // A mask of 0 or more is taken as given; a negative one means the scale type decides.
        auto mask = segment.pitchClassMask >= 0 ? segment.pitchClassMask : scaleMaskFor (rootPitchClass, segment.scaleType);

        // An empty scale shrinks to its root, which keeps degree 0 while other notes give -1.
        if (mask == 0)
            mask = 1 << rootPitchClass;

        return numberAmongMembers (rootPitchClass, 12, pitchClassOf (note),
                                   [mask] (int pc) { return ((mask >> pc) & 1) != 0; });
    }

    const auto n = usableDegreeCount (tuning.definition);
    // The root degree comes from the unlimited degree count, so it is wrapped: 100 degrees and
    // pitch class 11 give 91, which becomes 27 of 64.
    const auto rootDegree = wrapIndex (tuningRootDegree (tuning.definition.degreeCount, rootPitchClass), n);
    auto mask = segment.useDegreeMask ? segment.degreeMask : tuningDegreeMask (tuningIndex, rootPitchClass, segment.scaleType);

    if (mask == 0)
        mask = std::uint64_t { 1 } << rootDegree;

    return numberAmongMembers (rootDegree, n, tuningDegreeOfKey (tuning.definition, note),
                               [mask] (int d) { return ((mask >> d) & 1) != 0; });
}
