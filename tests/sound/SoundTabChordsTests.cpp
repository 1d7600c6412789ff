#include "SoundTabFixture.h"

#include "engine/music/ScaleTables.h"
#include "processor/BlobVersions.h"
#include "processor/ProcessorTestSupport.h"
#include "support/BlobContent.h"
#include "support/ModelBlobIO.h"

using namespace plaxels::test;

namespace
{
/** The tab on a processor that a host transport drives at 65536 Hz in blocks of 512. */
struct ChordRig : SoundTabRig
{
    ChordRig()
    {
        prepare (processor, 65536.0, 512);
        processor.setPlayHead (&playHead);
    }

    ~ChordRig() { processor.setPlayHead (nullptr); }

    void playAt (double ppq, bool playing = true)
    {
        playHead.set (playing, 120.0, ppq);
        TestBlock block (512);
        processor.processBlock (block.audio, block.midi);
    }

    void load (const BlobContent& content)
    {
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
    EXPECT_EQ (Korvane::SoundTabView::barsAt (7.5, { 0, 4 }), 0.0);
}

TEST (SoundTabChords, TheCurrentSegmentTakesItsScaleAsATableIndex)
{
    ChordRig rig;
    BlobContent content;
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
    const auto segment = rig.tab->currentScaleSegment();
    EXPECT_EQ (segment.root, 0);
    EXPECT_EQ (segment.scaleType, 0);
    EXPECT_EQ (segment.bars, 1);
    EXPECT_EQ (segment.pitchClassMask, -1);
}
