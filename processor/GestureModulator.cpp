/*
 * Turns recorded loop points and random drift into override records for the synth. processBlock
 * copies the parameters of each channel and effect, modulateLane passes them through sampleLoop
 * and advanceDrift, and the result goes back with a flag that tells whether a loop played. All
 * lanes draw from the one noise state in the store, so the order of evaluation decides which
 * random numbers a lane gets.
 */
#include "processor/GestureModulator.h"

#include "processor/VoiceSlot.h"

#include <algorithm>
#include <cmath>

namespace Korvane
{
namespace
{
// Voice lanes play their first loop, the pads one loop per dot.
constexpr int voiceLoops = 1;
constexpr int padLoops = 2;
// Maps a 24-bit integer, 0 to 0xFFFFFF, onto 0..1.
constexpr float noiseUnit = 1.0f / 16777215.0f;
constexpr float noiseScale = 1.63f;

// The state must not be 0: xorshift never leaves 0, and driftNoise would then stay at its lowest
// value.
std::uint32_t xorshift (std::uint32_t& state) noexcept
{
    state ^= state << 13;
    state ^= state >> 17;
    state ^= state << 5;
    return state;
}
}

GestureModulator::GestureModulator (GestureLoopStore& loops, SynthEngine& synthEngine) noexcept
    : store (loops), synth (synthEngine)
{
}

bool GestureModulator::sampleLoop (const GestureLane& lane, int loopIndex, double beat, float& x, float& y) noexcept
{
    // A beat that is not finite would make the position NaN, and converting that to an index is
    // undefined.
    if (loopIndex < 0 || loopIndex >= GestureLane::numLoops || ! std::isfinite (beat))
        return false;

    const auto& loop = lane.loops[loopIndex];

    if (lane.state.load (std::memory_order_acquire) != GestureLane::looping
        || loop.held.load (std::memory_order_acquire)
        || ! loop.hasLoop.load (std::memory_order_acquire))
        return false;

    // The mask keeps the table index at 0 or 1, and the cap on count keeps reads within the
    // table's points.
    const auto& table = loop.tables[loop.activeBuffer.load (std::memory_order_acquire) & 1];
    const auto count = std::min (table.count, (std::int32_t) GestureTable::maxPoints);
    const auto length = (double) loop.lengthBeats.load (std::memory_order_acquire);

    if (count < 2 || ! (length > 0.0) || ! std::isfinite (length))
        return false;

    // fmod keeps the sign of the beat: -1 in a loop of 4 beats gives -1, which is moved up to 3.
    auto position = std::fmod (beat, length);
    if (position < 0.0)
        position += length;

    // The loop is split into count intervals, the last one leading back to the first point: with 4
    // points and a length of 8, position 7 gives f = 3.5, halfway between points 3 and 0.
    const auto f = (float) (position / length) * (float) count;
    const auto whole = std::trunc (f);
    // Rounding to float can bring f up to count itself; the modulo then lands on point 0 with t at
    // 0.
    const auto i0 = (int) whole % count;
    const auto i1 = (i0 + 1) % count;
    const auto t = f - whole;

    x = table.xs[i0] + t * (table.xs[i1] - table.xs[i0]);
    y = table.ys[i0] + t * (table.ys[i1] - table.ys[i0]);
    return true;
}

float GestureModulator::driftNoise (std::uint32_t& state) noexcept
{
    float sum = 0.0f;

    for (int i = 0; i < 3; ++i)
        sum += (float) (xorshift (state) & 0xFFFFFFu) * noiseUnit;

    // The sum of three uniform values has mean 1.5 and a standard deviation of 0.5, so the scaled
    // noise deviates by about 0.8.
    return (sum - 1.5f) * noiseScale;
}

GestureModulator::Offsets GestureModulator::advanceDrift (GestureLane& lane, std::uint32_t& noiseState, float dt) noexcept
{
    const auto depth = clamp01 (lane.driftDepth.load (std::memory_order_relaxed));

    if (depth <= minDriftDepth)
    {
        // Cleared so that drift starts from the centre, not from an old offset, when the depth is
        // raised again.
        lane.driftValue = 0.0f;
        lane.driftVelocity = 0.0f;
        return {};
    }

    const auto scale = driftScalePerDepth * depth;
    // The random step grows with the square root of dt and the pull with dt, so the spread of the
    // drift depends little on the block length.
    const auto amplitude = std::sqrt (3.0f) * scale * std::sqrt (dt);
    // At full depth the scale is 0.25, which keeps each offset within 0.4.
    const auto limit = driftLimit * scale;

    // A damped random walk that stays within the limit.
    const auto step = [&] (float value)
    {
        const auto moved = value + amplitude * driftNoise (noiseState) - driftPullPerSecond * value * dt;
        return clampNanSafe (moved, -limit, limit);
    };

    lane.driftValue = step (lane.driftValue);
    // driftVelocity holds the y offset and follows the same walk as x, with the next noise value.
    lane.driftVelocity = step (lane.driftVelocity);
    return { lane.driftValue, lane.driftVelocity };
}

template <typename Settings, typename Apply>
bool GestureModulator::modulateLane (int laneIndex, int numLoops, Settings& settings, double beat, float dt,
                                     Apply&& apply) noexcept
{
    auto& lane = store.getLane (laneIndex);
    bool modulated = false;
    Offsets offsets;

    // The loops of a lane share its drift, advanced once per evaluation.
    for (int loop = 0; loop < numLoops; ++loop)
    {
        float x, y;
        if (! sampleLoop (lane, loop, beat, x, y))
            continue;

        // Drawn only once a loop has played, so an idle lane keeps its drift and uses no noise.
        // Both dots of a pad get the same offsets.
        if (! modulated)
            offsets = advanceDrift (lane, store.noiseState, dt);

        // Clamped after the sum, since drift can carry a value out of range: 0.9 + 0.4 becomes 1.
        apply (settings, loop, clamp01 (x + offsets.x), clamp01 (y + offsets.y));
        modulated = true;
    }

    return modulated;
}

bool GestureModulator::modulateVoice (VoiceParams& params, int slot, double beat, float dt) noexcept
{
    // Both results are stored before the || so that a playing send loop cannot skip the filter's.
    const auto sendOn = modulateLane (GestureLoopStore::faderLane (slot), voiceLoops, params, beat, dt,
                                      [] (VoiceParams& v, int, float, float y) { v.send = y; });

    const auto filterOn = modulateLane (GestureLoopStore::filterLane (slot), voiceLoops, params, beat, dt,
                                        [] (VoiceParams& v, int, float x, float y)
                                        {
                                            v.sky.cut = std::max (x, minCut);
                                            v.sky.peak = y;
                                        });

    return sendOn || filterOn;
}

void GestureModulator::processBlock (double beat, float blockSeconds, bool voiceLinked, bool chordLinked) noexcept
{
    // A lane that serves several channels is evaluated, and drifts, once for each of them.
    for (int channel = 0; channel < SynthEngine::numChannels; ++channel)
    {
        auto params = synth.getChannelParams (channel);
        const auto slot = VoiceSlot::ofSynthChannel (channel, voiceLinked, chordLinked);
        const auto modulated = modulateVoice (params, slot, beat, blockSeconds);
        // Called even when nothing played, so that the flag goes off in the block after a loop
        // stops.
        synth.setChannelOverride (channel, params, modulated);
    }

    auto space = synth.getReverbParams();
    const auto spaceOn = modulateLane (GestureLoopStore::spaceLane, padLoops, space, beat, blockSeconds,
                                       [] (SpaceSettings& s, int dot, float x, float y)
                                       {
                                           (dot == 0 ? s.preDelay : s.size) = x;
                                           (dot == 0 ? s.mix : s.damp) = y;
                                       });
    synth.setSpaceOverride (space, spaceOn);

    // Dot 0 drives time and mix, dot 1 feedback and age; when one dot has no playing loop, its two
    // values stay as published.
    auto delay = synth.getDelayParams();
    const auto delayOn = modulateLane (GestureLoopStore::delayLane, padLoops, delay, beat, blockSeconds,
                                       [] (DelaySettings& d, int dot, float x, float y)
                                       {
                                           (dot == 0 ? d.time : d.feedback) = x;
                                           (dot == 0 ? d.mix : d.age) = y;
                                       });
    synth.setDelayOverride (delay, delayOn);
}
}
