#pragma once

#include "engine/DspPath.h"
#include "processor/document/VoiceParams.h"

#include <cstdint>

namespace Korvane
{
/** One voice of the additive synth: 16 sine partials whose amplitudes are reshaped every
    32 samples from the voice's SkyParameters, read along the voice's life.

    Each partial keeps a quadrature oscillator (sine, cosine: a unit vector) and an amplitude
    that moves on a straight line to its next target between two control ticks. Owned and run
    by SynthEngine on the audio thread. */
struct SynthVoice
{
    static constexpr int numPartials = 16;
    static constexpr int controlPeriodSamples = 32;
    static constexpr float minFrequencyHz = 20.0f;
    static constexpr float maxFrequencyHz = 18000.0f;
    /** The widest SIMD register the partial loop may use, in floats (AVX-512). */
    static constexpr int maxLanes = 16;

    /** Starts the voice at once, from silence and without a fade (also when it is stolen).
        pitch is a fractional MIDI pitch; velocity is clamped to 0..1. */
    void start (int newChannel, float pitch, float newVelocity, std::uint32_t order) noexcept;

    /** Makes the voice free. */
    void stop() noexcept;

    /** Adds the next numSamples samples of the voice into out, playing with params, on the DSP
        path in force. When the voice ends inside the block, the rest of out is left alone. */
    void render (const VoiceParams& params, double sampleRate, float* out, int numSamples) noexcept;

    alignas (64) float sine[numPartials] {};
    alignas (64) float cosine[numPartials] {};
    alignas (64) float amplitude[numPartials] {};
    alignas (64) float slope[numPartials] {};
    alignas (64) float decayEnvelope[numPartials] {};
    float elapsed = 0.0f;
    float heldTime = 0.0f;
    bool lingerDone = false;
    float releaseLevel = 1.0f;
    bool releasing = false;
    int countdown = 0;
    float frequency = 440.0f;
    float velocity = 0.0f;
    int channel = 0;
    int note = -1;
    std::uint32_t startOrder = 0;
    bool held = false;
    bool active = false;

private:
    struct BlockConstants
    {
        float period, topOctaves, peakDamping, life, inverseLife, holdTime, linger;
    };

    /** What each partial's oscillator needs, kept from block to block and recomputed only when
        the rate, the partial spacing or the register width changes: the phases of one SIMD
        register of samples and of the register before it, the recurrence factor between
        registers, and the rotation by a whole control period. */
    struct Rotations
    {
        double sampleRate = 0.0;
        float spread = -1.0f;
        int lanes = 0;
        float ratio[numPartials] {};
        float partialHz[numPartials] {};
        alignas (64) float laneCos[numPartials][maxLanes] {};
        alignas (64) float laneSin[numPartials][maxLanes] {};
        alignas (64) float backCos[numPartials][maxLanes] {};
        alignas (64) float backSin[numPartials][maxLanes] {};
        float twiceRegisterCos[numPartials] {};
        float periodCos[numPartials] {}, periodSin[numPartials] {};
    };

    /** Decay factors per control period, recomputed only when the rate or the decays change. */
    struct Decays
    {
        double sampleRate = 0.0;
        float source[numPartials] {};
        alignas (64) float factor[numPartials] {};
    };

    /** Everything a voice's gains and life depend on, compared as bytes: NaN values compare as
        themselves. No padding, so that no byte is left undefined. */
    struct TimbreKey
    {
        double sampleRate = 0.0;
        float levels[numPartials] {};
        float cut = 0.0f, pull = 0.0f, peak = 0.0f, lifeLength = 0.0f, hold = 0.0f, linger = 0.0f;
        float level = 0.0f, velocity = 0.0f, frequency = 0.0f, spread = 0.0f;
        std::int32_t lifeRate = 0, unused = 0;
    };

    static_assert (sizeof (TimbreKey) == sizeof (double) + (numPartials + 12) * sizeof (float), "no padding");

    /** The partials' base gains (in base) and the block constants, recomputed only when what they
        depend on changes: the library calls among them cost as much as several ticks. */
    struct Timbre
    {
        TimbreKey key;
        BlockConstants constants {};
    };

    void updateRotations (const SkyParameters& sky, double sampleRate, int lanes) noexcept;
    void updateDecays (const SkyParameters& sky, double sampleRate) noexcept;
    void updateTimbre (const VoiceParams& params, double sampleRate) noexcept;

    // Compiled for each DSP path, in SynthVoice.cpp only.
    template <typename Path>
    inline void renderOn (Path, const VoiceParams& params, double sampleRate, float* out, int numSamples) noexcept;
    inline bool controlTick (const SkyParameters& sky, const BlockConstants& constants) noexcept;
    inline void advanceLife (const BlockConstants& constants, float targetSum) noexcept;
    inline float filterOctaves (const SkyParameters& sky, float stroke, const BlockConstants& constants) const noexcept;
    inline void updateResponse (float octaves, float peakDamping) noexcept;
    /** Writes the next whole control period into out, on the registers of a path. Kept out of
        the tick's code: inlined there, GCC 12 makes of it code that costs about 1.4 times as
        much (measured with bench/SynthBenchmark). */
    void renderPeriod (OnDspPath<DspPath::sse2>, float* out) noexcept;
    void renderPeriod (OnDspPath<DspPath::avx2>, float* out) noexcept;
    void renderPeriod (OnDspPath<DspPath::avx512>, float* out) noexcept;
    template <typename Lanes>
    inline void renderPeriodOn (float* out) noexcept;

    /** A partial that neither sounds nor moves keeps its phase and costs nothing. */
    bool isSilent (int partial) const noexcept { return amplitude[partial] == 0.0f && slope[partial] == 0.0f; }

    /** The filter's gain on each partial at a filter position, kept while the filter does not move. */
    struct FilterResponse
    {
        float octaves = -1.0f;
        float peakDamping = -1.0f;
        float spread = -1.0f;
        alignas (64) float gain[numPartials] {};
    };

    Rotations rotations;
    Decays decays;
    Timbre timbre;
    FilterResponse response;
    alignas (64) float base[numPartials] {};
    alignas (64) float target[numPartials] {};
    /** The control period being played, rendered at its tick. */
    alignas (64) float periodOut[controlPeriodSamples] {};
};
}
