#pragma once

#include <cstddef>
#include <cstdint>

/** The layout of the "HXPIANO1" piano container, shared by the build tool that writes it and the
    loader that reads it. All integers are little-endian. */
namespace core::dsp::pianoContainer
{
constexpr char magic[] = "HXPIANO1";
constexpr std::size_t magicBytes = 8;
/** Magic, uint32 sample rate, uint32 zone count. */
constexpr std::size_t headerBytes = 16;
/** Root, low key, high key, layer, low and high velocity (one byte each), int16 tuning offset
    in cents, uint32 payload length; the Ogg Vorbis payload follows. */
constexpr std::size_t zoneHeaderBytes = 12;
constexpr std::uint32_t minSampleRate = 8000;
constexpr std::uint32_t maxZones = 4096;
/** The longest recording a zone may hold. */
constexpr double maxZoneSeconds = 60.0;
}
