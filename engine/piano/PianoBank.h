#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

namespace core::dsp
{
/** One decoded recording of the piano and the keys and velocities it plays. */
struct PianoZone
{
    std::int32_t rootKey = 60;
    std::int32_t lowKey = 60;
    std::int32_t highKey = 60;
    /** 0 = softest; kept with the zone, playback chooses by velocity. */
    std::int32_t layer = 0;
    std::int32_t velocityLow = 1;
    std::int32_t velocityHigh = 127;
    /** The recording's tuning offset, added to its pitch on playback. */
    float tuneCents = 0.0f;
    std::int32_t frameCount = 0;
    /** Interleaved left/right: paddingFrames silent frames, frameCount frames, paddingFrames
        silent frames, so that a 4-point read at either end stays inside. */
    std::vector<std::int16_t> samples;

    static constexpr int paddingFrames = 4;
};

/** The recordings of one root key, by velocity. */
struct PianoKeyGroup
{
    static constexpr int maxZones = 8;

    std::int32_t rootKey = 0;
    std::int32_t zoneCount = 0;
    /** Sorted by velocityLow, ascending. */
    std::array<const PianoZone*, maxZones> zones {};
};

/** The decoded recordings of the sampled piano; immutable once built and shared. */
struct PianoBank
{
    static constexpr double defaultSampleRate = 48000.0;

    PianoBank() = default;

    double sampleRate = defaultSampleRate;
    /** In container order. */
    std::vector<PianoZone> zones;
    /** In ascending root order; at most one per root key. */
    std::vector<PianoKeyGroup> keyGroups;
    /** For each MIDI key, the index of the group that plays it. */
    std::array<std::uint8_t, 128> keyToGroup {};

private:
    // The groups point into zones.
    PianoBank (const PianoBank&) = delete;
    PianoBank& operator= (const PianoBank&) = delete;
};

/** The bytes of a piano container ("HXPIANO1"). */
struct PianoContainer
{
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

/** Decodes a container with workerCount (1..16) threads, the caller being one of them. Returns
    no bank when the container is damaged, a recording cannot be decoded or lasts longer than
    60 s, or memory runs out; the reason is logged in one line. */
std::shared_ptr<const PianoBank> loadPianoBank (const std::uint8_t* data, std::size_t size, int workerCount);

/** The process-wide bank of a container, decoded on first use with a worker per hardware thread
    (1..8). Concurrent callers wait for the one decode; after a failed decode the next call tries
    again. */
std::shared_ptr<const PianoBank> sharedPianoBank (const PianoContainer& container);
}
