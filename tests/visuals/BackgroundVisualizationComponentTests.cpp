/*
 * Drives the background layer by hand and checks the state and pixels that result. Each test
 * triggers notes, steps a fake clock through timerCallback, then reads particles, bursts and
 * waveforms back or paints the layer into an image. The layer, its pattern model and the clock
 * live together in one fixture, so timing depends on the test alone and not on the message loop.
 * Notes count only while the layer is visible and enabled, which is why the fixture shows it
 * before any test begins. Expected numbers follow from the default config unless a test passes its
 * own.
 */
#include "processor/document/PatternModel.h"
#include "support/RepaintCounter.h"
#include "visuals/BackgroundVisualizationComponent.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using Korvane::BackgroundVisualizationComponent;

namespace
{
constexpr int width = 920, height = 523;

/** The layer on a seeded generator and a clock that only the test moves, shown at the canvas's
    size; ticks step the clock 33 ms each. */
struct Layer
{
    explicit Layer (Korvane::VisualizationConfig config = {})
    {
        layer.setConfig (config);
        layer.setBounds (0, 0, width, height);
        // A hidden layer ignores notes, so without this the tests would find no particles, bursts
        // or wave kicks.
        layer.setVisible (true);
    }

    void ticks (int count)
    {
        for (int i = 0; i < count; ++i)
        {
            // The clock moves before the callback, so the tick sees 33 ms gone by; the other way
            // round the first tick after a note would see no time pass.
            now += 0.033;
            layer.timerCallback();
        }
    }

    /** The layer painted into an image of its size. */
    juce::Image render()
    {
        // The image starts cleared to transparent, so a pixel with any alpha at all was painted by
        // the layer.
        juce::Image image (juce::Image::ARGB, width, height, true);
        juce::Graphics g (image);
        layer.paint (g);
        return image;
    }

    // The order of these members matters: the layer is built from the model and from a clock that
    // reads now, so both must exist before it and outlive it.
    Korvane::PatternModel model;
    double now = 100.0;
    BackgroundVisualizationComponent layer { model, 12345u, [this] { return now; } };
};

// Picks which kinds of shape are shown and leaves every other setting at its default, so
// intensities and complexity stay those of a plain config.
Korvane::VisualizationConfig only (bool particles, bool fractals, bool waveforms, bool connections = false)
{
    Korvane::VisualizationConfig config;
    config.showParticles = particles;
    config.showFractals = fractals;
    config.showWaveforms = waveforms;
    config.showConnections = connections;
    return config;
}

int paintedPixels (const juce::Image& image)
{
    int count = 0;

    // Counts even the faintest pixel, so a result of 0 means that nothing visible was drawn
    // anywhere.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            count += image.getPixelAt (x, y).getAlpha() > 0 ? 1 : 0;

    return count;
}
}

TEST (BackgroundVisualization, ANoteSpraysParticlesByItsVelocityUpToTheCaps)
{
    auto full = only (true, true, true);
    // At full intensity a note of velocity 1 gives 16 particles and one of 0.3 gives 5, the step
    // sizes that the cap of 250 is reached with below.
    full.particleIntensity = 1.0f;
    Layer l (full);

    l.layer.noteTriggered (0, 0.5f, 0.5f, 1.0f, 0.0f);
    EXPECT_EQ (l.layer.getParticles().size(), 16u);
    EXPECT_EQ (l.layer.getBursts().size(), 1u);

    for (int i = 0; i < 14; ++i)
        l.layer.noteTriggered (1, 0.2f, 0.2f, 1.0f, 0.0f);

    // 15 notes of 16 make 240; one of 5 more leaves 245, and the next adds only 5.
    l.layer.noteTriggered (2, 0.2f, 0.2f, 0.3f, 0.0f);
    ASSERT_EQ (l.layer.getParticles().size(), 245u);
    l.layer.noteTriggered (2, 0.2f, 0.2f, 1.0f, 0.0f);
    EXPECT_EQ (l.layer.getParticles().size(), 250u);
    l.layer.noteTriggered (2, 0.2f, 0.2f, 1.0f, 0.0f);
    EXPECT_EQ (l.layer.getParticles().size(), 250u);

    // Eighteen notes have each made a burst by now, so two of these ten fill the list to 20 and
    // the other eight add none.
    for (int i = 0; i < 10; ++i)
        l.layer.noteTriggered (3, 0.7f, 0.7f, 1.0f, 0.0f);

    EXPECT_EQ (l.layer.getBursts().size(), 20u) << "the 21st burst is not made";

    // A silent note: one particle that paints nothing.
    Layer silent (only (true, false, false));
    silent.layer.noteTriggered (1, 0.5f, 0.5f, 0.0f, 0.0f);
    ASSERT_EQ (silent.layer.getParticles().size(), 1u);
    EXPECT_EQ (silent.layer.getParticles()[0].size, 0.0f);
    EXPECT_EQ (paintedPixels (silent.render()), 0);
}

TEST (BackgroundVisualization, ABurstTakesItsPitchFromWhereTheNoteLandsInTheLanesRange)
{
    Layer l;
    auto lane = l.model.getColourConfig (1);
    lane.noteLow = 48;
    lane.noteHigh = 84;
    l.model.setColourConfig (1, lane);

    // The third argument runs down the lane's range: 0 is its top, noteHigh 84, and 1 its bottom,
    // noteLow 48. The range has to be in the model before the note, since the burst takes its
    // pitch as it is made.
    l.layer.noteTriggered (1, 0.4f, 0.0f, 1.0f, 0.0f);
    l.layer.noteTriggered (1, 0.4f, 1.0f, 0.5f, 0.0f);
    ASSERT_EQ (l.layer.getBursts().size(), 2u);

    const auto& top = l.layer.getBursts()[0];
    EXPECT_FLOAT_EQ (top.pitch, 84.0f);
    EXPECT_GT (top.rotationSpeed, 0.0f);
    EXPECT_EQ (top.branches, 6);
    EXPECT_EQ (top.depth, 5) << "complexity 0.5";
    EXPECT_FLOAT_EQ (top.size, 0.32f);
    EXPECT_FLOAT_EQ (top.maxLife, 2.5f);

    const auto& bottom = l.layer.getBursts()[1];
    EXPECT_FLOAT_EQ (bottom.pitch, 48.0f);
    EXPECT_LT (bottom.rotationSpeed, 0.0f) << "at or below 64 it turns the other way";
    EXPECT_EQ (bottom.branches, 4);
    EXPECT_EQ (l.layer.getParticles()[0].pitch, 84.0f);
}

TEST (BackgroundVisualization, ImpulsesKickTheWaveAroundTheLoopPhaseAndTheLevelRises)
{
    Layer l;
    const float offsets[] = { 0.2f, 0.4f, 0.6f, 0.8f };

    for (size_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ (l.layer.getWaveforms()[i].yOffset, offsets[i]) << i;

    struct Case
    {
        float phase;
        int centre;
    };

    // Phase 0.5 falls between two samples, as 0.5 × 119 is 59.5, and takes the lower one. Phases 0
    // and 1 put the centre on the first and last sample, where half of the kick has no room.
    for (const auto& c : { Case { 0.5f, 59 }, Case { 1.0f, 119 }, Case { 0.0f, 0 } })
    {
        // A copy, so each case starts from a wave at rest and the layer's own wave stays
        // untouched.
        auto wave = l.layer.getWaveforms()[0];
        wave.addImpulse (c.phase, 84.0f, 0.8f);
        const auto top = -0.8628661f; // (0.8 + 0.4) × 0.6 × (1 + 0.3 × 84 / 127), even: down

        for (int i = 0; i < BackgroundVisualizationComponent::LaneWaveform::numSamples; ++i)
        {
            const auto offset = std::abs (i - c.centre);
            // The kick falls off in a straight line: full at the centre, 1/9 of it eight samples
            // away, nothing from nine on. For a centre at 0 the last samples are expected to be 0
            // as well, so the kick does not wrap around the ends.
            const auto expected = offset > 8 ? 0.0f : (1.0f - (float) offset / 9.0f) * top;
            ASSERT_NEAR (wave.velocities[(size_t) i], expected, 1.0e-6f) << "phase " << c.phase << ", sample " << i;
            ASSERT_EQ (wave.samples[(size_t) i], 0.0f) << "the impulse goes into the velocities";
        }
    }

    auto odd = l.layer.getWaveforms()[0];
    odd.addImpulse (0.5f, 83.0f, 0.8f);
    EXPECT_GT (odd.velocities[59], 0.0f) << "an odd pitch kicks upwards";

    // A note on the default range (48..84) at the top: pitch 84, strength 1 × 0.8.
    l.layer.noteTriggered (2, 0.3f, 0.0f, 1.0f, 0.5f);
    EXPECT_NEAR (l.layer.getWaveforms()[2].velocities[59], -0.8628661f, 1.0e-6f);
    EXPECT_FLOAT_EQ (l.layer.getWaveforms()[2].level, 0.8f);
    EXPECT_EQ (l.layer.getWaveforms()[1].level, 0.0f) << "only the note's lane";
}

TEST (BackgroundVisualization, TheWaveScrollsLeftAndSettles)
{
    Layer l;
    l.layer.noteTriggered (0, 0.5f, 0.0f, 1.0f, 0.5f);

    // At 30 samples a second the kick at sample 59 has moved 30 samples left after a second.
    l.ticks (30);
    const auto& wave = l.layer.getWaveforms()[0];
    // Pitch 84 is even and kicks downwards, so the lowest sample marks where the kick has got to.
    const auto deepest = std::min_element (wave.samples.begin(), wave.samples.end()) - wave.samples.begin();
    // Thirty ticks of 33 ms are 0.99 s, which at 30 samples a second is 29.7 samples: from 59 to
    // about 29.3. The tolerance of 3 leaves room for the shape to spread as it moves.
    EXPECT_NEAR ((double) deepest, 59.0 - 30.0 * 0.99, 3.0);
    EXPECT_LT (wave.samples[(size_t) deepest], -0.01f);

    for (const auto v : wave.samples)
        ASSERT_LE (std::abs (v), 0.25f);

    // The level shrinks by the factor 0.993 on each tick, here from 0.8 to about 0.65.
    EXPECT_NEAR (wave.level, 0.8f * std::pow (0.993f, 30.0f), 1.0e-5f);
}

TEST (BackgroundVisualization, ConnectionsNeedTheParticlesAndHidingDropsEverything)
{
    Layer none (only (false, false, false, true));
    none.layer.noteTriggered (0, 0.5f, 0.5f, 1.0f, 0.0f);
    none.ticks (3);
    EXPECT_EQ (paintedPixels (none.render()), 0) << "no particles shown, so no connections";

    Layer l;
    l.layer.noteTriggered (0, 0.5f, 0.5f, 1.0f, 0.3f);
    l.ticks (5);
    ASSERT_FALSE (l.layer.getParticles().empty());
    EXPECT_GT (paintedPixels (l.render()), 0);

    l.layer.setVisible (false);
    EXPECT_TRUE (l.layer.getParticles().empty());
    EXPECT_TRUE (l.layer.getBursts().empty());

    for (const auto& wave : l.layer.getWaveforms())
        EXPECT_EQ (wave.level, 0.0f);

    l.layer.noteTriggered (0, 0.5f, 0.5f, 1.0f, 0.3f);
    EXPECT_TRUE (l.layer.getParticles().empty()) << "a hidden layer ignores notes";

    // Shown again a minute later: the first tick steps 33 ms, not the minute.
    l.now += 60.0;
    l.layer.setVisible (true);
    l.layer.noteTriggered (0, 0.5f, 0.5f, 1.0f, 0.3f);
    const auto life = l.layer.getParticles()[0].life;
    l.ticks (1);
    EXPECT_NEAR (l.layer.getParticles()[0].life, life - 0.033f, 1.0e-5f);
}

TEST (BackgroundVisualization, WhenOffItKeepsItsStateAndDrawsNothing)
{
    Layer l;
    l.layer.noteTriggered (1, 0.5f, 0.5f, 1.0f, 0.3f);
    l.ticks (2);
    // A copy taken before switching off, to hold the later state against.
    const auto particles = l.layer.getParticles();

    auto off = Korvane::VisualizationConfig();
    off.enabled = false;
    l.layer.setConfig (off);
    // These ticks move the clock by 0.66 s while the layer stands still. Unlike hiding, switching
    // off neither clears the shapes nor restarts the timing, so the gap is still there for the
    // first tick after it comes back.
    l.ticks (20);
    l.layer.noteTriggered (1, 0.2f, 0.2f, 1.0f, 0.3f);
    ASSERT_EQ (l.layer.getParticles().size(), particles.size());
    EXPECT_EQ (l.layer.getParticles()[0].life, particles[0].life) << "nothing moved";
    EXPECT_EQ (paintedPixels (l.render()), 0);

    // Switched on again, the first tick takes the 0.1 s cap for the time it was off.
    l.layer.setConfig ({});
    l.ticks (1);
    EXPECT_NEAR (l.layer.getParticles()[0].life, particles[0].life - 0.1f, 1.0e-5f);
}

TEST (BackgroundVisualization, TicksStopRepaintingOnceEverythingHasDiedAndNewColoursReachOnlyNewShapes)
{
    Layer l;
    auto& repaints = plaxels::test::countRepaints (l.layer);
    l.layer.noteTriggered (0, 0.5f, 0.5f, 1.0f, 0.3f);
    l.ticks (10);
    EXPECT_EQ (repaints.count, 10);

    // Bursts live at most 2.5 s, particles 3 s, and a level of 0.8 falls below 0.01 in 624 ticks.
    int ticks = 0;

    // The wave's level decides how long this runs, as the last particle is gone after about 91
    // ticks. The level must end at exactly 0 and not just come close, or the loop would only stop
    // at its limit of 2000.
    while ((! l.layer.getParticles().empty() || ! l.layer.getBursts().empty() || l.layer.getWaveforms()[0].level > 0.0f) && ticks < 2000)
    {
        l.ticks (1);
        ++ticks;
    }

    EXPECT_GT (ticks, 600);
    repaints.count = 0;
    l.ticks (50);
    EXPECT_EQ (repaints.count, 0);

    const auto waveColour = l.layer.getWaveforms()[0].colour;
    auto lane = l.model.getColourConfig (0);
    lane.colour = 0xFF20C040;
    l.model.setColourConfig (0, lane);
    l.layer.noteTriggered (0, 0.5f, 0.5f, 1.0f, 0.3f);

    // New shapes read the model's colour when the note arrives and put their own alpha in place of
    // its 0xFF: 0xCC for particles, which is 0.8 of 255, and 0xD9 for bursts, about 0.85.
    EXPECT_EQ (l.layer.getParticles()[0].colour, juce::Colour (0xCC20C040));
    EXPECT_EQ (l.layer.getBursts()[0].colour, juce::Colour (0xD920C040));
    EXPECT_EQ (l.layer.getWaveforms()[0].colour, waveColour) << "the waves keep the colours the layer was built with";
    EXPECT_EQ (waveColour.getAlpha(), 0xB2);
}

TEST (BackgroundVisualization, ABurstsPolygonsCentreOnItAndTheWaveIsStrokedThreeTimesAlongItsLine)
{
    Layer bursts (only (false, true, false));
    bursts.layer.noteTriggered (0, 0.5f, 0.5f, 0.5f, 0.0f);
    // Fifteen ticks are about half a second, enough for the burst to reach full growth, so the
    // radii below need no growth factor.
    bursts.ticks (15);
    const auto& burst = bursts.layer.getBursts()[0];
    ASSERT_FLOAT_EQ (burst.growth, 1.0f);
    ASSERT_EQ (burst.depth, 5);

    // Lane 0: level 0 has the burst's branches, level 1 a near-circle, level 2 three corners;
    // each corner lies half the level's radius from the centre, give or take the wobble.
    for (const auto& [level, corners] : { std::pair { 0, burst.branches }, { 1, 32 }, { 2, 3 } })
    {
        const auto polygon = BackgroundVisualizationComponent::burstPolygon (burst, level, (float) width, (float) height);
        ASSERT_EQ ((int) polygon.size(), corners) << level;
        // The level as a fraction of the deepest one, 4 at depth 5. The radius factor 1.5t + 0.3
        // is then 0.3 for level 0, 0.675 for level 1 and 1.05 for level 2.
        const auto t = (float) level / 4.0f;
        const auto halfRadius = (1.5f * t + 0.3f) * burst.size * (float) width / 2.0f;

        for (const auto& p : polygon)
        {
            // The note was placed at 0.5, 0.5, which is 460, 261.5 on a canvas of 920 × 523.
            const auto d = p.getDistanceFrom ({ 460.0f, 261.5f });
            EXPECT_GT (d, 0.75f * halfRadius) << level;
            EXPECT_LT (d, 1.25f * halfRadius) << level;
        }
    }

    EXPECT_EQ (BackgroundVisualizationComponent::fractalVertexCount (0, 1, 5), 32) << "a 0 in the table";
    EXPECT_EQ (BackgroundVisualizationComponent::fractalVertexCount (3, 7, 8), 4) << "level 7 is level 1 of the next six";
    EXPECT_EQ (BackgroundVisualizationComponent::fractalVertexCount (9, 2, 8), 6) << "lanes clamp to 0..3";

    const auto shown = bursts.render();
    const auto level0 = BackgroundVisualizationComponent::burstPolygon (burst, 0, (float) width, (float) height);

    for (const auto& corner : level0)
        EXPECT_GT (shown.getPixelAt ((int) corner.x, (int) corner.y).getAlpha(), 40) << "a dot on the corner " << corner.toString();


    // A wave right after its note is still flat: its line at 0.2 of the height, from a stroke of
    // width 10 under one of 4 under one of 2.
    Layer waves (only (false, false, true));
    waves.layer.noteTriggered (0, 0.5f, 0.5f, 1.0f, 0.5f);
    const auto image = waves.render();
    const auto alphaAt = [&image] (float y) { return image.getPixelAt (460, (int) std::floor (y)).getAlpha(); };
    const auto line = 0.2f * (float) height;
    // The line lies at y = 104.6, so the strokes reach 1, 2 and 5 pixels to either side of it. Row
    // 104 is under all three, row 106 under the two wider ones and row 108 under the widest alone.
    // Rows 110 and 98, checked below, lie just outside its span of 99.6 to 109.6.
    const auto inner = alphaAt (line), middle = alphaAt (line + 1.5f), outer = alphaAt (line + 3.5f);

    EXPECT_GT (inner, middle);
    EXPECT_GT (middle, outer);
    EXPECT_GT (outer, 0);
    EXPECT_EQ (alphaAt (line + 6.0f), 0);
    EXPECT_EQ (alphaAt (line - 6.0f), 0);

    const auto c = image.getPixelAt (460, (int) line);
    EXPECT_EQ (c.getGreen(), 0) << "lane 0's magenta";
    EXPECT_NEAR (c.getRed(), c.getBlue(), 1);
}
