/*
 * Checks the step that plays gesture loops into the synth's parameters. Once per block the
 * modulator samples the loops that play, adds a random drift scaled by the lane's depth, clamps
 * the result and overrides the matching values for the synth, which then renders the block; what
 * no loop drives stays as published. The tests install finished loops directly into the store, run
 * single blocks and read the records in use. Many also compare the store's noise state, which
 * shows exactly how many random draws a block made. The last two tests run the whole processor.
 */
#include <gtest/gtest.h>

#include "GestureLoopTestSupport.h"
#include "ProcessorTestSupport.h"
#include "processor/GestureModulator.h"
#include "processor/VoiceSlot.h"

#include <cmath>
#include <limits>
#include <memory>

using Korvane::GestureModulator;
using Korvane::SynthEngine;
using Korvane::VoiceSlot;
using plaxels::test::installLoop;
using plaxels::test::installSteadyLoop;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;
// About 10.7 ms; the size of a drift step depends on this time.
constexpr float blockSeconds = (float) (blockSize / rate);
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();

/** A store, a prepared synth with default records and the modulator between them. */
struct ModulatorRig
{
    ModulatorRig() { synth->prepare (rate, blockSize); }

    /** One block at the beat: the modulation, then the synth, which ends the block. */
    void runBlock (double beat = 0.0, bool voiceLinked = false, bool chordLinked = false)
    {
        // The modulator runs first, so that the synth renders this block with the overrides. The
        // getters ending in InUse still show them after the block.
        modulator.processBlock (beat, blockSeconds, voiceLinked, chordLinked);
        output.clear();
        synth->renderBlock (output, blockSize);
    }

    GestureLane& lane (int index) { return store.getLane (index); }

    // Members are constructed in the order of their declaration. The synth is built with sends,
    // and the modulator with store and synth, so both must come after what they are given.
    GestureLoopStore store;
    Korvane::SendBus sends;
    std::unique_ptr<SynthEngine> synth = std::make_unique<SynthEngine> (sends);
    GestureModulator modulator { store, *synth };
    juce::AudioBuffer<float> output { 2, blockSize };
};

/** The noise state after the given number of drift-noise draws from a start state. */
std::uint32_t stateAfterDraws (std::uint32_t state, int draws)
{
    // driftNoise advances the state through its reference, and that is the part wanted here; the
    // noise itself is dropped.
    for (int i = 0; i < draws; ++i)
        GestureModulator::driftNoise (state);

    return state;
}
}

TEST (GestureModulatorSampling, TwoPointLoopInterpolatesAndWrapsToItsFirstPoint)
{
    GestureLoopStore store;
    installLoop (store, 3, 0, 4.0f, { 0.2f, 0.6f }, { 0.0f, 1.0f });

    // f = p / 4 * 2 points: beat 3 sits between the last point and the first again.
    struct Case { double beat; float x, y; };
    // Negative beats count back from the end: -0.5 becomes 3.5, so f is 1.75. That is three
    // quarters of the way from the last point back to the first, so x is 0.6 - 0.75 * 0.4 = 0.3
    // and y is 0.25.
    const Case cases[] = {
        { 0.0, 0.2f, 0.0f }, { 1.0, 0.4f, 0.5f }, { 2.0, 0.6f, 1.0f }, { 3.0, 0.4f, 0.5f },
        { 4.0, 0.2f, 0.0f }, { 5.0, 0.4f, 0.5f },
        { -1.0, 0.4f, 0.5f }, { -0.5, 0.3f, 0.25f }, { -4.0, 0.2f, 0.0f }, { -7.0, 0.4f, 0.5f },
    };

    for (const auto& c : cases)
    {
        float x = -1.0f, y = -1.0f;
        ASSERT_TRUE (GestureModulator::sampleLoop (store.getLane (3), 0, c.beat, x, y)) << c.beat;
        EXPECT_FLOAT_EQ (x, c.x) << c.beat;
        EXPECT_FLOAT_EQ (y, c.y) << c.beat;
    }
}

TEST (GestureModulatorSampling, OnlyALoopingUnheldTableOfTwoPointsWithALengthDrivesAnything)
{
    struct Case
    {
        const char* what;
        // Spoils one condition of a loop that would otherwise play, so a case that fails points to
        // the one check responsible.
        void (*spoil) (GestureLane&);
        double beat;
        bool plays;
    };

    const Case cases[] = {
        { "playing", [] (GestureLane&) {}, 1.0, true },
        { "armed lane", [] (GestureLane& l) { l.state.store (GestureLane::armed); }, 1.0, false },
        { "lane off", [] (GestureLane& l) { l.state.store (GestureLane::off); }, 1.0, false },
        { "held", [] (GestureLane& l) { l.loops[0].held.store (true); }, 1.0, false },
        { "no loop", [] (GestureLane& l) { l.loops[0].hasLoop.store (false); }, 1.0, false },
        { "one point", [] (GestureLane& l) { l.loops[0].tables[l.loops[0].activeBuffer.load()].count = 1; }, 1.0, false },
        { "length 0", [] (GestureLane& l) { l.loops[0].lengthBeats.store (0.0f); }, 1.0, false },
        { "negative length", [] (GestureLane& l) { l.loops[0].lengthBeats.store (-4.0f); }, 1.0, false },
        { "length not a number", [] (GestureLane& l) { l.loops[0].lengthBeats.store (notANumber); }, 1.0, false },
        { "endless length", [] (GestureLane& l) { l.loops[0].lengthBeats.store (std::numeric_limits<float>::infinity()); }, -1.0, false },
        { "beat not a number", [] (GestureLane&) {}, std::numeric_limits<double>::quiet_NaN(), false },
        { "endless beat", [] (GestureLane&) {}, std::numeric_limits<double>::infinity(), false },
    };

    for (const auto& c : cases)
    {
        GestureLoopStore store;
        installLoop (store, 1, 0, 4.0f, { 0.2f, 0.6f }, { 0.0f, 1.0f });
        c.spoil (store.getLane (1));

        float x = 0.0f, y = 0.0f;
        EXPECT_EQ (GestureModulator::sampleLoop (store.getLane (1), 0, c.beat, x, y), c.plays) << c.what;
    }

    // A table count beyond the table reads no further than the table.
    GestureLoopStore store;
    installSteadyLoop (store, 1, 0, 0.5f, 0.5f);
    auto& loop = store.getLane (1).loops[0];
    // Taken as it is, this count would put beat 3.99 at index 3.99 * maxPoints, far behind the
    // last entry, so the count has to be limited before it becomes an index.
    loop.tables[loop.activeBuffer.load()].count = GestureTable::maxPoints * 4;
    float x = 0.0f, y = 0.0f;
    EXPECT_TRUE (GestureModulator::sampleLoop (store.getLane (1), 0, 3.99, x, y));
}

TEST (GestureModulatorDrift, DepthZeroGivesTheLoopValuesExactlyAndResetsTheDrift)
{
    ModulatorRig rig;
    const auto filter = GestureLoopStore::filterLane (2);
    const auto fader = GestureLoopStore::faderLane (2);
    installSteadyLoop (rig.store, filter, 0, 0.37f, 0.61f);
    installSteadyLoop (rig.store, fader, 0, 0.9f, 0.13f);

    for (auto index : { filter, fader })
    {
        // Leftovers of an earlier drift together with a depth of 0.001, which is small enough to
        // count as zero: the block must reset them rather than add them to the loop.
        rig.lane (index).driftValue = 0.3f;
        rig.lane (index).driftVelocity = -0.2f;
        rig.lane (index).driftDepth.store (0.001f);
    }

    rig.runBlock (1.5);

    const auto& voice = rig.synth->getChannelParamsInUse (2);
    // Compared exactly, since even a tiny offset from the drift would be a failure here.
    EXPECT_EQ (voice.sky.cut, 0.37f);
    EXPECT_EQ (voice.sky.peak, 0.61f);
    EXPECT_EQ (voice.send, 0.13f);
    // A fader lane drives the send from its y alone; the level remains the published one.
    EXPECT_EQ (voice.level, rig.synth->getChannelParams (2).level);

    for (auto index : { filter, fader })
    {
        EXPECT_EQ (rig.lane (index).driftValue, 0.0f);
        EXPECT_EQ (rig.lane (index).driftVelocity, 0.0f);
    }

    // At depth zero no noise is drawn at all, so lanes without drift do not alter the random
    // sequence of the others.
    EXPECT_EQ (rig.store.noiseState, GestureLoopStore::initialNoiseState);
}

TEST (GestureModulatorDrift, NoiseIsCentredNearlyNormalAndBounded)
{
    std::uint32_t state = GestureLoopStore::initialNoiseState;
    // With this many draws the mean is uncertain by about 0.815 / sqrt (200000) = 0.002, well
    // inside the tolerance of 0.01. The start state is fixed, so each run sees the same numbers.
    constexpr int draws = 200000;
    double sum = 0.0, squares = 0.0, largest = 0.0;

    for (int i = 0; i < draws; ++i)
    {
        const auto n = (double) GestureModulator::driftNoise (state);
        sum += n;
        squares += n * n;
        largest = std::max (largest, std::abs (n));
    }

    const auto mean = sum / draws;
    EXPECT_NEAR (mean, 0.0, 0.01);
    EXPECT_NEAR (std::sqrt (squares / draws - mean * mean), 0.815, 0.01);
    // The bound is three standard deviations, 3 * 0.815 = 2.445. A true normal distribution would
    // have no bound.
    EXPECT_LE (largest, 2.445 + 1.0e-4);
    EXPECT_GT (largest, 2.0);
}

TEST (GestureModulatorDrift, DriftWandersWithinItsLimitAndOffsetsTheLoop)
{
    ModulatorRig rig;
    const auto filter = GestureLoopStore::filterLane (0);
    installSteadyLoop (rig.store, filter, 0, 0.5f, 0.5f, 0.8f);
    auto& lane = rig.lane (filter);

    // The first step from rest is the noise alone: x from the first draw, y from the second.
    auto state = rig.store.noiseState;
    // Here scale is 0.2 and amplitude about 0.036. With noise of at most 2.445 the first step
    // stays below 0.09, so the limit of 1.6 * scale = 0.32 cannot cut it off.
    const auto scale = 0.25f * 0.8f;
    const auto amplitude = std::sqrt (3.0f) * scale * std::sqrt (blockSeconds);
    const auto firstX = amplitude * GestureModulator::driftNoise (state);
    // The order of the two draws matters: y continues from the state that the draw for x left
    // behind.
    const auto firstY = amplitude * GestureModulator::driftNoise (state);

    rig.runBlock();
    // driftValue holds the offset for x and driftVelocity the one for y; both are positions of the
    // same kind of walk.
    EXPECT_FLOAT_EQ (lane.driftValue, firstX);
    EXPECT_FLOAT_EQ (lane.driftVelocity, firstY);
    EXPECT_EQ (rig.store.noiseState, state);

    float lowest = 0.0f, highest = 0.0f;

    // 5000 blocks of 10.7 ms are about 53 seconds. The beat moves on too, but the loop is steady,
    // so any change in the values comes from the drift.
    for (int block = 0; block < 5000; ++block)
    {
        rig.runBlock (block * 0.02);

        // The limit of 0.32 keeps 0.5 plus drift between 0.18 and 0.82. The clamps on cut and peak
        // therefore never act, and the sums below can be compared directly.
        ASSERT_LE (std::abs (lane.driftValue), 1.6f * scale) << block;
        ASSERT_LE (std::abs (lane.driftVelocity), 1.6f * scale) << block;

        const auto& voice = rig.synth->getChannelParamsInUse (0);
        ASSERT_FLOAT_EQ (voice.sky.cut, 0.5f + lane.driftValue) << block;
        ASSERT_FLOAT_EQ (voice.sky.peak, 0.5f + lane.driftVelocity) << block;
        lowest = std::min (lowest, lane.driftValue);
        highest = std::max (highest, lane.driftValue);
    }

    // Over about a minute the walk strays well away from 0 on both sides.
    EXPECT_LT (lowest, -0.3f * scale);
    EXPECT_GT (highest, 0.3f * scale);
}

TEST (GestureModulatorPads, OneDotOfAPadOverridesOnlyItsTwoValues)
{
    ModulatorRig rig;
    const SpaceSettings room;
    const DelaySettings echo;
    // Loop 0 of the space lane drives preDelay and mix, and loop 1 of the delay lane drives
    // feedback and age. The values of the other dot must equal those of default settings.
    installSteadyLoop (rig.store, GestureLoopStore::spaceLane, 0, 0.7f, 0.9f);
    installSteadyLoop (rig.store, GestureLoopStore::delayLane, 1, 0.15f, 0.85f);
    rig.runBlock();

    const auto& space = rig.synth->getReverbParamsInUse();
    EXPECT_EQ (space.preDelay, 0.7f);
    EXPECT_EQ (space.mix, 0.9f);
    EXPECT_EQ (space.size, room.size);
    EXPECT_EQ (space.damp, room.damp);

    const auto& delay = rig.synth->getDelayParamsInUse();
    EXPECT_EQ (delay.feedback, 0.15f);
    EXPECT_EQ (delay.age, 0.85f);
    EXPECT_EQ (delay.time, echo.time);
    EXPECT_EQ (delay.mix, echo.mix);

    // No voice lane plays, so no channel is overridden.
    for (int channel = 0; channel < SynthEngine::numChannels; ++channel)
        EXPECT_EQ (&rig.synth->getChannelParamsInUse (channel), &rig.synth->getChannelParams (channel)) << channel;
}

TEST (GestureModulatorPads, BothDotsShareOneDriftStepPerBlock)
{
    ModulatorRig rig;
    installSteadyLoop (rig.store, GestureLoopStore::delayLane, 0, 0.5f, 0.5f, 1.0f);
    installSteadyLoop (rig.store, GestureLoopStore::delayLane, 1, 0.5f, 0.5f, 1.0f);

    const auto before = rig.store.noiseState;
    rig.runBlock();
    // Two loops play, but one step takes two draws, one for x and one for y. Four draws would mean
    // that each dot had moved the drift on its own.
    EXPECT_EQ (rig.store.noiseState, stateAfterDraws (before, 2));

    const auto& lane = rig.lane (GestureLoopStore::delayLane);
    const auto& delay = rig.synth->getDelayParamsInUse();
    // Both dots shift by the same offsets, so the distance between them stays as recorded: time
    // and feedback take the x drift, mix and age the y drift.
    EXPECT_FLOAT_EQ (delay.time, 0.5f + lane.driftValue);
    EXPECT_FLOAT_EQ (delay.feedback, 0.5f + lane.driftValue);
    EXPECT_FLOAT_EQ (delay.mix, 0.5f + lane.driftVelocity);
    EXPECT_FLOAT_EQ (delay.age, 0.5f + lane.driftVelocity);
}

TEST (GestureModulatorClamps, CutStopsAt003PadsReachZeroAndNothingNonFiniteGetsThrough)
{
    struct Case { float x, y; float cut, peak, send, preDelay, mix; };
    // Values are limited to 0 to 1, except that cut stops at 0.03 below. Input that is not a
    // number must end at the lower limit; if it got through, EXPECT_EQ would fail, because NaN
    // equals nothing.
    const Case cases[] = {
        { 0.0f, 0.0f, 0.03f, 0.0f, 0.0f, 0.0f, 0.0f },
        { -2.0f, -2.0f, 0.03f, 0.0f, 0.0f, 0.0f, 0.0f },
        { 3.0f, 3.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f },
        { notANumber, notANumber, 0.03f, 0.0f, 0.0f, 0.0f, 0.0f },
    };

    for (const auto& c : cases)
    {
        // A new rig for each case, so that no value can be left over from the case before.
        ModulatorRig rig;
        installSteadyLoop (rig.store, GestureLoopStore::filterLane (1), 0, c.x, c.y);
        installSteadyLoop (rig.store, GestureLoopStore::faderLane (1), 0, c.x, c.y);
        installSteadyLoop (rig.store, GestureLoopStore::spaceLane, 0, c.x, c.y);
        rig.runBlock();

        const auto& voice = rig.synth->getChannelParamsInUse (1);
        EXPECT_EQ (voice.sky.cut, c.cut) << c.x;
        EXPECT_EQ (voice.sky.peak, c.peak) << c.x;
        EXPECT_EQ (voice.send, c.send) << c.x;
        EXPECT_EQ (rig.synth->getReverbParamsInUse().preDelay, c.preDelay) << c.x;
        EXPECT_EQ (rig.synth->getReverbParamsInUse().mix, c.mix) << c.x;
    }
}

TEST (GestureModulatorSlots, ASharedLaneIsEvaluatedOncePerChannelItServes)
{
    for (const bool chordLinked : { false, true })
    {
        ModulatorRig rig;
        installSteadyLoop (rig.store, GestureLoopStore::filterLane (VoiceSlot::shared), 0, 0.5f, 0.5f, 1.0f);
        const auto before = rig.store.noiseState;
        rig.runBlock (2.0, true, chordLinked);

        // With linked voices, channels 0 to 3 read the shared slot, and a linked chord adds
        // channel 4. At two draws for each channel served, that makes 8 or 10 draws.
        const int served = chordLinked ? 5 : 4;
        EXPECT_EQ (rig.store.noiseState, stateAfterDraws (before, 2 * served)) << chordLinked;

        // Each channel drew its own drift step, so no two of them got the same cut.
        for (int a = 0; a < served; ++a)
            for (int b = a + 1; b < served; ++b)
                EXPECT_NE (rig.synth->getChannelParamsInUse (a).sky.cut, rig.synth->getChannelParamsInUse (b).sky.cut)
                    << a << " " << b;

        // Unlinked, the chord plays its own slot, whose lanes are silent.
        if (! chordLinked)
        {
            // The addresses are compared, not the values: without an override the getter returns
            // the published record itself, so even an identical copy would fail.
            EXPECT_EQ (&rig.synth->getChannelParamsInUse (4), &rig.synth->getChannelParams (4));
        }
    }
}

TEST (GestureModulatorSlots, EachChannelReadsTheLanesOfItsOwnSlotWhenUnlinked)
{
    ModulatorRig rig;

    // Each slot gets a send of its own, 0.1 for slot 0, 0.2 for slot 1 and so on, so a channel
    // that read the wrong slot would show it.
    for (int slot = 0; slot <= VoiceSlot::chord; ++slot)
        installSteadyLoop (rig.store, GestureLoopStore::faderLane (slot), 0, 0.0f, 0.1f * (float) (slot + 1));

    // The shared slot's lane must not reach anyone while unlinked.
    installSteadyLoop (rig.store, GestureLoopStore::faderLane (VoiceSlot::shared), 0, 0.0f, 0.95f);
    rig.runBlock();

    for (int channel = 0; channel < SynthEngine::numChannels; ++channel)
        EXPECT_FLOAT_EQ (rig.synth->getChannelParamsInUse (channel).send, 0.1f * (float) (channel + 1)) << channel;
}

TEST (GestureModulatorLifecycle, AHeldOrClearedLoopHandsTheRecordBackToThePublishedValues)
{
    ModulatorRig rig;
    const auto fader = GestureLoopStore::faderLane (3);
    installSteadyLoop (rig.store, fader, 0, 0.0f, 0.66f);
    // The second loop of the space lane drives size from its x, which is why 0.8 is expected
    // there.
    installSteadyLoop (rig.store, GestureLoopStore::spaceLane, 1, 0.8f, 0.2f);

    rig.runBlock();
    EXPECT_EQ (rig.synth->getChannelParamsInUse (3).send, 0.66f);
    EXPECT_EQ (rig.synth->getReverbParamsInUse().size, 0.8f);

    // While the user holds the fader, the live (published) value wins.
    rig.lane (fader).loops[0].held.store (true);
    // The two lanes stop in different ways: the fader's loop is kept but held, while the space
    // lane's loop is gone for good.
    rig.store.clearLaneLoops (GestureLoopStore::spaceLane);
    rig.runBlock();
    EXPECT_EQ (&rig.synth->getChannelParamsInUse (3), &rig.synth->getChannelParams (3));
    EXPECT_EQ (&rig.synth->getReverbParamsInUse(), &rig.synth->getReverbParams());

    // Holding only suspends the loop. Its table is still there, so the next block plays 0.66 again
    // without a new recording.
    rig.lane (fader).loops[0].held.store (false);
    rig.runBlock();
    EXPECT_EQ (rig.synth->getChannelParamsInUse (3).send, 0.66f);
}

TEST (GestureModulatorProcessor, TheBlockDrivesTheSynthAndStopsOnceSilentModeHasFadedOut)
{
    KorvaneAudioProcessor processor;
    plaxels::test::prepare (processor, rate, blockSize);
    // These are the loops inside the processor's own document, so processBlock finds them without
    // any further wiring.
    auto& loops = processor.getModel().getGestureLoops();
    auto& synth = processor.getSynth();

    // The voices are linked in a new document: the shared slot's send loop reaches the colours.
    ASSERT_TRUE (processor.getModel().isVoiceLinked());
    installSteadyLoop (loops, GestureLoopStore::faderLane (VoiceSlot::shared), 0, 0.0f, 0.7f);

    plaxels::test::TestBlock block (blockSize);
    processor.processBlock (block.audio, block.midi);

    for (int channel = 0; channel < 4; ++channel)
        EXPECT_EQ (synth.getChannelParamsInUse (channel).send, 0.7f) << channel;

    // The shared slot does not reach channel 4 here, so the chord keeps the send of its own voice
    // in the document.
    EXPECT_EQ (synth.getChannelParamsInUse (4).send, processor.getModel().getChordVoice().send);

    processor.setSilentMode (true);
    // Four blocks, 2048 samples or about 43 ms, let the fade-out finish; until then the modulation
    // may still run.
    for (int b = 0; b < 4; ++b)
        processor.processBlock (block.audio, block.midi);

    installSteadyLoop (loops, GestureLoopStore::faderLane (VoiceSlot::shared), 0, 0.0f, 0.2f);
    processor.processBlock (block.audio, block.midi);
    // The new loop holds 0.2, but the record in use still shows 0.7 from the last modulated block:
    // processing in silent mode did not touch it.
    EXPECT_EQ (synth.getChannelParamsInUse (0).send, 0.7f);

    processor.setSilentMode (false);
    processor.processBlock (block.audio, block.midi);
    // The first block after silent mode picks up the loop that was installed during it.
    EXPECT_EQ (synth.getChannelParamsInUse (0).send, 0.2f);
}

TEST (GestureModulatorProcessor, LoopsAreSampledAtTheSongPositionAfterTheBlocksAdvance)
{
    // 65536 Hz, 512 samples and 120 BPM: every block moves the song on by exactly 1/64 beat.
    KorvaneAudioProcessor processor;
    plaxels::test::FakePlayHead host;
    processor.setPlayHead (&host);
    // 512 / 65536 is 1/128 of a second, and 120 BPM is two beats a second. These are powers of
    // two, which floats hold exactly, so the sends can be compared with EXPECT_EQ.
    plaxels::test::prepare (processor, 65536.0, blockSize);

    // Over the first beat of this loop the send equals the position in beats.
    installLoop (processor.getModel().getGestureLoops(), GestureLoopStore::faderLane (VoiceSlot::shared), 0, 2.0f,
                 { 0.0f, 0.0f }, { 0.0f, 1.0f });

    plaxels::test::TestBlock block (blockSize);

    for (int b = 0; b < 3; ++b)
    {
        // The host reports the start of the block, b / 64, while the send must show (b + 1) / 64.
        // Sampling before the advance would give 0, 1/64 and 2/64 instead of 1/64, 2/64 and 3/64.
        host.set (true, 120.0, b / 64.0);
        processor.processBlock (block.audio, block.midi);
        EXPECT_EQ (processor.getSynth().getChannelParamsInUse (0).send, (float) (b + 1) / 64.0f) << b;
    }

    // host is destroyed before processor, so the pointer to it has to be taken back first.
    processor.setPlayHead (nullptr);
}
