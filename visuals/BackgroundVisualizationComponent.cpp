/*
 * Moves the particles, polygon bursts and lane waveforms of the background and decides when they
 * are drawn again. A note feeds all three, as far as the configuration enables them: it stirs the
 * particles its lane already has, adds new ones and a burst, and kicks the lane's waveform. The
 * timer then advances everything by the measured time, drops what has died and marks the cached
 * image dirty while something is left. Hiding the component stops the timer and clears the
 * picture, and showing it starts the clock afresh. Random values come from one generator, so the
 * order of the draws affects the look.
 */
#include "visuals/BackgroundVisualizationComponent.h"

#include "processor/document/PatternModel.h"

#include <algorithm>
#include <cmath>

namespace Korvane
{
namespace
{
constexpr float pi = 3.14159f;
// The longest time one step may cover, in seconds: after a stall of two seconds things move on by
// 0.1 s instead of jumping.
constexpr float maxStep = 0.1f;
// Below this a waveform's level is set to 0, and the same limit decides whether a waveform still
// calls for repainting.
constexpr float fadedLevel = 0.01f;

std::uint32_t wallClockSeed()
{
    return (std::uint32_t) juce::Time::currentTimeMillis();
}

double highResolutionSeconds()
{
    return juce::Time::getMillisecondCounterHiRes() / 1000.0;
}
}

BackgroundVisualizationComponent::BackgroundVisualizationComponent (PatternModel& m)
    : BackgroundVisualizationComponent (m, wallClockSeed(), highResolutionSeconds)
{
}

BackgroundVisualizationComponent::BackgroundVisualizationComponent (PatternModel& m, std::uint32_t seed, Clock clockToUse)
    : model (m), clock (std::move (clockToUse)), random (seed)
{
    for (int lane = 0; lane < numColourLanes; ++lane)
    {
        LaneWaveform wave;
        wave.samples.assign (LaneWaveform::numSamples, 0.0f);
        wave.velocities.assign (LaneWaveform::numSamples, 0.0f);
        wave.colour = juce::Colour (model.getColourConfig (lane).colour).withAlpha ((juce::uint8) 0xB2);
        // Spreads the lines evenly: lanes 0 to 3 lie at 0.2, 0.4, 0.6 and 0.8 of the height.
        wave.yOffset = 0.2f + 0.6f * (float) lane / 3.0f;
        wave.lane = lane;
        // Added in lane order, because noteTriggered uses the lane number as the index.
        waveforms.push_back (std::move (wave));
    }

    lastTime = clock();
    startTimer (timerIntervalMs);
}

BackgroundVisualizationComponent::~BackgroundVisualizationComponent()
{
    // Stopped before the members are destroyed, so no callback can reach them half gone.
    stopTimer();
}

float BackgroundVisualizationComponent::nextRandom()
{
    // Takes the upper 24 of the 32 random bits and divides by 2 to the 24th. A float holds that
    // exactly, so the result is at least 0 and never rounds up to 1.
    return (float) (random() >> 8) * (1.0f / 16777216.0f);
}

float BackgroundVisualizationComponent::pitchOf (int lane, float y) const
{
    // The top of the canvas is the highest note: with a range of 36 to 84, y = 0.25 gives 36 + 48
    // × 0.75 = 72. The lane is clamped, but y is not.
    const auto& c = model.getColourConfig (juce::jlimit (0, numColourLanes - 1, lane));
    return (float) c.noteLow + (float) (c.noteHigh - c.noteLow) * (1.0f - y);
}

void BackgroundVisualizationComponent::setConfig (const VisualizationConfig& newConfig)
{
    config = newConfig;
    imageDirty = true;
    repaint();
}

void BackgroundVisualizationComponent::noteTriggered (int lane, float x, float y, float velocity, float loopPhase)
{
    if (! config.enabled || ! isVisible())
        return;

    const auto pitch = pitchOf (lane, y);

    if (config.showParticles)
    {
        // Runs before spawnParticles, so the new particles are not stirred by the note that
        // creates them.
        for (auto& p : particles)
        {
            if (p.lane != lane || p.life <= 0.0f)
                continue;

            // Excited and drawn towards the new note.
            p.energy = juce::jmin (1.0f, p.energy + 0.6f * velocity);
            const auto d = std::hypot (x - p.x, y - p.y);

            if (d > 0.01f)
            {
                // The added 0.1 softens the pull close to the note. At full velocity and a
                // distance of 0.3 the speed gained is 0.02 × 0.3 / 0.4 = 0.015.
                const auto k = 0.02f * velocity / (d + 0.1f);
                p.vx += k * (x - p.x);
                p.vy += k * (y - p.y);
            }
        }

        spawnParticles (lane, x, y, velocity, pitch);
    }

    if (config.showFractals)
        spawnFractalBurst (lane, x, y, velocity);

    // The lane is tested here because it indexes the waveforms directly; the colour and pitch
    // lookups clamp it instead.
    if (config.showWaveforms && lane >= 0 && lane < numColourLanes)
    {
        auto& wave = waveforms[(size_t) lane];
        wave.addImpulse (loopPhase, pitch, velocity * config.waveformIntensity);
        wave.level = juce::jmin (1.0f, wave.level + (0.6f * velocity + 0.4f) * config.waveformIntensity);
    }
}

void BackgroundVisualizationComponent::spawnParticles (int lane, float x, float y, float velocity, float pitch)
{
    if (particles.size() >= maxParticles)
        return;

    // Velocity 0.5 at intensity 1 gives 1 + 7 = 8 particles. The loop below tests the overall
    // limit again, so a spray may be cut short.
    const auto count = juce::jmin (20, 1 + (int) std::floor (15.0f * velocity * config.particleIntensity));
    const auto colour = juce::Colour (model.getColourConfig (juce::jlimit (0, numColourLanes - 1, lane)).colour).withAlpha ((juce::uint8) 0xCC);

    for (int i = 0; i < count && particles.size() < maxParticles; ++i)
    {
        // In this order: the stream of random values is part of the look.
        const auto angle = nextRandom() * pi * 2.0f;
        const auto speed = (0.5f + 0.5f * nextRandom()) * velocity * config.particleIntensity * 0.3f;
        const auto life = 1.0f + 2.0f * nextRandom();
        const auto size = (2.0f + 3.0f * nextRandom()) * velocity;
        // The values follow the field order of BackgroundParticle, so reordering its fields would
        // silently mix them up. Life is given twice, as the remaining and the full span, and
        // energy starts at its maximum.
        particles.push_back ({ x, y, std::cos (angle) * speed, std::sin (angle) * speed, life, life, size, colour, lane, pitch, 1.0f });
    }
}

void BackgroundVisualizationComponent::spawnFractalBurst (int lane, float x, float y, float velocity)
{
    // At the limit the new burst is dropped rather than an old one replaced, and no random value
    // is drawn.
    if (bursts.size() >= maxBursts)
        return;

    const auto pitch = pitchOf (lane, y);
    const auto p01 = juce::jlimit (0.0f, 1.0f, pitch / 127.0f);
    FractalBurst burst;
    burst.x = x;
    burst.y = y;
    burst.size = 0.12f + 0.2f * velocity;
    burst.rotation = nextRandom() * pi * 0.5f;
    // Notes above 64 turn one way, the others the opposite way.
    burst.rotationSpeed = (0.3f + 0.7f * velocity) * (pitch > 64.0f ? 1.0f : -1.0f);
    burst.growthRate = 1.5f + 1.5f * velocity;
    burst.life = burst.maxLife = 1.5f + velocity;
    burst.colour = juce::Colour (model.getColourConfig (juce::jlimit (0, numColourLanes - 1, lane)).colour).withAlpha ((juce::uint8) 0xD9);
    burst.depth = 3 + (int) std::floor (5.0f * config.fractalComplexity);
    burst.velocity = velocity;
    burst.pitch = pitch;
    burst.lane = lane;
    // From 3 branches at pitch 0 to 8 at 127; pitch 60 gives 3 + floor(2.36) = 5.
    burst.branches = 3 + (int) std::floor (5.0f * p01);
    burst.wobbleAmount = 0.3f * velocity;
    burst.wobbleRate = 1.0f + 4.0f * p01;
    bursts.push_back (burst);
}

void BackgroundVisualizationComponent::LaneWaveform::addImpulse (float phase, float pitch, float strength)
{
    const auto n = (int) velocities.size();

    if (n == 0)
        return;

    // With 120 samples, phase 0.5 lands on sample 59. The upper limit covers a phase of 1 or more.
    const auto centre = juce::jmin (n - 1, (int) std::floor ((float) (n - 1) * phase));
    auto amplitude = (strength + 0.4f) * 0.6f;

    if ((int) pitch % 2 == 0)
        amplitude = -amplitude;

    // Strength 0.6 at pitch 64 gives 0.6, negative because the pitch is even, then × 1.151, so
    // about -0.69.
    amplitude *= 1.0f + 0.3f * pitch / 127.0f;

    // The kick falls off linearly from full weight at the centre to 1/9 eight samples away. What
    // would lie past either end is dropped, not wrapped round.
    for (int offset = -8; offset <= 8; ++offset)
        if (const auto i = centre + offset; i >= 0 && i < n)
            velocities[(size_t) i] += (1.0f - (float) std::abs (offset) / 9.0f) * amplitude;
}

void BackgroundVisualizationComponent::LaneWaveform::update (float dt)
{
    const auto n = samples.size();

    if (n == 0)
        return;

    // Only whole samples are shifted and the remainder is carried over: steps of 0.033 s add 0.99
    // each, so the first shifts nothing and the second shifts one sample.
    for (scrollAccumulator += 30.0f * dt; scrollAccumulator >= 1.0f; scrollAccumulator -= 1.0f)
    {
        std::move (samples.begin() + 1, samples.end(), samples.begin());
        std::move (velocities.begin() + 1, velocities.end(), velocities.begin());
        // After the shift the last place still holds its old value; shrinking it lets the right
        // end settle instead of feeding in a constant.
        samples.back() *= 0.85f;
        velocities.back() *= 0.85f;
    }

    // One pass in place: the left neighbour has its new value already.
    for (size_t i = 0; i < n; ++i)
    {
        auto& y = samples[i];
        // One force pulls the sample back to rest and the others pull it towards its neighbours,
        // which makes a kick spread along the line.
        auto force = -4.0f * y;

        if (i > 0)
            force += 1.2f * (samples[i - 1] - y);

        if (i + 1 < n)
            force += 1.2f * (samples[i + 1] - y);

        // The velocity is updated before the position that uses it. The damping applies per step,
        // not per second, so a different timer interval would change how fast the wave settles.
        velocities[i] = (velocities[i] + force * dt) * 0.88f;
        y = juce::jlimit (-0.25f, 0.25f, y + velocities[i] * dt);
    }

    samples[0] *= 0.92f;
    velocities[0] *= 0.92f;
}

void BackgroundVisualizationComponent::timerCallback()
{
    // The clock is not read while disabled; the first step after enabling sees the whole gap,
    // which the limit below cuts to 0.1 s.
    if (! config.enabled)
        return;

    const auto now = clock();
    const auto dt = (float) juce::jlimit (0.0, (double) maxStep, now - lastTime);
    lastTime = now;
    phaseA += 0.1f * dt;
    phaseB += 0.15f * dt;

    updateParticles (dt);
    updateFractalBursts (dt);
    updateWaveforms (dt);

    const auto anyLevel = std::any_of (waveforms.begin(), waveforms.end(), [] (const LaneWaveform& w) { return w.level >= fadedLevel; });

    if (particles.empty() && bursts.empty() && ! anyLevel)
        return;

    imageDirty = true;
    repaint();
}

void BackgroundVisualizationComponent::updateParticles (float dt)
{
    for (auto& p : particles)
    {
        p.life -= dt;
        // Also a factor per step: full energy takes 56 steps, about 1.8 s at the timer's interval,
        // to fall under 0.01 and become 0.
        p.energy *= 0.92f;

        if (p.energy < 0.01f)
            p.energy = 0.0f;

        // The plain movement comes first, and the swirl is then taken from the moved position. The
        // pitch drift is slow: note 96 rises by 0.025 of the height a second.
        const auto x1 = p.x + p.vx * dt, y1 = p.y + p.vy * dt;
        p.x = x1 + std::sin ((x1 + phaseA) * pi * 2.0f) * 0.1f * dt;
        // Notes above 64 rise, lower ones sink.
        p.y = y1 + std::cos ((y1 + phaseB) * pi * 2.0f) * 0.1f * dt - (p.pitch - 64.0f) / 64.0f * 0.05f * dt;
        p.vx *= 0.98f;
        p.vy *= 0.98f;
    }

    // Removing the dead here is what frees places under maxParticles for later notes.
    particles.erase (std::remove_if (particles.begin(), particles.end(), [] (const BackgroundParticle& p) { return p.life <= 0.0f; }),
                     particles.end());
}

void BackgroundVisualizationComponent::updateFractalBursts (float dt)
{
    for (auto& b : bursts)
    {
        // A burst of velocity 1 grows by 3 a second, reaching full size in a third of a second,
        // well within its life.
        if (b.growth < 1.0f)
            b.growth = juce::jmin (1.0f, b.growth + b.growthRate * dt);

        b.rotation += b.rotationSpeed * dt;
        b.age += dt;
        // A burst fades faster as it ages.
        b.life -= (0.8f + 0.5f * (1.0f - b.life / b.maxLife)) * dt;
    }

    bursts.erase (std::remove_if (bursts.begin(), bursts.end(), [] (const FractalBurst& b) { return b.life <= 0.0f; }), bursts.end());
}

void BackgroundVisualizationComponent::updateWaveforms (float dt)
{
    for (auto& wave : waveforms)
    {
        wave.update (dt);
        // Fades far more slowly than the wave itself settles: from 1 it takes about 656 steps,
        // over 21 s, to reach 0, and repainting goes on until then.
        wave.level *= 0.993f;

        if (wave.level < fadedLevel)
            wave.level = 0.0f;
    }
}

void BackgroundVisualizationComponent::resized()
{
    imageDirty = true;
}

void BackgroundVisualizationComponent::visibilityChanged()
{
    if (! isVisible())
    {
        stopTimer();
        particles.clear();
        bursts.clear();

        // Only the levels are reset; the samples keep their shape and move on once the timer runs
        // again.
        for (auto& wave : waveforms)
            wave.level = 0.0f;

        imageDirty = true;
    }
    else if (! isTimerRunning())
    {
        // Restarting the clock keeps the hidden time out of the next step. The timer test leaves a
        // component that is already running undisturbed, as the constructor has started it.
        lastTime = clock();
        startTimer (timerIntervalMs);
    }
}
}
