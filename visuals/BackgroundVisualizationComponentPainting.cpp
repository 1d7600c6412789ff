/*
 * Draws the background from waveform, burst and particle data into a cached image, then copies
 * that image to the screen. The picture is rebuilt only when it is marked dirty or no longer fits
 * the component's size, so other repaints cost one image copy. In a rebuild, later layers cover
 * earlier ones: waveforms, bursts, particles, then the lines between particles. Positions are
 * fractions of the component, scaled here by its width and height, while burst sizes scale with
 * the width alone so that they are not stretched.
 */
#include "visuals/BackgroundVisualizationComponent.h"

#include <cmath>

namespace Korvane
{
namespace
{
constexpr float pi = 3.14159f;
constexpr int circleVertices = 32;

/** A burst polygon's corners by lane and level (mod 6); 0 draws a near-circle. */
constexpr int vertexTable[numColourLanes][6] = { { 4, 0, 3, 6, 5, 0 }, { 3, 5, 0, 4, 6, 3 }, { 6, 3, 4, 0, 5, 6 }, { 5, 4, 6, 3, 0, 5 } };
}

// At levels 0 and 1 the table only chooses between a near-circle and the burst's own branch count;
// from level 2 on its entry is the corner count. In lane 0 with 5 branches, levels 0, 1 and 2 give
// 5, 32 and 3. No result exceeds 32.
int BackgroundVisualizationComponent::fractalVertexCount (int lane, int level, int branches) noexcept
{
    // The second modulo lifts the negative remainder that C++ gives for a negative level: -1
    // becomes 5, inside the row.
    const auto entry = vertexTable[juce::jlimit (0, numColourLanes - 1, lane)][((level % 6) + 6) % 6];

    if (entry == 0)
        return circleVertices;

    return juce::jmin (circleVertices, level < 2 ? branches : entry);
}

std::vector<juce::Point<float>> BackgroundVisualizationComponent::burstPolygon (const FractalBurst& b, int level, float w, float h)
{
    // Runs from 0 at the first level to 1 at the last; the jmax keeps a depth of 1 from dividing
    // by zero.
    const auto t = (float) level / (float) juce::jmax (1, b.depth - 1);
    const auto radius = (1.5f * t + 0.3f) * b.size * b.growth * w;
    // Odd levels turn the other way, and the last level turns 1.5 times as far as the first.
    const auto angle = (1.0f + 0.5f * t) * b.rotation * (level % 2 == 1 ? -1.0f : 1.0f);
    const auto lifeRatio = juce::jmax (0.0f, b.life / b.maxLife);
    const auto corners = fractalVertexCount (b.lane, level, b.branches);
    // The value halved here is a full width: a fully grown burst of size 0.1 in 1000 pixels spans
    // 30 pixels at level 0 and 180 at the last level.
    const auto r = radius / 2.0f;
    // The wobble weakens to 0.4 of its strength at the last level, and dies away over the second
    // half of the burst's life: with a quarter left it is halved.
    const auto amp = (1.0f - 0.6f * t) * b.wobbleAmount * juce::jmin (1.0f, 2.0f * lifeRatio);
    const auto e = b.age * b.wobbleRate;
    const juce::Point<float> centre (b.x * w, b.y * h);
    std::vector<juce::Point<float>> vertices;

    for (int i = 0; i < corners; ++i)
    {
        const auto base = (float) i / (float) corners * pi * 2.0f;
        // Shifts the phase from corner to corner, so that neighbours wobble out of step and the
        // outline bends instead of just moving.
        const auto ph = 1.618f * (float) i;
        const auto dx = std::cos (base) * r + std::sin (e + ph) * amp * r * std::sin (0.5f * b.age + 0.5f * (float) level);
        const auto dy = std::sin (base) * r + std::cos (1.3f * e + 0.7f * ph) * amp * r * std::cos (0.7f * b.age + 0.5f * (float) level);
        vertices.emplace_back (centre.x + dx * std::cos (angle) - dy * std::sin (angle), centre.y + dy * std::cos (angle) + dx * std::sin (angle));
    }

    return vertices;
}

void BackgroundVisualizationComponent::paint (juce::Graphics& g)
{
    if (! config.enabled || getWidth() <= 0 || getHeight() <= 0)
        return;

    if (imageDirty || ! cachedImage.isValid() || cachedImage.getWidth() != getWidth() || cachedImage.getHeight() != getHeight())
    {
        // An image of the right size is reused, but has to be emptied first, since the layers are
        // blended onto whatever it holds.
        if (cachedImage.isValid() && cachedImage.getWidth() == getWidth() && cachedImage.getHeight() == getHeight())
            cachedImage.clear (cachedImage.getBounds());
        else
            cachedImage = juce::Image (juce::Image::ARGB, getWidth(), getHeight(), true);

        juce::Graphics layer (cachedImage);
        const auto w = (float) getWidth(), h = (float) getHeight();

        if (config.showWaveforms)
            drawWaveforms (layer, w, h);

        if (config.showFractals)
            drawFractalBursts (layer, w, h);

        if (config.showParticles)
        {
            drawParticles (layer, w, h);

            if (config.showConnections)
                drawConnections (layer, w, h);
        }

        imageDirty = false;
    }

    g.drawImageAt (cachedImage, 0, 0);
}

void BackgroundVisualizationComponent::drawWaveforms (juce::Graphics& g, float w, float h) const
{
    for (const auto& wave : waveforms)
    {
        const auto n = wave.samples.size();

        if (wave.level < 0.01f || n < 4)
            continue;

        const auto point = [&] (size_t i)
        {
            return juce::Point<float> ((float) i * w / (float) (n - 1), (wave.samples[i] + wave.yOffset) * h);
        };

        juce::Path path;
        path.startNewSubPath (point (0));
        path.lineTo (point (1));

        // Each curve bends towards one sample and ends halfway to the next, which joins the pieces
        // without a kink. With 4 samples across 300 pixels the joins lie at x = 150 and 250, and
        // the closing line runs on to the last sample at 300.
        for (size_t i = 2; i < n; ++i)
        {
            const auto control = point (i - 1);
            path.quadraticTo (control, (control + point (i)) * 0.5f);
        }

        path.lineTo (point (n - 1));

        const auto alpha = juce::jmin (1.0f, config.waveformIntensity * wave.level * config.opacity);

        if (alpha < 0.01f)
            continue;

        // Strokes the same path from wide and faint to thin and bright, which builds up a glow.
        for (const auto& [share, thickness] : { std::pair { 0.25f, 10.0f }, { 0.5f, 4.0f }, { 1.0f, 2.0f } })
        {
            g.setColour (wave.colour.withAlpha (share * alpha));
            g.strokePath (path, juce::PathStrokeType (thickness, juce::PathStrokeType::mitered, juce::PathStrokeType::butt));
        }
    }
}

void BackgroundVisualizationComponent::drawFractalBursts (juce::Graphics& g, float w, float h) const
{
    for (const auto& b : bursts)
    {
        if (b.growth < 0.01f)
            continue;

        const auto lifeRatio = juce::jmax (0.0f, b.life / b.maxLife);
        // Full strength is reached at a third of the growth and then fades with life: growth 0.2
        // with half the life left gives 0.6 * 0.5 = 0.3 before opacity.
        const auto alpha = juce::jmin (1.0f, 3.0f * b.growth) * lifeRatio * config.opacity;

        if (alpha < 0.01f)
            continue;

        for (int k = 0; k < b.depth; ++k)
        {
            const auto t = (float) k / (float) juce::jmax (1, b.depth - 1);

            // The left side is the width burstPolygon computes, so the two formulas must change
            // together. Levels under 2 pixels wide are left out.
            if ((1.5f * t + 0.3f) * b.size * b.growth * w < 2.0f)
                continue;

            const auto levelAlpha = (1.0f - 0.5f * t) * alpha;
            const auto colour = b.colour.withMultipliedBrightness (1.0f - 0.3f * t);
            const auto vertices = burstPolygon (b, k, w, h);
            const auto corners = (int) vertices.size();
            juce::Path polygon;

            for (const auto& v : vertices)
                polygon.isEmpty() ? polygon.startNewSubPath (v) : polygon.lineTo (v);

            polygon.closeSubPath();

            const auto stroke = juce::jmax (1.0f, (3.0f - 1.5f * t) * b.velocity);
            g.setColour (colour.withAlpha (juce::jmin (1.0f, 0.35f * levelAlpha)));
            g.strokePath (polygon, juce::PathStrokeType (4.0f * stroke));
            g.setColour (colour.withAlpha (juce::jmin (1.0f, 0.9f * levelAlpha)));
            g.strokePath (polygon, juce::PathStrokeType (stroke));

            // The limit of 6 corners keeps the dots off the near-circles, where 32 of them would
            // crowd the line.
            if (k < 2 && levelAlpha > 0.1f && corners <= 6)
            {
                g.setColour (colour.brighter (0.4f).withAlpha (juce::jmin (1.0f, 0.8f * levelAlpha)));

                for (const auto& v : vertices)
                    g.fillEllipse (v.x - 2.5f * stroke, v.y - 2.5f * stroke, 5.0f * stroke, 5.0f * stroke);
            }

            // Integer division limits these lines to the first half of the levels: a depth of 5
            // gives levels 0 and 1, a depth of 1 none. Four corners are joined as 0-2 and 1-3; a
            // triangle has no diagonals.
            if (k < b.depth / 2 && levelAlpha > 0.1f && corners >= 4)
            {
                g.setColour (colour.withAlpha (juce::jmin (1.0f, 0.5f * levelAlpha)));

                for (int i = 0; i < corners / 2; ++i)
                    g.drawLine ({ vertices[(size_t) i], vertices[(size_t) (i + corners / 2)] }, 0.5f * stroke);
            }
        }
    }
}

void BackgroundVisualizationComponent::drawParticles (juce::Graphics& g, float w, float h) const
{
    for (const auto& p : particles)
    {
        const auto e = p.energy;
        // The square root keeps a particle bright for longer: with a quarter of its life left it
        // still has half its strength. Energy adds to that without being scaled by opacity.
        const auto alpha = juce::jmin (1.0f, std::sqrt (p.life / p.maxLife) * config.opacity + 0.4f * e);

        if (alpha < 0.01f)
            continue;

        const auto diameter = (1.0f + 0.8f * e) * 3.0f * p.size;
        const juce::Point<float> centre (p.x * w, p.y * h);
        const auto colour = e > 0.1f ? p.colour.interpolatedWith (juce::Colours::white, 0.3f * e) : p.colour;

        g.setColour (colour.withAlpha (0.6f * alpha));
        g.fillEllipse (juce::Rectangle<float> (3.0f * diameter, 3.0f * diameter).withCentre (centre));
        g.setColour (colour.withAlpha (alpha));
        g.fillEllipse (juce::Rectangle<float> (diameter, diameter).withCentre (centre));
    }
}

void BackgroundVisualizationComponent::drawConnections (juce::Graphics& g, float w, float h) const
{
    // The loops compare particles pair by pair, so the work grows with the square of this count,
    // and the cap bounds it.
    const auto count = juce::jmin (connectedParticles, particles.size());

    for (size_t i = 0; i < count; ++i)
    {
        const auto& p = particles[i];
        const auto pRatio = p.life / p.maxLife;

        if (pRatio < 0.1f)
            continue;

        for (size_t j = i + 1; j < count; ++j)
        {
            const auto& q = particles[j];

            if (q.lane != p.lane)
                continue;

            const auto dx = q.x - p.x, dy = q.y - p.y;
            const auto d2 = dx * dx + dy * dy;

            // 0.0225 is 0.15 squared, so distant pairs drop out without a square root. The
            // distance is in fractions of the component, not pixels.
            if (d2 >= 0.0225f)
                continue;

            const auto d = std::sqrt (d2);
            // The line fades to nothing at the 0.15 limit and follows the particle with less life
            // left: 0.075 apart at full life gives 0.5 * 0.3 = 0.15 before opacity.
            g.setColour (p.colour.withAlpha ((1.0f - d / 0.15f) * 0.3f * juce::jmin (q.life / q.maxLife, pRatio) * config.opacity));
            g.drawLine (p.x * w, p.y * h, q.x * w, q.y * h, 1.0f);
        }
    }
}
}
