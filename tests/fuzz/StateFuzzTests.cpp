/*
 * Damages stored documents of many format versions, loads them into a model and checks the model's
 * ranges whether or not the load succeeded. The model is then written, loaded into a second model
 * and written again, and the two blobs must match apart from plaxel ids. Both models live for a
 * run of iterations, so each blob also meets whatever earlier ones left behind. To repeat a
 * failure, start from the last iteration that made new models: one at 137 depends on those from
 * 100 on.
 */
#include <gtest/gtest.h>

#include "support/BlobContent.h"
#include "support/CapturedLog.h"
#include "support/ModelBlobIO.h"
#include "support/ModelRangeChecker.h"

#include <cstring>
#include <memory>
#include <random>

using namespace plaxels::test;

namespace
{
constexpr int iterations = 4000;
constexpr int loadsPerDocument = 50;

/** Content that fills every kind of section: plaxels, long curves, texts, segments and loops. */
BlobContent seedContent()
{
    BlobContent c;
    c.loopLengthBars = 2.5;
    c.plaxels = { { 0.1f, 0.2f, 0.3f, 0.4f, 0, 1 }, { 0.6f, 0.1f, 0.2f, 0.2f, 3, 2 }, { 0.9f, 0.5f, 0.9f, 0.5f, 2, 3 } };
    c.lanes[1].curve.resize (300, 0.5f);
    c.lanes[2].curve.resize (10, -3.0f);
    c.lanes[0].plaxelLoopLengthBars = 1.5;
    c.lanes[3].voiceSource = 3;
    // The bytes C3 A4 form one UTF-8 letter, so damage to either of them can leave a name that is
    // not valid text.
    c.lanes[2].sampler.name = "s\xc3\xa4mpler";
    c.lanes[0].kit.folder = "/loops/drums";
    c.lanes[0].kit.file = "drums/loop.wav";
    c.sharedKit.file = "x.wav";
    c.segments = { { 1, 2, 3, 0x0F0, true, 77 }, { 4, 5, 6, -1, false, 0 }, { 7, 8, 9, 0xABC, false, 1 } };
    c.sequenceEnabled = false;
    c.tuningIndex = 3;
    c.tuningText = "<UserTuning name=\"seed\"><Mode name=\"a\"/></UserTuning>";
    c.sharedVoiceSource = 2;
    c.chordLinked = true;
    c.sharedVoice.sky.curvePointCount = 64;
    c.chordVoice.sky.curvePointCount = 2;
    c.lingerIndex = { 1, 2, 3, 4, 5, 9 };
    c.gestures = { { 1, 0, 4.0f, 0.2f, std::vector<float> (128, 0.3f), std::vector<float> (128, 0.7f) },
                   { 3, 1, 2.0f, 0.5f, std::vector<float> (64, 0.1f), std::vector<float> (64, 0.9f) },
                   { 25, 0, 8.0f, 1.0f, std::vector<float> (8, 0.5f), std::vector<float> (8, 0.5f) } };
    c.colourModes = { 1, 2, 3, 0 };
    c.perColour = true;
    return c;
}

std::vector<std::vector<char>> seedBlobs()
{
    std::vector<std::vector<char>> seeds;
    const auto content = seedContent();

    // The same content is composed in 24 versions, so a field's handling can be compared across
    // layouts. With the blob added below there are 25 seeds, and 4000 iterations use each one 160
    // times.
    for (const auto version : { 3, 5, 8, 11, 12, 13, 16, 19, 22, 25, 26, 27, 30, 31, 35, 36, 38, 40, 42, 43, 44, 45, 46, 47 })
        seeds.push_back (composeBlob (version, content).bytes.contents());

    // This seed comes from the model's own writer and holds an untouched document, in contrast to
    // the filled content above.
    seeds.push_back (blobOf (Korvane::PatternModel {}));
    return seeds;
}

/** Words that sit on the edges of the format's checks. */
constexpr std::uint32_t edgeWords[] = {
    0, 1, 2, 3, 4, 0xFFFFFFFFu, 0x7FFFFFFFu, 0x80000000u, 16, 17, 25, 64, 65, 104, 105, 127, 128, 2048, 2049, 100000, 100001,
    1000000, 1000001, 0x7FC00000u, 0xFFC00000u, 0x7F800000u, 0xFF800000u, 0x7149F2CAu, 0x3F800000u, 0xBF800000u, 0x00000001u
};

std::vector<char> mutate (std::vector<char> blob, const std::vector<std::vector<char>>& seeds, std::mt19937& random)
{
    const auto pick = [&random] (size_t n) { return n == 0 ? (size_t) 0 : (size_t) (random() % n); };
    const auto mutations = 1 + pick (4);

    for (size_t m = 0; m < mutations; ++m)
    {
        switch (pick (7))
        {
            case 0:
                // Each pass inverts one bit. Two passes may hit the same bit and cancel out, so a
                // blob can come through unchanged.
                for (size_t flips = 1 + pick (8); flips > 0 && ! blob.empty(); --flips)
                    blob[pick (blob.size())] ^= (char) (1u << pick (8));
                break;

            case 1:
                // With fewer than four bytes, the unsigned size minus 3 below would be zero or
                // wrap round to a huge number.
                if (blob.size() >= 4)
                {
                    const auto word = edgeWords[pick (std::size (edgeWords))];
                    // Any offset will do, aligned or not. In a 10-byte blob the word starts at 0
                    // to 6, and at 6 it fills the last four bytes.
                    const auto at = pick (blob.size() - 3);
                    for (size_t i = 0; i < 4; ++i)
                        blob[at + i] = (char) ((word >> (8 * i)) & 0xFF);
                }
                break;

            case 2:
                blob.resize (pick (blob.size() + 1));
                break;

            case 3:
            {
                // The front of this blob is joined to the tail of a seed, often of another
                // version, so a header can be followed by sections laid out for a different one.
                // Either part may be empty.
                const auto& other = seeds[pick (seeds.size())];
                blob.resize (pick (blob.size() + 1));
                blob.insert (blob.end(), other.begin() + (std::ptrdiff_t) pick (other.size() + 1), other.end());
                break;
            }

            case 4:
            {
                const auto at = blob.begin() + (std::ptrdiff_t) pick (blob.size() + 1);
                std::vector<char> noise (1 + pick (16));
                for (auto& c : noise)
                    c = (char) random();
                blob.insert (at, noise.begin(), noise.end());
                break;
            }

            case 5:
                if (! blob.empty())
                {
                    const auto from = pick (blob.size());
                    // The length is cut to what remains: erasing from 90 in a 100-byte blob
                    // removes at most 10 bytes, whatever was drawn.
                    const auto length = std::min (1 + pick (64), blob.size() - from);
                    blob.erase (blob.begin() + (std::ptrdiff_t) from, blob.begin() + (std::ptrdiff_t) (from + length));
                }
                break;

            default:
                if (! blob.empty())
                    blob[pick (blob.size())] = (char) (random() % 2 == 0 ? 0 : 0xFF);
                break;
        }
    }

    return blob;
}

/** A version-47 blob with its plaxel ids zeroed: a load numbers plaxels on from the document's
    running counter, so ids are the one thing a second load may change. */
std::vector<char> withoutPlaxelIds (std::vector<char> blob)
{
    // The plaxel count is at byte 24, the 24-byte records start at 28, and the id is the last four
    // bytes of a record. The first id is therefore at 48 and the second at 72. A change to this
    // part of the layout must be repeated here.
    constexpr size_t countAt = 24;
    constexpr size_t recordBytes = 24;
    constexpr size_t idInRecord = 20;

    std::int32_t count;
    // The count is used without comparing it to the blob's size, so pass only blobs that blobOf
    // wrote, not mutated ones.
    std::memcpy (&count, blob.data() + countAt, sizeof (count));

    for (size_t i = 0; i < (size_t) count; ++i)
        std::fill_n (blob.begin() + (std::ptrdiff_t) (countAt + 4 + i * recordBytes + idInRecord), 4, 0);

    return blob;
}

// Gives the first fault and the number of others, so three faults end in "(and 2 more)". An empty
// list is answered first, because its size minus one would wrap.
std::string describe (const std::vector<std::string>& faults)
{
    return faults.empty() ? std::string() : faults.front() + " (and " + std::to_string (faults.size() - 1) + " more)";
}
}

TEST (StateFuzz, MutatedBlobsLeaveOnlySoundDocuments)
{
    const auto seeds = seedBlobs();
    CapturedLog log;
    std::unique_ptr<Korvane::PatternModel> model, reloaded;
    int loaded = 0;

    for (int iteration = 0; iteration < iterations; ++iteration)
    {
        // New models every 50 iterations limit how far back a failure can reach. As there are 25
        // seeds, each pair of models meets every seed twice.
        if (iteration % loadsPerDocument == 0)
        {
            model = std::make_unique<Korvane::PatternModel>();
            reloaded = std::make_unique<Korvane::PatternModel>();
        }

        std::mt19937 random ((std::uint32_t) iteration);
        const auto blob = mutate (seeds[(size_t) iteration % seeds.size()], seeds, random);

        // A refused blob is not skipped: the checks below also have to hold for a model whose load
        // failed, so a half-applied document would show.
        if (loadBlob (*model, blob))
            ++loaded;

        const auto faults = ModelRangeChecker::check (*model);
        ASSERT_TRUE (faults.empty()) << "iteration " << iteration << ": " << describe (faults);

        // Whatever the reader made of it, the document is stored and loaded again unchanged.
        const auto written = blobOf (*model);
        // The second model still holds the document of the previous iteration, so the load has to
        // replace all of it for the bytes to match.
        ASSERT_TRUE (loadBlob (*reloaded, written)) << "iteration " << iteration;
        ASSERT_TRUE (withoutPlaxelIds (blobOf (*reloaded)) == withoutPlaxelIds (written)) << "iteration " << iteration;

        // The messages taken here are dropped: the test expects nothing of what a load logs.
        log.take();
    }

    // The mutations must leave enough blobs readable to reach the later sections.
    EXPECT_GT (loaded, iterations / 4);
}
