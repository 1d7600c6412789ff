#pragma once

#include "engine/piano/LayerToneSettings.h"
#include "engine/piano/PianoBank.h"
#include "engine/piano/PianoFilter.h"

#include <cstdint>

namespace Korvane
{
/** The 4-point cubic through ym1, y0, y1 and y2 at fraction (0..1) between y0 and y1, on floats
    or on lanes of them, in the same order of operations for both. */
template <typename Value, typename Fraction>
inline Value cubicRead (Fraction fraction, Value ym1, Value y0, Value y1, Value y2) noexcept
{
    return y0 + fraction * (0.5f * (y1 - ym1) + fraction * ((ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2)
                                                            + fraction * (0.5f * (y2 - ym1) + 1.5f * (y0 - y1))));
}

/** The 4-point cubic read of a stereo int16 recording at frame + fraction (0..1), from frames
    frame - 1 .. frame + 2 of interleaved samples that start at frame 0; raw int16 values. The
    voice reads its layers' channels together as lanes of the same read. */
inline void cubicSampleStereo16 (const std::int16_t* frames, int frame, float fraction, float& left, float& right) noexcept
{
    const auto* p = frames + 2 * (frame - 1);
    left = cubicRead<float> (fraction, p[0], p[2], p[4], p[6]);
    right = cubicRead<float> (fraction, p[1], p[3], p[5], p[7]);
}

/** One voice of the sampled piano: up to two velocity layers of one recording group, read
    together at one position, shaped every 32 samples by its lane's settings and faded out
    when its life ends or its key is struck again. Owned and run by PianoVoicePool on the audio
    thread. */
struct PianoVoice
{
    static constexpr int controlPeriodSamples = 32;
    static constexpr float silentLevel = 1.0e-4f;

    /** What the pool decides for a start. */
    struct Start
    {
        int key = 60;
        /** Semitones the tuning adds. */
        float detune = 0.0f;
        /** 0..1. */
        float velocity = 1.0f;
        int lane = 0;
        std::uint32_t order = 0;
        float releaseFactor = 1.0f;
        double bankSampleRate = core::dsp::PianoBank::defaultSampleRate;
        double hostSampleRate = core::dsp::PianoBank::defaultSampleRate;
    };

    /** Starts the voice at once on the layers of group (which has zones) that the velocity
        chooses. */
    void start (const core::dsp::PianoKeyGroup& group, const Start& how) noexcept;

    /** The key is let go: the life goes on to its end. */
    void release() noexcept;

    /** The key is struck again: the voice is let go and fades at once by fadeFactor per sample. */
    void retrigger (float fadeFactor) noexcept;

    /** Adds the next numSamples samples into left and right. gain is the lane's gain times the
        pool's; tone the lane's settings. The voice may end inside the block. */
    void render (float* left, float* right, int numSamples, float gain, const LayerToneSettings& tone,
                 double hostSampleRate) noexcept;

    float frequency = 440.0f;
    float velocity = 0.0f;
    std::int32_t samplesPlayed = 0;
    /** samplesPlayed at the release; -1 while held. */
    std::int32_t releaseSample = -1;
    std::int32_t toneCountdown = 0;
    /** -1 until the first tone update. */
    float toneGain = -1.0f;
    float toneGainStep = 0.0f;
    bool lifeEnded = false;
    bool forcedFade = false;
    PianoFilter filters[2];
    bool active = false;
    bool released = false;
    std::int32_t key = 0;
    std::int32_t lane = 0;
    std::uint32_t startOrder = 0;
    const core::dsp::PianoZone* layerA = nullptr;
    const core::dsp::PianoZone* layerB = nullptr;
    float gainA = 1.0f, gainB = 0.0f;
    float velocityGain = 1.0f;
    /** The gain factor the velocity adds to the tone. */
    float toneLoudness = 1.0f;
    /** The release fade, 1 until the voice fades. */
    float level = 1.0f;
    float releaseFactor = 1.0f;
    /** Frames into the recording, and frames per output sample. */
    double position = 0.0;
    double rate = 1.0;

private:
    void updateTone (const LayerToneSettings& tone, double hostSampleRate) noexcept;
    /** render, compiled for the DSP path. */
    template <typename Path>
    void renderOn (Path, float* left, float* right, int numSamples, float gain, const LayerToneSettings& tone,
                   double hostSampleRate) noexcept;
    /** Renders up to numSamples samples, no further than the next tone update. */
    template <typename Path>
    void renderRun (Path, float* left, float* right, int numSamples, float gain) noexcept;
};
}
