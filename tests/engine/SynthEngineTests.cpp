/*
 * Plays notes through a SynthEngine and checks both the sound it renders and the state of its
 * voices. A test publishes its records, queues notes with noteOn and noteOff, then renders; the
 * queued events reach the voices only when a block is rendered or applyEvents is called, so voice
 * state is read after that. Voices advance in control periods, which is why many times are counted
 * in ticks. EngineRig starts with the reverb mix at 0, so a test that wants to hear the room
 * publishes its own settings. Many comparisons are exact, which relies on the engine giving the
 * same samples for the same calls.
 */
#include <gtest/gtest.h>

#include "SynthEngineRig.h"
#include "engine/synth/TimbreMath.h"
#include "support/AllocationCounter.h"

#include <juce_dsp/juce_dsp.h>

#include <atomic>
#include <cmath>
#include <limits>
#include <thread>
#include <vector>

using Korvane::SynthEngine;
using Korvane::SynthVoice;
using synthtest::blockSize;
using synthtest::EngineRig;
using synthtest::rate;

namespace
{
// Voice life and release move on once per this many samples, so the timing checks count in it and
// allow about one and a half periods of error.
constexpr int period = SynthVoice::controlPeriodSamples;

// With no send the voice feeds neither the delay nor the reverb, and the output is the voices
// alone.
VoiceParams dryVoice()
{
    VoiceParams v;
    v.send = 0.0f;
    return v;
}

/** A voice with flat level and stroke, no decay and a short life, so that its timing is plain. */
VoiceParams steadyVoice (float lifeLength = 0.1f)
{
    auto v = dryVoice();
    v.sky.curvePointCount = 0;
    v.sky.lifeLength = lifeLength;
    // A decay value of 1 leaves a partial at its level for the whole life.
    for (auto& d : v.sky.partialDecays)
        d = 1.0f;
    return v;
}

// Takes the samples from from up to but not including to, cut to the length of x. An empty range
// gives 0, and a NaN is passed over because it compares false in std::max, so finiteness has to be
// checked sample by sample.
float peak (const std::vector<float>& x, size_t from, size_t to)
{
    float m = 0.0f;
    for (auto i = from; i < std::min (to, x.size()); ++i)
        m = std::max (m, std::abs (x[i]));
    return m;
}

/** Hann-windowed FFT magnitudes of 2^order samples from start. */
std::vector<float> magnitudes (const std::vector<float>& x, size_t start, int order)
{
    // x must hold 2^order samples from start on. The transform works in place and needs twice the
    // FFT size as room.
    juce::dsp::FFT fft (order);
    const auto size = (size_t) fft.getSize();
    std::vector<float> data (2 * size, 0.0f);
    for (size_t i = 0; i < size; ++i)
        data[i] = x[start + i] * 0.5f * (1.0f - std::cos (juce::MathConstants<float>::twoPi * (float) i / (float) size));

    // The bins from half the size up mirror the lower ones for real input, so only the lower half
    // is kept: 8192 bins for order 14.
    fft.performFrequencyOnlyForwardTransform (data.data());
    data.resize (size / 2);
    return data;
}

// On a tie the lowest bin wins. The bin at from is returned even for an empty range, so it must be
// a valid index whenever to lies above it. Searches of the whole spectrum start at 1 to leave out
// the constant part.
size_t strongestBin (const std::vector<float>& s, size_t from, size_t to)
{
    auto best = from;
    for (auto i = from; i < to; ++i)
        if (s[i] > s[best])
            best = i;
    return best;
}

// 2^14 = 16384 samples at 48 kHz give bins about 2.93 Hz wide. The width holds for that rate only,
// so renders at other rates are not read through binOf.
constexpr int fftOrder = 14;
constexpr double binHz = rate / (1 << fftOrder);

// Rounds to the nearest bin: 440 Hz is 150.19 bins wide, so it reads bin 150.
size_t binOf (double hz) { return (size_t) std::lround (hz / binHz); }
}

TEST (SynthEnginePartials, DefaultVoiceAtKey69PeaksAt440WithHarmonicsAbove)
{
    EngineRig rig;
    rig.engine->publishChannelParams (0, dryVoice());
    rig.engine->noteOn (0, 69.0f, 1.0f, 0);

    // Half a second is 24000 samples, enough for the 16384 that the FFT reads.
    const auto out = rig.render (rig.seconds (0.5));
    const auto s = magnitudes (out, 0, fftOrder);

    EXPECT_NEAR ((double) strongestBin (s, 1, s.size()) * binHz, 440.0, binHz);

    float previous = s[binOf (440.0)];
    for (int k = 2; k <= 6; ++k)
    {
        // A window of 100 Hz either side stays clear of the neighbouring harmonics, which are 440
        // Hz away.
        const auto at = strongestBin (s, binOf (440.0 * k - 100.0), binOf (440.0 * k + 100.0));
        EXPECT_NEAR ((double) at * binHz, 440.0 * k, binHz) << k;
        // Each harmonic must be weaker than the one below it and still above a hundredth of the
        // fundamental, so a missing partial fails too.
        EXPECT_LT (s[at], previous) << k;
        EXPECT_GT (s[at], 0.01f * s[binOf (440.0)]) << k;
        previous = s[at];
    }
}

TEST (SynthEnginePartials, PartialsAtOrAboveTheCapAreNotRendered)
{
    struct Case { double sampleRate; float pitch; int audiblePartials; };

    // At 48 kHz the cap is 18 kHz; at 32 kHz it is 0.45 x 32 kHz = 14.4 kHz.
    for (const auto& c : { Case { 48000.0, 117.0f, 2 }, Case { 44100.0, 105.0f, 5 }, Case { 32000.0, 105.0f, 4 } })
    {
        SCOPED_TRACE (c.sampleRate);
        EngineRig rig (c.sampleRate);
        rig.engine->publishChannelParams (0, dryVoice());
        rig.engine->noteOn (0, c.pitch, 1.0f, 0);
        const auto out = rig.render (1 << fftOrder);

        const auto& voice = rig.engine->getVoice (0);
        for (int k = 0; k < SynthVoice::numPartials; ++k)
        {
            // A capped partial must have an amplitude of exactly 0, not just a small one.
            if (k < c.audiblePartials)
                EXPECT_GT (voice.amplitude[k], 0.0f) << k;
            else
                EXPECT_EQ (voice.amplitude[k], 0.0f) << k;
        }

        if (c.sampleRate == 48000.0)
        {
            // Nothing above the second partial, aliases of the higher ones included.
            const auto s = magnitudes (out, 0, fftOrder);
            const auto top = s[strongestBin (s, 1, s.size())];
            // The fourth partial would lie at 28160 Hz and fold back to 19840 Hz, inside the range
            // searched here, while the audible second one at 14080 Hz stays outside.
            EXPECT_LT (peak (s, binOf (15000.0), s.size()), 1.0e-3f * top);
        }
    }
}

TEST (SynthEnginePartials, PullStretchesTheSecondPartial)
{
    for (const auto pull : { 0.0f, 0.5f, 1.0f })
    {
        SCOPED_TRACE (pull);
        auto v = dryVoice();
        v.sky.pull = pull;

        EngineRig rig;
        rig.engine->publishChannelParams (0, v);
        rig.engine->noteOn (0, 69.0f, 1.0f, 0);
        const auto s = magnitudes (rig.render (1 << fftOrder), 0, fftOrder);

        // The octave grows by 0.3 octaves at full pull: 880 Hz at 0, about 976 Hz at 0.5 and about
        // 1083 Hz at 1.
        const auto expected = 440.0 * std::pow (2.0, 1.0 + 0.3 * pull);
        // The range leaves out the fundamental at 440 Hz and the unstretched third partial at 1320
        // Hz.
        const auto second = strongestBin (s, binOf (600.0), binOf (1300.0));
        EXPECT_NEAR ((double) second * binHz, expected, binHz);
    }
}

TEST (SynthEngineLife, HeldVoiceSustainsAndEndsTenPeriodsAfterNoteOff)
{
    EngineRig rig;
    auto v = steadyVoice();
    // With the hold point at the very end of the life and no linger, nothing of the life is left
    // to play after the release. The end then depends on the release halvings alone.
    v.sky.hold = 1.0f;
    v.sky.linger = 0.0f;
    rig.engine->publishChannelParams (0, v);
    rig.engine->noteOn (0, 60.0f, 1.0f, 0);

    // Two seconds are twenty times the life length of 0.1 s, so only the held gate can keep the
    // voice sounding.
    const auto held = rig.render (rig.seconds (2.0));
    ASSERT_TRUE (rig.engine->getVoice (0).active);
    EXPECT_GT (peak (held, held.size() - (size_t) blockSize, held.size()), 0.01f);

    rig.engine->noteOff (0, 60, 0);
    const auto after = rig.render (4 * blockSize);

    // The first tick after the release starts the release; nine halvings later the level is
    // below 0.002 and the tenth tick ends the voice.
    const auto end = (size_t) (10 * period);
    // The last sample of the tenth period still sounds and the next one is exactly 0, which fixes
    // the end to the sample.
    EXPECT_NE (after[end - 1], 0.0f);
    EXPECT_EQ (peak (after, end, after.size()), 0.0f);
    EXPECT_FALSE (rig.engine->getVoice (0).active);
    EXPECT_EQ (rig.engine->getVoice (0).note, -1);
}

TEST (SynthEngineLife, LifeClockFollowsItsClosedFormAndEndsOnTime)
{
    // All times are in seconds. In the second case the life waits at 0.5 until the release at 1.5,
    // then plays its last 0.5 and ends at 2.0. In the third it reaches 0.5 by itself, waits 2 s
    // and ends at 3.0. In the fourth the 1.5 s already held exceed the linger of 1 s, so it ends
    // 0.5 s after the release.
    struct Case { float hold, linger, releaseAt, endsAt; };

    // Life length 1 s. Released before the hold point with no linger, the life runs straight
    // through; with linger it waits at the hold point until the linger time has been spent
    // there, held time included.
    for (const auto& c : { Case { 0.5f, 0.0f, 0.2f, 1.0f },
                           Case { 0.5f, 0.0f, 1.5f, 2.0f },
                           Case { 0.5f, 2.0f, 0.2f, 3.0f },
                           Case { 0.5f, 1.0f, 2.0f, 2.5f } })
    {
        SCOPED_TRACE (juce::String ("linger ") + juce::String (c.linger) + ", released at " + juce::String (c.releaseAt));
        EngineRig rig;
        auto v = steadyVoice (1.0f);
        v.sky.hold = c.hold;
        v.sky.linger = c.linger;
        rig.engine->publishChannelParams (0, v);
        rig.engine->noteOn (0, 60.0f, 1.0f, 0);

        const auto tick = (float) period / (float) rate;
        const auto& voice = rig.engine->getVoice (0);
        int ticks = 0;

        // The limit on ticks turns a voice that never ends into a failed check instead of an
        // endless loop.
        while (! voice.releasing && ticks < 10000)
        {
            const auto t = (float) ticks * tick;
            // The release is queued before the period is rendered, so the coming tick is the first
            // to see it. Once held has turned false it is not sent again.
            if (voice.held && t >= c.releaseAt)
                rig.engine->noteOff (0, 60, 0);

            bool ended = false;
            // A release time of -1 stands for a note that is still held.
            const auto expected = lifePosition (t, voice.held ? -1.0f : c.releaseAt, 1.0f, c.hold, c.linger, ended);
            ASSERT_NEAR (voice.elapsed, expected, 1.5f * tick) << "at " << t;

            // Rendering one period per block gives one tick per pass, so elapsed can be compared
            // after each of them.
            rig.render (period, period);
            ++ticks;
        }

        EXPECT_NEAR ((float) ticks * tick, c.endsAt, 1.5f * tick);
    }
}

TEST (SynthEngineLife, SilentPartialsReleaseAtTheFirstTickAfterNoteOff)
{
    EngineRig rig;
    auto v = steadyVoice();
    // A level of 0.009 is low enough for each partial to be rendered as exact zeros.
    for (auto& level : v.sky.partialLevels)
        level = 0.009f;
    rig.engine->publishChannelParams (0, v);
    rig.engine->noteOn (0, 60.0f, 1.0f, 0);

    const auto held = rig.render (rig.seconds (0.5));
    // Silence alone must not free a held voice: it is still active after half a second.
    EXPECT_TRUE (rig.engine->getVoice (0).active);
    EXPECT_EQ (peak (held, 0, held.size()), 0.0f);

    rig.engine->noteOff (0, 60, 0);
    rig.render (period, period);
    // One tick is enough here, as a voice with nothing to hear does not wait out the rest of its
    // life.
    EXPECT_TRUE (rig.engine->getVoice (0).releasing);
}

TEST (SynthEngineVoices, NoteStartTable)
{
    struct Case { float pitch; int note; float frequency; };

    // The note is the pitch rounded half away from zero, so 60.5 gives 61 and -60.5 gives -61, and
    // it is limited to 1000. The frequency comes from the unrounded pitch and is kept within 20 to
    // 18000 Hz: key 10 would be about 14.6 Hz and becomes 20.
    for (const auto& c : { Case { 69.0f, 69, 440.0f }, Case { 10.0f, 10, 20.0f }, Case { 140.0f, 140, 18000.0f },
                           Case { 60.5f, 61, 269.29f }, Case { -60.5f, -61, 20.0f }, Case { 1.0e9f, 1000, 18000.0f } })
    {
        EngineRig rig;
        // The velocity of 2 is above the range and must arrive as 1.
        rig.engine->noteOn (2, c.pitch, 2.0f, 0);
        rig.applyEvents();
        const auto& voice = rig.engine->getVoice (0);
        EXPECT_EQ (voice.note, c.note) << c.pitch;
        EXPECT_NEAR (voice.frequency, c.frequency, 0.01f) << c.pitch;
        EXPECT_EQ (voice.velocity, 1.0f);
        EXPECT_EQ (voice.channel, 2);
        EXPECT_TRUE (voice.held && voice.active);
    }

    EngineRig rig;
    // Channels -1 and 5 and a NaN pitch are dropped without using up a voice. A NaN velocity is
    // taken as 0, so only the last of the four notes starts, and it gets voice 0.
    rig.engine->noteOn (-1, 60.0f, 1.0f, 0);
    rig.engine->noteOn (5, 60.0f, 1.0f, 0);
    rig.engine->noteOn (0, std::numeric_limits<float>::quiet_NaN(), 1.0f, 0);
    rig.engine->noteOn (0, 60.0f, std::numeric_limits<float>::quiet_NaN(), 0);
    rig.applyEvents();
    EXPECT_EQ (rig.engine->getVoice (0).velocity, 0.0f);
    EXPECT_FALSE (rig.engine->getVoice (1).active);
}

TEST (SynthEngineVoices, TwentyFifthNoteStealsTheOldestReleasedElseTheOldestVoice)
{
    EngineRig rig;
    // Voices are filled in order, so voice i holds note 40 + i and voice 0 is the oldest.
    for (int i = 0; i < SynthEngine::numVoices; ++i)
        rig.engine->noteOn (0, (float) (40 + i), 0.8f, 0);

    rig.engine->noteOn (1, 90.0f, 0.8f, 0);
    rig.applyEvents();
    EXPECT_EQ (rig.engine->getVoice (0).note, 90);
    EXPECT_EQ (rig.engine->getVoice (0).channel, 1);

    // Note 55 is released before note 50, yet voice 10 is taken first because it started earlier.
    // The order of the releases does not count.
    rig.engine->noteOff (0, 55, 0);
    rig.engine->noteOff (0, 50, 0);
    rig.engine->noteOn (1, 91.0f, 0.8f, 0);
    rig.applyEvents();
    EXPECT_EQ (rig.engine->getVoice (10).note, 91) << "voice 10 (note 50) was released first in start order";
    EXPECT_EQ (rig.engine->getVoice (15).note, 55);

    rig.engine->noteOn (1, 92.0f, 0.8f, 0);
    rig.applyEvents();
    EXPECT_EQ (rig.engine->getVoice (15).note, 92);

    // Voice 0 was restarted with note 90 and is no longer the oldest, so voice 1 is next.
    rig.engine->noteOn (1, 93.0f, 0.8f, 0);
    rig.applyEvents();
    EXPECT_EQ (rig.engine->getVoice (1).note, 93) << "with every voice held the oldest goes";
}

TEST (SynthEngineVoices, NoteOffEndsTheGateOfEveryMatchingVoiceOnly)
{
    EngineRig rig;
    rig.engine->noteOn (0, 60.0f, 1.0f, 0);
    // Pitch 60.2 also rounds to note 60, so one noteOff must release both voices. The two notes
    // after it differ in channel or in note and must stay held.
    rig.engine->noteOn (0, 60.2f, 1.0f, 0);
    rig.engine->noteOn (1, 60.0f, 1.0f, 0);
    rig.engine->noteOn (0, 61.0f, 1.0f, 0);

    rig.engine->noteOff (0, 60, 0);
    rig.applyEvents();
    EXPECT_FALSE (rig.engine->getVoice (0).held);
    EXPECT_FALSE (rig.engine->getVoice (1).held);
    EXPECT_TRUE (rig.engine->getVoice (2).held);
    EXPECT_TRUE (rig.engine->getVoice (3).held);
}

TEST (SynthEngineVoices, StartsReleasesAndStealsHappenAtTheirSampleInTheBlock)
{
    // Every voice busy, then in one block a steal at sample 100, a release at 300 and a new
    // note at 300: the same sound as blocks that begin at those samples with the events at
    // their start. Before its sample a started voice adds nothing.
    const auto play = [] (bool inOneBlock)
    {
        EngineRig rig;
        rig.engine->publishChannelParams (0, dryVoice());

        for (int i = 0; i < SynthEngine::numVoices; ++i)
            rig.engine->noteOn (0, (float) (40 + i), 0.5f, 0);

        auto out = rig.render (blockSize);
        // The release of note 45 comes before the new note 45 at the same sample. In the other
        // order it would end the gate of the new note as well.
        const auto events = [&] (int steal, int release)
        {
            rig.engine->noteOn (0, 80.0f, 1.0f, steal);
            rig.engine->noteOff (0, 45, release);
            rig.engine->noteOn (0, 45.0f, 0.7f, release);
        };

        if (inOneBlock)
        {
            events (100, 300);
            for (auto x : rig.render (blockSize))
                out.push_back (x);
        }
        else
        {
            // Blocks of 100, 200 and 212 samples add up to the same 512, with block edges where
            // the single block has its events.
            for (auto x : rig.render (100))
                out.push_back (x);

            rig.engine->noteOn (0, 80.0f, 1.0f, 0);
            for (auto x : rig.render (200))
                out.push_back (x);

            rig.engine->noteOff (0, 45, 0);
            rig.engine->noteOn (0, 45.0f, 0.7f, 0);
            for (auto x : rig.render (blockSize - 300))
                out.push_back (x);
        }

        // The four blocks that follow show whether the voices were also left in the same state.
        for (auto x : rig.render (4 * blockSize))
            out.push_back (x);

        return out;
    };

    const auto split = play (false);
    // The samples must be equal bit for bit, not just close.
    EXPECT_EQ (play (true), split);
    EXPECT_GT (peak (split, blockSize + 100, split.size()), 0.0f);

    EngineRig fresh;
    fresh.engine->noteOn (0, 60.0f, 1.0f, 200);
    const auto late = fresh.render (blockSize);
    EXPECT_EQ (peak (late, 0, 200), 0.0f);
    // Two samples are looked at together, so the note may begin with a single zero.
    EXPECT_GT (std::abs (late[200]) + std::abs (late[201]), 0.0f);
}

TEST (SynthEngineEffects, SendZeroWithDelayOffLeavesExactSilenceDefaultSendLeavesATail)
{
    for (const auto send : { 0.0f, 0.25f })
    {
        SCOPED_TRACE (send);
        EngineRig rig;
        // Replaces the dry room set by the rig, so that anything sent to the bus can be heard.
        rig.engine->publishReverbParams (SpaceSettings {});
        auto v = steadyVoice();
        v.send = send;
        rig.engine->publishChannelParams (0, v);

        rig.engine->noteOn (0, 60.0f, 1.0f, 0);
        rig.engine->noteOff (0, 60, 0);

        std::vector<float> out;
        // The body has to run once before the test, since the voice becomes active only when the
        // first block takes up the queued note.
        do
        {
            for (auto x : rig.render (blockSize))
                out.push_back (x);
        }
        while (rig.engine->getVoice (0).active);

        ASSERT_GT (peak (out, 0, out.size()), 0.01f);
        const auto after = rig.render (rig.seconds (1.0));

        // Exact zeros show that the reverb adds nothing at all when nothing was sent, not merely
        // something faint.
        if (send == 0.0f)
            EXPECT_EQ (peak (after, 0, after.size()), 0.0f);
        else
            EXPECT_GT (peak (after, (size_t) rig.seconds (0.1), (size_t) rig.seconds (0.3)), 1.0e-4f);
    }
}

TEST (SynthEngineEffects, ReverbStopsTwelveSecondsAfterTheLastSend)
{
    EngineRig rig;
    SpaceSettings frozen;
    // At size 1 the room does not die away, so the silence at the end can only come from the tail
    // counter.
    frozen.size = 1.0f;
    rig.engine->publishReverbParams (frozen);

    juce::AudioBuffer<float> layer (2, blockSize);
    juce::Random random (7);
    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < blockSize; ++i)
            layer.setSample (c, i, random.nextFloat() - 0.5f);

    // A frozen room takes no input, so it is filled first at a normal size.
    SpaceSettings filling;
    filling.size = 0.5f;
    // The override fills the room at size 0.5 while the frozen record stays published. Turning it
    // off brings the frozen room back with the sound still in it.
    rig.engine->setSpaceOverride (filling, true);
    for (int b = 0; b < 8; ++b)
    {
        rig.engine->addToSendBus (layer, blockSize, 1.0f);
        rig.render (blockSize);
    }
    rig.engine->setSpaceOverride (filling, false);

    // Twelve seconds of blocks after the last send: the reverb runs in every block while the
    // counter is still positive after its decrement, so the last 512 samples are silent.
    EXPECT_EQ (rig.engine->getTailSamples(), rig.seconds (12.0));
    const auto tail = rig.render (rig.seconds (12.0));
    const auto lastReverbBlock = tail.size() - 2 * (size_t) blockSize;

    EXPECT_GT (peak (tail, lastReverbBlock, lastReverbBlock + (size_t) blockSize), 1.0e-3f);
    EXPECT_EQ (peak (tail, lastReverbBlock + (size_t) blockSize, tail.size()), 0.0f);
    EXPECT_EQ (rig.engine->getTailSamples(), 0);
}

TEST (SynthEngineEffects, SendBusTakesTheMonoAverageOfALayer)
{
    const auto reverbOf = [] (float left, float right, int channels)
    {
        EngineRig rig;
        rig.engine->publishReverbParams (SpaceSettings {});
        juce::AudioBuffer<float> layer (channels, blockSize);
        layer.clear();
        // One impulse every 64 samples gives the room something to answer while the rest of the
        // layer stays at 0.
        for (int i = 0; i < blockSize; i += 64)
        {
            layer.setSample (0, i, left);
            if (channels > 1)
                layer.setSample (1, i, right);
        }

        rig.engine->addToSendBus (layer, blockSize, 0.5f);
        return rig.render (rig.seconds (0.2));
    };

    const auto mono = reverbOf (0.5f, 0.0f, 1);
    EXPECT_GT (peak (mono, 0, mono.size()), 1.0e-4f);
    // Both stereo layers average to 0.5, as (0.5 + 0.5) / 2 and (1 + 0) / 2, and must match the
    // mono layer exactly.
    EXPECT_EQ (reverbOf (0.5f, 0.5f, 2), mono);
    EXPECT_EQ (reverbOf (1.0f, 0.0f, 2), mono);


    EngineRig rig;
    rig.engine->publishReverbParams (SpaceSettings {});
    juce::AudioBuffer<float> layer (2, blockSize);
    layer.clear();
    layer.setSample (0, 0, 1.0f);
    // A send amount of 0 or NaN must leave the bus untouched and must not start the tail counter
    // either.
    rig.engine->addToSendBus (layer, blockSize, 0.0f);
    rig.engine->addToSendBus (layer, blockSize, std::numeric_limits<float>::quiet_NaN());
    const auto out = rig.render (rig.seconds (0.2));
    EXPECT_EQ (peak (out, 0, out.size()), 0.0f);
    EXPECT_EQ (rig.engine->getTailSamples(), 0);
}

TEST (SynthEngineEffects, DelayReturnsTheSendBusAndFeedsTheReverb)
{
    EngineRig rig;
    DelaySettings echo;
    echo.mix = 1.0f;
    // Time 0 is the shortest delay, 30 ms, not no delay. Without feedback the impulse comes back
    // once.
    echo.time = 0.0f;
    echo.feedback = 0.0f;
    echo.age = 0.0f;
    rig.engine->publishDelayParams (echo);

    juce::AudioBuffer<float> layer (1, blockSize);
    layer.clear();
    layer.setSample (0, 0, 1.0f);
    rig.engine->addToSendBus (layer, blockSize, 1.0f);

    const auto out = rig.render (rig.seconds (0.1));
    // 30 ms are 1440 samples. The echo may spread by 12 samples to either side, and before that
    // the output is exactly 0, because the sent layer itself is not part of it.
    const auto tap = (size_t) rig.seconds (0.030);
    EXPECT_EQ (peak (out, 0, tap - 12), 0.0f);
    EXPECT_GT (peak (out, tap - 12, tap + 12), 0.4f);
    // The layer was sent once, in the first block, yet the count is still full after 0.1 s: the
    // delay output renews it as a send of its own.
    EXPECT_EQ (rig.engine->getTailSamples(), rig.seconds (12.0));
}

TEST (SynthEngineRecords, PublishedRecordIsCopiedOncePerBlockAndOverridesWin)
{
    EngineRig rig;
    auto loud = steadyVoice (1.0f);
    loud.level = 0.6f;
    auto muted = loud;
    muted.level = 0.0f;

    rig.engine->publishChannelParams (0, loud);
    rig.engine->noteOn (0, 60.0f, 1.0f, 0);
    // This read is the first use in the block and fixes the copy that the block will render with.
    // Without it the muted record would be taken up at once.
    EXPECT_EQ (rig.engine->getChannelParams (0).level, loud.level);

    // A publish after this block's first use waits for the next block.
    rig.engine->publishChannelParams (0, muted);
    EXPECT_GT (peak (rig.render (blockSize), 0, blockSize), 0.01f);
    EXPECT_EQ (rig.engine->getChannelParams (0).level, 0.0f);

    // The level may still be moving to its new value in this block, so exact silence is asked of
    // the next one.
    rig.render (blockSize);
    EXPECT_EQ (peak (rig.render (blockSize), 0, blockSize), 0.0f);

    rig.engine->setChannelOverride (0, loud, true);
    // The override changes only the record in use. The published one stays readable beside it and
    // returns when the override ends.
    EXPECT_EQ (rig.engine->getChannelParamsInUse (0).level, loud.level);
    EXPECT_EQ (rig.engine->getChannelParams (0).level, 0.0f);
    rig.render (blockSize);
    EXPECT_GT (peak (rig.render (blockSize), 0, blockSize), 0.01f);

    rig.engine->setChannelOverride (0, loud, false);
    EXPECT_EQ (rig.engine->getChannelParamsInUse (0).level, 0.0f);

    // Channels outside the range are ignored, and neither the first nor the last channel may pick
    // up the record.
    rig.engine->publishChannelParams (7, loud);
    rig.engine->publishChannelParams (-1, loud);
    rig.render (blockSize);
    EXPECT_EQ (rig.engine->getChannelParams (0).level, 0.0f);
    EXPECT_EQ (rig.engine->getChannelParams (4).level, VoiceParams {}.level);
}

TEST (SynthEngineRecords, EveryTimbreValueChangedWhileANoteSoundsReachesItAtTheNextBlock)
{
    struct Case
    {
        const char* name;
        // A plain function pointer is enough because none of the lambdas in the table captures
        // anything.
        void (*change) (VoiceParams&);
    };

    const Case cases[] = {
        { "level", [] (VoiceParams& v) { v.level *= 0.5f; } },
        { "first partial", [] (VoiceParams& v) { v.sky.partialLevels[0] *= 0.5f; } },
        { "cut", [] (VoiceParams& v) { v.sky.cut = 0.2f; } },
        { "pull", [] (VoiceParams& v) { v.sky.pull = 0.9f; } },
        { "peak", [] (VoiceParams& v) { v.sky.peak = 0.9f; } },
        { "life length", [] (VoiceParams& v) { v.sky.lifeLength *= 0.5f; } },
        { "life rate", [] (VoiceParams& v) { v.sky.lifeRate = 3; } },
        { "hold", [] (VoiceParams& v) { v.sky.hold = 0.0f; } },
    };

    // The same note, the second half of it played with the record as it was or changed.
    const auto play = [] (const VoiceParams& later)
    {
        // Only the part after the second publish is returned. The note is not started again, so a
        // difference can come only from the sounding voice taking up the new record.
        EngineRig rig;
        VoiceParams first;
        first.sky.hold = 1.0f;
        rig.engine->publishChannelParams (0, first);
        rig.engine->noteOn (0, 60.0f, 0.8f, 0);
        rig.render (4 * blockSize);
        rig.engine->publishChannelParams (0, later);
        return rig.render (4 * blockSize);
    };

    VoiceParams unchanged;
    unchanged.sky.hold = 1.0f;
    const auto kept = play (unchanged);
    ASSERT_GT (peak (kept, 0, kept.size()), 0.01f);

    for (const auto& c : cases)
    {
        auto changed = unchanged;
        c.change (changed);
        // A single differing sample is enough. It proves something only because two equal runs
        // give equal samples.
        EXPECT_NE (play (changed), kept) << c.name;
    }
}

TEST (SynthEngineRecords, ChannelRecordsArriveWholeFromAnotherThread)
{
    EngineRig rig;
    std::atomic<bool> done { false };
    constexpr int publishes = 20000;

    // Every field that is stamped carries the same value, so a torn copy shows.
    const auto publishStamp = [&] (int i)
    {
        VoiceParams v;
        const auto stamp = (float) i / (float) publishes;
        v.level = v.send = v.sky.cut = stamp;
        for (auto& level : v.sky.partialLevels)
            level = stamp;
        for (auto& point : v.sky.levelCurve)
            point = stamp;
        rig.engine->publishChannelParams (2, v);
    };

    // The first record is copied whole before the other thread starts; from then on a copy that
    // meets a publish keeps the previous block's, so no copy may be torn whatever the timing.
    publishStamp (0);
    // Reading the record makes the first copy, and the render after it ends that block, so the
    // loop below begins with a fresh one.
    ASSERT_EQ (rig.engine->getChannelParams (2).send, 0.0f);
    rig.render (64);

    std::thread messageThread ([&]
    {
        for (int i = 1; i <= publishes; ++i)
            publishStamp (i);
        // Set after the last publish, so the loop goes on reading for as long as records are being
        // written.
        done = true;
    });

    int torn = 0, blocks = 0;
    do
    {
        // The record is read once per block, before rendering. It is compared against its own
        // level, as the stamp that has just arrived cannot be known here.
        const auto& p = rig.engine->getChannelParams (2);
        const auto stamp = p.level;
        bool whole = p.send == stamp && p.sky.cut == stamp;
        for (auto level : p.sky.partialLevels)
            whole = whole && level == stamp;
        for (auto point : p.sky.levelCurve)
            whole = whole && point == stamp;
        torn += whole ? 0 : 1;

        rig.engine->renderBlock (rig.block, 64);
        ++blocks;
    }
    while (! done.load());

    messageThread.join();
    EXPECT_EQ (torn, 0);

    // This closes the block whose copy may be an older one. With the other thread finished, the
    // next read must find the last stamp, 20000 / 20000 = 1.
    rig.render (64);
    EXPECT_EQ (rig.engine->getChannelParams (2).level, 1.0f);
}

TEST (SynthEngineRecords, NonFiniteRecordValuesNeverReachTheOutput)
{
    const auto nan = std::numeric_limits<float>::quiet_NaN();
    const auto inf = std::numeric_limits<float>::infinity();

    EngineRig rig;
    VoiceParams v;
    v.level = inf;
    v.send = nan;
    v.sky.pull = nan;
    v.sky.cut = nan;
    v.sky.peak = inf;
    v.sky.lifeLength = nan;
    v.sky.hold = -inf;
    // The whole-number fields get extreme values too, since a finite check on the floats would not
    // catch those.
    v.sky.lifeRate = 99;
    v.sky.linger = inf;
    v.sky.touch = nan;
    v.sky.curvePointCount = 1000;
    for (int i = 0; i < SynthVoice::numPartials; ++i)
    {
        // The two patterns repeat every six partials and between them give all four pairings of
        // NaN or infinity as level with NaN or minus infinity as decay.
        v.sky.partialLevels[i] = i % 2 == 0 ? nan : inf;
        v.sky.partialDecays[i] = i % 3 == 0 ? nan : -inf;
    }
    for (auto& point : v.sky.strokeCurve)
        point = nan;
    for (auto& point : v.sky.levelCurve)
        point = 2.0f;
    rig.engine->publishChannelParams (0, v);

    SpaceSettings room;
    room.size = nan;
    room.mix = inf;
    room.preDelay = nan;
    room.damp = -inf;
    rig.engine->publishReverbParams (room);

    DelaySettings echo;
    echo.time = nan;
    echo.mix = inf;
    echo.feedback = inf;
    echo.age = nan;
    rig.engine->publishDelayParams (echo);

    rig.engine->noteOn (0, inf, 1.0f, 0);
    // This note has an ordinary pitch, so something is played with the bad record while the room
    // and the echo are running.
    rig.engine->noteOn (0, 60.0f, 1.0f, 0);
    rig.engine->noteOff (0, 60, 0);
    const auto out = rig.render (rig.seconds (1.0));

    for (auto x : out)
        ASSERT_TRUE (std::isfinite (x) && std::abs (x) < 20.0f);
    // Bad values must be replaced by usable ones: muting the voice would pass the check above but
    // not this one.
    EXPECT_GT (peak (out, 0, out.size()), 0.0f);
}

TEST (SynthEngineBlocks, OutputDoesNotDependOnTheBlockSize)
{
    const auto play = [] (int size)
    {
        EngineRig rig;
        rig.engine->publishReverbParams (SpaceSettings {});
        DelaySettings echo;
        echo.mix = 0.4f;
        rig.engine->publishDelayParams (echo);
        rig.engine->publishChannelParams (0, VoiceParams {});
        rig.engine->noteOn (0, 57.0f, 0.7f, 0);
        rig.engine->noteOn (0, 64.3f, 0.9f, 0);
        // The last block of a render is cut to fit, so the noteOff falls on sample 4096 for each
        // block size. With blocks of 100 the last one has 96 samples.
        auto out = rig.render (4096, size);
        rig.engine->noteOff (0, 57, 0);
        for (auto x : rig.render (8192, size))
            out.push_back (x);
        return out;
    };

    // A control period is rendered whole at its tick, wherever the blocks cut it.
    const auto whole = play (blockSize);
    // Neither size divides 512, so the block edges keep moving against those of the reference run.
    for (const auto size : { 100, 37 })
        EXPECT_EQ (play (size), whole) << size;
}

TEST (SynthEnginePartials, SteadyPartialFollowsAnAnalyticSine)
{
    // The pitches give about 20 Hz, 440 Hz and 7040 Hz, from just above the lowest frequency to
    // the upper range.
    for (const auto pitch : { 15.5f, 69.0f, 117.0f })
    {
        SCOPED_TRACE (pitch);
        EngineRig rig;
        auto v = steadyVoice();
        for (auto& level : v.sky.partialLevels)
            level = 0.0f;
        // A single partial at full level leaves one sine to compare with.
        v.sky.partialLevels[0] = 1.0f;
        rig.engine->publishChannelParams (0, v);
        rig.engine->noteOn (0, pitch, 1.0f, 0);

        const auto out = rig.render (rig.seconds (2.0), 480);
        // Amplitude and frequency are read from the voice, so the test judges the oscillator alone
        // and not how those two values are worked out.
        const auto amplitude = (double) rig.engine->getVoice (0).amplitude[0];
        const auto w = juce::MathConstants<double>::twoPi * (double) rig.engine->getVoice (0).frequency / rate;

        double worst = 0.0;
        // The first period is left out because the level has not settled there. The phase is i + 1
        // because the oscillator has moved one step by its first sample. Over 96000 samples even a
        // small drift in phase would exceed the limit.
        for (size_t i = (size_t) period; i < out.size(); ++i)
            worst = std::max (worst, std::abs ((double) out[i] - amplitude * std::sin (w * (double) (i + 1))));

        EXPECT_LT (worst, 1.0e-4 * amplitude);
    }
}

TEST (SynthEngineBlocks, LongBlocksRenderOnlyThePreparedLengthAndMonoGetsChannelZero)
{
    // The engine is prepared for 256 samples, half of what the first call asks for.
    EngineRig rig (rate, 256, 2);
    rig.engine->publishChannelParams (0, dryVoice());
    rig.engine->noteOn (0, 69.0f, 1.0f, 0);

    juce::AudioBuffer<float> longBlock (2, 512);
    longBlock.clear();
    rig.engine->renderBlock (longBlock, 512);
    EXPECT_GT (longBlock.getMagnitude (0, 0, 256), 0.0f);
    EXPECT_EQ (longBlock.getMagnitude (0, 256, 256), 0.0f);
    EXPECT_EQ (longBlock.getMagnitude (1, 256, 256), 0.0f);

    juce::AudioBuffer<float> mono (1, 256);
    mono.clear();
    rig.engine->renderBlock (mono, 256);
    EXPECT_GT (mono.getMagnitude (0, 0, 256), 0.0f);

    // A buffer without channels and lengths of 0 and below must simply return. There is nothing to
    // compare, so the calls themselves are the test.
    juce::AudioBuffer<float> none;
    rig.engine->renderBlock (none, 256);
    rig.engine->renderBlock (longBlock, 0);
    rig.engine->renderBlock (longBlock, -5);
}

TEST (SynthEngineBlocks, ResetFreesEveryVoiceAndSilencesTheEffects)
{
    EngineRig rig;
    rig.engine->publishReverbParams (SpaceSettings {});
    DelaySettings echo;
    echo.mix = 0.5f;
    echo.feedback = 0.9f;
    rig.engine->publishDelayParams (echo);
    rig.engine->publishChannelParams (0, VoiceParams {});
    // Thirty notes are six more than the 24 voices, so each voice is in use and some have been
    // stolen before the reset. The high feedback leaves echoes that would go on for long.
    for (int i = 0; i < 30; ++i)
        rig.engine->noteOn (0, 40.0f + (float) i, 1.0f, 0);
    rig.render (rig.seconds (0.5));

    rig.engine->reset();
    for (int i = 0; i < SynthEngine::numVoices; ++i)
    {
        EXPECT_FALSE (rig.engine->getVoice (i).active);
        EXPECT_EQ (rig.engine->getVoice (i).note, -1);
    }
    EXPECT_EQ (rig.engine->getTailSamples(), 0);

    // The effect settings are still published, so sound left in the delay or the room would be
    // heard here.
    const auto after = rig.render (rig.seconds (0.5));
    EXPECT_EQ (peak (after, 0, after.size()), 0.0f);
}

TEST (SynthEngineRealtime, NoAllocationAfterPrepare)
{
    if (! plaxels::test::allocationCountingAvailable())
        GTEST_SKIP() << "allocation counting is not available in this build";

    EngineRig rig;
    rig.engine->publishReverbParams (SpaceSettings {});
    DelaySettings echo;
    echo.mix = 0.5f;
    rig.engine->publishDelayParams (echo);
    for (int c = 0; c < SynthEngine::numChannels; ++c)
        rig.engine->publishChannelParams (c, VoiceParams {});

    // Buffers and settings are made before the counting starts, so their own memory is not
    // counted.
    juce::AudioBuffer<float> layer (2, blockSize);
    layer.clear();
    layer.setSample (0, 3, 0.5f);
    SpaceSettings room;
    room.size = 0.97f;
    room.preDelay = 0.4f;

    // Counts from here on, so nothing inside the loop may allocate, and that includes the calls
    // made by the test itself.
    plaxels::test::AllocationScope allocations;
    for (int b = 0; b < 200; ++b)
    {
        rig.engine->noteOn (b % 5, 40.0f + (float) (b % 30), 0.8f, 0);
        // From block 23 on this releases the note started 23 blocks earlier. In block 24 it is
        // channel 1, note 41, which block 1 started. Earlier releases find no match, and that path
        // is covered as well.
        if (b % 3 == 0)
            rig.engine->noteOff ((b + 2) % 5, 40 + (b + 7) % 30, 0);

        // The overrides switch at steps of 2, 4 and 7 blocks, so the blocks run through many mixes
        // of published and overriding records.
        rig.engine->setChannelOverride (b % 5, rig.engine->getChannelParams (b % 5), b % 2 == 0);
        rig.engine->setSpaceOverride (room, b % 4 == 0);
        rig.engine->setDelayOverride (echo, b % 7 == 0);
        rig.engine->addToSendBus (layer, blockSize, 0.3f);
        rig.block.clear();
        rig.engine->renderBlock (rig.block, blockSize);
    }
    // The reset lies inside the counted stretch, so it must not allocate either.
    rig.engine->reset();

    EXPECT_EQ (allocations.count(), 0);
}
