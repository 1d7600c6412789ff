#pragma once

#include "processor/document/ColourLanes.h"
#include "visuals/VisualizationConfig.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <random>
#include <vector>

namespace Korvane
{
class PatternModel;

/** The software-drawn layer of the visual background, over the OpenGL background and under the
    canvas: four waveforms, one a lane, ripple where a note lands in its loop; polygon bursts and
    sprays of particles start at the hit plaxel, and lines join nearby particles of a lane. A
    33 ms timer moves everything and the layers are drawn into one cached image, redrawn only
    while something lives. It takes no input: the editor drives it with noteTriggered, and it
    paints whether or not the GL context is attached. Message thread only. */
class BackgroundVisualizationComponent : public juce::Component,
                                         public juce::Timer
{
public:
    struct BackgroundParticle
    {
        /** Position in 0..1 of the width and height, y down, and velocity in units a second. */
        float x = 0.0f, y = 0.0f, vx = 0.0f, vy = 0.0f;
        float life = 0.0f, maxLife = 0.0f;
        /** At zero energy the core dot is 3 × size pixels wide. */
        float size = 0.0f;
        juce::Colour colour;
        int lane = 0;
        float pitch = 0.0f;
        float energy = 0.0f;
    };

    struct FractalBurst
    {
        float x = 0.0f, y = 0.0f;
        /** A fraction of the width. */
        float size = 0.0f;
        float rotation = 0.0f, rotationSpeed = 0.0f;
        float growth = 0.0f, growthRate = 0.0f;
        float life = 0.0f, maxLife = 0.0f;
        juce::Colour colour;
        /** Nested polygons. */
        int depth = 0;
        float velocity = 0.0f, pitch = 0.0f;
        int lane = 0, branches = 0;
        float wobbleAmount = 0.0f, wobbleRate = 0.0f, age = 0.0f;
    };

    /** One lane's wave: displacements that scroll left at 30 samples a second and settle like
        a string. */
    struct LaneWaveform
    {
        static constexpr int numSamples = 120;

        std::vector<float> samples, velocities;
        float scrollAccumulator = 0.0f;
        juce::Colour colour;
        float level = 0.0f;
        /** The wave's line as a fraction of the height. */
        float yOffset = 0.0f;
        int lane = 0;

        /** Kicks the velocities around the loop phase's sample, downwards for an even pitch. */
        void addImpulse (float phase, float pitch, float strength);
        /** Scrolls, then one spring pass. */
        void update (float dt);
    };

    /** Seconds of a steady clock. */
    using Clock = std::function<double()>;

    static constexpr int timerIntervalMs = 33;
    static constexpr size_t maxParticles = 250, maxBursts = 20, connectedParticles = 100;

    /** Seeded from the wall clock, timed by the high-resolution counter. */
    explicit BackgroundVisualizationComponent (PatternModel& model);
    /** For tests: a given seed and clock. */
    BackgroundVisualizationComponent (PatternModel& model, std::uint32_t seed, Clock clock);
    ~BackgroundVisualizationComponent() override;

    /** A note of the lane was hit on a plaxel centred at (x, y) of the canvas plane (y 0 at the
        top), at the loop phase of the lane's playhead; nothing happens unless the layer is
        enabled and visible. */
    void noteTriggered (int lane, float x, float y, float velocity, float loopPhase);
    /** Copies the record, marks the picture dirty and repaints. */
    void setConfig (const VisualizationConfig& newConfig);

    /** The 33 ms step: moves everything on and repaints while something lives. */
    void timerCallback() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;

    const std::vector<BackgroundParticle>& getParticles() const noexcept { return particles; }
    const std::vector<FractalBurst>& getBursts() const noexcept { return bursts; }
    const std::vector<LaneWaveform>& getWaveforms() const noexcept { return waveforms; }

    /** How many corners a burst's polygon has at a level: a near-circle of 32 where the table
        has none, the burst's branches on levels 0 and 1. */
    static int fractalVertexCount (int lane, int level, int branches) noexcept;
    /** The corners of a burst's polygon at a level, in pixels of a layer of that size. */
    static std::vector<juce::Point<float>> burstPolygon (const FractalBurst& burst, int level, float width, float height);
    const VisualizationConfig& getConfig() const noexcept { return config; }

private:
    float nextRandom();
    float pitchOf (int lane, float y) const;
    void spawnParticles (int lane, float x, float y, float velocity, float pitch);
    void spawnFractalBurst (int lane, float x, float y, float velocity);
    void updateParticles (float dt);
    void updateFractalBursts (float dt);
    void updateWaveforms (float dt);
    void drawWaveforms (juce::Graphics&, float w, float h) const;
    void drawFractalBursts (juce::Graphics&, float w, float h) const;
    void drawParticles (juce::Graphics&, float w, float h) const;
    void drawConnections (juce::Graphics&, float w, float h) const;

    PatternModel& model;
    VisualizationConfig config;
    std::vector<BackgroundParticle> particles;
    std::vector<FractalBurst> bursts;
    std::vector<LaneWaveform> waveforms;
    float phaseA = 0.0f, phaseB = 0.0f;
    Clock clock;
    double lastTime = 0.0;
    juce::Image cachedImage;
    bool imageDirty = true;
    std::mt19937 random;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackgroundVisualizationComponent)
};
}
