/*
 * Feeds damaged blobs to the state reader and checks its log line, its return value and what is
 * left in the document. Problems fall into two groups: one in the header, the global settings or
 * the plaxel count makes the load fail, while later ones end or limit the reading and the load
 * still returns true. The blobs come from composeBlob and are cut or patched at a section's start,
 * or are built value by value. Section numbers and byte offsets therefore have to agree with the
 * blob layout of version 47.
 */
#include "StateReaderFixture.h"

#include <functional>

using namespace plaxels::test;

namespace
{
// A lane is nine four-byte values, the last being the curve's size at offset 32, followed by 256
// floats: 1060 bytes.
constexpr int laneRecordBytes = 9 * 4 + 256 * 4;

// Returns a version 47 blob up to the start of a section plus extraBytes. The cut must lie inside
// the composed blob, as nothing here checks it.
std::vector<char> cutAt (int section, int extraBytes, const BlobContent& content = {})
{
    const auto blob = composeBlob (47, content);
    const auto& all = blob.bytes.contents();
    return { all.begin(), all.begin() + blob.start (section) + extraBytes };
}

/** The magic, a version and a global loop of 16 steps x 1 bar in 4/4. */
BlobBuilder startOfBlob()
{
    // The header takes 8 bytes, so the loop's steps start at offset 8 and the next value added is
    // the plaxel count.
    BlobBuilder b;
    b.header (47).i32 (16).i32 (1).i32 (4).i32 (4);
    return b;
}
}

TEST_F (StateReading, EveryProblemIsLoggedWithItsOwnLine)
{
    // The result tells a fatal problem (false) from one after which the load still counts as done
    // (true).
    struct Case
    {
        const char* line;
        bool result;
        std::function<std::vector<char>()> blob;
    };

    // Many cuts stop one byte short. After one whole lane, 31 of the next lane's first 32 bytes
    // give "color config 1", counted from 0. A plaxel takes 24 bytes, so one whole plaxel and a
    // single further int give "loaded 1 of 3". The counts 17, 100001 and 1000001, like the
    // negative ones, are refused outright instead of being clamped.
    const Case cases[] = {
        { "Invalid input data (null or too small)", false, [] { return std::vector<char> (7, 0x42); } },
        { "Invalid magic number (expected 0x4b525642, got 0x4b525641)", false,
          [] { BlobBuilder b; b.u32 (0x4B525641).i32 (47).i64 (0).i64 (0); return b.contents(); } },
        { "Invalid magic number (expected 0x4b525642, got 0xffffffff)", false,
          [] { BlobBuilder b; b.i32 (-1).i32 (47); return b.contents(); } },
        { "Unsupported version 2 (expected 3-47)", false, [] { BlobBuilder b; b.header (2).i64 (0).i64 (0); return b.contents(); } },
        { "Unsupported version 48 (expected 3-47)", false, [] { BlobBuilder b; b.header (48).i64 (0).i64 (0); return b.contents(); } },
        { "Truncated data (not enough for global settings)", false, [] { BlobBuilder b; b.header (47); return b.contents(); } },
        { "Truncated data (not enough for plaxel count)", false, [] { return cutAt (3, 3); } },
        { "Invalid number of plaxels: -1", false, [] { return startOfBlob().i32 (-1).contents(); } },
        { "Invalid number of plaxels: 100001", false, [] { return startOfBlob().i32 (100001).contents(); } },
        { "Truncated data while reading plaxels (loaded 1 of 3)", true,
          [] { return startOfBlob().i32 (3).f32 (0.1f).f32 (0.1f).f32 (0.1f).f32 (0.1f).i32 (0).i32 (1).i32 (7).contents(); } },
        { "Truncated data (not enough for color config 1)", true, [] { return cutAt (4, laneRecordBytes + 31); } },
        { "Truncated data (not enough for waveform size)", true, [] { return cutAt (4, 32); } },
        { "Invalid waveform size: -5", true,
          [] { auto blob = cutAt (5, 0); putI32 (blob, composeBlob (47, {}).start (4) + 32, -5); return blob; } },
        { "Invalid waveform size: 1000001", true,
          [] { auto blob = cutAt (5, 0); putI32 (blob, composeBlob (47, {}).start (4) + 32, 1000001); return blob; } },
        { "Truncated data (not enough for waveform data)", true, [] { return cutAt (4, 32 + 4 + 40); } },
        { "Invalid scale sequencer segment count: 17", true,
          [] { BlobContent c; c.segments.assign (17, {}); return composeBlob (47, c).bytes.contents(); } },
        { "Invalid scale sequencer segment count: -2", true,
          [] { auto blob = cutAt (8, 0); putI32 (blob, composeBlob (47, {}).start (7) + 1, -2); return blob; } },
        { "Truncated data while reading scale sequencer segments", true, [] { return cutAt (7, 5 + 10); } },
        { "Truncated data (not enough for synthesis params for channel 1), using defaults", true, [] { return cutAt (9, 88 + 87); } },
        { "Truncated data (not enough for pitch range for channel 2), using defaults", true, [] { return cutAt (10, 16 + 7); } },
        { "Truncated data (not enough for sampler params for channel 1), using defaults", true, [] { return cutAt (12, 29 + 28); } },
        { "Truncated data at the retired GlobalSoundConfig bytes", true, [] { return cutAt (13, 27); } },
    };

    for (const auto& c : cases)
    {
        // A new model for each case keeps one damaged load from affecting the next, and take()
        // empties the log so that a line cannot be found twice.
        Korvane::PatternModel fresh;
        const auto blob = c.blob();
        EXPECT_EQ (loadBlob (fresh, blob), c.result) << c.line;
        EXPECT_TRUE (log.take().contains (juce::String ("StateManager: ") + c.line)) << c.line;
    }

    // A null pointer is refused even with a size that would be large enough; the 7 bytes in the
    // table cover the other half of the message.
    EXPECT_FALSE (Korvane::StateManager::deserialize (model, nullptr, 100));
    EXPECT_TRUE (logged ("StateManager: Invalid input data (null or too small)"));
}

TEST_F (StateReading, AFatalStartLeavesTheDocumentAsItWas)
{
    model.setLoopLength (3, 5);
    model.addPlaxel (0.5f, 0.5f, 0.1f, 0.1f, 2);

    // The blob ends where the global loop should start, so the load fails before it has changed
    // anything.
    BlobBuilder headerOnly;
    headerOnly.header (47);
    EXPECT_FALSE (load (headerOnly.contents()));
    EXPECT_EQ (model.getLoopStepsPerBar(), 3);
    EXPECT_EQ (model.getLoopBars(), 5);
    EXPECT_EQ (model.getPlaxels().size(), 1u);

    // A bad plaxel count comes after the global loop, which is already in place.
    auto badCount = startOfBlob();
    // Byte 8 is the low byte of the loop's steps, which turns 16 into 8. The new value shows that
    // the loop was taken over before the count failed, while the old plaxel is still there.
    badCount.contents()[8] = 8;
    EXPECT_FALSE (load (badCount.i32 (-1).contents()));
    EXPECT_EQ (model.getLoopStepsPerBar(), 8);
    EXPECT_EQ (model.getLoopBars(), 1);
    EXPECT_EQ (model.getPlaxels().size(), 1u);
}

TEST_F (StateReading, BadPlaxelsAreSkippedAndTheRestGetFreshIds)
{
    model.addPlaxel (0.0f, 0.0f, 0.1f, 0.1f, 0);
    model.addPlaxel (0.0f, 0.0f, 0.1f, 0.1f, 1);

    // The values are x, width, y, height, colour and id. In the last plaxel x 0.5 leaves room for
    // a width of 0.5, so 0.9 is cut to that; y rises from -0.5 to 0, the height from 0.005 to its
    // minimum of 0.01, and colour 7 becomes 3.
    BlobContent c;
    c.plaxels = { { 0.1f, 0.2f, 0.3f, 0.4f, 1, 500 },
                  { notANumber, 0.2f, 0.3f, 0.4f, 1, 501 },
                  { 0.1f, 0.2f, 0.3f, infinity, 1, 502 },
                  { 0.5f, 0.9f, -0.5f, 0.005f, 7, 503 } };
    ASSERT_TRUE (load (47, c));

    const auto lines = log.take();
    EXPECT_TRUE (lines.contains ("StateManager: Invalid plaxel coordinates (NaN) at index 1"));
    EXPECT_TRUE (lines.contains ("StateManager: Invalid plaxel coordinates (Inf) at index 2"));

    const auto& plaxels = model.getPlaxels();
    ASSERT_EQ (plaxels.size(), 2u);
    // The two plaxels added before the load used up ids 1 and 2. Loaded ones go on from there,
    // whatever ids the blob holds, and skipped ones use none up.
    EXPECT_EQ (plaxels[0].id, 3);
    EXPECT_EQ (plaxels[1].id, 4);
    EXPECT_FLOAT_EQ (plaxels[0].width, 0.2f);
    EXPECT_EQ (plaxels[1].colour, 3);
    EXPECT_FLOAT_EQ (plaxels[1].width, 0.5f);
    EXPECT_FLOAT_EQ (plaxels[1].y, 0.0f);
    EXPECT_FLOAT_EQ (plaxels[1].height, 0.01f);
}

TEST_F (StateReading, ATruncatedLaneKeepsItsConfigurationWithTheLanesAfterIt)
{
    // A value that differs from the default and from the blob shows that lane 2 was left alone,
    // not reset.
    auto before = model.getColourConfig (2);
    before.noteHigh = 66;
    model.setColourConfig (2, before);

    BlobContent c;
    for (auto& lane : c.lanes)
        lane.noteHigh = 100;

    const auto blob = composeBlob (47, c);
    const auto& all = blob.bytes.contents();
    // The cut leaves lanes 0 and 1 whole and 20 bytes of lane 2. Lane 2 keeps its 66 and lane 3
    // its 84; the 100 reaches neither.
    EXPECT_TRUE (load ({ all.begin(), all.begin() + blob.start (4) + 2 * laneRecordBytes + 20 }));
    EXPECT_TRUE (logged ("StateManager: Truncated data (not enough for color config 2)"));
    EXPECT_EQ (model.getColourConfig (1).noteHigh, 100);
    EXPECT_EQ (model.getColourConfig (2).noteHigh, 66);
    EXPECT_EQ (model.getColourConfig (3).noteHigh, 84);
}
