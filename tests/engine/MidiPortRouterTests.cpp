/*
 * Sends hand-built MIDI blocks through the router and compares both results byte for byte: the
 * block itself, rewritten in place as the main output, and the separate buffer of each port. Lane
 * L arrives on channel L + 1 and leaves on port L + 1, there always on channel 1. On the main
 * output it takes the channel set for the lane, or is dropped when that is 0. The router remembers
 * across blocks where a sounding note went, so tests of note-offs keep one router over several
 * calls.
 */
#include <gtest/gtest.h>

#include "support/AllocationCounter.h"
#include "engine/output/MidiPortRouter.h"

#include <vector>

using Korvane::MidiPortRouter;

namespace
{
// Holds its own copy of the bytes, so a list of events stays valid after the buffer is cleared or
// routed again.
struct Event
{
    int sample;
    std::vector<int> bytes;

    bool operator== (const Event& other) const { return sample == other.sample && bytes == other.bytes; }
};

std::vector<Event> eventsOf (const juce::MidiBuffer& buffer)
{
    std::vector<Event> events;

    for (const auto metadata : buffer)
        events.push_back ({ metadata.samplePosition, std::vector<int> (metadata.data, metadata.data + metadata.numBytes) });

    return events;
}

// Takes ints so that literals such as 0x92 can be written in braces without narrowing errors; they
// are cut to bytes here.
void add (juce::MidiBuffer& buffer, int sample, std::vector<int> bytes)
{
    std::vector<juce::uint8> raw (bytes.begin(), bytes.end());
    buffer.addEvent (raw.data(), (int) raw.size(), sample);
}

// GoogleTest finds this through the namespace of Event and uses it for failure messages. The
// stream goes back to decimal after each byte, so that the next sample position is not printed in
// hex.
std::ostream& operator<< (std::ostream& out, const Event& event)
{
    out << event.sample << ":";
    for (auto b : event.bytes)
        out << " " << std::hex << b << std::dec;
    return out;
}
}

TEST (MidiPortRouter, ANoteOffLeavesOnTheChannelOfItsNoteOnWhileThePortGetsBothOnChannelOne)
{
    MidiPortRouter router;
    // Lanes count from 0 and channels from 1: lane 2 comes in as 0x92 and leaves on channel 5 as
    // 0x94.
    router.setMainChannel (2, 5);
    juce::MidiBuffer block;

    add (block, 10, { 0x92, 60, 100 });
    router.routeMidiToPorts (block);
    EXPECT_EQ (eventsOf (block), (std::vector<Event> { { 10, { 0x94, 60, 100 } } }));
    EXPECT_EQ (eventsOf (*router.getPort (3)), (std::vector<Event> { { 10, { 0x90, 60, 100 } } }));

    // Rerouted while the note sounds: its note-off, a block later, still leaves on channel 5.
    router.setMainChannel (2, 9);
    // Routing left its output in this block, so without clearing it the old events would be routed
    // a second time.
    block.clear();
    add (block, 3, { 0x82, 60, 0 });
    add (block, 7, { 0x92, 62, 90 });
    router.routeMidiToPorts (block);
    EXPECT_EQ (eventsOf (block), (std::vector<Event> { { 3, { 0x84, 60, 0 } }, { 7, { 0x98, 62, 90 } } }));
    EXPECT_EQ (eventsOf (*router.getPort (3)), (std::vector<Event> { { 3, { 0x80, 60, 0 } }, { 7, { 0x90, 62, 90 } } }));
}

TEST (MidiPortRouter, ANoteOnOfASoundingNoteOnAnotherChannelEndsItThereFirst)
{
    MidiPortRouter router;
    router.setMainChannel (0, 2);
    juce::MidiBuffer block;
    add (block, 0, { 0x90, 64, 80 });
    router.routeMidiToPorts (block);

    router.setMainChannel (0, 3);
    block.clear();
    add (block, 5, { 0x90, 64, 81 });
    add (block, 6, { 0x90, 64, 0 });   // a note-on of velocity 0 ends the note where it began
    router.routeMidiToPorts (block);

    // The added note-off shares sample 5 with the new note-on and has to come before it. The
    // note-on of velocity 0 keeps its 0x9 status and follows the note to channel 3.
    EXPECT_EQ (eventsOf (block), (std::vector<Event> { { 5, { 0x81, 64, 0 } }, { 5, { 0x92, 64, 81 } }, { 6, { 0x92, 64, 0 } } }));
}

TEST (MidiPortRouter, ALaneOffTheMainOutputAppearsOnlyOnItsPort)
{
    MidiPortRouter router;
    router.setMainChannel (1, 0);
    router.setMainChannel (4, 16);
    juce::MidiBuffer block;
    add (block, 0, { 0x91, 50, 70 });
    add (block, 1, { 0xE1, 0x10, 0x40 });
    add (block, 2, { 0x94, 40, 60 });
    add (block, 3, { 0xE4, 0x00, 0x40 });
    add (block, 4, { 0x81, 50, 0 });
    router.routeMidiToPorts (block);

    // Lane 1 loses its notes, its pitch bend and its note-off here, while channel 16 of lane 4
    // shows as the low nibble F.
    EXPECT_EQ (eventsOf (block), (std::vector<Event> { { 2, { 0x9F, 40, 60 } }, { 3, { 0xEF, 0x00, 0x40 } } }));
    EXPECT_EQ (eventsOf (*router.getPort (2)),
               (std::vector<Event> { { 0, { 0x90, 50, 70 } }, { 1, { 0xE0, 0x10, 0x40 } }, { 4, { 0x80, 50, 0 } } }));
    EXPECT_EQ (eventsOf (*router.getPort (5)), (std::vector<Event> { { 2, { 0x90, 40, 60 } }, { 3, { 0xE0, 0x00, 0x40 } } }));
}

TEST (MidiPortRouter, SystemMessagesAndChannelsBeyondTheLanesStayOnTheMainOutputOnly)
{
    MidiPortRouter router;

    for (int lane = 0; lane < MidiPortRouter::numLanes; ++lane)
        router.setMainChannel (lane, lane + 1);

    juce::MidiBuffer block;
    // System messages have no channel in their low nibble. Taken for one, 0xF0 would look like
    // lane 0 and 0xF8 like channel 9.
    add (block, 0, { 0xF0, 0x7D, 0x01, 0xF7 });
    add (block, 1, { 0xF8 });
    add (block, 2, { 0x95, 60, 100 });   // channel 6: no lane
    add (block, 3, { 0xC3, 5 });         // a program change of lane 3
    router.routeMidiToPorts (block);

    EXPECT_EQ (eventsOf (block), (std::vector<Event> { { 0, { 0xF0, 0x7D, 0x01, 0xF7 } }, { 1, { 0xF8 } },
                                                       { 2, { 0x95, 60, 100 } }, { 3, { 0xC3, 5 } } }));

    for (int port = 1; port <= MidiPortRouter::numLanes; ++port)
        EXPECT_EQ (eventsOf (*router.getPort (port)).size(), port == 4 ? 1u : 0u) << port;

    EXPECT_EQ (eventsOf (*router.getPort (4)), (std::vector<Event> { { 3, { 0xC0, 5 } } }));
    // Ports are numbered 1 to 5; a number outside gives a null pointer.
    EXPECT_EQ (router.getPort (0), nullptr);
    EXPECT_EQ (router.getPort (6), nullptr);
}

TEST (MidiPortRouter, MainChannelsAreClampedAndOnlyTheFiveLanesHaveOne)
{
    MidiPortRouter router;
    router.setMainChannel (0, 40);
    router.setMainChannel (1, -3);
    router.setMainChannel (5, 4);

    // The range is 0..16: 40 becomes 16 and -3 becomes 0, which takes the lane off the main
    // output. Lane 5 does not exist, so setting it is ignored and asking for it gives 0.
    EXPECT_EQ (router.getMainChannel (0), 16);
    EXPECT_EQ (router.getMainChannel (1), 0);
    EXPECT_EQ (router.getMainChannel (5), 0);
}

TEST (MidiPortRouter, RoutingABusyBlockAllocatesNothing)
{
    if (! plaxels::test::allocationCountingAvailable())
        GTEST_SKIP() << "no allocation counting in this build";

    MidiPortRouter router;

    for (int lane = 0; lane < MidiPortRouter::numLanes; ++lane)
        router.setMainChannel (lane, 16 - lane);

    juce::MidiBuffer block;
    // Reserved before counting starts, because growth of this block during routing would be
    // counted too.
    block.ensureSize (MidiPortRouter::bufferReserveBytes);

    for (int round = 0; round < 3; ++round)
    {
        block.clear();

        // Even steps are note-ons and odd steps note-offs, spread over the five lanes: i = 6 gives
        // 0x91 46 100 and i = 7 gives 0x82 47 0.
        for (int i = 0; i < 200; ++i)
            add (block, i, { (0x90 | (i % 5)) - (i % 2 == 0 ? 0 : 0x10), 40 + i % 20, i % 2 == 0 ? 100 : 0 });

        // Starts after the block is filled, since add builds vectors that allocate. Later rounds
        // also cover a router that already remembers sounding notes.
        const plaxels::test::AllocationScope allocations;
        router.routeMidiToPorts (block);
        EXPECT_EQ (allocations.count(), 0) << round;
    }
}
