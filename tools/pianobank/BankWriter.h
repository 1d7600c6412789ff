#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace core::dsp::banktool
{
/** One zone of a container to be written: its header fields and its Ogg Vorbis stream. */
struct BankZone
{
    int rootKey = 60, lowKey = 60, highKey = 60, layer = 0, velocityLow = 1, velocityHigh = 127;
    int tuneCents = 0;
    std::vector<std::uint8_t> payload;
};

/** Encodes planar audio (one buffer per channel, all of one length) as an Ogg Vorbis stream of
    the given quality (-0.1..1). The serial number makes the stream's bytes reproducible. */
std::vector<std::uint8_t> encodeVorbis (const std::vector<std::vector<float>>& channels, long sampleRate,
                                        float quality, int serialNumber);

/** The "HXPIANO1" container of the zones. Throws std::runtime_error when a field does not fit
    the format. */
std::vector<std::uint8_t> containerBytes (std::uint32_t sampleRate, const std::vector<BankZone>& zones);

/** Writes the container to a file, which appears whole or not at all. */
void writeContainer (const std::string& path, std::uint32_t sampleRate, const std::vector<BankZone>& zones);

/** Runs job (0..count - 1) on a few threads; the first exception of any job is rethrown. */
void runInParallel (std::size_t count, const std::function<void (std::size_t)>& job);
}
