/*
 * Writes gesture loops to a byte stream, reads them back and checks what survives when the stream
 * is damaged. Hand-made streams come from addEntry and pass through readStream into a store, after
 * which isLooping and activeTable look at the result. The last test loads a whole blob instead, to
 * show where reading goes on after a bad entry.
 */
#include "StateReaderFixture.h"

#include "processor/document/BlobReader.h"

#include <memory>

using namespace plaxels::test;

namespace
{
/** One stream entry with n points, every x and y set to the given values. */
void addEntry (BlobBuilder& b, int lane, int loop, float lengthBeats, float driftDepth, int n, float x = 0.25f, float y = 0.75f)
{
    // Five four-byte fields make a 20-byte header, then all x values come before all y values, so
    // an entry takes 20 + 8 * n bytes. The size sums in the tests rest on this.
    b.i32 (lane).i32 (loop).f32 (lengthBeats).f32 (driftDepth).i32 (n).repeatF32 (x, n).repeatF32 (y, n);
}

bool readStream (GestureLoopStore& store, const BlobBuilder& b)
{
    Korvane::BlobReader in (b.bytes(), b.size());
    return store.read (in);
}

bool isLooping (const GestureLoopStore& store, int lane, int loop)
{
    // Both flags are needed: a looping lane can hold empty loops, as lane 3 does below with loop
    // 0.
    return store.getLane (lane).state.load() == GestureLane::looping && store.getLane (lane).loops[loop].hasLoop.load();
}

const GestureTable& activeTable (const GestureLoopStore& store, int lane, int loop)
{
    // The reference points into the store and the active index is read once, so fetch it again
    // after another read.
    const auto& l = store.getLane (lane).loops[loop];
    return l.tables[l.activeBuffer.load()];
}
}

TEST (GestureStream, AStoreWritesTheLoopsThatPlayAndReadsThemBack)
{
    auto source = std::make_unique<GestureLoopStore>();
    source->beginStrokeLoop (3, 1, 0.0);
    // The points lie 500 ms apart and the last is at 2000 ms. At 120 BPM a beat lasts 500 ms,
    // which gives the length of 4 beats expected below.
    for (int i = 0; i < 5; ++i)
        source->appendStrokePoint (3, 1, 0.2f * (float) i, 0.1f, 500.0 * i);
    ASSERT_TRUE (source->finishStrokeLoop (3, 1, 120.0));
    source->getLane (3).driftDepth.store (0.6f);

    // An armed lane and a looping lane's empty loop are not written.
    source->getLane (9).state.store (GestureLane::armed);

    juce::MemoryOutputStream out;
    source->write (out);
    // A four-byte count, one 20-byte header and 128 points of two floats: the five recorded points
    // are stored as a table of 128, and only one loop is written.
    EXPECT_EQ (out.getDataSize(), 4u + 20u + 8u * 128u);

    auto target = std::make_unique<GestureLoopStore>();
    // This loop is not in the stream, so reading has to stop it rather than merge the stream into
    // what was playing.
    target->getLane (24).state.store (GestureLane::looping);
    target->getLane (24).loops[0].hasLoop.store (true);

    Korvane::BlobReader in (static_cast<const char*> (out.getData()), (int) out.getDataSize());
    ASSERT_TRUE (target->read (in));
    EXPECT_EQ (in.remaining(), 0);

    EXPECT_FALSE (isLooping (*target, 24, 0));
    ASSERT_TRUE (isLooping (*target, 3, 1));
    EXPECT_FALSE (isLooping (*target, 3, 0));
    EXPECT_EQ (target->getLane (9).state.load(), GestureLane::off);
    EXPECT_FLOAT_EQ (target->getLane (3).loops[1].lengthBeats.load(), 4.0f);
    EXPECT_FLOAT_EQ (target->getLane (3).driftDepth.load(), 0.6f);

    const auto& written = activeTable (*source, 3, 1);
    const auto& read = activeTable (*target, 3, 1);
    // Must stop the test on a mismatch, since the comparisons below run over written.count values
    // in both tables.
    ASSERT_EQ (read.count, written.count);
    EXPECT_TRUE (std::equal (written.xs, written.xs + written.count, read.xs));
    EXPECT_TRUE (std::equal (written.ys, written.ys + written.count, read.ys));

    juce::MemoryOutputStream again;
    target->write (again);
    EXPECT_TRUE (again.getMemoryBlock() == out.getMemoryBlock());
}

TEST (GestureStream, AFaultyEntryEndsTheStreamAndKeepsTheEntriesBeforeIt)
{
    struct Case { const char* what; int lane, loop; float length; int n; bool truncated; };
    const Case cases[] = {
        { "lane 26", 26, 0, 4.0f, 8, false },      { "lane -1", -1, 0, 4.0f, 8, false },
        { "loop 4", 3, 4, 4.0f, 8, false },        { "one point", 3, 1, 4.0f, 1, false },
        { "2049 points", 3, 1, 4.0f, 2049, false }, { "points missing", 3, 1, 4.0f, 8, true },
        { "NaN length", 3, 1, notANumber, 8, false }, { "infinite length", 3, 1, infinity, 8, false },
        { "zero length", 3, 1, 0.0f, 8, false },   { "negative length", 3, 1, -2.0f, 8, false },
    };

    auto store = std::make_unique<GestureLoopStore>();

    for (const auto& c : cases)
    {
        // The faulty entry stands between two good ones: lane 24 shows that earlier entries are
        // kept, lane 25 that nothing after the fault is read.
        BlobBuilder b;
        b.i32 (3);
        addEntry (b, 24, 1, 2.0f, 0.5f, 64);
        addEntry (b, c.lane, c.loop, c.length, 0.5f, c.n);
        addEntry (b, 25, 0, 2.0f, 0.5f, 64);

        // Cuts the stream one byte before the end of the second entry, at 4 + 532 + 84 - 1 = 619
        // bytes, so its last y value is incomplete.
        if (c.truncated)
            b.contents().resize ((size_t) (4 + 20 + 8 * 64 + 20 + 8 * 8 - 1));

        EXPECT_FALSE (readStream (*store, b)) << c.what;
        EXPECT_TRUE (isLooping (*store, 24, 1)) << c.what;
        EXPECT_FALSE (isLooping (*store, 3, 1)) << c.what;
        EXPECT_FALSE (isLooping (*store, 25, 0)) << c.what;
    }

    // Lanes 0 to 25 with loops 0 to 3 make 104 places, so 105 is one too many. Lane 24 still plays
    // from the cases above, so a bad count must also clear the store, not just refuse the entry.
    for (const auto count : { -1, 105 })
    {
        BlobBuilder b;
        b.i32 (count);
        addEntry (b, 24, 1, 2.0f, 0.5f, 64);
        EXPECT_FALSE (readStream (*store, b)) << count;
        EXPECT_FALSE (isLooping (*store, 24, 1)) << count;
    }
}

TEST (GestureStream, StoredValuesAreClampedToTheirRange)
{
    auto store = std::make_unique<GestureLoopStore>();

    BlobBuilder b;
    b.i32 (2);
    // A NaN depth or coordinate becomes 0 and an infinite y becomes 1, whereas a NaN or infinite
    // length rejects the entry. Two points are enough for an entry to be accepted.
    addEntry (b, 24, 0, 2.0f, notANumber, 2, notANumber, infinity);
    addEntry (b, 25, 1, 2.0f, 7.0f, 2, -3.0f, 0.5f);
    ASSERT_TRUE (readStream (*store, b));

    EXPECT_EQ (store->getLane (24).driftDepth.load(), 0.0f);
    EXPECT_EQ (store->getLane (25).driftDepth.load(), 1.0f);
    EXPECT_EQ (activeTable (*store, 24, 0).xs[1], 0.0f);
    EXPECT_EQ (activeTable (*store, 24, 0).ys[1], 1.0f);
    EXPECT_EQ (activeTable (*store, 25, 1).xs[0], 0.0f);
    EXPECT_EQ (activeTable (*store, 25, 1).ys[0], 0.5f);
}

TEST_F (StateReading, AfterAFaultyGestureEntryTheBlobIsReadOnFromWhereTheEntryStopped)
{
    BlobContent c;
    // The second entry has one point, which is too few. Reading stops after its header, leaving
    // its x and y unread, so the delay fields that follow are filled two floats late.
    c.gestures = { { 3, 0, 4.0f, 0.1f, std::vector<float> (8, 0.5f), std::vector<float> (8, 0.5f) },
                   { 24, 0, 4.0f, 0.1f, { 0.11f }, { 0.22f } } };
    c.delayTime = 0.33f;
    c.delayMix = 0.44f;

    ASSERT_TRUE (load (47, c));
    EXPECT_TRUE (isLooping (model.getGestureLoops(), 3, 0));
    EXPECT_FALSE (isLooping (model.getGestureLoops(), 24, 0));

    // The one-point entry's values are taken for the next section.
    const auto& delay = model.getDelay();
    EXPECT_FLOAT_EQ (delay.time, 0.11f);
    EXPECT_FLOAT_EQ (delay.mix, 0.22f);
    EXPECT_FLOAT_EQ (delay.feedback, 0.33f);
    EXPECT_FLOAT_EQ (delay.age, 0.44f);
}
