#include "sound/KitFaces.h"

#include <gtest/gtest.h>

namespace
{
using Korvane::KitParameters;

KitParameters kitOf (float attack, float decay, bool gated)
{
    KitParameters kit;
    kit.attack = attack;
    kit.decay = decay;
    kit.gatePlaxel = gated;
    return kit;
}

HitInfo hitAt (float sinceHit, float sinceRelease = -1.0f)
{
    HitInfo hit;
    hit.msSinceHit = sinceHit;
    hit.msSinceRelease = sinceRelease;
    return hit;
}

/** A face painted white over black into an image of the area's size at the origin. */
template <typename Painter>
juce::Image paintFace (int width, int height, Painter&& painter)
{
    juce::Image image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    painter (g, juce::Rectangle<float> (0.0f, 0.0f, (float) width, (float) height));
    return image;
}

int brightness (const juce::Image& image, int x, int y)
{
    return image.getPixelAt (x, y).getRed();
}

/** The brightest pixel of a column between two rows. */
int brightestIn (const juce::Image& image, int x, int y0, int y1)
{
    int best = 0;

    for (int y = y0; y <= y1; ++y)
        best = juce::jmax (best, brightness (image, x, y));

    return best;
}

TEST (KitFaces, EnvelopeTimes)
{
    struct Case
    {
        float attack, decay;
        bool gated;
        float attackMs, decayMs, holdMs;
    };

    const Case cases[] = { { 0.0f, 0.0f, false, 0.0f, 10.0f, 0.0f },
                           { 1.0f, 1.0f, false, 200.0f, 4000.0f, 0.0f },
                           { 0.5f, 0.5f, false, 100.0f, 200.0f, 0.0f },
                           { 0.5f, 0.5f, true, 100.0f, 200.0f, 150.0f },
                           { 1.0f, 1.0f, true, 200.0f, 4000.0f, 1470.0f },
                           { -1.0f, 2.0f, false, 0.0f, 4000.0f, 0.0f } };

    for (const auto& c : cases)
    {
        const auto times = Korvane::kitEnvelopeTimes (kitOf (c.attack, c.decay, c.gated));
        EXPECT_NEAR (times.attack, c.attackMs, 0.01f) << c.attack;
        EXPECT_NEAR (times.decay, c.decayMs, c.decayMs * 1.0e-4f) << c.decay;
        EXPECT_NEAR (times.plaxelHold, c.holdMs, 0.1f) << c.gated;
    }
}

TEST (KitFaces, EnvelopeAtAHit)
{
    struct Case
    {
        const char* what;
        bool gated;
        float sinceHit, sinceRelease;
        bool valid;
        float position, value;
    };

    // attack 100 ms, decay 200 ms; gated the hold is 150 ms.
    const Case cases[] = { { "no note", false, -1.0f, -1.0f, false, 0.0f, 0.0f },
                           { "rising", false, 50.0f, -1.0f, true, 50.0f, 0.5f },
                           { "decay starts", false, 100.0f, -1.0f, true, 100.0f, 1.0f },
                           { "one decay on", false, 300.0f, -1.0f, true, 300.0f, 0.001f },
                           { "past 1.15 decays", false, 100.0f + 231.0f, -1.0f, false, 0.0f, 0.0f },
                           { "held", true, 1000.0f, -1.0f, true, 250.0f, 1.0f },
                           { "held early", true, 180.0f, -1.0f, true, 180.0f, 1.0f },
                           { "released", true, 1200.0f, 200.0f, true, 450.0f, 0.001f },
                           { "released long ago", true, 2000.0f, 231.0f, false, 0.0f, 0.0f } };

    for (const auto& c : cases)
    {
        const auto at = Korvane::kitEnvelopeAt (kitOf (0.5f, 0.5f, c.gated), hitAt (c.sinceHit, c.sinceRelease));
        EXPECT_EQ (at.valid, c.valid) << c.what;

        if (c.valid)
        {
            EXPECT_NEAR (at.position, c.position, 0.01f) << c.what;
            EXPECT_NEAR (at.value, c.value, 1.0e-3f) << c.what;
        }
    }
}

TEST (KitFaces, GatedEnvelopeHoldsFlatUntilPlaxelEnds)
{
    // 492 px wide: X (ms) = 6 + ms over the 480 ms of the gated face; top row 6, base 96.
    const auto face = [] (bool gated)
    {
        return paintFace (492, 100, [&] (juce::Graphics& g, juce::Rectangle<float> area)
                          { Korvane::paintKitEnvelopeFace (g, area, kitOf (0.5f, 0.5f, gated), juce::Colours::white, hitAt (-1.0f)); });
    };

    const auto gated = face (true);
    const auto oneShot = face (false);

    for (const auto ms : { 120, 175, 240 })
    {
        EXPECT_GT (brightestIn (gated, 6 + ms, 5, 7), 150) << "flat top at " << ms;
        EXPECT_LT (brightestIn (oneShot, 6 + ms, 5, 7), 60) << "decaying at " << ms;
    }

    // The dashed PLAXEL ENDS line at 250 ms reaches above the curve's top.
    EXPECT_GT (brightestIn (gated, 6 + 250, 2, 4), 40);
    EXPECT_EQ (brightestIn (oneShot, 6 + 250 * 330 / 480, 2, 4), 0);
}

TEST (KitFaces, EnvelopeShowsWhereTheNoteIs)
{
    const auto face = [] (float sinceHit)
    {
        return paintFace (492, 100, [&] (juce::Graphics& g, juce::Rectangle<float> area)
                          { Korvane::paintKitEnvelopeFace (g, area, kitOf (0.5f, 0.5f, true), juce::Colours::white, hitAt (sinceHit)); });
    };

    // Held at the top: the played part fills under the curve left of 250 ms, not right of it.
    const auto held = face (1000.0f);
    const auto none = face (-1.0f);
    EXPECT_GT (brightness (held, 6 + 150, 60), brightness (none, 6 + 150, 60));
    EXPECT_EQ (brightness (held, 6 + 300, 90), brightness (none, 6 + 300, 90));
}

TEST (KitFaces, CrushFoldAndPump)
{
    // 212 × 110: strip 30, wave height 72 from y 4, left 6, width 200; pump strip 84..110.
    const auto face = [] (float fold, float pump)
    {
        KitParameters kit;
        kit.fold = fold;
        kit.pump = pump;
        return paintFace (212, 110, [&] (juce::Graphics& g, juce::Rectangle<float> area)
                          { Korvane::paintCrushFace (g, area, kit, juce::Colours::white, 500.0, 0.0f); });
    };

    // FOLD 0 is the straight diagonal (x 16 is 5 % across: y = 40 + 36 × 0.9 = 72.4); FOLD 1
    // drives -0.9 to -8.3, which folds back to -0.27 (y 49.7).
    const auto straight = face (0.0f, 0.0f);
    const auto folded = face (1.0f, 0.0f);
    EXPECT_GT (brightestIn (straight, 16, 71, 73), 200);
    EXPECT_LT (brightestIn (folded, 16, 71, 73), 100);
    EXPECT_GT (brightestIn (folded, 16, 48, 51), 200);

    // PUMP 0: a flat line at y0 = 84 in alpha 0.3; PUMP 1 ducks down from y0 right after a beat.
    const auto flat = brightestIn (straight, 130, 83, 85);
    EXPECT_GT (flat, 40);
    EXPECT_LT (flat, 110);
    const auto pumping = face (0.0f, 1.0f);
    EXPECT_GT (brightestIn (pumping, 7, 100, 108), 150) << "ducked right after beat 0";
    EXPECT_EQ (brightestIn (straight, 7, 100, 101), 0);
}

TEST (KitFaces, CrushLiveBarShowsTheDuckingNow)
{
    const auto face = [] (float live)
    {
        return paintFace (212, 110, [&] (juce::Graphics& g, juce::Rectangle<float> area)
                          { Korvane::paintCrushFace (g, area, KitParameters(), juce::Colours::white, 500.0, live); });
    };

    EXPECT_EQ (brightestIn (face (0.004f), 3, 84, 100), 0);
    EXPECT_GT (brightestIn (face (1.0f), 3, 84, 100), 60);
}
}
