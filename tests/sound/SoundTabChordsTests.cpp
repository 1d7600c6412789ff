/*
 * Drives the SOUND tab's chord tiles through their chips, captions and pads, then checks the
 * model's chord settings, what the tiles show and which notes the processor plays. One rig runs
 * blocks under a fake host transport; the other edits and reads settings without playing. Settings
 * written straight to the model are followed by refreshFromModel before the tiles are read, and
 * chip clicks by a run of the message loop.
 */
#include "SoundTabFixture.h"

#include "engine/music/ScaleTables.h"
#include "processor/BlobVersions.h"
#include "processor/ProcessorTestSupport.h"
#include "support/BlobContent.h"
#include "support/ModelBlobIO.h"

#include <tuple>

using namespace plaxels::test;

namespace
{
/** The tab on a processor that a host transport drives at 65536 Hz in blocks of 512. */
struct ChordRig : SoundTabRig
{
    ChordRig()
    {
        // At 120 beats per minute this rate makes a quarter note exactly 32768 samples, so a block
        // is 1/64 of a quarter and a 4/4 bar is 131072 samples, or 256 blocks.
        prepare (processor, 65536.0, 512);
        processor.setPlayHead (&playHead);
    }

    // playHead is destroyed before the base class's processor, so the processor must let go of the
    // pointer first.
    ~ChordRig() { processor.setPlayHead (nullptr); }

    void playAt (double ppq, bool playing = true)
    {
        playHead.set (playing, 120.0, ppq);
        TestBlock block (512);
        processor.processBlock (block.audio, block.midi);
    }

    /** Plays from the song's start for that many blocks; the samples at which chords begin
        (note-ons more than a strum apart). */
    std::vector<long> chordStartsOver (int blocks)
    {
        std::vector<long> starts;

        for (int b = 0; b < blocks; ++b)
        {
            playHead.set (true, 120.0, b / 64.0);
            TestBlock block (512);
            processor.processBlock (block.audio, block.midi);

            for (const auto event : block.midi)
            {
                const auto sample = (long) b * 512 + event.samplePosition;

                // The distance is taken from the chord's first note, not the previous note, and
                // must exceed a quarter note; chords closer than that would count as one.
                if (event.getMessage().isNoteOn() && (starts.empty() || sample - starts.back() > 32768))
                    starts.push_back (sample);
            }
        }

        return starts;
    }

    void load (const BlobContent& content)
    {
        // A failed assertion leaves only this function; the calling test goes on.
        ASSERT_TRUE (loadBlob (model, composeBlob (Korvane::blobVersion::current, content).bytes.contents()));
    }

    FakePlayHead playHead;
};
}

TEST (SoundTabChords, TheCurrentBarInTheDocumentsTimeSignature)
{
    ChordRig rig;
    rig.playAt (9.0, false);
    EXPECT_EQ (rig.tab->currentBar(), -1) << "stopped";

    rig.playAt (9.0);
    EXPECT_EQ (rig.tab->currentBar(), 2);

    // A bar of 6/8 holds three quarter notes (the document's signature comes from the host).
    EXPECT_EQ (Korvane::SoundTabView::barsAt (7.5, { 6, 8 }), 2.5);
    // A signature with no beats gives 0 bars instead of a division by zero.
    EXPECT_EQ (Korvane::SoundTabView::barsAt (7.5, { 0, 4 }), 0.0);
}

TEST (SoundTabChords, TheCurrentSegmentTakesItsScaleAsATableIndex)
{
    ChordRig rig;
    BlobContent content;
    // Each entry is root, stored scale type and bars. The stored type is not the table index: 3
    // must come back as 10 and 15 as 14.
    content.segments = { { 2, 3, 1 }, { 5, 15, 1 }, { 7, 0, 2 } };
    rig.load (content);

    struct Case
    {
        double ppq;
        int root, scale;
    };

    // One bar per segment, then two bars of the third, then round again.
    for (const auto& c : { Case { 0.0, 2, 10 }, Case { 4.0, 5, 14 }, Case { 8.0, 7, 0 }, Case { 12.0, 7, 0 }, Case { 16.0, 2, 10 } })
    {
        // The loop is 1 + 1 + 2 = 4 bars. Position 12 is bar 3, still in the third segment; 16 is
        // bar 4, which wraps to the first.
        rig.playAt (c.ppq);
        const auto segment = rig.tab->currentScaleSegment();
        EXPECT_EQ (segment.root, c.root) << c.ppq;
        EXPECT_EQ (segment.scaleType, c.scale) << c.ppq;
        EXPECT_EQ (segment.bars, c.root == 7 ? 2 : 1) << c.ppq;
    }

    EXPECT_EQ (scaleTypeToIndex (16), 0) << "a type past the table plays Chromatic";

    core::ScaleSequencerConfig none;
    none.segments.clear();
    rig.model.setScaleSequence (none);
    // With no segments the tab still answers, with root 0, table index 0, one bar and a mask of
    // -1.
    const auto segment = rig.tab->currentScaleSegment();
    EXPECT_EQ (segment.root, 0);
    EXPECT_EQ (segment.scaleType, 0);
    EXPECT_EQ (segment.bars, 1);
    EXPECT_EQ (segment.pitchClassMask, -1);
}

namespace
{
using Korvane::ChordTile;

/** A click on chip i of a tile's row, as the chip's own click reports it. */
void clickChip (ChordTile& tile, int row, int chip)
{
    tile.getRow (row).chips[(size_t) chip]->triggerClick();
    // triggerClick only posts a message, so the loop has to run before the click's effect can be
    // read.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
}

int litChip (const ChordTile& tile, int row)
{
    const auto& chips = tile.getRow (row).chips;

    for (int i = 0; i < (int) chips.size(); ++i)
        if (chips[(size_t) i]->getToggleState())
            return i;

    return -1;
}

struct TileRig : SoundTabRig
{
    ChordTile& when() { return child<ChordTile> ("whenTile"); }
    ChordTile& shape() { return child<ChordTile> ("shapeTile"); }

    // Edits a copy of the current settings, so untouched fields keep their values, and refreshes
    // last so that the tiles show the result.
    void store (const std::function<void (core::ChordSettings&)>& edit)
    {
        auto s = model.getChordSettings();
        edit (s);
        model.setChordSettings (s);
        tab->refreshFromModel();
    }
};
}

TEST (SoundTabChords, TheStrumDotSnapsItsSpacingAndPicksTheDirectionByItsHeightQuarter)
{
    TileRig rig;
    auto& pad = rig.shape().pad;

    struct Case
    {
        float x, y;
        int ticks, rate, direction;
    };

    // x spans 24 ticks: 0.625 gives 15 exactly, while 7.2 from x 0.3 snaps to 6 and 5.04 from x
    // 0.21 to 4. The quarters of y from low to high give directions 1, 3, 2 and 0; 0.5 belongs to
    // the upper neighbour, and -0.2 counts as the lowest quarter.
    const Case cases[] = {
        { 0.3f, 0.5f, 6, 2, 2 },    { 0.625f, 0.5f, 15, 7, 2 }, { 0.0f, 0.5f, 0, 0, 2 },  { 0.375f, 0.5f, 9, 6, 2 },
        { 0.75f, 0.5f, 18, 7, 2 },  { 0.875f, 0.5f, 21, 4, 2 }, { 0.21f, 0.5f, 4, 5, 2 }, { 0.5f, 1.0f, 12, 3, 0 },
        { 0.5f, 0.1f, 12, 3, 1 },   { 0.5f, 0.3f, 12, 3, 3 },   { 0.5f, -0.2f, 12, 3, 1 },
    };

    for (const auto& c : cases)
    {
        pad.onDotMoved (0, c.x, c.y);
        const auto s = rig.model.getChordSettings();
        EXPECT_EQ (s.strumTicks, c.ticks) << c.x;
        EXPECT_EQ (s.strumRate, c.rate) << c.x;
        EXPECT_EQ (s.strumDirection, c.direction) << c.y;
    }

    pad.onDotMoved (0, 0.0f, 1.0f);
    EXPECT_EQ (pad.readoutText (0), "BLOCK  UP");

    // Ticks of -1 leave the spacing to the rate: rate 3 puts the dot at x 0.5, where 12 ticks
    // would. Direction 1 sits at the middle of its quarter, 0.125.
    rig.store ([] (core::ChordSettings& s) { s.strumTicks = -1; s.strumRate = 3; s.strumDirection = 1; });
    EXPECT_FLOAT_EQ (pad.dots[0].x, 0.5f);
    EXPECT_FLOAT_EQ (pad.dots[0].y, 0.125f);
    EXPECT_EQ (pad.readoutText (0), "OVER 1/16  DOWN");
}

TEST (SoundTabChords, TheWindowRowAndTheFollowCaption)
{
    TileRig rig;
    auto& tile = rig.shape();
    constexpr int windowRow = 3, followRow = 2;

    rig.store ([] (core::ChordSettings& s) { s.follow = 0.5f; });
    clickChip (tile, windowRow, 0);
    EXPECT_EQ (rig.model.getChordSettings().melodyWindow, 2) << "the chip 1 stores the least window";
    EXPECT_EQ (litChip (tile, windowRow), 1);
    clickChip (tile, windowRow, 4);
    EXPECT_EQ (rig.model.getChordSettings().melodyWindow, 16);

    for (const auto [stored, lit] : { std::pair (3, 1), { 6, 2 }, { 12, 3 }, { 16, 4 } })
    {
        // C++17 lambdas cannot capture a structured binding by name, hence the new capture.
        rig.store ([stored = stored] (core::ChordSettings& s) { s.melodyWindow = stored; });
        EXPECT_EQ (litChip (tile, windowRow), lit) << stored;
    }

    rig.store ([] (core::ChordSettings& s) { s.melodyWindow = 4; });
    EXPECT_EQ (tile.getGroup (2).captionText(), "FOLLOW 50%  LAST 4");
    EXPECT_FLOAT_EQ (tile.getRow (windowRow).chips[0]->getAlpha(), 1.0f);

    clickChip (tile, followRow, 0);
    EXPECT_EQ (rig.model.getChordSettings().follow, 0.0f);
    EXPECT_EQ (tile.getGroup (2).captionText(), "HOME CHORD");
    for (const auto& chip : tile.getRow (windowRow).chips)
        EXPECT_NEAR (chip->getAlpha(), 0.4f, 0.005f) << "the window does not matter for the home chord";

    clickChip (tile, followRow, 2);
    // Full follow drops the percentage, and the window of 4 has survived the time at follow 0.
    EXPECT_EQ (tile.getGroup (2).captionText(), "FOLLOW  LAST 4");
    EXPECT_EQ (rig.when().pad.readoutText (0), "LVL 70%  SUS 82%");
}

TEST (SoundTabChords, WhenChipsAndCaptionTapsAndTheOffLaneDimsItsTiles)
{
    TileRig rig;
    auto& when = rig.when();
    auto& shape = rig.shape();
    // Clears bits left from setting up, so the later read shows the chip's edit alone.
    rig.model.takeDirtyBits();

    // Off at first: the SHAPE + STRUM tile faint, the WHEN pad dimmed, and a chip still stores.
    EXPECT_NEAR (shape.getAlpha(), 0.45f, 0.005f) << "alpha is kept in steps of 1/255";
    EXPECT_TRUE (when.pad.dimmed);
    clickChip (shape, 0, 1);
    EXPECT_EQ (rig.model.getChordSettings().shape, 1);
    EXPECT_EQ (rig.model.takeDirtyBits(), 64u) << "a chord edit posts its bit alone";

    clickChip (when, 0, 3);
    auto s = rig.model.getChordSettings();
    EXPECT_EQ (s.triggerMode, 1);
    EXPECT_EQ (s.everyBars, 3);
    EXPECT_FLOAT_EQ (shape.getAlpha(), 1.0f);
    EXPECT_FALSE (when.pad.dimmed);

    clickChip (when, 0, 9);
    EXPECT_EQ (rig.model.getChordSettings().triggerMode, 2);
    EXPECT_EQ (rig.model.getChordSettings().everyBars, 3) << "KEY leaves the bars";
    clickChip (when, 0, 0);
    EXPECT_EQ (rig.model.getChordSettings().triggerMode, 0);

    juce::StringArray captions;
    // Ten states, plus one more tap to show the wrap. Bars still hold 3 here, yet the first tap
    // leads to EVERY 1, so leaving OFF restarts the count.
    for (int tap = 0; tap < 11; ++tap)
    {
        captions.add (when.getGroup (0).captionText());
        when.getGroup (0).tapAction();
    }

    EXPECT_EQ (captions.joinIntoString (","), "OFF,EVERY 1,EVERY 2,EVERY 3,EVERY 4,EVERY 5,EVERY 6,EVERY 7,EVERY 8,KEY,OFF");

    clickChip (shape, 1, 2);
    EXPECT_EQ (rig.model.getChordSettings().octave, 1);
    EXPECT_EQ (litChip (shape, 1), 2);
    // x sets the level and y the sustain, without the strum pad's snapping.
    when.pad.onDotMoved (0, 1.0f, 0.25f);
    EXPECT_FLOAT_EQ (rig.model.getChordSettings().level, 1.0f);
    EXPECT_FLOAT_EQ (rig.model.getChordSettings().sustain, 0.25f);
}

TEST (SoundTabChords, KeyFromItsChipPlaysAChordAtEveryChangeOfKey)
{
    ChordRig rig;
    BlobContent content;
    content.segments = { { 0, 1, 2 }, { 7, 1, 3 } };
    rig.load (content);
    rig.tab->refreshFromModel();

    rig.child<ChordTile> ("whenTile").getRow (0).chips[9]->triggerClick();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    ASSERT_EQ (rig.model.getChordSettings().triggerMode, 2);

    // Segments of 2 and 3 bars, looping: the key changes at bars 0, 2, 5, 7 and 10.
    EXPECT_EQ (rig.chordStartsOver (11 * 256), (std::vector<long> { 0, 262144, 655360, 917504, 1310720 }));
}

TEST (SoundTabChords, SeventhAtFullLevelStrummedUpOverAThirtySecondFromTheTiles)
{
    ChordRig rig;
    auto& when = rig.child<ChordTile> ("whenTile");
    auto& shape = rig.child<ChordTile> ("shapeTile");

    for (auto* chip : { when.getRow (0).chips[1].get(), shape.getRow (0).chips[1].get() })
        chip->triggerClick();

    juce::MessageManager::getInstance()->runDispatchLoopUntil (20);
    when.pad.onDotMoved (0, 1.0f, 0.82f);
    shape.pad.onDotMoved (0, 0.25f, 0.9f);

    std::vector<std::tuple<long, int, int>> ons;
    for (int b = 0; b < 16; ++b)
    {
        rig.playHead.set (true, 120.0, b / 64.0);
        TestBlock block (512);
        rig.processor.processBlock (block.audio, block.midi);

        for (const auto event : block.midi)
            if (event.getMessage().isNoteOn())
                ons.emplace_back ((long) b * 512 + event.samplePosition, event.getMessage().getNoteNumber(), event.getMessage().getVelocity());
    }

    // The whole strum spans 4096 samples, an eighth of a quarter note, with shrinking gaps of
    // 1700, 1261 and 1135. Velocity starts at 127 for full level and drops by a tenth of that per
    // note, rounded to 114, 102 and 89.
    EXPECT_EQ (ons, (std::vector<std::tuple<long, int, int>> { { 0, 36, 127 }, { 1700, 40, 114 }, { 2961, 43, 102 }, { 4096, 47, 89 } }));
}
