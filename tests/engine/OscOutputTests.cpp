/*
 * Checks the OSC output end to end by comparing the UDP datagrams that reach a loopback receiver
 * with expected bytes. A test edits OscRig's config, calls apply(), pushes notes into the ring and
 * calls tick(). Each tick reaches the playback feed through the onTick hook, and the feed reads
 * the ring and the engine and hands messages back to the output. Changes to config have no effect
 * until apply() passes them on. Datagrams are read in the order they were sent, and
 * nothingWaiting() closes most checks so that an extra message fails too.
 */
#include <gtest/gtest.h>

#include "PlaybackHarness.h"
#include "engine/output/NoteEventRing.h"
#include "engine/output/OscOutput.h"
#include "engine/output/OscPlaybackFeed.h"
#include "support/CapturedLog.h"
#include "support/OscTestSupport.h"
#include "support/TestHelpers.h"

#include <atomic>
#include <cstdint>
#include <limits>
#include <string>
#include <thread>
#include <vector>

using core::osc::OscOutputConfig;
using core::osc::Route;
using plaxels::test::floatBits;
using plaxels::test::LoopbackReceiver;
using plaxels::test::oscBytes;

namespace
{
/** An output fed by a ring and an engine as the processor feeds it, aimed at a loopback
    receiver. Its timer is driven by calling timerCallback. */
struct OscRig
{
    OscRig()
    {
        output.heartbeatAddress = "/hx/plaxels/alive";
        // The output is given neither the ring nor the engine, so this hook is what connects a
        // timer tick to both of them.
        output.onTick = [this] (core::osc::OscOutput& out) { feed.sendPositions (out); };
        // Stands in for the name service, so no test depends on the machine's resolver. The output
        // calls it away from the message thread, which is why lookedUp is read after apply() has
        // waited for the lookup.
        output.lookUpHost = [this] (const juce::String& name)
        {
            // A name missing from knownHosts yields an empty string, and the output reports that
            // as a host it cannot resolve.
            lookedUp.add (name);
            return knownHosts[name];
        };

        config.enabled = true;
        config.port = receiver.port;
        // Keeps loop positions out of the datagram stream; tests that want them switch this back
        // on before apply().
        config.sendContinuous = false;
    }

    /** Applies the settings and waits for a host name's lookup to come back. */
    void apply()
    {
        // With a host name, applyConfig returns while the lookup still runs, so a send straight
        // after it would find no connection. With a numeric address there is nothing to wait for
        // and awaitLookup returns at once.
        output.applyConfig (config);
        awaitLookup();
    }

    /** Runs the message loop until no lookup is running; false when one never came back. */
    bool awaitLookup()
    {
        // A deadline keeps a lookup that hangs from hanging the whole test run; the caller then
        // sees an output that is not connected.
        const auto giveUpAt = juce::Time::getMillisecondCounter() + (juce::uint32) plaxels::test::datagramTimeoutMs;

        // The lookup's result is taken over on the message thread, so sleeping here without
        // pumping messages would wait for nothing.
        while (output.isLookingUpHost() && juce::Time::getMillisecondCounter() < giveUpAt)
            plaxels::test::pumpMessages (5);

        return ! output.isLookingUpHost();
    }

    /** n ticks as the timer would run them. */
    void tick (int n = 1)
    {
        // Calling the callback directly makes the number of ticks exact, which the heartbeat tests
        // count on. The running juce::Timer delivers its own callbacks through the message loop
        // instead.
        for (int i = 0; i < n; ++i)
            output.timerCallback();
    }

    std::vector<std::uint8_t> nextBytes()
    {
        // A datagram that does not arrive gives an empty vector, so the comparison in the test
        // fails instead of reading an empty optional.
        const auto d = receiver.next();
        return d.has_value() ? d->bytes : std::vector<std::uint8_t> {};
    }

    playtest::EngineHarness playback;
    Korvane::NoteEventRing ring;
    // Built from the ring, engine and model above, so it has to be declared after them. The output
    // follows it and is therefore destroyed first, while the feed that onTick calls still exists.
    core::osc::OscPlaybackFeed feed { ring, playback.engine, playback.model };
    core::osc::OscOutput output;
    OscOutputConfig config;
    LoopbackReceiver receiver;
    juce::StringArray lookedUp;
    juce::StringPairArray knownHosts;
};

std::vector<std::uint8_t> heartbeat (int count)
{
    // The count goes out as one int32 argument and starts at 0 for a new output.
    return oscBytes ("/hx/plaxels/alive", "i", { (std::uint32_t) count });
}
}

TEST (OscOutput, ANoteGoesOutAsAHitAndATriggerInADatagramEach)
{
    OscRig rig;
    rig.config.sendContinuous = true;
    rig.apply();
    ASSERT_TRUE (rig.output.isConnected()) << rig.output.getConnectionProblem();

    // The event holds source 2, note 64, velocity 127 and id 17. The source picks the address, and
    // the velocity is sent as 127 / 127 = 1.0.
    rig.ring.push ({ 2, 64, 127, 17 });
    rig.tick();

    EXPECT_EQ (rig.nextBytes(), oscBytes ("/hx/plaxels/color/2/hit", "ifii", { 64, floatBits (1.0f), 0, 17 }));
    EXPECT_EQ (rig.nextBytes(), oscBytes ("/hx/plaxels/color/2/trig", "f", { floatBits (1.0f) }));
    // The first tick sends the loop position, here the stopped transport's 0.
    EXPECT_EQ (rig.nextBytes(), oscBytes ("/hx/plaxels/pos", "f", { floatBits (0.0f) }));
    EXPECT_TRUE (rig.receiver.nothingWaiting());
}

TEST (OscOutput, ATrigRouteSendsTheMappedValueToItsExpandedAddress)
{
    OscRig rig;
    // Routes lie in one flat array, three lanes to a source, at source * 3 + lane; lane 2 is the
    // trigger and lane 1 is Y. Here source 0's trigger goes to "/fx/1" as an integer: velocity 64
    // becomes 64 / 127, which the range 0..127 maps back to 64.
    rig.config.routes[0 * 3 + 2] = { "/fx/{i+1}", 0.0f, 127.0f, true };
    // A range from 1 down to 0 reverses the value, so full velocity arrives as 0.0 at "/rev/3".
    rig.config.routes[3 * 3 + 2] = { "/rev/{i}", 1.0f, 0.0f, false };
    rig.config.routes[1 * 3 + 1] = { "/only/y", 0.0f, 1.0f, false }; // the Y lane is never sent
    rig.apply();

    rig.ring.push ({ 0, 60, 64, 5 });
    rig.ring.push ({ 3, 61, 127, 6 });
    rig.ring.push ({ 1, 62, 127, 7 });
    rig.tick();

    EXPECT_EQ (rig.nextBytes(), oscBytes ("/hx/plaxels/color/0/hit", "ifii", { 60, floatBits (64.0f / 127.0f), 0, 5 }));
    EXPECT_EQ (rig.nextBytes(), oscBytes ("/fx/1", "i", { 64 }));
    EXPECT_EQ (rig.nextBytes(), oscBytes ("/hx/plaxels/color/3/hit", "ifii", { 61, floatBits (1.0f), 0, 6 }));
    EXPECT_EQ (rig.nextBytes(), oscBytes ("/rev/3", "f", { floatBits (0.0f) }));
    EXPECT_EQ (rig.nextBytes(), oscBytes ("/hx/plaxels/color/1/hit", "ifii", { 62, floatBits (1.0f), 0, 7 }));
    // Source 1 has a route on its Y lane alone, so its trigger keeps the default address and the
    // unmapped value.
    EXPECT_EQ (rig.nextBytes(), oscBytes ("/hx/plaxels/color/1/trig", "f", { floatBits (1.0f) }));
    EXPECT_TRUE (rig.receiver.nothingWaiting());
}

TEST (OscOutput, RoutedValuesAreClampedMappedAndRoundedHalfToEven)
{
    constexpr auto intMax = std::numeric_limits<std::int32_t>::max();
    constexpr auto intMin = std::numeric_limits<std::int32_t>::min();
    const auto nan = std::numeric_limits<float>::quiet_NaN();

    // The word is the argument's raw 32 bits: the float's bit pattern for tag "f", the two's
    // complement integer for tag "i".
    struct Case { Route route; float value; const char* tag; std::uint32_t word; };
    // The value is clamped to 0..1 first and then mapped as min + v * (max - min): -2..2 at 0.75
    // gives -2 + 0.75 * 4 = 1. Rounding comes last and applies to integer routes, so 0.257 on
    // 0..100 is 25.7 and is sent as 26.
    const Case cases[] = {
        { { "/r", 1.0f, 0.0f, false }, 0.25f, "f", floatBits (0.75f) },  // reversed: 1 - v
        { { "/r", 1.0f, 0.0f, false }, 1.0f, "f", floatBits (0.0f) },
        { { "/r", -2.0f, 2.0f, false }, 0.75f, "f", floatBits (1.0f) },
        { { "/r", 0.0f, 127.0f, false }, 2.0f, "f", floatBits (127.0f) }, // clamped to 1
        { { "/r", 0.0f, 127.0f, false }, -1.0f, "f", floatBits (0.0f) },  // clamped to 0
        { { "/r", 0.0f, 127.0f, true }, 0.5f, "i", 64 },                  // 63.5 to the even 64
        { { "/r", 0.0f, 125.0f, true }, 0.5f, "i", 62 },                  // 62.5 to the even 62
        { { "/r", 0.0f, 100.0f, true }, 0.257f, "i", 26 },
        { { "/r", 0.0f, -5.0f, true }, 0.5f, "i", (std::uint32_t) -2 },   // -2.5 to the even -2
        // Beyond the int32 range the value saturates; not-a-number sends 0.
        { { "/r", 0.0f, 1.0e20f, true }, 1.0f, "i", (std::uint32_t) intMax },
        { { "/r", 0.0f, -1.0e20f, true }, 1.0f, "i", (std::uint32_t) intMin },
        { { "/r", nan, 1.0f, true }, 0.5f, "i", 0 },
    };

    OscRig rig;
    rig.apply();

    for (const auto& c : cases)
    {
        // Called directly, without ring or tick, so the mapping is tested with values that no note
        // velocity could produce.
        rig.output.sendRouted (c.route, "/r", c.value);
        EXPECT_EQ (rig.nextBytes(), oscBytes ("/r", c.tag, { c.word })) << c.route.min << " " << c.route.max << " " << c.value;
    }
}

TEST (OscOutput, ThePositionRouteIsExpandedWithIndexZero)
{
    OscRig rig;
    // The position belongs to no source, so {i+1} becomes 1 and {i} becomes 0. The reversed range
    // turns 0.25 into 0.75.
    rig.config.positionRoute = { "/loop/{i+1}/{i}", 1.0f, 0.0f, false };
    rig.apply();

    rig.output.sendPosition ("/hx/plaxels/pos", 0.25f);
    EXPECT_EQ (rig.nextBytes(), oscBytes ("/loop/1/0", "f", { floatBits (0.75f) }));

    // A default route has no address of its own, so the address given to sendPosition is used
    // again and the value passes through unmapped.
    rig.config.positionRoute = {};
    rig.apply();
    rig.output.sendPosition ("/hx/plaxels/pos", 0.25f);
    EXPECT_EQ (rig.nextBytes(), oscBytes ("/hx/plaxels/pos", "f", { floatBits (0.25f) }));
}

TEST (OscOutput, TheTimerTicksAtItsRateAndTheHeartbeatGoesOncePerRateTicks)
{
    struct Case { int hz, periodMs, ticksPerBeat; };
    // The rate is held to 10..60 Hz, so 5 behaves like 10 and 100 like 60. The period is 1000 / hz
    // in whole milliseconds: 1000 / 30 gives 33 and 1000 / 60 gives 16. A heartbeat is due after
    // as many ticks as the held rate, about once a second.
    const Case cases[] = { { 10, 100, 10 }, { 30, 33, 30 }, { 60, 16, 60 }, { 5, 100, 10 }, { 100, 16, 60 } };

    for (const auto& c : cases)
    {
        OscRig rig;
        rig.config.continuousHz = c.hz;
        rig.apply();
        EXPECT_TRUE (rig.output.isTimerRunning());
        EXPECT_EQ (rig.output.getTimerInterval(), c.periodMs) << c.hz;

        for (int beat = 0; beat < 3; ++beat)
        {
            // One tick short of the beat must stay silent. The first heartbeat comes at the end of
            // the first full count, not on the first tick.
            rig.tick (c.ticksPerBeat - 1);
            EXPECT_TRUE (rig.receiver.nothingWaiting()) << c.hz;
            rig.tick();
            EXPECT_EQ (rig.nextBytes(), heartbeat (beat)) << c.hz;
        }
    }
}

TEST (OscOutput, WhileDisabledNothingIsBoundAndNothingArrives)
{
    // Counted before the rig exists, because the rig's receiver binds a socket of its own.
    const auto socketsBefore = plaxels::test::openUdpSockets();

    OscRig rig;
    const auto socketsWithReceiver = plaxels::test::openUdpSockets();
    EXPECT_EQ (socketsWithReceiver, socketsBefore + 1);

    rig.config.enabled = false;
    rig.apply();
    // Sends made while the output is off are dropped, not kept for later; the check after
    // switching on would find them otherwise.
    rig.output.sendPosition ("/hx/plaxels/pos", 0.5f);
    rig.output.sendMessage ("/direct", { 1 });

    EXPECT_FALSE (rig.output.isConnected());
    EXPECT_EQ (rig.output.getConnectionProblem(), juce::String ("the output is off"));
    EXPECT_FALSE (rig.output.isTimerRunning());
    EXPECT_EQ (plaxels::test::openUdpSockets(), socketsWithReceiver);
    EXPECT_TRUE (rig.receiver.nothingWaiting());

    // Nothing drains the ring meanwhile: it keeps the oldest 127 notes, which the first tick
    // after switching on sends.
    for (int id = 0; id < 200; ++id)
        rig.ring.push ({ id % 4, 60, 127, id });

    rig.config.enabled = true;
    rig.apply();
    // The one additional socket is the output's own sending socket.
    EXPECT_EQ (plaxels::test::openUdpSockets(), socketsWithReceiver + 1);
    rig.tick();

    // The ring holds capacity - 1 notes, so ids 0 to 126 arrive and the 73 pushed after them are
    // lost. A single tick empties the ring, which makes 254 datagrams, a hit and a trigger for
    // each note.
    for (int id = 0; id < Korvane::NoteEventRing::capacity - 1; ++id)
    {
        const auto address = "/hx/plaxels/color/" + std::to_string (id % 4);
        ASSERT_EQ (rig.nextBytes(), oscBytes (address + "/hit", "ifii", { 60, floatBits (1.0f), 0, (std::uint32_t) id }));
        ASSERT_EQ (rig.nextBytes(), oscBytes (address + "/trig", "f", { floatBits (1.0f) }));
    }

    EXPECT_TRUE (rig.receiver.nothingWaiting());

    rig.config.enabled = false;
    rig.apply();
    EXPECT_EQ (plaxels::test::openUdpSockets(), socketsWithReceiver);
    EXPECT_FALSE (rig.output.isTimerRunning());
}

TEST (OscOutput, ARateOrRouteChangeKeepsTheSocketAndAPortChangeMovesThePackets)
{
    OscRig rig;
    rig.apply();

    // Sends one position and returns the port it came from, or -1 when nothing arrived. The
    // sender's port shows whether the output kept its socket, since a new socket would normally be
    // bound to another port.
    const auto sourcePortOfNext = [&rig] (LoopbackReceiver& receiver)
    {
        rig.output.sendPosition ("/p", 0.5f);
        const auto d = receiver.next();
        return d.has_value() ? d->senderPort : -1;
    };

    const auto sourcePort = sourcePortOfNext (rig.receiver);
    ASSERT_GT (sourcePort, 0);

    rig.config.continuousHz = 60;
    // Index 5 is 1 * 3 + 2, the trigger lane of source 1.
    rig.config.routes[5].address = "/y/{i}";
    rig.apply();
    EXPECT_EQ (rig.output.getTimerInterval(), 16);
    EXPECT_EQ (sourcePortOfNext (rig.receiver), sourcePort);

    LoopbackReceiver second;
    rig.config.port = second.port;
    rig.apply();
    EXPECT_GT (sourcePortOfNext (second), 0);
    // The old receiver stays open, so a packet still sent to the former port would show up here.
    EXPECT_TRUE (rig.receiver.nothingWaiting());

    // A new host is looked up once, when the output connects, not per message.
    rig.knownHosts.set ("osc-rig.test", "127.0.0.1");
    rig.config.host = "osc-rig.test";
    rig.apply();
    EXPECT_GT (sourcePortOfNext (second), 0);
    EXPECT_GT (sourcePortOfNext (second), 0);
    EXPECT_EQ (rig.lookedUp, juce::StringArray ("osc-rig.test"));
}

TEST (OscOutput, BadSettingsLeaveItNotConnectedWithAReasonWhileTheHeartbeatCountGoesOn)
{
    struct Case { const char* host; int port; const char* reason; bool lookedUp; };
    const Case cases[] = {
        { "", 7000, "no host is set", false },
        { "no-such-rig.test", 7000, "cannot resolve host 'no-such-rig.test'", true },
        { "999.1.1.1", 7000, "'999.1.1.1' is not an IPv4 address", false },
        { "127.0.0.1", 0, "port 0 is outside 1..65535", false },
        { "127.0.0.1", 70000, "port 70000 is outside 1..65535", false },
    };

    for (const auto& c : cases)
    {
        OscRig rig;
        plaxels::test::CapturedLog log;
        rig.config.host = c.host;
        rig.config.port = c.port;
        rig.config.continuousHz = 10;
        rig.apply();
        // An unresolved name is tried again by this second call, which is why two lookups are
        // expected below, while the log still holds a single line.
        rig.apply(); // the same reason again is not logged again

        EXPECT_FALSE (rig.output.isConnected()) << c.host;
        EXPECT_EQ (rig.output.getConnectionProblem(), juce::String (c.reason));
        EXPECT_EQ (log.lines, juce::StringArray ("OSC output not connected: " + juce::String (c.reason)));
        EXPECT_EQ (rig.lookedUp.size(), c.lookedUp ? 2 : 0) << c.host;
        EXPECT_TRUE (rig.output.isTimerRunning());

        // At 10 Hz these ten ticks complete one beat. Heartbeat 0 has nowhere to go but still uses
        // up its number.
        rig.tick (10);

        // Once the target is good again the next heartbeat carries the count that went on.
        rig.config.host = "127.0.0.1";
        rig.config.port = rig.receiver.port;
        rig.apply();
        EXPECT_TRUE (rig.output.isConnected()) << c.host;
        EXPECT_EQ (rig.output.getConnectionProblem(), juce::String());
        rig.tick (10);
        EXPECT_EQ (rig.nextBytes(), heartbeat (1)) << c.host;
    }
}

TEST (OscOutput, AHostNameIsLookedUpWhileTheMessageThreadGoesOnAndANumericAddressConnectsAtOnce)
{
    // Declared before the rig, whose lookup thread may still use them while it goes.
    const auto messageThread = std::this_thread::get_id();
    // Resets itself after releasing one wait, so each signal() answers one lookup.
    juce::WaitableEvent nameServiceAnswers;
    std::atomic<bool> lookupReturned { false };
    // Starts as true, so the check below also fails when the lookup never ran.
    std::atomic<bool> lookedUpOnMessageThread { true };
    OscRig rig;

    // A name service that keeps the answer back until the test lets it go (or gives up).
    rig.output.lookUpHost = [&] (const juce::String&)
    {
        lookedUpOnMessageThread = std::this_thread::get_id() == messageThread;
        // The wait is bounded, so a failed assertion further down cannot leave the lookup thread
        // blocked for good.
        nameServiceAnswers.wait (plaxels::test::datagramTimeoutMs);
        lookupReturned = true;
        return juce::String ("127.0.0.1");
    };

    rig.config.host = "slow-rig.test";
    // applyConfig is called directly because rig.apply() would wait for an answer this test is
    // still holding back.
    rig.output.applyConfig (rig.config);

    EXPECT_FALSE (lookupReturned.load()) << "applyConfig waited for the name service";
    EXPECT_TRUE (rig.output.isLookingUpHost());
    EXPECT_FALSE (rig.output.isConnected());
    EXPECT_EQ (rig.output.getConnectionProblem(), juce::String ("looking up host 'slow-rig.test'"));
    EXPECT_TRUE (rig.output.isTimerRunning());

    // Applying again while it runs starts no second lookup; the answer connects the output.
    plaxels::test::CapturedLog log;
    rig.output.applyConfig (rig.config);
    nameServiceAnswers.signal();
    ASSERT_TRUE (rig.awaitLookup());
    EXPECT_FALSE (lookedUpOnMessageThread.load());
    EXPECT_TRUE (rig.output.isConnected()) << rig.output.getConnectionProblem();
    rig.output.sendMessage ("/after", { 1 });
    EXPECT_EQ (rig.nextBytes(), oscBytes ("/after", "i", { 1 }));
    EXPECT_TRUE (log.lines.isEmpty()) << log.lines.joinIntoString ("\n");

    // A dotted address connects before applyConfig returns and ends a lookup still running.
    rig.config.host = "slower-rig.test";
    rig.output.applyConfig (rig.config);
    ASSERT_TRUE (rig.output.isLookingUpHost());
    rig.config.host = "127.0.0.1";
    rig.output.applyConfig (rig.config);
    EXPECT_FALSE (rig.output.isLookingUpHost());
    EXPECT_TRUE (rig.output.isConnected()) << rig.output.getConnectionProblem();
    // Lets the abandoned lookup finish at once instead of running into its timeout. The event
    // stays signalled until a wait takes it, so it does not matter whether that thread is already
    // waiting.
    nameServiceAnswers.signal();
}

TEST (OscOutput, AnAddressTheOscLayerRefusesDropsOnlyItsMessage)
{
    OscRig rig;
    rig.config.continuousHz = 10;
    // A space is not allowed in an OSC address, and an address must begin with a slash. Both
    // routes are trigger lanes, of sources 0 and 1.
    rig.config.routes[2].address = "/bad addr";
    rig.config.routes[5].address = "no/slash";
    rig.apply();

    rig.ring.push ({ 0, 60, 127, 1 });
    rig.ring.push ({ 1, 61, 127, 2 });
    rig.ring.push ({ 2, 62, 127, 3 });
    // The first tick sends the three notes and the tenth completes the beat, so the heartbeat
    // arrives last and shows that the output still works after the two refusals.
    rig.tick (10);

    EXPECT_EQ (rig.nextBytes(), oscBytes ("/hx/plaxels/color/0/hit", "ifii", { 60, floatBits (1.0f), 0, 1 }));
    EXPECT_EQ (rig.nextBytes(), oscBytes ("/hx/plaxels/color/1/hit", "ifii", { 61, floatBits (1.0f), 0, 2 }));
    EXPECT_EQ (rig.nextBytes(), oscBytes ("/hx/plaxels/color/2/hit", "ifii", { 62, floatBits (1.0f), 0, 3 }));
    EXPECT_EQ (rig.nextBytes(), oscBytes ("/hx/plaxels/color/2/trig", "f", { floatBits (1.0f) }));
    EXPECT_EQ (rig.nextBytes(), heartbeat (0));
    EXPECT_TRUE (rig.receiver.nothingWaiting());
}

TEST (OscOutput, EventsLeaveTheRingAlsoWhenTheirSourceOrEventsAreOff)
{
    struct Case { bool sendEvents; int disabledSource; std::vector<int> sentIds; };
    // Id 9 marks the two events whose sources, 16 and -1, lie outside the range; it is expected in
    // no case. A disabledSource of -1 leaves all sources on.
    const Case cases[] = {
        { true, -1, { 1, 2, 3 } },
        { true, 1, { 1, 3 } },
        { false, -1, {} },
    };

    for (const auto& c : cases)
    {
        OscRig rig;
        rig.config.sendEvents = c.sendEvents;

        if (c.disabledSource >= 0)
            rig.config.sourceEnabled[(size_t) c.disabledSource] = false;

        rig.apply();

        for (const Korvane::NoteEvent e : { Korvane::NoteEvent { 0, 60, 127, 1 }, { 1, 60, 127, 2 }, { 16, 60, 127, 9 },
                                            { -1, 60, 127, 9 }, { 3, 60, 127, 3 } })
            rig.ring.push (e);

        rig.tick();

        for (const auto id : c.sentIds)
        {
            const auto hit = rig.receiver.next();
            ASSERT_TRUE (hit.has_value());
            // OSC integers are big-endian and the id is the last argument, so the final byte is
            // the whole id as long as it is below 256.
            EXPECT_EQ (hit->bytes.back(), id);
            EXPECT_TRUE (rig.receiver.next().has_value()); // its trigger
        }

        EXPECT_TRUE (rig.receiver.nothingWaiting());
        // drain returns how many events it handed over. Zero shows that the tick also took out the
        // events it did not send; left in place, they would go out late once sending is switched
        // on.
        EXPECT_EQ (rig.ring.drain ([] (const Korvane::NoteEvent&) {}), 0);
    }
}

TEST (OscOutput, TheLoopPositionGoesOutWhenItMovedByATenThousandthOfTheLoop)
{
    OscRig rig;
    rig.config.sendContinuous = true;
    rig.apply();

    // 64 bars: one block moves the phase by 1/16384, under a ten-thousandth; two blocks more.
    rig.playback.model.setLoopLength (16, 64);
    const auto position = [] (double phase) { return oscBytes ("/hx/plaxels/pos", "f", { floatBits ((float) phase) }); };

    rig.playback.playing = false;
    rig.playback.runBlock();
    rig.tick();
    // The first tick sends the position even though the transport stands at 0; the five ticks
    // after it stay silent because nothing moved.
    EXPECT_EQ (rig.nextBytes(), position (0.0));
    rig.tick (5);
    EXPECT_TRUE (rig.receiver.nothingWaiting());

    rig.playback.playing = true;
    rig.playback.runBlock();
    rig.tick();
    // 1/16384 is about 0.00006, below the threshold of 0.0001.
    EXPECT_TRUE (rig.receiver.nothingWaiting());

    rig.playback.runBlock();
    rig.tick();
    // The move is measured from the last position sent, not from the last tick: two small steps
    // add up to 2/16384, about 0.00012, and that is enough.
    EXPECT_EQ (rig.nextBytes(), position (2.0 / 16384.0));

    // Off, nothing; on again, the position is sent once it moved.
    rig.config.sendContinuous = false;
    rig.apply();
    // The loop runs on while positions are off, reaching 4/16384 without a message.
    rig.playback.runBlocks (2);
    rig.tick();
    EXPECT_TRUE (rig.receiver.nothingWaiting());

    rig.config.sendContinuous = true;
    rig.apply();
    rig.tick();
    EXPECT_EQ (rig.nextBytes(), position (4.0 / 16384.0));
}
