/*
 * Drives a two-fader tile with numbered touches and checks its layout, press order, readouts and
 * callbacks. Tests build a Tile, which records what the callbacks report, and take touch points
 * from the tile's own geometry, so a value survives the trip from fader position to pointer and
 * back. The first argument of pointerDown, pointerDrag and pointerUp names the touch, and a touch
 * keeps its fader until the release with the same number. Fader 0 is LEVEL and fader 1 is SEND;
 * they start at 0.8 and 0.25.
 */
#include <gtest/gtest.h>

#include "sound/OutFaderTile.h"
#include "support/MouseEvents.h"
#include "support/RepaintCounter.h"

using Korvane::OutFaderTile;

namespace
{
// The callbacks capture this, so a Tile has to stay where it was built. The records grow from
// construction on, which is why tests look at the last entry or compare sizes around a step.
struct Tile
{
    explicit Tile (int width = 300, int height = 240)
    {
        tile.onChange = [this] (float level, float send) { changes.push_back ({ level, send }); };
        tile.onSendPress = [this] (bool down) { sendPresses.push_back (down); };
        tile.setSize (width, height);
    }

    /** The pointer height at which a fader shows a value. */
    float yFor (int fader, float value) const { return tile.knobY (fader, value); }
    // The track is centred in its column, so its middle hits the fader at whatever width the tile
    // has.
    float xOf (int fader) const { return tile.faderTrack (fader).getCentreX(); }

    // Joins text and alpha, so that one comparison covers the order, wording and brightness of the
    // readouts.
    juce::StringArray readoutTexts() const
    {
        juce::StringArray texts;

        for (const auto& r : tile.readouts())
            texts.add (r.text + " " + juce::String (r.alpha));

        return texts;
    }

    OutFaderTile tile;
    std::vector<std::pair<float, float>> changes;
    std::vector<bool> sendPresses;
};
}

TEST (OutFaderTile, ChipsLieRightAlignedBeforeTheLoopButtonAndANarrowTileHasNoHeader)
{
    Tile t;
    t.tile.onLoopButton = [] {};
    EXPECT_EQ (t.tile.loopButtonBounds(), juce::Rectangle<float> (251.5f, 4.5f, 40.0f, 16.0f));

    // The chips are laid out from the right: the last ends at 241.5 and starts at 225.5, and each
    // one before it starts 24 px further left, 16 for the chip and 8 for the gap.
    const float starts[] = { 177.5f, 201.5f, 225.5f };

    for (int chip = 0; chip < 3; ++chip)
        EXPECT_EQ (t.tile.playsChipBounds (chip, 3), juce::Rectangle<float> (starts[chip], 4.5f, 16.0f, 16.0f)) << chip;

    EXPECT_EQ (t.tile.playsChipBounds (2, 3).getRight(), 241.5f) << "10 px before the loop button";

    // Without a handler there is no button, and the chips move 48 px right into the room it
    // leaves.
    t.tile.onLoopButton = nullptr;
    EXPECT_TRUE (t.tile.loopButtonBounds().isEmpty());
    EXPECT_EQ (t.tile.playsChipBounds (2, 3).getRight(), 289.5f);

    // Below 56 px there is no header: a tap where the chips and the button would be moves a fader.
    Tile low (300, 55);
    int chipTaps = 0, buttonTaps = 0;
    low.tile.onLoopButton = [&] { ++buttonTaps; };
    low.tile.onPlaysChip = [&] (int) { ++chipTaps; };
    low.tile.playsChips = { { 0, juce::Colours::red, true }, { 1, juce::Colours::green, true }, { 2, juce::Colours::blue, true } };
    EXPECT_TRUE (low.tile.loopButtonBounds().isEmpty());
    EXPECT_EQ (low.tile.faderColumn (0).getY(), 1.0f);

    // Both points lie in the SEND column, which runs from about 164 to 289. The first tap takes
    // SEND from 0.25 to 1 and the second finds it there already, hence a single change.
    for (const auto x : { 180.0f, 270.0f })
    {
        low.tile.pointerDown (0, { x, 8.0f });
        low.tile.pointerUp (0);
    }

    EXPECT_EQ (chipTaps + buttonTaps, 0);
    EXPECT_EQ (low.changes.size(), (size_t) 1) << "SEND jumped to the top once";
    EXPECT_EQ (low.tile.send, 1.0f);
}

TEST (OutFaderTile, ThePressOrderIsLoopButtonThenChipThenFader)
{
    Tile t;
    std::vector<juce::String> taps;
    t.tile.onLoopButton = [&] { taps.push_back ("loop"); };
    t.tile.onPlaysChip = [&] (int colour) { taps.push_back ("chip " + juce::String (colour)); };
    t.tile.playsChips = { { 2, juce::Colours::red, true }, { 3, juce::Colours::green, false } };

    struct Case
    {
        juce::Point<float> at;
        const char* tap;
    };

    // Each point could belong to two targets. The first is 5 px from both the button and chip 1,
    // and the button wins. The second is at y 25.5, just inside the SEND column that starts at 25,
    // and the chip wins. Taps report the chip's first member, 2 or 3, not its index.
    const auto chip1 = t.tile.playsChipBounds (1, 2);
    const Case cases[] = {
        { { 251.5f - 5.0f, 12.5f }, "loop" },
        { { chip1.getX() - 3.0f, chip1.getBottom() + 5.0f }, "chip 3" },
        { { t.tile.playsChipBounds (0, 2).getCentreX(), 1.0f }, "chip 2" },
    };

    for (const auto& c : cases)
    {
        taps.clear();
        t.tile.pointerDown (0, c.at);
        t.tile.pointerUp (0);
        ASSERT_EQ (taps.size(), (size_t) 1) << c.tap;
        EXPECT_EQ (taps[0], juce::String (c.tap));
    }

    EXPECT_TRUE (t.changes.empty()) << "no fader moved";
}

TEST (OutFaderTile, ReadoutsShowBothValuesOrOnlyTheHeldFaderAtFullAlpha)
{
    Tile t;
    EXPECT_EQ (t.readoutTexts(), juce::StringArray ({ "LVL 80% 0.8", "SEND 25% 0.8" }));

    // 12.5 goes down to 12 and, below, 13.5 goes up to 14; rounding halves up would give 13 for
    // the first, and cutting off the fraction would give 13 for the second.
    t.tile.setValues (0.125f, 0.5f);
    EXPECT_EQ (t.readoutTexts()[0], juce::String ("LVL 12% 0.8")) << "halves to even";

    t.tile.setValues (0.135f, 0.5f);
    EXPECT_EQ (t.readoutTexts()[0], juce::String ("LVL 14% 0.8"));

    t.tile.pointerDown (3, { t.xOf (1), t.yFor (1, 0.3f) });
    EXPECT_EQ (t.readoutTexts(), juce::StringArray ({ "SEND 30% 1" }));
    t.tile.pointerUp (3);
    EXPECT_EQ (t.readoutTexts().size(), 2);

    // A playing loop drives the SEND shown until the fader is held.
    t.tile.loopDrivesSend = true;
    // SEND itself is still 0.3 from the touch above, so the 60% can come from loopSend alone.
    t.tile.loopSend = 0.6f;
    EXPECT_EQ (t.readoutTexts()[1], juce::String ("SEND 60% 0.8"));
    t.tile.pointerDown (0, { t.xOf (1), t.yFor (1, 0.2f) });
    EXPECT_FLOAT_EQ (t.tile.shownSend(), 0.2f) << "held: its own value";
}

TEST (OutFaderTile, TwoTouchesDriveBothFadersAndASecondTouchOnAHeldFaderDoesNothing)
{
    Tile t;
    t.tile.pointerDown (1, { t.xOf (0), t.yFor (0, 0.25f) });
    t.tile.pointerDown (2, { t.xOf (1), t.yFor (1, 0.75f) });
    EXPECT_TRUE (t.tile.isFaderHeld (0) && t.tile.isFaderHeld (1));
    EXPECT_FLOAT_EQ (t.tile.level, 0.25f) << "the first touch jumps";
    EXPECT_FLOAT_EQ (t.tile.send, 0.75f);

    t.tile.pointerDrag (1, { t.xOf (0), t.yFor (0, 0.5f) });
    t.tile.pointerDrag (2, { t.xOf (1), t.yFor (1, 0.1f) });
    EXPECT_FLOAT_EQ (t.tile.level, 0.5f);
    EXPECT_FLOAT_EQ (t.tile.send, 0.1f);
    ASSERT_FALSE (t.changes.empty());
    // The last drag moved SEND alone, yet the call also carries LEVEL's current 0.5.
    EXPECT_FLOAT_EQ (t.changes.back().first, 0.5f) << "both values with each change";
    EXPECT_FLOAT_EQ (t.changes.back().second, 0.1f);

    // A third touch on the held LEVEL fader: ignored, and so is its release.
    const auto changesBefore = t.changes.size();
    t.tile.pointerDown (7, { t.xOf (0), t.yFor (0, 0.9f) });
    t.tile.pointerDrag (7, { t.xOf (0), t.yFor (0, 1.0f) });
    t.tile.pointerUp (7);
    EXPECT_EQ (t.changes.size(), changesBefore);
    EXPECT_TRUE (t.tile.isFaderHeld (0)) << "the first touch still holds it";
    t.tile.pointerDrag (1, { t.xOf (0), t.yFor (0, 0.4f) });
    EXPECT_FLOAT_EQ (t.tile.level, 0.4f);

    t.tile.pointerUp (2);
    t.tile.pointerUp (1);
    EXPECT_EQ (t.sendPresses, (std::vector<bool> { true, false })) << "SEND's grab and release only";
    EXPECT_FALSE (t.tile.isFaderHeld (0) || t.tile.isFaderHeld (1));
}

TEST (OutFaderTile, ADragThatLeavesTheValueRepaintsWithoutOnChangeAndSetValuesNeverCallsIt)
{
    Tile t;
    // JUCE drops repaint() on a component that is not visible, so the counter would stay at 0.
    t.tile.setVisible (true);
    t.tile.pointerDown (0, { t.xOf (0), -40.0f });
    ASSERT_EQ (t.tile.level, 1.0f);
    ASSERT_EQ (t.changes.size(), (size_t) 1);

    auto& repaints = plaxels::test::countRepaints (t.tile);
    t.tile.pointerDrag (0, { t.xOf (0), -80.0f });
    EXPECT_EQ (t.changes.size(), (size_t) 1) << "the value stayed 1";
    EXPECT_GE (repaints.count, 1);
    t.tile.pointerUp (0);

    repaints.count = 0;
    t.tile.setValues (1.0f, 0.25f);
    EXPECT_EQ (repaints.count, 0) << "unchanged values";
    // The values are limited to 1 and 0 first. LEVEL is at 1 already, so SEND's step from 0.25 to
    // 0 causes the one repaint.
    t.tile.setValues (2.0f, -1.0f);
    EXPECT_EQ (t.tile.send, 0.0f);
    EXPECT_EQ (repaints.count, 1);
    EXPECT_EQ (t.changes.size(), (size_t) 1);
}

TEST (OutFaderTile, TheFaderColumnsAndTracksFollowTheTileSize)
{
    Tile t (236, 242);
    // inner 214, gap 21.4, columns 96.3 wide; the header takes 24 px.
    const auto column = t.tile.faderColumn (1);
    EXPECT_FLOAT_EQ (column.getX(), 11.0f + 96.3f + 21.4f);
    EXPECT_FLOAT_EQ (column.getY(), 25.0f);
    EXPECT_FLOAT_EQ (column.getHeight(), 240.0f - 24.0f - 4.0f);

    const auto track = t.tile.faderTrack (1);
    EXPECT_FLOAT_EQ (track.getWidth(), 96.3f);
    EXPECT_FLOAT_EQ (track.getY(), 28.0f);
    EXPECT_FLOAT_EQ (track.getHeight(), column.getHeight() - 16.0f - 6.0f) << "the label keeps the column's bottom";
    // The knob's centre stays 8 px inside the track at both ends: 190 px of track leave 174 px of
    // travel.
    EXPECT_FLOAT_EQ (t.yFor (1, 0.0f) - t.yFor (1, 1.0f), track.getHeight() - 16.0f) << "the travel";

    Tile wide (600, 242);
    EXPECT_FLOAT_EQ (wide.tile.faderTrack (0).getWidth(), 110.0f) << "at most 110 wide, centred";
    EXPECT_FLOAT_EQ (wide.tile.faderTrack (0).getCentreX(), wide.tile.faderColumn (0).getCentreX());
}
