/*
 * Runs the processor as a live audio thread would: with parameters pushed from another thread,
 * with block sizes that change while voices sound, and through the long silence after a single
 * note. The first test fills each record with one value, so that a block mixing two pushes shows
 * unequal fields. The second counts allocations while gesture loops drive the synth, and the third
 * follows the tail counter down to zero. The helpers build and check the records and install the
 * loops.
 */
#include <gtest/gtest.h>

#include "GestureLoopTestSupport.h"
#include "ProcessorTestSupport.h"
#include "processor/VoiceSlot.h"
#include "support/AllocationCounter.h"
#include "support/DspPaths.h"

#include <atomic>
#include <thread>

using plaxels::test::installSteadyLoop;
using plaxels::test::prepare;
using plaxels::test::TestBlock;
using Korvane::VoiceSlot;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

/** A voice whose published fields all carry one value, so that a half-written record shows. */
VoiceParams voiceCarrying (float value)
{
    // The fields set here and those compared in isWhole must stay the same set; a field missing
    // from either would be torn unnoticed or reported wrongly.
    VoiceParams v;
    v.level = value;
    v.send = value;
    v.sky.pull = value;
    v.sky.cut = value;
    v.sky.peak = value;
    v.sky.hold = value;
    v.sky.touch = value;
    for (auto& level : v.sky.partialLevels)
        level = value;
    return v;
}

/** True when every field of voiceCarrying holds the same value; the send is left out while a
    gesture loop drives it. */
bool isWhole (const VoiceParams& v, bool sendDriven)
{
    // The level is the reference for the rest. Exact comparison is right because the values are
    // copied, not computed.
    const auto value = v.level;
    bool whole = (sendDriven || v.send == value) && v.sky.pull == value && v.sky.cut == value
                 && v.sky.peak == value && v.sky.hold == value && v.sky.touch == value;
    for (auto level : v.sky.partialLevels)
        whole = whole && level == value;
    return whole;
}

/** Lanes that drive every record of the synth, with drift. */
void loopEverything (GestureLoopStore& loops)
{
    // The bound is inclusive, so the shared slot gets its loops too.
    for (int slot = 0; slot <= VoiceSlot::shared; ++slot)
    {
        installSteadyLoop (loops, GestureLoopStore::filterLane (slot), 0, 0.6f, 0.3f, 0.5f);
        installSteadyLoop (loops, GestureLoopStore::faderLane (slot), 0, 0.8f, 0.2f, 0.5f);
    }

    for (auto lane : { GestureLoopStore::spaceLane, GestureLoopStore::delayLane })
        for (int dot = 0; dot < 2; ++dot)
            installSteadyLoop (loops, lane, dot, 0.4f, 0.5f, 0.5f);
}
}

TEST (ProcessorRealtime, PublishedRecordsReachTheBlocksWholeWhileTheMessageThreadPushes)
{
    KorvaneAudioProcessor processor;
    prepare (processor, rate, blockSize);
    auto& model = processor.getModel();
    auto& synth = processor.getSynth();

    // The shared slot's send is looped: channels 0..3 play overrides, channel 4 its record.
    installSteadyLoop (model.getGestureLoops(), GestureLoopStore::faderLane (VoiceSlot::shared), 0, 0.0f, 0.5f);

    // Plays the message thread's part. Different records may come from different pushes when a
    // block reads them; only the fields within one record have to agree.
    const auto pushCarrying = [&] (float value)
    {
        model.setSharedVoice (voiceCarrying (value));
        model.setChordVoice (voiceCarrying (value));
        model.setSpace ({ value, value, value, value });
        model.setDelay ({ value, value, value, value });
        processor.pushSynthParameters();
    };

    // Every record, and the synth's copy of it, carries one value before the threads start: a
    // copy that overlaps a publish keeps the previous block's copy.
    pushCarrying (0.0f);
    TestBlock first (blockSize);
    processor.processBlock (first.audio, first.midi);

    std::atomic<bool> done { false };
    std::atomic<int> blocks { 0 }, torn { 0 };

    // The thread owns its block and is the only one to call processBlock while it runs; the two
    // threads meet only in the processor and the atomics.
    std::thread audio ([&]
    {
        TestBlock block (blockSize);

        while (! done.load())
        {
            processor.processBlock (block.audio, block.midi);

            for (int channel = 0; channel < 5; ++channel)
            {
                const auto& inUse = synth.getChannelParamsInUse (channel);
                const auto driven = channel < 4;
                // On the driven channels the send must be exactly the loop's 0.5, whatever value
                // was pushed; channel 4 has its send compared with the other fields instead.
                if (! isWhole (inUse, driven) || (driven && inUse.send != 0.5f))
                    ++torn;
            }

            const auto& space = synth.getReverbParams();
            const auto& delay = synth.getDelayParams();
            if (space.size != space.mix || space.mix != space.preDelay || space.preDelay != space.damp
                || delay.time != delay.mix || delay.mix != delay.feedback || delay.feedback != delay.age)
                ++torn;

            // Counted after the checks, so each block in the total has been examined.
            ++blocks;
        }
    });

    // Goes on past 3000 pushes if the audio thread has run fewer than 200 blocks by then, so a
    // slow start cannot leave the test without overlap. Consecutive pushes always differ, by 0.001
    // or by the step from 0.999 back to 0, so a mix of two neighbours is visible.
    for (int push = 1; push <= 3000 || blocks.load() < 200; ++push)
        pushCarrying ((float) (push % 1000) / 1000.0f);

    // Must come before the join, which would otherwise wait forever.
    done.store (true);
    audio.join();

    EXPECT_EQ (torn.load(), 0) << "of " << blocks.load() << " blocks";
}

TEST (ProcessorRealtime, BlocksAllocateNothingOnAnyDspPathWithVoicesSoundingAndEveryGestureLoopPlaying)
{
    if (! plaxels::test::allocationCountingAvailable())
        GTEST_SKIP() << "allocation counting is off in this build";

    KorvaneAudioProcessor processor;
    plaxels::test::FakePlayHead host;
    // Set once, so each block reports the same beat 2.0 with the transport playing.
    host.set (true, 120.0, 2.0);
    processor.setPlayHead (&host);
    prepare (processor, rate, blockSize);

    auto& model = processor.getModel();
    DelaySettings echo;
    echo.mix = 0.4f;
    model.setDelay (echo);
    model.setVoiceLink (false);
    processor.pushSynthParameters();
    loopEverything (model.getGestureLoops());

    for (int channel = 0; channel < 5; ++channel)
        for (int note = 0; note < 4; ++note)
            processor.getSynth().noteOn (channel, 40.0f + 5.0f * (float) (channel + note), 0.8f, 0);

    // Room beyond the largest size: shrinking and growing within it never reallocates.
    TestBlock block (4096);
    // 1, 37 and 511 leave remainders for vector loops, and 2048 is four times the size given to
    // prepare, so blocks longer than announced must not allocate either.
    const int sizes[] = { 512, 1, 37, 511, 2048 };
    const auto paths = plaxels::test::availableDspPaths();
    const plaxels::test::AllocationScope allocations;

    for (const auto path : paths)
    {
        const plaxels::test::ScopedDspPath onPath (path);

        for (int round = 0; round < 20; ++round)
        {
            for (const auto numSamples : sizes)
            {
                block.audio.setSize (2, numSamples, false, false, true);
                processor.processBlock (block.audio, block.midi);
            }

            // Alternates the flag between rounds, so each path runs ten rounds after a store of
            // true or false has changed it or is about to; the store is made between blocks.
            model.getGestureLoops().getLane (GestureLoopStore::spaceLane).loops[0].held.store (round % 2 == 0);
        }
    }

    EXPECT_EQ (allocations.count(), 0);
    EXPECT_GT (block.audio.getMagnitude (0, 0, block.audio.getNumSamples()), 0.0f);
    processor.setPlayHead (nullptr);
}

TEST (ProcessorRealtime, TheReverbStopsTwelveSecondsAfterTheLastSendThoughThePianoLayersSendEveryBlock)
{
    KorvaneAudioProcessor processor;
    prepare (processor, rate, blockSize);
    auto& synth = processor.getSynth();
    // 576000 samples, or exactly 1125 blocks of 512.
    const auto twelveSeconds = (int) (12.0 * rate);

    // Every piano layer has a send above 0 in a new document, and all of them stay silent.
    ASSERT_GT (processor.getModel().getSharedPianoSend(), 0.0f);
    ASSERT_GT (processor.getModel().getSpace().mix, 0.0f);

    // The key goes up at the sample where it went down, so the voice soon fades and its sends end
    // early in the run.
    synth.noteOn (0, 60.0f, 1.0f, 0);
    synth.noteOff (0, 60, 0);

    TestBlock block (blockSize);
    int blocksAfterLastSend = -1;

    // 1406 blocks, nearly 15 seconds, which leaves about 3 seconds for the voice to fade before
    // the twelve seconds of tail must have run out.
    for (int b = 0; b < (int) (15.0 * rate / blockSize); ++b)
    {
        processor.processBlock (block.audio, block.midi);

        // A full counter after a block means that something was sent in it, so the count of blocks
        // starts again. If the silent piano layers counted as senders, the counter would stay full
        // to the end.
        if (synth.getTailSamples() == twelveSeconds)
            blocksAfterLastSend = 0;
        else
            ++blocksAfterLastSend;
    }

    ASSERT_GE (blocksAfterLastSend, 0) << "the voice never sent";
    EXPECT_EQ (synth.getTailSamples(), 0);
    // Together with the empty counter this bounds the stop from both sides: not before twelve
    // seconds have passed, and before the run ends.
    EXPECT_GE (blocksAfterLastSend * blockSize, twelveSeconds);
    EXPECT_EQ (block.audio.getMagnitude (0, blockSize), 0.0f);
}
