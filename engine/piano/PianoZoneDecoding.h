#pragma once

#include "engine/piano/PianoBank.h"

namespace core::dsp
{
enum class ZoneDecodeResult
{
    decoded,
    unreadable,
    empty,
    tooLong,
    outOfMemory
};

/** Decodes a zone's Ogg Vorbis payload into its samples and frameCount: each float sample
    times 32767, clamped to the int16 range and truncated, a mono stream feeding both channels.
    A stream of more than maxFrames frames is refused. */
ZoneDecodeResult decodeZoneSamples (const std::uint8_t* payload, std::size_t size, std::int64_t maxFrames,
                                    PianoZone& zone) noexcept;
}
