#include <gtest/gtest.h>

#include "support/HostShot.h"
#include "support/ScopedEnvironment.h"
#include "support/ScreenTestSupport.h"

#include <functional>

// The software-drawn layer over the GL background in the UI test host's editor at 1200 x 700,
// where the canvas lies at (0, 52, 920, 523). Lane 3 plays a tall plaxel, and so a loud note, in
// the top right corner (0.875 of the loop, away from the sphere); lanes 0 to 2 play long, thin
// plaxels along the bottom, so that all four sound when the blocks end. The waves lie at 0.2, 0.4, 0.6 and 0.8 of the height.

using namespace plaxels::uitest;
using plaxels::test::ScopedEnvironment;

namespace
{
constexpr int canvasTop = 52, canvasHeight = 523;
const juce::String fourLanes ("contexts 2; frames 3; add-plaxel 0.85,0.02,0.08,0.45,3; add-plaxel 0.1,0.86,0.85,0.03,0;"
                              "add-plaxel 0.2,0.91,0.75,0.03,1; add-plaxel 0.3,0.95,0.65,0.03,2; play; blocks 230; ");

/** Whether a pixel shows the lane's default colour over the dark frame. */
bool inLaneColour (juce::Colour c, int lane)
{
    const int r = c.getRed(), g = c.getGreen(), b = c.getBlue();

    switch (lane)
    {
        case 0:  return r > g + 20 && b > g + 20;
        case 1:  return g > r + 20 && b > r + 20;
        case 2:  return r > b + 20 && g > b + 20;
        default: return r > g + 20 && r > b + 12;
    }
}

int baseline (int lane)
{
    return canvasTop + (int) ((0.2f + 0.2f * (float) lane) * (float) canvasHeight);
}

/** A lane's wave where it crosses the column at x 150, left of the sphere and of the plaxels'
    lanes: it ripples within 50 pixels of its line. The lane playheads stand right of the hit. */
bool showsTheWave (const juce::Image& shot, int lane)
{
    for (int y = baseline (lane) - 50; y <= baseline (lane) + 50; ++y)
        if (inLaneColour (shot.getPixelAt (150, y), lane))
            return true;

    return false;
}

/** The mean x of the columns from fromX to the playheads where lane 3's wave leaves its line,
    in a picture whose canvas starts at top; 0 when it nowhere does. On the screen only the
    columns right of the sphere tell, in the layer's own picture all do. */
double displacedColumns (const juce::Image& picture, int top, int fromX)
{
    const auto line = baseline (3) - canvasTop + top;
    double sum = 0.0;
    int count = 0;

    for (int x = fromX; x < 815; ++x)
    {
        int rows = 0, rowSum = 0;

        for (int y = line - 60; y <= line + 60; ++y)
            if (const auto c = picture.getPixelAt (x, y); c.getAlpha() >= 26 && inLaneColour (c, 3))
            {
                ++rows;
                rowSum += y;
            }

        if (rows > 0 && std::abs ((double) rowSum / rows - line) >= 3.0)
        {
            sum += x;
            ++count;
        }
    }

    return count == 0 ? 0.0 : sum / count;
}

/** Pixels of lane 3's colour within 25 to 140 pixels of its hit (its plaxel is centred at 0.89,
    0.245 of the canvas) in the layer's own picture: the burst's polygons and the particles. */
int aroundTheHit (const juce::Image& layer)
{
    const juce::Point<int> centre (819, 128);
    int count = 0;

    for (int y = 0; y < layer.getHeight(); ++y)
        for (int x = 0; x < layer.getWidth(); ++x)
        {
            const auto d = juce::Point<int> (x, y).getDistanceFrom (centre);
            const auto c = layer.getPixelAt (x, y);

            if (d > 25 && d < 140 && c.getAlpha() >= 26 && inLaneColour (c, 3))
                ++count;
        }

    return count;
}
}

TEST (BackgroundLayerWindow, NotesRippleTheLaneWavesAndBurstAtTheHitPlaxelAndTheLayerKeepsItAcrossADetach)
{
    const ScopedEnvironment cards ({ { "HX_INWINDOW_DIALOGS", "1" } });
    const auto [run, shots] = runHostWithShots (
        { "--page=editor", "--size=1200x700", "--after=100" },
        fourLanes + "wait-waves 4; frames 2; shot; wait 500; layer-shot; visual enabled=0; wait 100; frames 2; shot; visual enabled=1;"
                    "click 404,26; wait 200; click 310,26; click 1094,26; wait 200; click 600,666; wait 200; frames 3; wait 100; shot");
    ASSERT_EQ (shots.size(), 4u);

    for (const auto& shot : shots)
        ASSERT_TRUE (shot.isValid());

    // The first context, one after the SOUND tab, one after the card.
    EXPECT_GE (run.value ("glContexts").getIntValue(), 3);
    EXPECT_EQ (run.value ("dialog"), juce::String ("none"));

    const auto levels = juce::StringArray::fromTokens (run.value ("layerLevels"), " ", "");
    ASSERT_EQ (levels.size(), 4) << run.lines.joinIntoString ("\n");

    for (int lane = 0; lane < 4; ++lane)
    {
        EXPECT_GT (levels[lane].getFloatValue(), 0.0f) << "lane " << lane << " heard its note";
        EXPECT_TRUE (showsTheWave (shots[0], lane)) << "lane " << lane;
        EXPECT_FALSE (showsTheWave (shots[2], lane)) << "lane " << lane << ", enabled off";
        EXPECT_TRUE (showsTheWave (shots[3], lane)) << "lane " << lane << ", after the SOUND tab and a card";
    }

    // Lane 3's kick at its loop position, 0.875 of the width, scrolls left at 30 of 120 samples a
    // second: about 115 pixels in the half second between the shot and the layer's picture, more
    // on a busy machine.
    const auto first = displacedColumns (shots[0], canvasTop, 650), later = displacedColumns (shots[1], 0, 0);
    EXPECT_GT (first, 700.0);
    EXPECT_LT (first, 815.0);
    EXPECT_GT (later, 0.0);
    EXPECT_LT (later, first - 30.0) << "the ripple moves left";

    // Grown to full size by then. The GL frame under the layer (the playing plaxel's glow, the
    // playheads, the sphere) differs from any later screenshot's, so the layer is read alone.
    EXPECT_GT (aroundTheHit (shots[1]), 300) << "the burst's polygons and the particles";
}
