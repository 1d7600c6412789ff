/*
 * Paints the gate flash overlay over nothing and checks the tint that results. Each case sets hit
 * times relative to a fixed now, takes a snapshot and compares the centre pixel's alpha, hue and
 * saturation. A second test covers an overlay without feedback and its mouse settings.
 */
#include <gtest/gtest.h>

#include "canvas/GateFlashOverlay.h"
#include "engine/playback/NoteFeedback.h"
#include "processor/document/PatternModel.h"

using namespace Korvane;

namespace
{
/** The overlay painted into an image, at its centre. */
juce::Colour washAt (GateFlashOverlay& overlay)
{
    overlay.setSize (40, 30);
    const auto image = overlay.createComponentSnapshot (overlay.getLocalBounds());
    return image.getPixelAt (20, 15);
}
}

TEST (GateFlashOverlay, WashesInTheColoursOfTheLanesWhoseHitFlashLives)
{
    struct Case
    {
        const char* name;
        float intensity;
        std::vector<std::pair<int, float>> hitsAgoMs;
        juce::uint32 colour;
        int alpha;
    };

    // The hit flash is exp (-3 d / 150) (1 - d / 150) at d ms after the hit: 0.1116 at 75 ms.
    const Case cases[] = {
        { "nothing played", 0.12f, {}, 0, 0 },
        { "lane 1 just hit", 0.12f, { { 1, 0.0f } }, 0xFF00FFFF, 31 },
        { "halfway", 1.0f, { { 3, 75.0f } }, 0xFFFF3366, 28 },
        { "faded out", 0.12f, { { 2, 150.0f } }, 0, 0 },
        { "not yet", 0.12f, { { 2, -1.0f } }, 0, 0 },
        { "a stronger wash", 0.5f, { { 2, 0.0f } }, 0xFFFFFF00, 127 },
        // Each lane tints over the one before: yellow over magenta, half each.
        { "two lanes", 0.5f, { { 0, 0.0f }, { 2, 0.0f } }, 0xFFFFAA55, 191 },
    };

    for (const auto& c : cases)
    {
        PatternModel model;
        NoteFeedback feedback;
        feedback.nowMs = 1000.0f;

        for (const auto& [lane, ago] : c.hitsAgoMs)
            feedback.lanes[lane].hitMs = 1000.0f - ago;

        GateFlashOverlay overlay (model, &feedback, c.intensity);
        const auto wash = washAt (overlay);
        EXPECT_NEAR (wash.getAlpha(), c.alpha, 1) << c.name;

        // A transparent pixel has no hue to compare.
        if (c.alpha > 0)
        {
            // Faint pixels keep few distinct colour steps, hence the tolerances.
            EXPECT_NEAR (wash.getHue(), juce::Colour (c.colour).getHue(), 0.02f) << c.name << " " << wash.toString();
            EXPECT_NEAR (wash.getSaturation(), juce::Colour (c.colour).getSaturation(), 0.05f) << c.name << " " << wash.toString();
        }
    }
}

TEST (GateFlashOverlay, TakesNoClicksAndPaintsNothingWithoutFeedback)
{
    PatternModel model;
    GateFlashOverlay overlay (model, nullptr);
    EXPECT_EQ (washAt (overlay).getAlpha(), 0);

    // Both start true, so the call has to clear them.
    bool self = true, children = true;
    overlay.getInterceptsMouseClicks (self, children);
    EXPECT_FALSE (self);
    EXPECT_FALSE (children);
    EXPECT_FALSE (overlay.isOpaque());
}
