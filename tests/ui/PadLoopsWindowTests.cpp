#include <gtest/gtest.h>

#include "editor/DotPad.h"
#include "support/SoundTabHost.h"

using namespace plaxels::uitest;

namespace
{
using namespace soundtab;

/** The REC chip's centre of a pad of the shown tab, as a tile-style pad of its size places it. */
juce::Point<int> recChip (const juce::String& padId)
{
    const auto bounds = shownTab().bounds (padId);
    core::ui::DotPad pad;
    pad.setTileStyle (true);
    pad.onChipClicked = [] {};
    pad.setSize (bounds.getWidth(), bounds.getHeight());
    return bounds.getPosition() + pad.cornerChipBounds().getCentre().toInt();
}

/** Where a dot of a pad of the shown tab stands, from the report's dot area. */
juce::Point<int> dotAt (const juce::String& padId, int dot, float x, float y)
{
    const auto f = fieldsOf (shownTab(), "dotArea " + padId + " " + juce::String (dot));
    return { juce::roundToInt (f[0] + x * f[2]), juce::roundToInt (f[1] + f[3] - y * f[3]) };
}
}

TEST (PadLoopsWindow, RecAndACircleOfSpacesDotMakeALoopAndRapidTapsAcrossBothPadsEndInKnownStates)
{
    // SPACE's dot 0 starts at PRE 0.1, MIX 0.25; DELAY's dot 1 at FB 0.35, AGE 0.3.
    const auto spaceDot = dotAt ("spacePad", 0, 0.1f, 0.25f);
    const auto delayDot = dotAt ("delayPad", 1, 0.35f, 0.3f);
    const auto spaceRec = recChip ("spacePad"), delayRec = recChip ("delayPad");

    // A block at 120 BPM first, so that the tab knows the tempo; then REC and a circle of the dot,
    // a step every 50 ms for 1.2 s.
    juce::StringArray script { "play", "blocks 1", clickAt (spaceRec), "press " + point (spaceDot) };

    for (int i = 1; i <= 24; ++i)
    {
        const auto angle = (float) i * juce::MathConstants<float>::twoPi / 24.0f;
        script.add ("move " + point (spaceDot + juce::Point<int> (juce::roundToInt (30.0f * std::sin (angle)),
                                                                  juce::roundToInt (30.0f * (1.0f - std::cos (angle))))));
    }

    script.add ("release " + point (spaceDot));
    const auto recorded = run (script.joinIntoString ("; "));

    const auto lane = fieldsOf (recorded, "gestureLane 24");
    ASSERT_EQ (lane.size(), 3u) << recorded.lines.joinIntoString ("\n");
    EXPECT_EQ (lane[0], 2.0f) << "looping";
    EXPECT_EQ (lane[1], 1.0f) << "loop 0 holds the circle";
    EXPECT_GE (lane[2], 2.0f) << "1.2 s or more at 120 BPM";

    // Bursts of taps on each REC chip and each dot: 51 and then 50 taps leave each lane armed, and
    // the clicks on the dots are too short to record, so that no loop comes of them.
    juce::StringArray taps;
    for (const auto burst : { 51, 50 })
        for (const auto p : { spaceRec, spaceDot, delayRec, delayDot })
            taps.add ("clickgrid " + point (p) + ",0,0," + juce::String (p == spaceDot || p == delayDot ? 50 : burst) + ",1");

    const auto tapped = run ("play; blocks 1; " + taps.joinIntoString ("; ") + "; blocks 4");
    ASSERT_FALSE (tapped.value ("component soundTab").isEmpty()) << "the host ran to its report";

    juce::StringArray lanes;
    for (const auto& line : tapped.lines)
        if (line.startsWith ("gestureLane "))
            lanes.add (line.upToLastOccurrenceOf (" ", false, false));

    EXPECT_EQ (lanes.joinIntoString ("|"), "gestureLane 24 1 0|gestureLane 25 1 0");
}
