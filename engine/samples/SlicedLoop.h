#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cstdint>
#include <vector>

namespace core::dsp
{
/** A stretch of a loop that one kit note plays: sample indices, end exclusive. */
struct Slice
{
    std::int32_t start = 0;
    std::int32_t end = 0;

    bool operator== (const Slice& other) const noexcept { return start == other.start && end == other.end; }
};

/** One decoded kit loop: its audio, the slices the kit plays and a min/max overview for drawing.

    Built and sliced on a decoding thread, then owned by the kit player, whose audio thread reads
    it. Its audio never changes after that; only its slice list may be swapped, under the kit
    player's lock. Every operation does nothing (or finds no slices) until the loop is loaded. */
class SlicedLoop
{
public:
    static constexpr int frameSize = 512;
    static constexpr int quietSearchSamples = 64;
    static constexpr int maxSlices = 128;
    static constexpr int overviewBuckets = 1024;
    static constexpr double minimumOnsetGapSeconds = 0.04;
    static constexpr double defaultSampleRate = 44100.0;

    SlicedLoop() = default;

    /** The average of all channels, one value per sample. */
    std::vector<float> mixToMono() const;

    /** Onsets where a frame's loudness jumps by more than 2 (setting 0) to 10 (setting 1) times
        the previous frame's, each moved to a quiet sample near it; one slice over the whole
        loop when none is found. */
    std::vector<Slice> findTransientSlices (float setting) const;
    void sliceByTransients (float setting);

    /** count equal slices (at most 128), the last reaching the end; none for a count below 1. */
    std::vector<Slice> equalSlices (int count) const;
    /** Replaces the slices only when equalSlices gives some. */
    void sliceEqually (int count);

    /** Rebuilds the overview: per bucket of channel 0 its largest and smallest sample. */
    void computeOverview();

    int getNumSamples() const noexcept { return audio.getNumSamples(); }

    juce::AudioBuffer<float> audio;
    double sampleRate = defaultSampleRate;
    juce::String name;
    juce::String path;
    std::vector<Slice> slices;
    bool loaded = false;
    std::vector<float> overviewMin, overviewMax;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SlicedLoop)
};
}
