/*
 * Works the loop tile's mouse, buttons, timer and painting by hand and checks what reaches the
 * processor, the model and the picture. Kit edits go from the tile through its sink into the
 * processor and come back through its source, while lane edits go to the model's colour config.
 * The rig's own setters bypass the sink, so a count of sink calls tells the tile's edits from the
 * test's. Time is a number in the rig, so fades are stepped, not waited for.
 */
#include "editor/PillLookAndFeel.h"
#include "processor/KorvaneAudioProcessor.h"
#include "sound/KitLoopTile.h"
#include "support/LoopFixtures.h"
#include "support/MouseEvents.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
using Korvane::KitParameters;

/** The loop tile at 600 × 240 painted over black on kit 2 of a processor, one lane (colour 2), its kit kept in the
    document as the sound tab keeps it; a loop of 9600 constant samples in equal slices. */
struct KitTileRig
{
    // The callbacks capture this, so a rig must stay where it was built. They are set before
    // install, whose refresh comes last.
    explicit KitTileRig (int slices = 8)
    {
        tile.kitIndex = 2;
        tile.lanes = { 2 };
        tile.source = [this]() -> const KitParameters& { return processor.kitParametersAt (2); };
        tile.sink = [this] (const KitParameters& kit)
        {
            processor.storeKitParameters (2, kit);
            // Counts only stores made by the tile; setKit writes to the processor directly and
            // leaves the count alone.
            ++sinks;
        };
        tile.clock = [this] { return now; };
        tile.setSize (600, 240);
        install (slices);
    }

    // Replaces kit 2's loop with one cut into equal parts, by default 9600 / 8 = 1200 samples
    // each. The loop is finished before the move gives it to the player, and the refresh comes
    // last so that the tile sees the new one.
    void install (int slices)
    {
        auto loop = plaxels::test::makeLoop (1, 9600, 48000.0, [] (int, int) { return 0.5f; });
        loop->name = "fixture";
        loop->sliceEqually (slices);
        loop->computeOverview();
        processor.getKitPlayer().installLoop (2, std::move (loop));
        tile.refresh();
    }

    void setKit (const std::function<void (KitParameters&)>& change)
    {
        auto kit = processor.kitParametersAt (2);
        change (kit);
        processor.storeKitParameters (2, kit);
        tile.refresh();
    }

    void setLane (const std::function<void (ColourConfig&)>& change)
    {
        auto config = processor.getModel().getColourConfig (2);
        change (config);
        processor.getModel().setColourConfig (2, config);
    }

    const ColourConfig& lane() { return processor.getModel().getColourConfig (2); }
    int sliceCount() { return (int) processor.getKitPlayer().getLoop (2)->slices.size(); }

    /** The middle of slice i's box in the lane row. */
    juce::Point<float> laneBox (int slice)
    {
        const auto wave = tile.getWaveArea();
        // Across, a box follows its slice of the waveform: slice 3 of 8 is centred 3.5 / 8 =
        // 0.4375 of the wave's width from its left edge. Down, it is 7 px below the top of the
        // lane row.
        return { wave.getX() + (slice + 0.5f) * wave.getWidth() / (float) sliceCount(), tile.getLaneArea().getY() + 7.0f };
    }

    void press (juce::Point<float> p) { tile.mouseDown (plaxels::test::mouseEventAt (tile, p)); }
    void drag (juce::Point<float> p) { tile.mouseDrag (plaxels::test::mouseEventAt (tile, p)); }
    void release (juce::Point<float> p) { tile.mouseUp (plaxels::test::mouseEventAt (tile, p)); }

    juce::Image paintTile()
    {
        juce::Image image (juce::Image::ARGB, tile.getWidth(), tile.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        g.fillAll (juce::Colours::black);
        tile.paint (g);
        return image;
    }

    /** Pixels in the area brighter than the tile's dark frame. */
    static int brightPixels (const juce::Image& image, juce::Rectangle<int> area)
    {
        int count = 0;

        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                count += image.getPixelAt (x, y).getBrightness() > 0.35f ? 1 : 0;

        return count;
    }

    // The tile is built from the processor, its model and the look, so these come first: members
    // are built in this order and destroyed in reverse, which keeps them alive as long as the
    // tile.
    KorvaneAudioProcessor processor;
    core::ui::PillLookAndFeel lookAndFeel;
    Korvane::KitLoopTile tile { processor, processor.getModel(), lookAndFeel };
    double now = 1000.0;
    int sinks = 0;
};

TEST (KitLoopTile, SliceButtonsSyncAndSensFollowTheKit)
{
    struct Case
    {
        int slices;
        float tempo;
        const char* lit;
        const char* sync;
        bool sensShown;
    };

    // A count of 0 is AUTO, and 64, which has no button of its own, lights 32. A tempo of 128.4 is
    // shown as 128, and a tempo of 0 leaves SYNC without a number, disabled and dimmed.
    const Case cases[] = { { 0, 0.0f, "AUTO", "SYNC", true },
                           { 16, 128.4f, "16", "SYNC 128", false },
                           { 64, 90.0f, "32", "SYNC 90", false },
                           { 8, 0.0f, "8", "SYNC", false } };

    KitTileRig rig;

    for (const auto& c : cases)
    {
        rig.setKit ([&] (KitParameters& kit)
                    {
                        kit.slices = c.slices;
                        kit.loopTempo = c.tempo;
                    });

        juce::StringArray lit;

        for (int i = 0; i < 4; ++i)
            if (rig.tile.getSliceButton (i).getToggleState())
                lit.add (rig.tile.getSliceButton (i).getButtonText());

        EXPECT_EQ (lit.joinIntoString (","), c.lit) << c.slices;
        auto& sync = rig.tile.getStretchButton();
        EXPECT_EQ (sync.getButtonText(), c.sync) << c.slices;
        EXPECT_EQ (sync.isEnabled(), c.tempo > 0.0f) << c.slices;
        EXPECT_FLOAT_EQ (sync.getAlpha(), c.tempo > 0.0f ? 1.0f : 0.4f) << c.slices;

        // A press on the slider's track moves SENS only in AUTO.
        const auto sens = rig.tile.getSensArea();
        ASSERT_GT (sens.getWidth(), 70) << c.slices;
        const auto before = rig.sinks;
        // Starting from 0.5 makes the press a real change. With margins of 34 and 4 px, as the
        // next test takes them, a width over 70 leaves a track of at least 33 px, and a press 1 px
        // before its end gives at least 32 / 33 = 0.97, above the 0.9 asked for below.
        rig.setKit ([] (KitParameters& kit) { kit.sensitivity = 0.5f; });
        rig.press ({ (float) sens.getRight() - 5.0f, (float) sens.getCentreY() });
        rig.release ({ (float) sens.getRight() - 5.0f, (float) sens.getCentreY() });
        EXPECT_EQ (rig.sinks - before, c.sensShown ? 1 : 0) << c.slices;
        EXPECT_EQ (rig.processor.kitParametersAt (2).sensitivity > 0.9f, c.sensShown) << c.slices;
    }
}

TEST (KitLoopTile, SensIgnoresAHairsMoveAndReslicesOnARealOne)
{
    KitTileRig rig;
    rig.setKit ([] (KitParameters& kit) { kit.sensitivity = 0.5f; });
    const auto track = rig.tile.getSensArea().withTrimmedLeft (34).withTrimmedRight (4);
    ASSERT_GT (track.getWidth(), 0);
    const auto xAt = [&] (float value) { return (float) track.getX() + value * (float) track.getWidth(); };

    // 0.0015 of the track is below a pixel on this width: set the stored value off the pixel grid.
    const auto onGrid = (std::round (xAt (0.5f)) - (float) track.getX()) / (float) track.getWidth();
    // A press on the whole pixel now means a value 0.0015 below the stored one, which has to count
    // as no move at all.
    rig.setKit ([&] (KitParameters& kit) { kit.sensitivity = onGrid + 0.0015f; });
    rig.press ({ std::round (xAt (0.5f)), (float) track.getCentreY() });
    EXPECT_EQ (rig.sinks, 0);
    EXPECT_EQ (rig.sliceCount(), 8) << "no re-slice";

    // A real move stores the value and re-slices: a constant loop has no transient, so one slice.
    rig.drag ({ xAt (0.8f), (float) track.getCentreY() });
    rig.release ({ xAt (0.8f), (float) track.getCentreY() });
    EXPECT_EQ (rig.sinks, 1);
    EXPECT_NEAR (rig.processor.kitParametersAt (2).sensitivity, 0.8f, 0.01f);
    EXPECT_EQ (rig.sliceCount(), 1);
}

TEST (KitLoopTile, SliceButtonStoresTheCountAndReslices)
{
    KitTileRig rig;
    // Calling onClick runs the handler at once; JUCE's triggerClick would only post a message,
    // which nothing here dispatches.
    rig.tile.getSliceButton (2).onClick();
    EXPECT_EQ (rig.processor.kitParametersAt (2).slices, 16);
    EXPECT_EQ (rig.sliceCount(), 16);
    EXPECT_TRUE (rig.tile.getSliceButton (2).getToggleState());
}

TEST (KitLoopTile, SliceLaneTapAndDragPaintTheMask)
{
    KitTileRig rig;
    rig.setLane ([] (ColourConfig& c)
                 {
                     c.kitHeightMode = 1;
                     c.kitSliceMask = 0;
                 });

    // A mask of 0 lets all slices play, so the first tap starts from the full set and clears bit
    // 3: 0xFF becomes 0xF7.
    rig.press (rig.laneBox (3));
    EXPECT_EQ (rig.lane().kitSliceMask, 0xFFu & ~(1u << 3));
    EXPECT_TRUE (rig.tile.statusText().startsWith ("7 OF 8   ")) << rig.tile.statusText();

    // With the button still down, the boxes dragged over get what the press did, here a clear.
    // 0x38 is bits 3, 4 and 5, which leaves 0xC7 and five slices.
    rig.drag (rig.laneBox (4));
    rig.drag (rig.laneBox (5));
    rig.release (rig.laneBox (5));
    EXPECT_EQ (rig.lane().kitSliceMask, 0xFFu & ~0x38u);
    EXPECT_EQ (rig.tile.statusText(), "5 OF 8   GATED CHOKE");

    // A tap on a cleared slice sets it again, and a drag from there sets, not clears.
    rig.press (rig.laneBox (4));
    rig.drag (rig.laneBox (6));
    // The drag jumps from box 4 to 6 and 5 stays clear, so a box is painted only if an event lands
    // on it. 0x28 is bits 3 and 5; bit 6 was set already.
    EXPECT_EQ (rig.lane().kitSliceMask, 0xFFu & ~0x28u);

    // Filled boxes where the lane plays, outlines where it does not.
    const auto image = rig.paintTile();
    const auto boxArea = [&] (int slice) { return juce::Rectangle<int> (4, 4).withCentre (rig.laneBox (slice).roundToInt()); };
    EXPECT_GT (KitTileRig::brightPixels (image, boxArea (4)), 0);
    EXPECT_EQ (KitTileRig::brightPixels (image, boxArea (3)), 0);
}

TEST (KitLoopTile, PitchLaneTapMovesItsSlice)
{
    KitTileRig rig;
    rig.setKit ([] (KitParameters& kit) { kit.gatePlaxel = false; kit.choke = false; });
    rig.setLane ([] (ColourConfig& c)
                 {
                     c.kitHeightMode = 0;
                     c.colour = 0xFF40C0FF;
                 });

    rig.press (rig.laneBox (3));
    rig.release (rig.laneBox (3));
    // The offset counts from 0 and the status text from 1, so box 3 reads SL 4.
    EXPECT_EQ (rig.lane().kitSliceOffset, 3);
    EXPECT_EQ (rig.tile.statusText(), "SL 4   ONE-SHOT");

    const auto image = rig.paintTile();
    const auto filled = image.getPixelAt (rig.laneBox (3).roundToInt().x, rig.laneBox (3).roundToInt().y);
    EXPECT_GT (filled.getBlue(), 180) << "the tapped slice's box is filled in the lane colour";
    EXPECT_EQ (KitTileRig::brightPixels (image, juce::Rectangle<int> (4, 4).withCentre (rig.laneBox (0).roundToInt())), 0);
}

TEST (KitLoopTile, WithMoreThan32SlicesOnlyOddNumbersAreDrawn)
{
    for (const auto slices : { 32, 33 })
    {
        KitTileRig rig (slices);
        const auto image = rig.paintTile();
        const auto wave = rig.tile.getWaveArea();
        const auto labelOf = [&] (int i)
        {
            const auto x = (int) std::floor (wave.getX() + (float) i * wave.getWidth() / (float) slices) + 3;
            return juce::Rectangle<int> (x, wave.getY() + 1, 6, 10);
        };

        EXPECT_GT (KitTileRig::brightPixels (image, labelOf (0)), 0) << slices;
        EXPECT_GT (KitTileRig::brightPixels (image, labelOf (2)), 0) << slices;
        // Index 1 carries number 2, the one that goes missing at 33 slices; indices 0 and 2 carry
        // the odd numbers 1 and 3 and stay.
        EXPECT_EQ (KitTileRig::brightPixels (image, labelOf (1)) > 0, slices <= 32) << slices;
    }
}

TEST (KitLoopTile, AHitOnItsKitFlashesTheSliceFor320Ms)
{
    KitTileRig rig;
    rig.setLane ([] (ColourConfig& c) { c.colour = 0xFFFF2020; });
    auto& player = rig.processor.getKitPlayer();
    const auto flashPixel = [&]
    {
        const auto wave = rig.tile.getWaveArea();
        const auto x = wave.getX() + (int) (5.5f * wave.getWidth() / 8.0f);
        return rig.paintTile().getPixelAt (x, wave.getY() + 4);
    };
    const auto dark = flashPixel();

    const auto hit = [&] (int kit, int lane, int slice)
    {
        player.lastKit.store (kit);
        player.lastLane.store (lane);
        player.lastSlice.store (slice);
        // The count goes up last, with release order, so that a reader that acquires the new count
        // also sees the kit, lane and slice stored before it. The timer callback is then run by
        // hand, as no message loop turns here.
        player.triggerCount.fetch_add (1, std::memory_order_release);
        rig.tile.timerCallback();
    };

    hit (1, 2, 5);
    EXPECT_EQ (flashPixel(), dark) << "another kit's hit";

    hit (2, 2, 5);
    const auto lit = flashPixel();
    EXPECT_GT (lit.getRed(), dark.getRed() + 20) << "in colour 2's red";
    EXPECT_LE (lit.getGreen(), dark.getGreen() + 8);

    // No timer callback comes between: painting alone works out the fade from the clock. 200 of
    // 320 ms leaves a weaker flash, and 121 more make 321, past the end.
    rig.now += 200.0;
    const auto fading = flashPixel();
    EXPECT_LT (fading.getRed(), lit.getRed());
    EXPECT_GT (fading.getRed(), dark.getRed());

    rig.now += 121.0;
    EXPECT_EQ (flashPixel(), dark) << "over after 320 ms";
}

TEST (KitLoopTile, HeaderNamesTheLoopTheLoadOrWhyItFailed)
{
    KitTileRig rig;
    rig.setKit ([] (KitParameters& kit) { kit.loopTempo = 137.2f; });
    EXPECT_EQ (rig.tile.headerText(), "FIXTURE   8 SLICES   137 BPM");

    // A pick that can't be read keeps the loop but says so in the header.
    const juce::TemporaryFile text (".wav");
    ASSERT_TRUE (text.getFile().replaceWithText ("not audio"));
    rig.processor.loadKitLoop (2, text.getFile());
    // The load ends later than the call, so messages are pumped until the processor reports it
    // done. The temporary file is deleted along with its object, which therefore has to last until
    // here.
    ASSERT_TRUE (plaxels::test::pumpMessagesUntil ([&] { return ! rig.processor.isKitLoading (2); }));
    EXPECT_TRUE (rig.tile.headerText().startsWith ("NOT LOADED: ")) << rig.tile.headerText();
    EXPECT_EQ (rig.tile.headerText(), rig.tile.headerText().toUpperCase());
    EXPECT_NE (rig.processor.getKitPlayer().getLoop (2), nullptr);

    rig.processor.clearKitSlot (2);
    EXPECT_EQ (rig.tile.headerText(), "");
}

TEST (KitLoopTile, WithoutALoopTheWaveformSaysWhy)
{
    KitTileRig rig;
    // Without a loop, sliceCount and laneBox would dereference null, which is why the press below
    // aims at the middle of the lane area.
    rig.processor.getKitPlayer().installLoop (2, nullptr);
    // Amber is red over 120 and more than 40 above blue. A grey has red equal to blue and never
    // counts, so the hint and the warning are told apart without reading text.
    const auto amberIn = [&] (const juce::Image& image)
    {
        int count = 0;
        const auto wave = rig.tile.getWaveArea();

        for (int y = wave.getY(); y < wave.getBottom(); ++y)
            for (int x = wave.getX(); x < wave.getRight(); ++x)
            {
                const auto p = image.getPixelAt (x, y);
                count += p.getRed() > 120 && p.getRed() > p.getBlue() + 40 ? 1 : 0;
            }

        return count;
    };

    EXPECT_EQ (amberIn (rig.paintTile()), 0) << "no paths: the grey hint";
    rig.setKit ([] (KitParameters& kit) { kit.file = "loops\\loop_amen.flac"; });
    EXPECT_GT (amberIn (rig.paintTile()), 20) << "a stored loop that is not here";

    // Taps on the lane rows do nothing without a loop.
    rig.press (rig.tile.getLaneArea().getCentre().toFloat());
    EXPECT_EQ (rig.lane().kitSliceOffset, 0);
}
}
