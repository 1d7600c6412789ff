/*
 * Checks how the levels and ring times of a piano key's first 16 partials are measured from its
 * recording. Most tests synthesise recordings with sineZone, pack them into a bank with bankOf and
 * hand a key group to analysePianoKey, so that the expected figures follow from the partials put
 * in. The measurement compares two quarter-second windows, starting 0.03 s and 0.63 s into the
 * recording: the first gives the levels, the fall to the second gives the decays. The last two
 * tests cover the cache that shares one measurement among the keys of a group, and the shipped
 * bank.
 */
#include <gtest/gtest.h>

#include "resources/EmbeddedPianoBank.h"
#include "sound/PianoHarmonics.h"

#include <juce_core/juce_core.h>

#include <cmath>
#include <memory>
#include <vector>

using core::dsp::PianoBank;
using core::dsp::PianoZone;
using Korvane::PianoHarmonics;
using Korvane::PianoHarmonicsCache;

namespace
{
constexpr double twoPi = 6.283185307179586476925286766559;

/** One partial of a test recording: its frequency ratio to the root, its level in dB below
    full scale at the start and how many dB it falls per second. */
struct Partial
{
    // A multiple of the root's frequency, which need not be whole: sharp (2) is 2.004.
    double ratio;
    double levelDb;
    double dropDbPerSecond = 0.0;
};

/** Partial n a little sharp, as the measurement looks for it (1.002 of nominal is one of the
    frequencies it tries). */
double sharp (int n)
{
    // Landing exactly on a tried frequency keeps the measured level from depending on how finely
    // the search steps.
    return 1.002 * n;
}

/** A recording of sine partials on both channels, with the bank's silent padding. */
PianoZone sineZone (int rootKey, double sampleRate, int frames, const std::vector<Partial>& partials)
{
    PianoZone zone;
    zone.rootKey = zone.lowKey = zone.highKey = rootKey;
    zone.frameCount = frames;
    // Samples are interleaved left and right, and the padding lies before and after the recording;
    // frameCount leaves it out.
    zone.samples.assign ((size_t) (2 * (frames + 2 * PianoZone::paddingFrames)), 0);
    const auto f0 = 440.0 * std::exp2 ((rootKey - 69) / 12.0);

    for (int n = 0; n < frames; ++n)
    {
        // Time starts at the first recorded frame, after the padding, so levelDb holds at that
        // frame.
        const auto t = n / sampleRate;
        double value = 0.0;

        for (const auto& p : partials)
            value += 32767.0 * std::pow (10.0, (p.levelDb - p.dropDbPerSecond * t) / 20.0) * std::sin (twoPi * p.ratio * f0 * t);

        // Partials may add up to more than full scale; limiting the sum first keeps the cast to 16
        // bits from overflowing.
        const auto sample = (std::int16_t) std::lround (juce::jlimit (-32767.0, 32767.0, value));
        zone.samples[(size_t) (2 * (PianoZone::paddingFrames + n))] = sample;
        zone.samples[(size_t) (2 * (PianoZone::paddingFrames + n) + 1)] = sample;
    }

    return zone;
}

/** A bank whose groups hold the given layers, each group for the keys nearest its root. */
std::unique_ptr<PianoBank> bankOf (double sampleRate, std::vector<std::vector<PianoZone>> groups)
{
    auto bank = std::make_unique<PianoBank>();
    bank->sampleRate = sampleRate;

    // All zones move into the bank before any address is taken, because a growing vector would
    // move them and leave the groups' pointers dangling. The outer vectors keep their sizes, which
    // the next loop relies on.
    for (auto& layers : groups)
        for (auto& layer : layers)
            bank->zones.push_back (std::move (layer));

    size_t next = 0;

    for (const auto& layers : groups)
    {
        core::dsp::PianoKeyGroup group;
        // A group without layers has no zone of its own at next, so it must not read one; it gets
        // root 0.
        group.rootKey = layers.empty() ? 0 : bank->zones[next].rootKey;
        group.zoneCount = (int) layers.size();

        for (size_t i = 0; i < layers.size(); ++i)
            group.zones[i] = &bank->zones[next++];

        bank->keyGroups.push_back (group);
    }

    for (int key = 0; key < 128; ++key)
    {
        size_t nearest = 0;

        // The strict comparison gives a tie to the earlier group: with roots 48 and 60, key 54 is
        // 6 away from both and goes to 48.
        for (size_t g = 1; g < bank->keyGroups.size(); ++g)
            if (std::abs (bank->keyGroups[g].rootKey - key) < std::abs (bank->keyGroups[nearest].rootKey - key))
                nearest = g;

        bank->keyToGroup[(size_t) key] = (std::uint8_t) nearest;
    }

    return bank;
}

// The default root, key 57, sounds at 220 Hz.
std::unique_ptr<PianoBank> singleZone (double rate, double seconds, const std::vector<Partial>& partials, int root = 57)
{
    std::vector<std::vector<PianoZone>> groups (1);
    groups[0].push_back (sineZone (root, rate, (int) (seconds * rate), partials));
    return bankOf (rate, std::move (groups));
}
}

TEST (PianoHarmonics, PartialLevelIsAHannWeightedFourierSumOverBothChannels)
{
    // An odd count, so that the four-frame steps leave a tail.
    constexpr double rate = 48000.0;
    constexpr int first = 1200, count = 12003;
    const auto zone = sineZone (69, rate, 20000, { { 1, -6.0 }, { 3, -20.0, 30.0 } });

    // Two of the partials themselves, one frequency just beside a partial, one between partials
    // and one far above them.
    for (const auto hz : { 440.0, 1320.0, 1333.0, 873.5, 6000.0 })
    {
        double s = 0.0, c = 0.0;

        for (int n = 0; n < count; ++n)
        {
            const auto frame = 2 * (PianoZone::paddingFrames + first + n);
            const auto value = (double) zone.samples[(size_t) frame] + (double) zone.samples[(size_t) frame + 1];
            // The window is zero at the first and last frame, which is why it divides by count - 1
            // while the mean below divides by count.
            const auto window = (1.0 - std::cos (twoPi * n / (count - 1))) / 2.0;
            s += value * window * std::sin (twoPi * hz / rate * n);
            c += value * window * std::cos (twoPi * hz / rate * n);
        }

        // The channels add up to 2A, matching against the sine halves that and the window's mean
        // halves it again, which leaves A / 2. Taking the root of both squares makes the result
        // independent of the phase at which the window starts.
        const auto direct = std::sqrt (s * s + c * c) / count;
        EXPECT_NEAR (Korvane::pianoPartialLevel (zone, rate, first, count, hz), direct, 1.0e-6 * direct + 1.0e-4) << hz;
    }

    // A sine of amplitude A on both channels reads A / 2.
    EXPECT_NEAR (Korvane::pianoPartialLevel (zone, rate, first, count, 440.0), 0.5 * 32767.0 * std::pow (10.0, -6.0 / 20.0), 20.0);
}

TEST (PianoHarmonics, LevelsRunFromTheLoudestPartialDown54DecibelsAndDecaysFromTheDrop)
{
    constexpr double rate = 48000.0;
    // Partial 4 falls 13 dB in the 0.6 s between the windows: it rings 1.2 s.
    const auto bank = singleZone (rate, 1.0, { { sharp (1), -10.0 }, { sharp (2), -37.0 }, { sharp (3), -70.0 }, { sharp (4), -16.0, 13.0 / 0.6 }, { sharp (5), -20.0, 0.4 / 0.6 } });
    const auto harmonics = Korvane::analysePianoKey (*bank, bank->keyGroups[0]);

    // The loudest partial sets the reference, whatever its absolute level: here -10 dB reads 0.95.
    EXPECT_FLOAT_EQ (harmonics.levels[0], 0.95f);
    EXPECT_NEAR (harmonics.levels[1], 0.95f * (1.0f - 27.0f / 54.0f), 0.01f) << "27 dB down";
    EXPECT_EQ (harmonics.levels[2], 0.0f) << "60 dB down";
    EXPECT_NEAR (harmonics.decays[0], 0.95f, 1.0e-6f) << "a steady partial rings 4 s and more";
    // The ring time is the time to fall 26 dB at the measured rate: 26 x 0.6 / 13 = 1.2 s. The
    // scale is logarithmic from 0.04 s to 4 s, a factor of 100, and log2 (100) is 6.643856. So 1.2
    // s gives log2 (30) / 6.643856, about 0.739.
    EXPECT_NEAR (harmonics.decays[3], std::log2 (1.2f / 0.04f) / 6.643856f, 0.003f);
    EXPECT_NEAR (harmonics.decays[4], 0.95f, 1.0e-6f) << "0.4 dB in 0.6 s counts as steady";

    for (int i = 5; i < 16; ++i)
        EXPECT_LT (harmonics.levels[i], 0.05f) << "partial " << i + 1 << " is absent";

    // A partial with any level gets a decay of at least 0.04, while a silent one may have 0.
    for (int i = 0; i < 16; ++i)
    {
        EXPECT_GE (harmonics.decays[i], harmonics.levels[i] > 0.0f ? 0.04f : 0.0f) << i;
        EXPECT_LE (harmonics.decays[i], 0.95f) << i;
    }
}

TEST (PianoHarmonics, ShortRecordingsAreNotMeasuredOrRingForSixTenthsOfASecond)
{
    constexpr double rate = 8000.0;
    // The shortest recordings that hold the early and the late window, with 8 frames to spare: 240
    // + 2000 + 8 = 2248 and 5040 + 2000 + 8 = 7048.
    const auto earlyEnd = (int) (0.03 * rate) + (int) (0.25 * rate) + 8;
    const auto lateEnd = (int) (0.63 * rate) + (int) (0.25 * rate) + 8;
    const std::vector<Partial> partials { { sharp (1), -10.0, 20.0 }, { sharp (2), -16.0 } };

    struct Case
    {
        int frames;
        bool measured;
        bool late;
    };

    // Each limit is tried one frame short and exactly met. Without the late window no fall can be
    // measured, so both partials get the fixed 0.6 s, or log2 (15) / 6.643856 = 0.588, although
    // the first falls 20 dB a second. With it, that partial falls 12 dB between the windows and
    // rings 1.3 s.
    for (const auto& c : { Case { earlyEnd - 1, false, false }, Case { earlyEnd, true, false }, Case { lateEnd - 1, true, false },
                           Case { lateEnd, true, true } })
    {
        std::vector<std::vector<PianoZone>> groups (1);
        groups[0].push_back (sineZone (57, rate, c.frames, partials));
        const auto bank = bankOf (rate, std::move (groups));
        const auto harmonics = Korvane::analysePianoKey (*bank, bank->keyGroups[0]);

        EXPECT_EQ (harmonics.levels[0], c.measured ? 0.95f : 0.0f) << c.frames;

        if (! c.measured)
            for (int i = 0; i < 16; ++i)
                EXPECT_TRUE (harmonics.levels[i] == 0.0f && harmonics.decays[i] == 0.0f) << c.frames;
        else if (! c.late)
            for (int i = 0; i < 2; ++i)
                EXPECT_NEAR (harmonics.decays[i], 0.588f, 0.002f) << c.frames << " partial " << i + 1;
        else
            EXPECT_NEAR (harmonics.decays[0], std::log2 ((15.6f / 12.0f) / 0.04f) / 6.643856f, 0.003f) << "20 dB a second";
    }
}

TEST (PianoHarmonics, AHighZoneLeavesPartialsAboveTheSearchLimitSilent)
{
    constexpr double rate = 48000.0;
    // Root 96, 2093 Hz: 0.99 x 11 x f0 is above 0.45 x 48000.
    std::vector<Partial> partials;

    for (int n = 1; n <= 16; ++n)
        partials.push_back ({ sharp (n), -20.0 - (double) n });

    // Partial 11 lies near 23069 Hz, below half the sample rate, so the recording does contain it;
    // the search limit of 21600 Hz is what silences it.
    const auto bank = singleZone (rate, 1.0, partials, 96);
    const auto harmonics = Korvane::analysePianoKey (*bank, bank->keyGroups[0]);

    // Partial 10 is the weakest of these, 9 dB below the first, which gives about 0.79.
    for (int n = 1; n <= 10; ++n)
        EXPECT_GT (harmonics.levels[n - 1], 0.5f) << n;

    for (int n = 11; n <= 16; ++n)
        EXPECT_TRUE (harmonics.levels[n - 1] == 0.0f && harmonics.decays[n - 1] == 0.0f) << n;
}

TEST (PianoHarmonics, TheUpperMiddleVelocityLayerIsMeasured)
{
    constexpr double rate = 8000.0;

    // Layer i holds only partial i + 1; the loudest partial names the layer measured.
    for (const auto& [layers, measured] : { std::pair { 1, 0 }, { 2, 1 }, { 3, 2 }, { 4, 2 }, { 5, 3 }, { 8, 5 } })
    {
        std::vector<std::vector<PianoZone>> groups (1);

        for (int i = 0; i < layers; ++i)
            groups[0].push_back (sineZone (45, rate, 8000, { { sharp (i + 1), -12.0 } }));

        // The expected indices equal two thirds of the layer count, rounded down: 4 layers give 2
        // and 8 give 5.
        const auto bank = bankOf (rate, std::move (groups));
        const auto harmonics = Korvane::analysePianoKey (*bank, bank->keyGroups[0]);
        const auto loudest = std::max_element (std::begin (harmonics.levels), std::end (harmonics.levels)) - std::begin (harmonics.levels);
        EXPECT_EQ (loudest, measured) << layers << " layers";
    }
}

TEST (PianoHarmonics, KeysOfOneZoneShareOneMeasurementForTheLifeOfTheCache)
{
    constexpr double rate = 8000.0;
    std::vector<std::vector<PianoZone>> groups (3);
    groups[0].push_back (sineZone (48, rate, 8000, { { sharp (1), -12.0 } }));
    groups[1].push_back (sineZone (60, rate, 8000, { { sharp (1), -12.0 }, { sharp (2), -18.0 } }));
    // A group without recordings shows nothing and is not measured.
    groups[2] = {};
    auto bank = bankOf (rate, std::move (groups));
    bank->keyGroups[2].rootKey = 90;
    bank->keyGroups[2].zoneCount = 0;

    // Replaces the nearest-root mapping of bankOf, in which the empty group, built with root 0,
    // would have drawn the lowest keys.
    for (int key = 0; key < 128; ++key)
        bank->keyToGroup[(size_t) key] = (std::uint8_t) (key < 54 ? 0 : (key < 80 ? 1 : 2));

    PianoHarmonicsCache cache;
    // This reference is used again after another zone has been measured, so the cache must keep
    // its records in place when it adds one.
    const auto& first = Korvane::pianoHarmonicsForKey (cache, *bank, 59);
    const auto& second = Korvane::pianoHarmonicsForKey (cache, *bank, 61);
    EXPECT_EQ (&first, &second);
    EXPECT_EQ (cache.measurements, 1);
    EXPECT_GT (first.levels[1], 0.0f) << "the zone of root 60";

    // Key 0 belongs to a group not asked for yet, so this call adds the second measurement.
    EXPECT_EQ (Korvane::pianoHarmonicsForKey (cache, *bank, -40).levels[0], 0.95f) << "clamped to key 0, the zone of 48";
    EXPECT_EQ (cache.measurements, 2);
    // 200 is limited to key 127, which lies in the group without recordings; it returns the shared
    // empty record and measures nothing.
    EXPECT_EQ (&Korvane::pianoHarmonicsForKey (cache, *bank, 200), &cache.emptyHarmonics);
    EXPECT_EQ (cache.measurements, 2);
    EXPECT_EQ (&Korvane::pianoHarmonicsForKey (cache, *bank, 60), &first);

    // The cache already holds a record for key 60 of the other bank, yet a bank without groups
    // must not be answered with it.
    PianoBank empty;
    EXPECT_EQ (&Korvane::pianoHarmonicsForKey (cache, empty, 60), &cache.emptyHarmonics);

    // The record lies over a voice's partials as they are.
    Korvane::SkyParameters voice;
    first.copyInto (voice);
    EXPECT_TRUE (std::equal (std::begin (first.levels), std::end (first.levels), voice.partialLevels));
    EXPECT_TRUE (std::equal (std::begin (first.decays), std::end (first.decays), voice.partialDecays));
}

TEST (PianoHarmonics, EveryZoneOfTheShippedBankMeasuresFinitely)
{
    const auto bank = core::dsp::sharedPianoBank (Korvane::embeddedPianoContainer());
    ASSERT_NE (bank, nullptr);
    // With no groups the loop below would pass without checking anything.
    ASSERT_FALSE (bank->keyGroups.empty());

    for (const auto& group : bank->keyGroups)
    {
        const auto harmonics = Korvane::analysePianoKey (*bank, group);
        EXPECT_EQ (*std::max_element (std::begin (harmonics.levels), std::end (harmonics.levels)), 0.95f) << group.rootKey;

        for (int i = 0; i < 16; ++i)
        {
            EXPECT_TRUE (std::isfinite (harmonics.levels[i]) && std::isfinite (harmonics.decays[i])) << group.rootKey;
            EXPECT_TRUE (harmonics.decays[i] == 0.0f || (harmonics.decays[i] >= 0.04f && harmonics.decays[i] <= 0.95f)) << group.rootKey;
        }
    }
}
