/*
 * Loads piano bank containers from memory and checks the decoded zones or, for a bad container,
 * the missing bank and the one log line that gives the reason. Damage is done to a valid container
 * at known byte offsets, so each case breaks one thing. The readers at the top take a zone's
 * padded, interleaved samples apart, so that pitch and level can be measured instead of compared
 * with stored data. Other tests vary the number of decoding workers and limit the memory, and
 * neither may change more than speed or a clean refusal.
 */
#include <gtest/gtest.h>

#include "engine/piano/PianoBank.h"
#include "support/AllocationCounter.h"
#include "support/CapturedLog.h"
#include "support/PianoTestBanks.h"

#include <cmath>
#include <functional>

using core::dsp::PianoZone;
using namespace plaxels::test;
namespace banktool = core::dsp::banktool;

namespace
{
// Opens the log line of every failed load in these tests; the reason follows it.
const juce::String unavailable = "Piano bank unavailable, the piano stays silent: ";

/** Two short mono zones: zone 0's header at 16, its length at 24 and its payload from 28. */
std::vector<std::uint8_t> twoZoneContainer()
{
    const auto options = shortRecordings (60, 61, 0.05);
    return banktool::containerBytes (options.sampleRate, banktool::makeSyntheticZones (options));
}

std::uint32_t readU32 (const std::vector<std::uint8_t>& bytes, std::size_t at)
{
    // The container stores its integers with the low byte first. Each byte is widened before the
    // shift, because a byte of 128 or more shifted by 24 would not fit a signed int.
    return (std::uint32_t) bytes[at] | (std::uint32_t) bytes[at + 1] << 8 | (std::uint32_t) bytes[at + 2] << 16
         | (std::uint32_t) bytes[at + 3] << 24;
}

void writeU32 (std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    // Low byte first, to match readU32: 7999 is 0x1F3F and is written as 3F 1F 00 00.
    for (int i = 0; i < 4; ++i)
        bytes[at + (std::size_t) i] = (std::uint8_t) (value >> (8 * i));
}

/** The left (or right) channel of a zone's recorded frames, as floats. */
std::vector<float> channelOf (const PianoZone& zone, int channel)
{
    std::vector<float> result;

    // Samples are interleaved left, right, and silent padding frames precede the recording, so
    // frame 0 begins at index 2 * paddingFrames.
    for (int frame = 0; frame < zone.frameCount; ++frame)
        result.push_back (zone.samples[(std::size_t) (2 * (frame + PianoZone::paddingFrames) + channel)]);

    return result;
}

/** The frequency of a sine from its first and last rising zero crossing. */
double sineFrequency (const std::vector<float>& signal, double sampleRate)
{
    double first = -1.0, last = -1.0;
    // Starts at -1 because n crossings enclose n - 1 periods. The signal needs at least two rising
    // crossings for the result to mean anything.
    int cycles = -1;

    for (std::size_t i = 1; i < signal.size(); ++i)
    {
        if (signal[i - 1] < 0.0f && signal[i] >= 0.0f)
        {
            // Places the crossing between the two samples by a straight line: from -1 to 3 it lies
            // 0.25 after the earlier one. Whole sample positions would be too coarse for the 0.1
            // Hz tolerance used below.
            last = (double) (i - 1) + signal[i - 1] / (signal[i - 1] - signal[i]);
            if (first < 0.0)
                first = last;
            ++cycles;
        }
    }

    return cycles * sampleRate / (last - first);
}

float peakOf (const std::vector<float>& signal)
{
    float peak = 0.0f;
    for (auto s : signal)
        peak = std::max (peak, std::abs (s));
    return peak;
}
}

TEST (PianoBankLoading, DamagedContainersGiveNoBankAndOneLineSayingWhy)
{
    const auto good = twoZoneContainer();
    const auto firstLength = readU32 (good, 24);

    CapturedLog log;
    // The undamaged container must load without a word; otherwise the cases below would prove
    // nothing.
    ASSERT_NE (loadBytes (good), nullptr);
    ASSERT_TRUE (log.take().isEmpty());

    struct Case
    {
        const char* name;
        std::function<void (std::vector<std::uint8_t>&)> damage;
        juce::String reason;
    };

    const auto pastEnd = [] (int zone) { return "zone " + juce::String (zone) + " reaches past the end of the container"; };

    // The offsets follow from the layout: rate at 8, zone count at 12, zone 0 from 16. Cutting to
    // 28 + firstLength + 11 bytes leaves zone 1 with 11 of its 12 header bytes. The length
    // 0xFFFFFFFF - 27 plus the payload offset 28 is exactly 2^32, which 32-bit arithmetic would
    // turn into 0 and accept as inside the container.
    const Case cases[] = {
        { "wrong magic", [] (auto& b) { b[7] = '2'; }, "the container does not start with HXPIANO1" },
        { "rate 7999", [] (auto& b) { writeU32 (b, 8, 7999); }, "its sample rate 7999 Hz is below 8000 Hz" },
        { "zone count 0", [] (auto& b) { writeU32 (b, 12, 0); }, "its zone count 0 is outside 1..4096" },
        { "zone count 4097", [] (auto& b) { writeU32 (b, 12, 4097); }, "its zone count 4097 is outside 1..4096" },
        { "a zone more than there are", [] (auto& b) { writeU32 (b, 12, 3); }, pastEnd (2) },
        { "a payload past the end", [] (auto& b) { b.pop_back(); }, pastEnd (1) },
        { "a header past the end", [&] (auto& b) { b.resize (28 + firstLength + 11); }, pastEnd (1) },
        { "a length that wraps in 32 bits", [] (auto& b) { writeU32 (b, 24, 0xFFFFFFFFu - 27u); }, pastEnd (0) },
        { "a length near 2^32", [] (auto& b) { writeU32 (b, 24, 0xFFFFFFF0u); }, pastEnd (0) },
        { "garbage instead of Ogg", [&] (auto& b) { for (std::uint32_t i = 0; i < firstLength; ++i) b[28 + i] = (std::uint8_t) (i * 37); },
          "zone 0 is not a readable Ogg Vorbis stream" },
        { "root key 128", [] (auto& b) { b[16] = 128; }, "zone 0 has root key 128, which is no MIDI note" },
        { "shorter than its header", [] (auto& b) { b.resize (15); }, "the container is missing or shorter than its header" },
    };

    for (const auto& c : cases)
    {
        // Each case damages a fresh copy, so faults do not pile up.
        auto bytes = good;
        c.damage (bytes);
        EXPECT_EQ (loadBytes (bytes, 2), nullptr) << c.name;
        // take() also empties the log, so each comparison sees the lines of one load.
        EXPECT_EQ (log.take(), juce::StringArray (unavailable + c.reason)) << c.name;
    }

    EXPECT_EQ (core::dsp::loadPianoBank (nullptr, 0, 1), nullptr);
    EXPECT_EQ (log.take(), juce::StringArray (unavailable + "the container is missing or shorter than its header"));
}

TEST (PianoBankLoading, AStreamWithoutSamplesFailsTheLoad)
{
    auto zones = banktool::makeSyntheticZones ({});
    // Encodes one channel with no samples in it. The stream itself is readable, so this gets past
    // the check for a readable stream and meets the one for its length.
    zones[0].payload = banktool::encodeVorbis ({ {} }, 48000, 0.5f, 1);

    CapturedLog log;
    EXPECT_EQ (loadBytes (banktool::containerBytes (48000, zones)), nullptr);
    EXPECT_EQ (log.take(), juce::StringArray (unavailable + "zone 0 holds no samples"));
}

TEST (PianoBankLoading, AZoneKeepsItsHeaderAndItsRecordingBetweenSilentFrames)
{
    const auto bank = loadBytes (readPianoTestBank ("mono"));
    ASSERT_NE (bank, nullptr);
    ASSERT_EQ (bank->zones.size(), 1u);
    EXPECT_EQ (bank->sampleRate, 44100.0);

    const auto& zone = bank->zones[0];
    EXPECT_EQ (zone.rootKey, 60);
    EXPECT_EQ (zone.lowKey, 60);
    EXPECT_EQ (zone.highKey, 60);
    EXPECT_EQ (zone.layer, 0);
    EXPECT_EQ (zone.velocityLow, 1);
    EXPECT_EQ (zone.velocityHigh, 127);
    EXPECT_EQ (zone.tuneCents, -7.0f);
    ASSERT_EQ (zone.frameCount, 11025);
    ASSERT_EQ (zone.samples.size(), 2u * (11025u + 2u * PianoZone::paddingFrames));

    // Checks both ends in one loop: the first and the last paddingFrames frames, two values each.
    for (std::size_t i = 0; i < 2 * PianoZone::paddingFrames; ++i)
    {
        EXPECT_EQ (zone.samples[i], 0) << i;
        EXPECT_EQ (zone.samples[zone.samples.size() - 1 - i], 0) << i;
    }

    // A mono stream feeds both channels: a sine 7 cents above middle C (the zone's tuning brings
    // it down to the key), at half of full scale.
    const auto left = channelOf (zone, 0);
    EXPECT_EQ (left, channelOf (zone, 1));
    // The recording should measure about 262.69 Hz. Reading it at the wrong rate or with channels
    // mixed up would shift this far beyond the tolerance.
    EXPECT_NEAR (sineFrequency (left, 44100.0), 261.6256 * std::pow (2.0, 7.0 / 1200.0), 0.1);
    // Vorbis is lossy, so the peak is compared with a margin of 2 % of full scale.
    EXPECT_NEAR (peakOf (left), 0.5f * 32767.0f, 0.02f * 32767.0f);
}

TEST (PianoBankLoading, AStereoStreamKeepsItsChannelsApart)
{
    const auto bank = loadBytes (readPianoTestBank ("layout"));
    ASSERT_NE (bank, nullptr);
    ASSERT_EQ (bank->zones.size(), 116u);

    // Zone 0: root 21 and layer 0's 3 kHz marker; the right channel has the root's sine in cosine phase.
    const auto& zone = bank->zones[0];
    const auto left = channelOf (zone, 0), right = channelOf (zone, 1);
    EXPECT_EQ (zone.frameCount, 48000);
    EXPECT_NEAR (peakOf (left), 0.75f * 32767.0f, 0.05f * 32767.0f);
    EXPECT_NEAR (peakOf (right), 0.75f * 32767.0f, 0.05f * 32767.0f);

    // The two channels are equally loud, so peaks alone could not tell them apart from one channel
    // copied twice. The largest gap between them can: a copy would give 0.
    float largestDifference = 0.0f;
    for (std::size_t i = 0; i < left.size(); ++i)
        largestDifference = std::max (largestDifference, std::abs (left[i] - right[i]));

    EXPECT_GT (largestDifference, 0.5f * 32767.0f);
}

TEST (PianoBankLoading, EveryWorkerCountDecodesTheSameBank)
{
    const auto bytes = readPianoTestBank ("layout");
    // One worker decodes the zones without any concurrency, which makes its bank the reference for
    // the others.
    const auto reference = loadBytes (bytes, 1);
    ASSERT_NE (reference, nullptr);

    // 0 and 99 are clamped to 1 and 16 workers.
    for (const auto workers : { 0, 2, 3, 8, 16, 99 })
    {
        const auto bank = loadBytes (bytes, workers);
        ASSERT_NE (bank, nullptr) << workers;
        ASSERT_EQ (bank->zones.size(), reference->zones.size());

        for (std::size_t z = 0; z < bank->zones.size(); ++z)
        {
            EXPECT_EQ (bank->zones[z].frameCount, reference->zones[z].frameCount) << workers << " " << z;
            EXPECT_TRUE (bank->zones[z].samples == reference->zones[z].samples) << workers << " " << z;
        }
    }
}

TEST (PianoBankLoading, ARecordingMayLastSixtySecondsAndNoLonger)
{
    CapturedLog log;
    const auto sixty = loadBytes (readPianoTestBank ("sixty-seconds"), 2);
    ASSERT_NE (sixty, nullptr);
    // Exactly 480000 frames at 8 kHz are still accepted, so the limit includes the sixtieth
    // second.
    EXPECT_EQ (sixty->zones[0].frameCount, 60 * 8000);

    EXPECT_EQ (loadBytes (readPianoTestBank ("over-sixty-seconds"), 2), nullptr);
    // The single line also shows that loading the sixty-second bank logged nothing.
    EXPECT_EQ (log.take(), juce::StringArray (unavailable + "zone 0 lasts longer than 60 s"));
}

TEST (PianoBankLoading, RunningOutOfMemoryFailsTheLoadInsteadOfTheProcess)
{
    if (! allocationCountingAvailable())
        GTEST_SKIP() << "the allocator cannot be replaced in this build";

    // Read before the limit is set, so that the file's own bytes do not count against it.
    const auto bytes = readPianoTestBank ("layout");
    CapturedLog log;

    struct Case { std::size_t limit; const char* reason; };
    // A second of 48 kHz stereo takes 192 kB; the decoder's own tables are smaller. The zone
    // records of the whole bank take a few kB.
    const Case cases[] = { { 150000, "zone 0 does not fit in memory" }, { 2000, "the bank does not fit in memory" } };

    for (const auto& c : cases)
    {
        std::shared_ptr<const core::dsp::PianoBank> bank;
        {
            // The limit ends with this scope; the checks and the log below need memory of their
            // own. The bank pointer is declared outside so that it outlives the scope.
            AllocationLimit limit (c.limit);
            bank = loadBytes (bytes, 1);
        }
        EXPECT_EQ (bank, nullptr) << c.limit;
        EXPECT_EQ (log.take(), juce::StringArray (unavailable + c.reason)) << c.limit;
    }
}
