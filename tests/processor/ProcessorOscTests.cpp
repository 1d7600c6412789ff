#include <gtest/gtest.h>

#include "OscDumpProcess.h"
#include "ProcessorTestSupport.h"
#include "engine/output/OscSettingsFile.h"
#include "platform/AppDataFolder.h"
#include "support/AllocationCounter.h"
#include "support/CapturedLog.h"
#include "support/OscTestSupport.h"

#include <csignal>
#include <sys/resource.h>

using plaxels::test::FakePlayHead;
using plaxels::test::LoopbackReceiver;
using plaxels::test::prepare;
using plaxels::test::TestBlock;

namespace
{
// 65536 Hz, 120 BPM and 512-sample blocks: one block is exactly 1/64 beat.
constexpr double rate = 65536.0;
constexpr int blockSize = 512;
/** Blocks run before each tick of the OSC output. */
constexpr int blocksPerTick = 4;

juce::File oscSettingsFile()
{
    return juce::File (core::appDataFolder()).getChildFile ("Korvane").getChildFile ("osc.xml");
}

/** A prepared processor behind a host that plays from beat 0; its OSC ticks are run by the
    test, on the message thread, between the blocks. */
struct PlayingProcessor
{
    PlayingProcessor()
    {
        oscSettingsFile().getParentDirectory().deleteRecursively();
        processor.setPlayHead (&host);
        prepare (processor, rate, blockSize);
    }

    ~PlayingProcessor()
    {
        processor.setPlayHead (nullptr);
        oscSettingsFile().getParentDirectory().deleteRecursively();
    }

    /** Enables the output towards the port through the settings hook; its own timer is then
        stopped so that only the test's ticks run. */
    void sendTo (int port)
    {
        auto& config = processor.getOscConfig();
        config.enabled = true;
        config.host = "127.0.0.1";
        config.port = port;
        processor.saveOscConfig();
        processor.getOscOutput().stopTimer();
    }

    void runBlock()
    {
        host.set (true, 120.0, blocksRun++ / 64.0);
        processor.processBlock (block.audio, block.midi);

        for (const auto metadata : block.midi)
            notesOn += metadata.getMessage().isNoteOn() ? 1 : 0;
    }

    void tick() { processor.getOscOutput().timerCallback(); }

    KorvaneAudioProcessor processor;
    FakePlayHead host;
    TestBlock block { blockSize };
    int blocksRun = 0;
    int notesOn = 0;
};
}

TEST (ProcessorOsc, ARealReceiverGetsTheHitTriggerRisingPositionAndHeartbeat)
{
    plaxels::test::OscDumpProcess oscdump;
    ASSERT_TRUE (oscdump.linesBeforeProbe().has_value()) << "oscdump (liblo-tools) does not listen on port " << oscdump.port;

    PlayingProcessor p;
    auto& model = p.processor.getModel();

    // One plaxel of colour 2 with id 17, full height (velocity 127), whose centre plays 64.
    for (int i = 0; i < 16; ++i)
        model.removePlaxel (model.addPlaxel (0.5f, 0.5f, 0.1f, 0.1f, 0).id);

    auto lane = model.getColourConfig (2);
    lane.noteLow = 46;
    lane.noteHigh = 82;
    model.setColourConfig (2, lane);
    ASSERT_EQ (model.addPlaxel (0.0f, 0.0f, 0.25f, 1.0f, 2).id, 17);

    p.sendTo (oscdump.port);
    ASSERT_TRUE (p.processor.getOscOutput().isConnected()) << p.processor.getOscOutput().getConnectionProblem();

    // Two seconds of ticks at 30 Hz; each tick follows 1/16 beat, 1/64 of the one-bar loop.
    constexpr int ticks = 60;
    juce::StringArray expected { "/hx/plaxels/color/2/hit ifii 64 1.000000 0 17", "/hx/plaxels/color/2/trig f 1.000000" };

    for (int t = 1; t <= ticks; ++t)
    {
        for (int b = 0; b < blocksPerTick; ++b)
            p.runBlock();

        p.tick();
        expected.add (juce::String::formatted ("/hx/plaxels/pos f %f", t / 64.0));

        if (t % 30 == 0)
            expected.add ("/hx/plaxels/alive i " + juce::String (t / 30 - 1));
    }

    EXPECT_EQ (p.notesOn, 1);

    // Every expected line first: a probe sent from a socket of its own could overtake the last
    // of them. The probe then shows that nothing more follows.
    oscdump.waitForLines (expected.size());
    EXPECT_EQ (oscdump.linesBeforeProbe(), std::optional<juce::StringArray> (expected));
}

TEST (ProcessorOsc, TheSettingsFileIsReadAtConstructionAndTheSettingsHookWritesAndAppliesIt)
{
    LoopbackReceiver first, second;
    const auto file = oscSettingsFile();
    file.getParentDirectory().deleteRecursively();
    ASSERT_TRUE (file.create().wasOk());
    ASSERT_TRUE (file.replaceWithText ("<OscOutput enabled=\"1\" host=\"127.0.0.1\" port=\"" + juce::String (first.port)
                                       + "\" continuousHz=\"10\"/>"));

    KorvaneAudioProcessor processor;
    auto& output = processor.getOscOutput();
    EXPECT_EQ (processor.getOscConfig().port, first.port);
    EXPECT_TRUE (output.isConnected());
    EXPECT_EQ (output.getTimerInterval(), 100);
    output.stopTimer();

    // The first tick sends the loop position.
    output.timerCallback();
    ASSERT_TRUE (first.next().has_value());

    // The hook writes osc.xml and moves the output to the new port.
    processor.getOscConfig().port = second.port;
    processor.getOscConfig().routes[4].address = "/y/{i}";
    processor.saveOscConfig();
    output.stopTimer();

    core::osc::OscOutputConfig written;
    core::osc::loadOscSettings (file, written);
    EXPECT_TRUE (written == processor.getOscConfig());
    EXPECT_TRUE (output.getConfig() == processor.getOscConfig());

    for (int i = 0; i < 10; ++i)
        output.timerCallback();

    const auto heartbeat = second.next();
    ASSERT_TRUE (heartbeat.has_value());
    EXPECT_EQ (plaxels::test::oscAddressOf (*heartbeat), "/hx/plaxels/alive");
    EXPECT_TRUE (first.nothingWaiting());

    file.getParentDirectory().deleteRecursively();
}

TEST (ProcessorOsc, AFailedSettingsWriteKeepsTheOldFileLogsOnceAndStillApplies)
{
    const auto file = oscSettingsFile();
    file.getParentDirectory().deleteRecursively();
    ASSERT_TRUE (file.create().wasOk());
    ASSERT_TRUE (file.replaceWithText ("<OscOutput port=\"9000\"/>"));
    const auto oldText = file.loadFileAsString();

    KorvaneAudioProcessor processor;
    LoopbackReceiver receiver;
    processor.getOscConfig().enabled = true;
    processor.getOscConfig().port = receiver.port;

    // Every file write of this program fails, as on a full disk.
    const auto previousSignal = std::signal (SIGXFSZ, SIG_IGN);
    rlimit previousLimit {};
    ASSERT_EQ (::getrlimit (RLIMIT_FSIZE, &previousLimit), 0);
    rlimit noWrites = previousLimit;
    noWrites.rlim_cur = 0;
    ASSERT_EQ (::setrlimit (RLIMIT_FSIZE, &noWrites), 0);

    juce::StringArray logged;
    {
        plaxels::test::CapturedLog log;
        processor.saveOscConfig();
        logged = log.take();
    }

    ::setrlimit (RLIMIT_FSIZE, &previousLimit);
    std::signal (SIGXFSZ, previousSignal);

    ASSERT_EQ (logged.size(), 1);
    EXPECT_TRUE (logged[0].startsWith ("OSC settings not saved")) << logged[0];
    EXPECT_EQ (file.loadFileAsString(), oldText);
    EXPECT_EQ (file.getParentDirectory().getNumberOfChildFiles (juce::File::findFiles), 1);

    auto& output = processor.getOscOutput();
    EXPECT_TRUE (output.isConnected());
    output.stopTimer();
    output.timerCallback();
    EXPECT_TRUE (receiver.next().has_value());

    file.getParentDirectory().deleteRecursively();
}

TEST (ProcessorOsc, BlocksAllocateNothingWhileTheRingIsFullOrTheOutputSends)
{
    if (! plaxels::test::allocationCountingAvailable())
        GTEST_SKIP() << "allocation counting is off in this build";

    for (const bool sending : { false, true })
    {
        PlayingProcessor p;
        LoopbackReceiver receiver;
        auto& model = p.processor.getModel();

        // 64 notes a bar on each lane: far more than the ring holds when nothing drains it.
        for (int colour = 0; colour < 4; ++colour)
            for (int i = 0; i < 64; ++i)
                model.addPlaxel ((float) i / 64.0f, (float) ((i * 13 + colour * 7) % 90) / 100.0f, 0.01f, 0.1f, colour);

        if (sending)
            p.sendTo (receiver.port);

        p.runBlock();
        long allocations = 0;

        for (int i = 1; i < 2 * 256; ++i)
        {
            {
                const plaxels::test::AllocationScope scope;
                p.runBlock();
                allocations += scope.count();
            }

            if (sending && i % blocksPerTick == 0)
                p.tick();
        }

        EXPECT_EQ (allocations, 0) << (sending ? "sending" : "ring full");
        EXPECT_GT (p.notesOn, 2 * Korvane::NoteEventRing::capacity);

        if (sending)
        {
            const auto first = receiver.next();
            ASSERT_TRUE (first.has_value());
            EXPECT_EQ (plaxels::test::oscAddressOf (*first), "/hx/plaxels/color/0/hit");
        }
    }
}
