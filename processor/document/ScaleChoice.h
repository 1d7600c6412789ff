#pragma once

#include <cstdint>

/** A scale without a length: the global scale of the document and the answer of its bar query. */
struct ScaleChoice
{
    /** Root pitch class 0..11, 0 = C. */
    std::int32_t root = 0;
    /** Scale in the document's numbering, 0..15. */
    std::int32_t scaleType = 0;
    /** Custom set of pitch classes (12 bits) that replaces the scale, or -1 for none. */
    std::int32_t pitchClassMask = -1;
    /** The scale is the set of degrees in degreeMask (tunings that are not 12-tone). */
    bool useDegreeMask = false;
    std::uint64_t degreeMask = 0;

    /** Brings root, scaleType and pitchClassMask into range (a negative mask gives -1, others
        keep their low 12 bits). */
    void sanitise() noexcept;
};

namespace scaleLimits
{
static constexpr std::int32_t maxRoot = 11;
static constexpr std::int32_t maxScaleType = 15;
static constexpr std::int32_t pitchClassBits = 0xFFF;

inline std::int32_t limitRoot (std::int32_t root) noexcept            { return root < 0 ? 0 : (root > maxRoot ? maxRoot : root); }
inline std::int32_t limitScaleType (std::int32_t type) noexcept       { return type < 0 ? 0 : (type > maxScaleType ? maxScaleType : type); }
inline std::int32_t limitPitchClassMask (std::int32_t mask) noexcept  { return mask < 0 ? -1 : (mask & pitchClassBits); }
}

inline void ScaleChoice::sanitise() noexcept
{
    root = scaleLimits::limitRoot (root);
    scaleType = scaleLimits::limitScaleType (scaleType);
    pitchClassMask = scaleLimits::limitPitchClassMask (pitchClassMask);
}
