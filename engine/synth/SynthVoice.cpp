#include "engine/synth/SynthVoice.h"

#include "engine/DspPath.h"
#include "engine/synth/TimbreMath.h"
#include "processor/document/ValueClamps.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace Korvane
{
namespace
{
constexpr float partialSpread = 0.3f;
constexpr float fixedResonance = 1.33f;
constexpr float fixedDamping = 1.0f / (fixedResonance * fixedResonance);
constexpr float minResponseDenominator = 1.0e-9f;
constexpr float partialCapFraction = 0.45f;
constexpr float audibleLevel = 0.01f;
constexpr float sustainingDecay = 0.97f;
constexpr float shortestDecaySeconds = 0.04f;
constexpr float decayRange = 100.0f;
constexpr float decayDepth = 3.0f;
constexpr float releaseFloor = 0.002f;
constexpr float silentTargetSum = 1.0e-5f;

constexpr int period = SynthVoice::controlPeriodSamples;

// The partial loop runs a whole control period on SIMD registers of consecutive samples: four
// on the SSE2 path, eight with AVX2, sixteen with AVX-512. The helpers that return registers
// are inlined into the code of their path, so that their calling convention never applies.
#pragma GCC diagnostic ignored "-Wpsabi"
typedef float Lanes4 __attribute__ ((vector_size (4 * sizeof (float))));
typedef float Lanes8 __attribute__ ((vector_size (8 * sizeof (float))));
typedef float Lanes16 __attribute__ ((vector_size (16 * sizeof (float))));

/** One lane for each partial, and each partial's bit of a mask of them. */
typedef float PartialLanes __attribute__ ((vector_size (SynthVoice::numPartials * sizeof (float))));
typedef std::int32_t PartialMask __attribute__ ((vector_size (SynthVoice::numPartials * sizeof (std::int32_t))));
constexpr PartialMask partialBits { 1 << 0, 1 << 1, 1 << 2, 1 << 3, 1 << 4, 1 << 5, 1 << 6, 1 << 7,
                                    1 << 8, 1 << 9, 1 << 10, 1 << 11, 1 << 12, 1 << 13, 1 << 14, 1 << 15 };
static_assert (SynthVoice::numPartials == 16, "one bit for each partial");

/** Stores the lanes of chosen where the mask is all ones and those of kept elsewhere, bit for bit. */
PLAXELS_DSP_INLINE inline void storeSelected (float* destination, PartialMask mask, PartialLanes chosen, PartialLanes kept) noexcept
{
    PartialMask chosenBits, keptBits;
    std::memcpy (&chosenBits, &chosen, sizeof (chosenBits));
    std::memcpy (&keptBits, &kept, sizeof (keptBits));
    const auto bits = (chosenBits & mask) | (keptBits & ~mask);
    std::memcpy (destination, &bits, sizeof (bits));
}

template <DspPath> struct PathLanes { using Type = Lanes4; };
template <> struct PathLanes<DspPath::avx2> { using Type = Lanes8; };
template <> struct PathLanes<DspPath::avx512> { using Type = Lanes16; };

template <typename Lanes>
constexpr int laneCountOf = (int) (sizeof (Lanes) / sizeof (float));

static_assert (period % laneCountOf<Lanes16> == 0 && laneCountOf<Lanes16> <= SynthVoice::maxLanes, "a period must fill whole registers");

template <typename Lanes>
PLAXELS_DSP_INLINE inline Lanes loadLanes (const float* source) noexcept
{
    Lanes v;
    std::memcpy (&v, source, sizeof (v));
    return v;
}

/** Every lane set to x. Written as a shuffle of the first lane: GCC makes of other forms a register
    built lane by lane. */
template <typename Lanes>
PLAXELS_DSP_INLINE inline Lanes splat (float x) noexcept
{
    Lanes first {};
    first[0] = x;
    return __builtin_shuffle (first, decltype (first < first) {});
}

/** One partial's number, loaded alone: GCC otherwise loads a whole register from it, which
    straddles what the control tick has just stored and so waits until those stores are done. */
PLAXELS_DSP_INLINE inline float loadScalar (const float& x) noexcept
{
    auto value = x;
   #if PLAXELS_DSP_DISPATCH
    asm ("" : "+x" (value));
   #endif
    return value;
}

// a * b + c, fused on the paths with FMA, where the compiler makes one instruction of the lanes'
// fused operations. Only the samples within a period go through it; what is carried from one
// period to the next is rounded the same way on every path.
PLAXELS_DSP_INLINE inline Lanes4 mulAdd (Lanes4 a, Lanes4 b, Lanes4 c) noexcept
{
    return a * b + c;
}

template <typename Lanes>
PLAXELS_DSP_INLINE inline Lanes mulAdd (const Lanes& a, const Lanes& b, const Lanes& c) noexcept
{
    Lanes sum;
    for (int lane = 0; lane < laneCountOf<Lanes>; ++lane)
        sum[lane] = std::fma (a[lane], b[lane], c[lane]);
    return sum;
}

// A length that is not a number plays the default one, and no life is longer than the longest
// length a document keeps, so that a released voice always comes to its end.
float lifeSeconds (const SkyParameters& sky) noexcept
{
    const auto length = std::isnan (sky.lifeLength) ? SkyParameters::defaultLifeLengthSeconds
                                                    : juce::jlimit (0.0f, SkyParameters::maxLifeLengthSeconds, sky.lifeLength);
    return SkyParameters::lifeSecondsAtRate (sky.lifeRate, length);
}

// 1 / sqrt (x) for positive normal x, to full single precision: an estimate from the bits of x
// refined by two Newton steps. Unlike std::sqrt it lets the compiler vectorise the tick.
inline float inverseSqrt (float x) noexcept
{
    constexpr std::uint32_t estimateBits = 0x5f375a86u;

    std::uint32_t bits;
    std::memcpy (&bits, &x, sizeof (bits));
    bits = estimateBits - (bits >> 1);

    float y;
    std::memcpy (&y, &bits, sizeof (y));
    y = y * (1.5f - 0.5f * x * y * y);
    return y * (1.5f - 0.5f * x * y * y);
}
}

void SynthVoice::start (int newChannel, float pitch, float newVelocity, std::uint32_t order) noexcept
{
    channel = newChannel;
    note = (int) std::round (pitch);
    velocity = clamp01 (newVelocity);
    frequency = juce::jlimit (minFrequencyHz, maxFrequencyHz, 440.0f * std::exp2 ((pitch - 69.0f) / 12.0f));
    countdown = 0;

    for (int i = 0; i < numPartials; ++i)
    {
        sine[i] = 0.0f;
        cosine[i] = 1.0f;
        amplitude[i] = 0.0f;
        slope[i] = 0.0f;
        target[i] = 0.0f;
        decayEnvelope[i] = 1.0f;
    }

    elapsed = 0.0f;
    heldTime = 0.0f;
    lingerDone = false;
    releaseLevel = 1.0f;
    releasing = false;
    startOrder = order;
    held = true;
    active = true;
    rotations.sampleRate = 0.0;
}

void SynthVoice::stop() noexcept
{
    held = false;
    active = false;
    note = -1;
}

void SynthVoice::updateRotations (const SkyParameters& sky, double sampleRate, int lanes) noexcept
{
    const auto spread = 1.0f + partialSpread * clamp01 (sky.pull);
    if (rotations.sampleRate == sampleRate && rotations.spread == spread && rotations.lanes == lanes)
        return;

    rotations.sampleRate = sampleRate;
    rotations.spread = spread;
    rotations.lanes = lanes;
    const auto cap = std::min ((double) partialCapFraction * sampleRate, (double) maxFrequencyHz);

    for (int k = 0; k < numPartials; ++k)
    {
        rotations.ratio[k] = std::pow ((float) (k + 1), spread);
        rotations.partialHz[k] = rotations.ratio[k] * frequency;

        const auto w = std::min (cap, (double) rotations.partialHz[k]) * juce::MathConstants<double>::twoPi / sampleRate;
        const auto c1 = std::cos (w), s1 = std::sin (w);
        double c = 1.0, s = 0.0;

        // Lane j starts a register at sample j + 1 of the oscillator's phase and ends the
        // register before it at sample j + 1 - lanes.
        for (int lane = 0; lane < lanes; ++lane)
        {
            rotations.backCos[k][lanes - 1 - lane] = (float) c;
            rotations.backSin[k][lanes - 1 - lane] = (float) -s;

            const auto next = c * s1 + s * c1;
            c = c * c1 - s * s1;
            s = next;
            rotations.laneCos[k][lane] = (float) c;
            rotations.laneSin[k][lane] = (float) s;
        }

        rotations.twiceRegisterCos[k] = (float) (2.0 * c);
        rotations.periodCos[k] = (float) std::cos (period * w);
        rotations.periodSin[k] = (float) std::sin (period * w);
    }
}

void SynthVoice::updateDecays (const SkyParameters& sky, double sampleRate) noexcept
{
    if (decays.sampleRate == sampleRate && std::memcmp (decays.source, sky.partialDecays, sizeof (decays.source)) == 0)
        return;

    decays.sampleRate = sampleRate;
    std::memcpy (decays.source, sky.partialDecays, sizeof (decays.source));
    const auto seconds = (float) period / (float) sampleRate;

    for (int k = 0; k < numPartials; ++k)
    {
        const auto d = sky.partialDecays[k];
        decays.factor[k] = d > sustainingDecay
                               ? 1.0f
                               : std::exp (-decayDepth * seconds / (shortestDecaySeconds * std::pow (decayRange, clamp01 (d))));
    }
}

void SynthVoice::updateTimbre (const VoiceParams& params, double sampleRate) noexcept
{
    const auto& sky = params.sky;
    TimbreKey key;
    key.sampleRate = sampleRate;
    std::memcpy (key.levels, sky.partialLevels, sizeof (key.levels));
    key.cut = sky.cut;
    key.pull = sky.pull;
    key.peak = sky.peak;
    key.lifeLength = sky.lifeLength;
    key.hold = sky.hold;
    key.linger = sky.linger;
    key.level = params.level;
    key.velocity = velocity;
    key.frequency = frequency;
    key.spread = rotations.spread;
    key.lifeRate = sky.lifeRate;

    if (std::memcmp (&key, &timbre.key, sizeof (key)) == 0)
        return;

    timbre.key = key;

    const auto cap = std::min (partialCapFraction * (float) sampleRate, maxFrequencyHz);
    float levelSum = 0.0f;
    for (auto level : sky.partialLevels)
        levelSum += clamp01 (level);

    const auto gain = clamp01 (params.level) * 1.5f * (0.9f / (0.55f * levelSum + 1.0f) * 1.2f)
                      * (0.7f * velocity + 0.3f);

    for (int k = 0; k < numPartials; ++k)
    {
        const auto level = sky.partialLevels[k];
        base[k] = level >= audibleLevel && rotations.partialHz[k] < cap ? clamp01 (level) * gain : 0.0f;
    }

    auto& constants = timbre.constants;
    constants.period = (float) period / (float) sampleRate;
    constants.topOctaves = std::log2 (2.0f * std::max (sky.partialCutoff(), 0.5f));
    const auto resonance = sky.resonanceQ();
    constants.peakDamping = 1.0f / (resonance * resonance);
    constants.life = lifeSeconds (sky);
    constants.inverseLife = 1.0f / constants.life;
    constants.holdTime = clamp01 (sky.hold) * constants.life;
    constants.linger = sky.lingerTime();
}

void SynthVoice::render (const VoiceParams& params, double sampleRate, float* out, int numSamples) noexcept
{
    if (! active || numSamples <= 0)
        return;

    runOnDspPath ([&] (auto path) PLAXELS_DSP_INLINE { renderOn (path, params, sampleRate, out, numSamples); });
}

template <typename Path>
PLAXELS_DSP_INLINE inline void SynthVoice::renderOn (Path, const VoiceParams& params, double sampleRate, float* out, int numSamples) noexcept
{
    using Lanes = typename PathLanes<Path::value>::Type;

    const auto& sky = params.sky;
    updateRotations (sky, sampleRate, laneCountOf<Lanes>);
    updateDecays (sky, sampleRate);

    updateTimbre (params, sampleRate);
    const auto& constants = timbre.constants;

    for (int done = 0; done < numSamples;)
    {
        if (countdown <= 0)
        {
            if (! controlTick (sky, constants))
                return;

            // Each period is rendered whole at its tick, so where blocks cut it changes nothing.
            renderPeriod (Path {}, periodOut);

            for (int i = 0; i < numPartials; ++i)
            {
                slope[i] = 0.0f;
                amplitude[i] = target[i];
            }
        }

        const auto count = std::min (numSamples - done, countdown);
        const auto* rendered = periodOut + (period - countdown);

        for (int i = 0; i < count; ++i)
            out[done + i] += rendered[i];

        countdown -= count;
        done += count;
    }
}

PLAXELS_DSP_INLINE inline bool SynthVoice::controlTick (const SkyParameters& sky, const BlockConstants& constants) noexcept
{
    if (releasing)
    {
        if (releaseLevel < releaseFloor)
        {
            stop();
            return false;
        }

        releaseLevel *= 0.5f;
    }

    countdown = period;

    float stroke = 1.0f, level = 1.0f;
    sky.sampleLife (elapsed * constants.inverseLife, stroke, level);

    const auto scale = clamp01 (level) * clamp01 (level) * releaseLevel;
    updateResponse (filterOctaves (sky, stroke, constants), constants.peakDamping);

    for (int i = 0; i < numPartials; ++i)
    {
        target[i] = response.gain[i] * (decayEnvelope[i] * base[i] * scale);
        decayEnvelope[i] *= decays.factor[i];
        slope[i] = (target[i] - amplitude[i]) / (float) period;
    }

    float laneSums[4] {};
    for (int i = 0; i < numPartials; i += 4)
        for (int j = 0; j < 4; ++j)
            laneSums[j] += target[i + j];

    const auto targetSum = (laneSums[0] + laneSums[1]) + (laneSums[2] + laneSums[3]);

    // Keeps each oscillator on the unit circle against rounding drift.
    for (int i = 0; i < numPartials; ++i)
    {
        const auto f = (3.0f - (sine[i] * sine[i] + cosine[i] * cosine[i])) * 0.5f;
        sine[i] *= f;
        cosine[i] *= f;
    }

    if (! releasing)
        advanceLife (constants, targetSum);

    // The next tick's response, reckoned now from the next place on the life: its long chain of
    // arithmetic then runs beside this period's partial loop, not before the next one. The next
    // tick keeps it unless what it depends on has changed.
    float nextStroke = 1.0f, nextLevel = 1.0f;
    sky.sampleLife (elapsed * constants.inverseLife, nextStroke, nextLevel);
    updateResponse (filterOctaves (sky, nextStroke, constants), constants.peakDamping);

    return true;
}

PLAXELS_DSP_INLINE inline float SynthVoice::filterOctaves (const SkyParameters& sky, float stroke, const BlockConstants& constants) const noexcept
{
    // strokeHarmonic (stroke, top) is half a harmonic raised by this many octaves, with the
    // octaves of the top taken once per block.
    return touchScaledStroke (stroke, sky.touch, velocity, 0.0f) * constants.topOctaves;
}

PLAXELS_DSP_INLINE inline void SynthVoice::updateResponse (float octaves, float peakDamping) noexcept
{
    // While the filter stands still, as it does at the hold point, its response is kept.
    if (response.octaves == octaves && response.peakDamping == peakDamping && response.spread == rotations.spread)
        return;

    response.octaves = octaves;
    response.peakDamping = peakDamping;
    response.spread = rotations.spread;

    // The partial filter: two second-order low-pass magnitude responses at u = ratio / h, one with
    // Q 1.33 and one with the voice's resonance, as resonanceGain (u, 1.33) * resonanceGain (u, Q).
    const auto inverseFilterPosition = 2.0f * exp2Inline (-octaves);

    for (int i = 0; i < numPartials; ++i)
    {
        const auto u = rotations.ratio[i] * inverseFilterPosition;
        const auto u2 = u * u;
        const auto v = (1.0f - u2) * (1.0f - u2);
        const auto denominator = std::max (u2 * fixedDamping + v, minResponseDenominator)
                                 * std::max (u2 * peakDamping + v, minResponseDenominator);
        response.gain[i] = inverseSqrt (denominator);
    }
}

PLAXELS_DSP_INLINE inline void SynthVoice::advanceLife (const BlockConstants& constants, float targetSum) noexcept
{
    if (held)
    {
        if (elapsed >= constants.holdTime)
            heldTime += constants.period;
        elapsed = std::min (constants.holdTime, elapsed + constants.period);
        return;
    }

    if (constants.linger > 0.0f && ! lingerDone)
    {
        if (elapsed < constants.holdTime)
        {
            elapsed = std::min (constants.holdTime, elapsed + constants.period);
        }
        else if (heldTime < constants.linger)
        {
            heldTime += constants.period;
        }
        else
        {
            elapsed += constants.period;
            lingerDone = true;
        }
    }
    else
    {
        elapsed += constants.period;
        lingerDone = true;
    }

    if (elapsed >= constants.life || targetSum < silentTargetSum)
    {
        releasing = true;
        elapsed = std::min (constants.life, elapsed);
    }
}

template <typename Lanes>
PLAXELS_DSP_INLINE inline void SynthVoice::renderPeriodOn (float* out) noexcept
{
    constexpr int lanes = laneCountOf<Lanes>;
    constexpr int registers = period / lanes;

    Lanes ramp;
    for (int lane = 0; lane < lanes; ++lane)
        ramp[lane] = (float) lane;

    Lanes sum[(size_t) registers] {};

    // The sounding partials as bits, found with one vector comparison instead of one branch each.
    std::uint32_t sounding = 0;
    for (int k = 0; k < numPartials; ++k)
        sounding |= (isSilent (k) ? 0u : 1u) << k;

    // Each register holds consecutive samples of one partial. Within the period they follow the
    // recurrence y[n + L] = 2 cos (L w) y[n] - y[n - L], started from the oscillator.
    for (auto partials = sounding; partials != 0; partials &= partials - 1)
    {
        const auto k = __builtin_ctz (partials);
        const auto s = splat<Lanes> (loadScalar (sine[k])), c = splat<Lanes> (loadScalar (cosine[k]));
        auto y = mulAdd (loadLanes<Lanes> (rotations.laneCos[k]), s, loadLanes<Lanes> (rotations.laneSin[k]) * c);
        auto previous = mulAdd (loadLanes<Lanes> (rotations.backCos[k]), s, loadLanes<Lanes> (rotations.backSin[k]) * c);
        const auto twiceCos = splat<Lanes> (rotations.twiceRegisterCos[k]);

        const auto slopeNow = splat<Lanes> (loadScalar (slope[k]));
        auto a = mulAdd (ramp, slopeNow, splat<Lanes> (loadScalar (amplitude[k])));
        const auto step = slopeNow * (float) lanes;

        // Unrolled, so that the sums stay in registers.
       #pragma GCC unroll 8
        for (int r = 0; r < registers; ++r)
        {
            sum[r] = mulAdd (y, a, sum[r]);
            a += step;
            const auto next = mulAdd (twiceCos, y, -previous);
            previous = y;
            y = next;
        }
    }

    for (int r = 0; r < registers; ++r)
        std::memcpy (out + r * lanes, &sum[r], sizeof (Lanes));

    // The oscillators themselves are rotated exactly by the whole period, all partials at once
    // (a loop over them becomes a branch per partial), the silent ones kept where they are.
    const auto s = loadLanes<PartialLanes> (sine), c = loadLanes<PartialLanes> (cosine);
    const auto turnCos = loadLanes<PartialLanes> (rotations.periodCos), turnSin = loadLanes<PartialLanes> (rotations.periodSin);
    // All ones in the lane of each sounding partial: its bit, negated, has the sign bit set. (A
    // comparison of lanes would become a branch for each.)
    const auto turns = (PartialMask {} - (partialBits & (PartialMask {} + (std::int32_t) sounding))) >> 31;
    storeSelected (sine, turns, s * turnCos + c * turnSin, s);
    storeSelected (cosine, turns, c * turnCos - s * turnSin, c);
}

__attribute__ ((noinline)) void SynthVoice::renderPeriod (OnDspPath<DspPath::sse2>, float* out) noexcept
{
    renderPeriodOn<Lanes4> (out);
}

#if PLAXELS_DSP_DISPATCH
PLAXELS_TARGET_AVX2 __attribute__ ((noinline)) void SynthVoice::renderPeriod (OnDspPath<DspPath::avx2>, float* out) noexcept
{
    renderPeriodOn<Lanes8> (out);
}

PLAXELS_TARGET_AVX512 __attribute__ ((noinline)) void SynthVoice::renderPeriod (OnDspPath<DspPath::avx512>, float* out) noexcept
{
    renderPeriodOn<Lanes16> (out);
}
#endif
}
