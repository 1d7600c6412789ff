/*
 * Checks the smaller parts of the rail without a window: a loop bar's fill and playhead, a lane's
 * layout at several sizes, and a chip's repaint rule. The parts are sized and called directly, and
 * the results are read from their bounds, from an image painted in memory or from a repaint
 * counter. The lane needs a whole rail behind it, so the rig builds one.
 */
#include <gtest/gtest.h>

#include "canvas/ColorSelectorComponent.h"
#include "canvas/PlayModeXYPad.h"
#include "canvas/RailLane.h"
#include "engine/playback/PlaybackEngine.h"
#include "processor/document/PatternModel.h"
#include "support/RepaintCounter.h"

using namespace Korvane;
using Bounds = juce::Rectangle<int>;

namespace
{
/** The lane under test needs a rail to call back; the rail's own lane 0 serves. */
struct LaneRig
{
    // Declared first because the parts below hold on to it; members are destroyed in reverse
    // order, so the model outlives them.
    PatternModel model;
    PlaybackEngine engine;
    ColorSelectorComponent selector { model };
    PlayModeXYPad pad { model };
    RailView rail { model, engine, selector, pad };
    RailView::Lane lane { rail, 0 };
};
}

TEST (RailLoopBar, TheFillIsItsShareOfTheLongestLoopAndThePlayheadRunsAcrossIt)
{
    // The label takes 21 pixels, which leaves a track of 121 - 21 = 100; half of the longest loop
    // fills 50 of them.
    EXPECT_EQ (RailView::LoopBar::fillWidth (121, 0.5, 1.0), 50);
    EXPECT_EQ (RailView::LoopBar::fillWidth (121, 2.0, 1.0), 100) << "clamped to the track";
    EXPECT_EQ (RailView::LoopBar::fillWidth (10, 1.0, 1.0), 0) << "narrower than its label";
    // A length that is not a number must give an empty fill, not an undefined integer.
    EXPECT_EQ (RailView::LoopBar::fillWidth (121, std::numeric_limits<double>::quiet_NaN(), 1.0), 0);

    // A playhead at phase 1 of that bar is drawn at 21 + 49: read it off the pixels.
    RailView::LoopBar bar ("PX");
    bar.setSize (121, 16);
    bar.length = 0.5;
    bar.colour = juce::Colour (0xFF0000FF);
    bar.showText = false;
    bar.phase = 1.0f;
    // Cleared on creation, so the alpha read back below comes from the bar alone.
    juce::Image image (juce::Image::ARGB, 121, 16, true);
    {
        // The inner scope ends the drawing context before the pixels are read.
        juce::Graphics g (image);
        bar.paintEntireComponent (g, false);
    }

    // The playhead, blue moved two sevenths of the way to white over the fill, at x 70 and 71 only.
    for (const auto x : { 70, 71 })
    {
        const auto pixel = image.getPixelAt (x, 8);
        EXPECT_GE (pixel.getAlpha(), 0xF2) << x;
        // Two sevenths of the way from red 0 to 255 is 72.9, hence 73.
        EXPECT_NEAR (pixel.getRed(), 73, 5) << x;
        EXPECT_GE (pixel.getBlue(), 250) << x;
    }

    EXPECT_LT (image.getPixelAt (69, 8).getAlpha(), 0x60) << "the fill";
    EXPECT_LT (image.getPixelAt (72, 8).getAlpha(), 0x20) << "the empty track";
}

TEST (RailLane, TallAndShortLayoutsAndTheDotColumn)
{
    LaneRig rig;
    auto& lane = rig.lane;

    lane.setSize (300, 100);
    EXPECT_EQ (lane.rangeChip.getX(), 23) << "dot column 20 when the lane is 294 wide inside";
    EXPECT_EQ (lane.rangeChip.getHeight(), 34);
    EXPECT_TRUE (lane.plaxelBar.showText);
    // The bar starts after the 3 pixel margin and the dot column, 3 + 20 = 23, and gets the rest
    // of the inner width, 294 - 20 = 274.
    EXPECT_EQ (lane.plaxelBar.getBounds(), Bounds (23, 44, 274, 22));
    EXPECT_EQ (lane.curveBar.getBounds(), Bounds (23, 68, 274, 22));

    lane.setSize (200, 90);
    EXPECT_EQ (lane.rangeChip.getX(), 19) << "dot column 16";
    EXPECT_EQ (lane.quantChip.getHeight(), 34) << "inner height 86";
    EXPECT_EQ (lane.plaxelBar.getHeight(), 22);

    lane.setSize (280, 50);
    EXPECT_FALSE (lane.plaxelBar.showText);
    EXPECT_FALSE (lane.curveBar.showText);
    EXPECT_EQ (lane.plaxelBar.getHeight(), 14);
    // 280 - 6 = 274 inside, less the narrow dot column of 16, leaves the right edge at 277, still
    // 3 from the lane's edge.
    EXPECT_EQ (lane.plaxelBar.getX() + lane.plaxelBar.getWidth(), 19 + 258);
    EXPECT_EQ (lane.rangeChip.getHeight(), 46);
    EXPECT_LT (lane.quantChip.getRight(), lane.plaxelBar.getX()) << "chips left of the stacked bars";

    // Sizes smaller than the margins, where plain subtraction would go below zero.
    for (const auto& size : { juce::Point<int> (0, 0), juce::Point<int> (3, 4), juce::Point<int> (6, 60) })
    {
        lane.setSize (size.x, size.y);

        for (auto* child : lane.getChildren())
        {
            EXPECT_GE (child->getWidth(), 0) << size.toString();
            EXPECT_GE (child->getHeight(), 0) << size.toString();
        }
    }
}

TEST (RailChip, RepaintsOnlyWhenATextOrStateChanges)
{
    RailChip chip ("RANGE");
    chip.setSize (120, 28);
    chip.setVisible (true);
    // Counting starts after the size and visibility are set, so neither adds to the count.
    auto& repaints = plaxels::test::countRepaints (chip);

    for (const auto* text : { "C3 +3", "C3 +3", "C4 +1" })
        chip.setValueText (text);

    // The label it was built with, so this must not repaint; nor may setActive (false) on a chip
    // that starts inactive.
    chip.setLabel ("RANGE");
    chip.setAccent (juce::Colours::red);
    chip.setAccent (juce::Colours::red);
    chip.setActive (false);
    EXPECT_EQ (repaints.count, 3) << "two texts and one accent";
    EXPECT_EQ (chip.getValueText(), juce::String ("C4 +1"));

    int taps = 0;
    chip.onTap = [&taps] { ++taps; };
    // The press alone is the tap; no release follows.
    chip.mouseDown ({ juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0, 0, 0, 0, 0, &chip, &chip,
                      juce::Time::getCurrentTime(), {}, juce::Time::getCurrentTime(), 1, false });
    EXPECT_EQ (taps, 1);

    // Painted at every size, down to none, without a negative rectangle.
    for (const auto& size : { juce::Point<int> (0, 0), juce::Point<int> (4, 3), juce::Point<int> (120, 28) })
    {
        chip.setSize (size.x, size.y);
        // The image is at least 1 x 1 even when the chip has no area.
        juce::Image image (juce::Image::ARGB, juce::jmax (size.x, 1), juce::jmax (size.y, 1), true);
        juce::Graphics g (image);
        chip.setActive (size.x > 10);
        chip.paintEntireComponent (g, false);
    }
}
