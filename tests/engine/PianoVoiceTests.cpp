#include <gtest/gtest.h>

#include "PianoVoiceRig.h"
#include "support/DspPaths.h"
#include "support/Spectrum.h"

#include <cmath>
#include <functional>

using namespace pianotest;
using core::dsp::PianoZone;
using Korvane::PianoVoice;
using plaxels::test::sineAmplitude;
using plaxels::test::strongestFrequency;

namespace
{
/** The layer markers of the synthetic layout bank, softest first. */
constexpr double markerHz[] = { 3000.0, 4000.0, 5000.0, 6000.0 };

/** The tone gain of a held note at velocity 1 with its life at level 1: -4 dB. */
const double topVelocityGain = std::pow (10.0, -4.0 / 20.0);

/** The zone of the bank that plays key in layer. */
const PianoZone& zoneOf (const core::dsp::PianoBank& bank, int key, int layer)
{
    return *bank.keyGroups[bank.keyToGroup[(size_t) key]].zones[(size_t) layer];
}

/** A life of the given length whose stroke and level fall, held for half of it, its filter
    following the stroke. */
SkyParameters fallingLife (float seconds)
{
    auto sky = steadyTone().sky;
    sky.lifeLength = seconds;
    sky.hold = 0.5f;
    sky.curvePointCount = 2;
    sky.strokeCurve[0] = 0.9f;
    sky.strokeCurve[1] = 0.2f;
    sky.levelCurve[0] = 1.0f;
    sky.levelCurve[1] = 0.3f;
    sky.cut = 0.3f;
    sky.peak = 0.5f;
    return sky;
}

/** A lane setting whose filter follows the stroke: the cut below open. */
LayerToneSettings filteredTone (float cut)
{
    auto tone = steadyTone();
    tone.sky.cut = cut;
    return LayerToneSettings::fromSky (tone.sky);
}
}

TEST (PianoVoices, AKeyPlaysTheNearestRecordingAtTheKeysPitch)
{
    struct Case
    {
        const char* bank;
        int key;
        float detune;
        int root;
        double hz;
    };

    // The layout bank has roots three keys apart and none at 60; the mono bank is recorded at
    // 44.1 kHz with a tuning offset of -7 cents.
    const Case cases[] = {
        { "layout", 60, 0.0f, 57, 261.63 },
        { "layout", 61, 0.0f, 63, 277.18 },
        { "layout", 57, 0.0f, 57, 220.0 },
        { "layout", 60, 0.5f, 57, 269.29 },
        { "mono", 60, 0.0f, 60, 261.63 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.bank) + " key " + juce::String (c.key) + " detune " + juce::String (c.detune));
        PianoRig rig (c.bank);
        rig.start (0, c.key, 1.0f, 0, c.detune);
        const auto out = rig.render (samplesOf (0.25));

        const auto voice = rig.voicePlaying (c.key);
        ASSERT_GE (voice, 0);
        EXPECT_EQ (rig.pool->getVoice (voice).layerA->rootKey, c.root);

        // The markers of the layout bank lie far above.
        EXPECT_NEAR (strongestFrequency (out.left (0), 0, 13, rate, 100.0, 1000.0), c.hz, 0.5);
    }
}

TEST (PianoVoices, VelocityChoosesTheLayersAndCrossfadesNeighboursAtEqualPower)
{
    struct Case
    {
        float c;
        int layerA, layerB;
        double gainA, gainB;
    };

    // The layers' middle velocities are 20.5, 51, 81 and 114.
    const Case cases[] = {
        { 0.0f, 0, -1, 1.0, 0.0 },
        { 20.5f, 0, -1, 1.0, 0.0 },
        { 50.5f, 0, 1, 0.02575, 0.99967 },
        { 66.0f, 1, 2, 0.70711, 0.70711 },
        { 114.0f, 3, -1, 1.0, 0.0 },
        { 127.0f, 3, -1, 1.0, 0.0 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.c);
        PianoRig rig;
        rig.start (0, 57, c.c / 127.0f);
        const auto out = rig.render (samplesOf (0.5));

        const auto& voice = rig.pool->getVoice (rig.voicePlaying (57));
        EXPECT_EQ (voice.layerA->layer, c.layerA);
        EXPECT_EQ (voice.layerB != nullptr ? voice.layerB->layer : -1, c.layerB);
        EXPECT_NEAR (voice.gainA, c.gainA, 1.0e-5);
        EXPECT_NEAR (voice.gainB, c.gainB, 1.0e-5);

        // Every layer holds the root's sine (0.5) in phase and its own marker (0.25): against
        // the root, a marker shows its layer's share of the sum.
        const auto from = (size_t) samplesOf (0.1);
        const auto count = (size_t) samplesOf (0.25);
        const auto root = sineAmplitude (out.left (0), from, count, 220.0, rate);
        const auto sum = c.gainA + c.gainB;

        for (int layer = 0; layer < 4; ++layer)
        {
            const auto gain = layer == c.layerA ? c.gainA : layer == c.layerB ? c.gainB : 0.0;
            const auto marker = sineAmplitude (out.left (0), from, count, markerHz[layer], rate);
            EXPECT_NEAR (marker / root, 0.5 * gain / sum, 0.03 * 0.5 * gain / sum + 1.0e-3) << "layer " << layer;
        }
    }
}

TEST (PianoVoices, AnOpenVoiceAtItsRootPlaysItsRecordingSampleForSample)
{
    struct Case
    {
        float laneGain, masterGain;
    };

    for (const auto& c : { Case { 0.5f, 1.0f }, Case { 2.0f, 0.5f } })
    {
        SCOPED_TRACE (c.laneGain);
        PianoRig rig;
        rig.pool->masterGain.store (c.masterGain);
        rig.lanes[2].gain = c.laneGain;
        ASSERT_TRUE (rig.lanes[2].tone.filterOpen);

        rig.start (0, 57, 1.0f, 2);
        const auto& zone = zoneOf (*rig.bank, 57, 3);
        const auto out = rig.render (zone.frameCount + blockSize);

        int wrong = 0;

        for (int channel = 0; channel < 2; ++channel)
        {
            const auto& played = out.channels[2][(size_t) channel];

            for (int n = 0; n < (int) played.size(); ++n)
            {
                // The last frame is not read: a 4-point read needs the frame after it.
                const auto recorded = n < zone.frameCount - 1 ? zone.samples[(size_t) (2 * (n + PianoZone::paddingFrames) + channel)] : 0;
                const auto expected = recorded / 32768.0 * topVelocityGain * c.laneGain * c.masterGain;

                if (std::abs (played[(size_t) n] - expected) > 1.0e-6 * std::abs (expected))
                    ++wrong;
            }
        }

        EXPECT_EQ (wrong, 0);
        EXPECT_EQ (rig.voicePlaying (57), -1) << "the voice ends with its recording";
    }
}

TEST (PianoVoices, AKeyStruckAgainOnAnyLaneFadesItsVoiceBelowMinus80dBWithin190ms)
{
    PianoRig rig;
    const auto again = samplesOf (0.3);
    rig.start (0, 57, 1.0f, 0);
    rig.start (again, 57, 1.0f, 3);
    const auto out = rig.render (again + samplesOf (0.3));

    const auto before = peak (out.left (0), (size_t) (again - samplesOf (0.01)), (size_t) again);
    ASSERT_GT (before, 0.1f);

    // A fade with a time constant of 20 ms, not a cut.
    const auto fadeAt = [&] (double seconds)
    {
        const auto at = (size_t) (again + samplesOf (seconds));
        return peak (out.left (0), at - 240, at) / before;
    };

    EXPECT_NEAR (fadeAt (0.02), std::exp (-1.0) * std::exp (240.0 / (0.02 * rate)), 0.05);
    EXPECT_LT (fadeAt (0.19), 1.0e-4);
    EXPECT_EQ (peak (out.left (0), (size_t) (again + samplesOf (0.19)), out.left (0).size()), 0.0f);
    EXPECT_GT (peak (out.left (3), (size_t) again, (size_t) (again + 240)), 0.1f);
}

TEST (PianoVoices, ReleaseFactorsFollowTheSampleRateAndTheKey)
{
    struct Case
    {
        double sampleRate;
        float low, high, retrigger;
    };

    // Time constants of 120 ms below key 90, 1 s from key 90 up and 20 ms for a key struck again;
    // an unknown rate counts as 48 kHz.
    const Case cases[] = {
        { 48000.0, 0.9998264f, 0.9999792f, 0.9989589f },
        { 0.0, 0.9998264f, 0.9999792f, 0.9989589f },
        { 44100.0, 0.9998110f, 0.9999773f, 0.9988668f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.sampleRate);
        PianoRig rig ("layout", c.sampleRate);
        EXPECT_NEAR (rig.pool->releaseLow, c.low, 1.0e-7);
        EXPECT_NEAR (rig.pool->releaseHigh, c.high, 1.0e-7);
        EXPECT_NEAR (rig.pool->retriggerRelease, c.retrigger, 1.0e-7);

        rig.start (0, 89, 1.0f);
        rig.start (0, 90, 1.0f);
        rig.start (0, 91, 1.0f);
        rig.start (100, 91, 1.0f, 1);
        rig.render (200);

        EXPECT_EQ (rig.pool->getVoice (0).releaseFactor, rig.pool->releaseLow);
        EXPECT_EQ (rig.pool->getVoice (1).releaseFactor, rig.pool->releaseHigh);
        EXPECT_EQ (rig.pool->getVoice (2).releaseFactor, rig.pool->retriggerRelease);
        EXPECT_TRUE (rig.pool->getVoice (2).forcedFade);
        EXPECT_EQ (rig.pool->getVoice (3).releaseFactor, rig.pool->releaseHigh);
    }
}

TEST (PianoVoices, AReleasedNoteFadesWhenItsLifeHasPassedItsEnd)
{
    // A 0.1 s life held at its middle: released at 0.2 s it runs on for 0.05 s, then fades at
    // the low keys' rate.
    PianoRig rig;
    auto sky = steadyTone().sky;
    sky.lifeLength = 0.1f;
    sky.hold = 0.5f;
    rig.lanes[0].tone = LayerToneSettings::fromSky (sky);

    rig.start (0, 57, 1.0f);
    rig.release (samplesOf (0.2), 57);
    rig.render (samplesOf (0.25) - 64);
    const auto& voice = rig.pool->getVoice (0);
    EXPECT_FALSE (voice.lifeEnded);
    EXPECT_EQ (voice.releaseSample, samplesOf (0.2));
    EXPECT_EQ (voice.level, 1.0f);

    rig.render (samplesOf (0.12) + 64);
    EXPECT_TRUE (voice.lifeEnded);
    EXPECT_NEAR (voice.level, std::exp (-1.0), 0.01);

    rig.render (samplesOf (1.0));
    EXPECT_FALSE (voice.active);
}

TEST (PianoVoices, AFilterOnceOnStaysOnAndOpensFullyWhenItsLaneOpens)
{
    PianoRig rig;
    rig.lanes[0].tone = filteredTone (0.5f);
    rig.start (0, 57, 1.0f);
    const auto filtered = rig.render (samplesOf (0.3));

    const auto& voice = rig.pool->getVoice (0);
    ASSERT_TRUE (voice.filters[0].enabled);
    ASSERT_TRUE (voice.filters[1].enabled);

    // CUT 0.5 puts both low-passes at 8.5 harmonics of 220 Hz: the 6 kHz marker all but goes.
    const auto from = (size_t) samplesOf (0.05);
    const auto count = (size_t) samplesOf (0.2);
    const auto markerShare = [&] (const std::vector<float>& x)
    {
        return sineAmplitude (x, from, count, markerHz[3], rate) / sineAmplitude (x, from, count, 220.0, rate);
    };

    PianoRig open;
    open.start (0, 57, 1.0f);
    const auto unfiltered = open.render (samplesOf (0.3));
    EXPECT_FALSE (open.pool->getVoice (0).filters[0].enabled);
    EXPECT_FALSE (open.pool->getVoice (0).filters[1].enabled);
    EXPECT_LT (markerShare (filtered.left (0)), 0.01 * markerShare (unfiltered.left (0)));

    // The lane opens: the filters stay on, at 0.45 x the rate.
    rig.lanes[0].tone = steadyTone();
    rig.render (samplesOf (0.1));

    const auto g = std::tan (juce::MathConstants<double>::pi * 0.45);
    for (int k = 0; k < 2; ++k)
    {
        SCOPED_TRACE (k);
        const auto& filter = voice.filters[k];
        EXPECT_TRUE (filter.enabled);
        EXPECT_NEAR (filter.a1, 1.0 / (1.0 + g * (g + 1.0 / 0.7071)), 1.0e-6);
        EXPECT_NEAR (filter.a2, g * filter.a1, 1.0e-6);
        EXPECT_NEAR (filter.a3, g * filter.a2, 1.0e-5);
    }
}

TEST (PianoVoices, AVoiceIsTakenFromAnotherLaneAtTheSampleOfTheStartThatTakesIt)
{
    // 48 keys sound on lanes 0..3; a 49th on lane 4 takes the oldest, on lane 0, at sample 300.
    const auto fill = [] (PianoRig& rig)
    {
        for (int v = 0; v < PianoVoicePool::numVoices; ++v)
            rig.start (0, 40 + v, 0.8f, v % 4);
    };

    PianoRig reference;
    fill (reference);
    const auto alone = reference.render (blockSize);

    PianoRig rig;
    fill (rig);
    rig.start (300, 100, 0.8f, 4);
    const auto taken = rig.render (blockSize);

    for (int n = 0; n < blockSize; ++n)
    {
        const auto lane0Differs = taken.left (0)[(size_t) n] != alone.left (0)[(size_t) n];
        ASSERT_EQ (lane0Differs, n >= 300) << n;
        ASSERT_EQ (taken.left (4)[(size_t) n] != 0.0f, n >= 300) << n;

        for (int lane = 1; lane < 4; ++lane)
            ASSERT_EQ (taken.left (lane)[(size_t) n], alone.left (lane)[(size_t) n]) << lane << " " << n;
    }

    EXPECT_EQ (rig.voicePlaying (40), -1);
    EXPECT_EQ (rig.voicePlaying (100), 0);
}

TEST (PianoVoices, AStartTakesAFreeVoiceElseTheQuietestReleasedElseTheOldest)
{
    auto sky = steadyTone().sky;
    sky.lifeLength = 0.05f;
    sky.hold = 0.0f;

    PianoRig rig;
    rig.lanes[0].tone = LayerToneSettings::fromSky (sky);

    for (int v = 0; v < PianoVoicePool::numVoices - 1; ++v)
        rig.start (0, 40 + v, 0.8f);

    // Keys 50 and 60 are let go early and late: 50 has faded further.
    rig.release (0, 50);
    rig.release (samplesOf (0.03), 60);
    rig.render (samplesOf (0.1));
    EXPECT_LT (rig.pool->getVoice (10).level, rig.pool->getVoice (20).level);

    struct Step
    {
        int key;
        int expectedVoice;
    };

    // A free voice; then the quietest of the released ones; then the next; then the oldest held.
    const Step steps[] = { { 100, 47 }, { 101, 10 }, { 102, 20 }, { 103, 0 }, { 104, 1 } };

    for (const auto& step : steps)
    {
        rig.start (rig.now, step.key, 0.8f);
        rig.render (1);
        EXPECT_EQ (rig.voicePlaying (step.key), step.expectedVoice) << step.key;
    }
}

TEST (PianoVoices, NotesSoundTheSameAtEveryBlockSize)
{
    // Starts, releases, a key struck again on another lane and a moving filter, on three lanes.
    const auto phrase = [] (PianoRig& rig)
    {
        rig.lanes[1].tone = filteredTone (0.6f);
        rig.lanes[4].tone = LayerToneSettings::fromSky (fallingLife (0.2f));

        rig.start (3, 57, 0.6f, 0);
        rig.start (777, 61, 0.9f, 1, 0.25f);
        rig.start (1001, 70, 0.4f, 4);
        rig.release (5000, 70, 4);
        rig.start (7000, 57, 0.5f, 4);
        rig.release (9001, 61, 1);
        rig.start (9001, 64, 1.0f, 1);
    };

    const auto render = [&] (int size)
    {
        PianoRig rig ("layout", rate, size);
        phrase (rig);
        return rig.render (samplesOf (0.5), size);
    };

    const auto reference = render (512);
    ASSERT_GT (peak (reference.left (4), 0, (size_t) samplesOf (0.5)), 0.01f);

    for (const auto size : { 1, 32, 100, 480 })
    {
        const auto out = render (size);
        for (int lane = 0; lane < numLanes; ++lane)
            for (int c = 0; c < 2; ++c)
                EXPECT_EQ (out.channels[(size_t) lane][(size_t) c], reference.channels[(size_t) lane][(size_t) c])
                    << "block size " << size << " lane " << lane;
    }
}

namespace
{
/** Two layers, 0.2 and 0.3 s long: the soft layer of root 60 and the loud one of root 72 are the
    shorter ones, so that a voice reading both goes on with one. */
std::shared_ptr<const core::dsp::PianoBank> unevenLayersBank()
{
    core::dsp::banktool::SyntheticBankOptions options;
    options.firstRoot = 60;
    options.lastRoot = 72;
    options.rootStep = 12;
    options.keySpread = 5;
    options.layers = { { 1, 63 }, { 64, 127 } };
    options.markerHz = { 3000.0, 4000.0 };
    options.seconds = 0.2;
    auto zones = core::dsp::banktool::makeSyntheticZones (options);
    options.seconds = 0.3;
    const auto longer = core::dsp::banktool::makeSyntheticZones (options);
    zones[1] = longer[1];
    zones[2] = longer[2];
    return plaxels::test::loadBytes (core::dsp::banktool::containerBytes (options.sampleRate, zones));
}

/** What render gives on every DSP path this processor has, against the SSE2 path's. */
void expectTheSameOnEveryPath (const std::function<Recording()>& render)
{
    const auto paths = plaxels::test::availableDspPaths();
    std::vector<Recording> played;

    for (const auto path : paths)
    {
        const plaxels::test::ScopedDspPath onPath (path);
        played.push_back (render());
    }

    for (size_t p = 1; p < paths.size(); ++p)
        for (int lane = 0; lane < numLanes; ++lane)
            for (int c = 0; c < 2; ++c)
            {
                const auto& got = played[p].channels[(size_t) lane][(size_t) c];
                const auto& want = played[0].channels[(size_t) lane][(size_t) c];
                ASSERT_EQ (got.size(), want.size());

                for (size_t i = 0; i < want.size(); ++i)
                    ASSERT_NEAR (got[i], want[i], 1.0e-6) << Korvane::getDspPathName (paths[p]) << " lane " << lane
                                                          << " channel " << c << " sample " << i;
            }
}
}

TEST (PianoVoices, EveryDspPathPlaysAsTheSse2PathDoes)
{
    // Every lane with its own tone (still and moving filters, open, a short life), one and two
    // layers, detuned keys, releases, keys struck again, more keys than voices so that starts
    // take voices, and recordings that run out, in blocks of an odd size.
    expectTheSameOnEveryPath ([]
    {
        PianoRig rig;
        rig.lanes[1].tone = filteredTone (0.6f);
        rig.lanes[2].tone = filteredTone (0.2f);
        auto sky = fallingLife (0.3f);
        rig.lanes[3].tone = LayerToneSettings::fromSky (sky);
        sky.cut = 0.8f;
        sky.touch = 1.0f;
        rig.lanes[4].tone = LayerToneSettings::fromSky (sky);

        for (int n = 0; n < 56; ++n)
        {
            const auto key = 30 + (n * 7) % 70;
            rig.start (n * 613, key, 0.05f + 0.017f * (float) n, n % numLanes, n % 3 == 0 ? 0.3f : 0.0f);

            if (n % 4 == 1)
                rig.release (n * 613 + 2000 + n, key, n % numLanes);
        }

        rig.start (20000, 37, 0.7f, 2);
        rig.start (20001, 37, 0.45f, 3);
        const auto played = rig.render (samplesOf (1.3), 300);

        for (int lane = 0; lane < numLanes; ++lane)
            EXPECT_GT (peak (played.left (lane), 0, (size_t) samplesOf (1.3)), 0.01f) << lane;

        return played;
    });

    // Voices whose two layers run out one after the other, the soft or the loud one first.
    expectTheSameOnEveryPath ([]
    {
        PianoRig rig;
        rig.bank = unevenLayersBank();
        rig.pool->setBank (rig.bank);
        rig.lanes[1].tone = filteredTone (0.5f);
        rig.start (0, 60, 0.5f, 0);
        rig.start (100, 72, 0.5f, 1);
        rig.start (200, 63, 0.55f, 2, 0.4f);
        rig.start (300, 70, 0.45f, 1);
        const auto played = rig.render (samplesOf (0.4), 512);

        // The longer layer sounds alone after the shorter one has ended.
        EXPECT_GT (peak (played.left (0), (size_t) samplesOf (0.22), (size_t) samplesOf (0.28)), 0.01f);
        EXPECT_GT (peak (played.left (1), (size_t) samplesOf (0.22), (size_t) samplesOf (0.28)), 0.01f);
        return played;
    });
}
