/*
 * Drives a StandaloneTransport block by block and checks its play state, tempo and position.
 * Positions come out in sixteenths, while a host's PPQ counts quarter notes. A block runs in a
 * fixed order: takeRequests hands over the wanted play flag and tempo, update settles whether
 * those or the host's info apply, and advance then moves the position by the block's length. The
 * change flag is read after update, because it speaks about the block that is about to be played.
 */
#include <gtest/gtest.h>

#include "processor/StandaloneTransport.h"

#include <limits>

using Korvane::StandaloneTransport;

namespace
{
juce::AudioPlayHead::PositionInfo noHost()
{
    return {};
}

// All three values are set because the transport follows a host only with a usable tempo, and
// needs a finite PPQ to take over its position.
juce::AudioPlayHead::PositionInfo host (bool playing, double ppq, double bpm = 120.0)
{
    juce::AudioPlayHead::PositionInfo info;
    info.setIsPlaying (playing);
    info.setBpm (bpm);
    info.setPpqPosition (ppq);
    return info;
}

/** One block as the processor runs it: requests, update, advance. */
void runBlock (StandaloneTransport& transport, bool start, double tempo, int numSamples,
               const juce::AudioPlayHead::PositionInfo& info = {})
{
    transport.takeRequests (start, tempo);
    transport.update (info);
    transport.advance (numSamples);
}
}

TEST (StandaloneTransport, StartsStoppedAtZero)
{
    StandaloneTransport transport;
    EXPECT_FALSE (transport.isPlaying());
    EXPECT_EQ (transport.getPosition(), 0.0);
    EXPECT_EQ (transport.getTempo(), 120.0);
    EXPECT_EQ (transport.getSampleRate(), 44100.0);
}

TEST (StandaloneTransport, PlayRequestStartsFromZeroInTheSameBlockAndReportsTheChangeOnce)
{
    StandaloneTransport transport;
    transport.setSampleRate (48000.0);

    transport.takeRequests (true, 120.0);
    transport.update (noHost());
    EXPECT_TRUE (transport.isPlaying());
    EXPECT_TRUE (transport.hasChangedThisBlock());
    EXPECT_EQ (transport.getPosition(), 0.0);
    // 480 samples at 48 kHz last 0.01 s, which is 0.02 beats at 120 BPM and so 0.08 sixteenths.
    transport.advance (480);
    EXPECT_DOUBLE_EQ (transport.getPosition(), 0.08);

    // Repeating the request is no new start: the flag drops and the position runs on to 0.16
    // instead of returning to 0.
    transport.takeRequests (true, 120.0);
    transport.update (noHost());
    EXPECT_FALSE (transport.hasChangedThisBlock());
    transport.advance (480);
    EXPECT_DOUBLE_EQ (transport.getPosition(), 0.16);
}

TEST (StandaloneTransport, StopRequestStopsAndReturnsToZero)
{
    StandaloneTransport transport;
    transport.setSampleRate (48000.0);

    for (int i = 0; i < 10; ++i)
        runBlock (transport, true, 120.0, 480);

    EXPECT_GT (transport.getPosition(), 0.0);

    transport.takeRequests (false, 120.0);
    transport.update (noHost());
    EXPECT_FALSE (transport.isPlaying());
    // A stop rewinds the position without raising the change flag.
    EXPECT_FALSE (transport.hasChangedThisBlock());
    EXPECT_EQ (transport.getPosition(), 0.0);
    transport.advance (480);
    EXPECT_EQ (transport.getPosition(), 0.0);
}

TEST (StandaloneTransport, AnUnchangedPlayRequestKeepsThePosition)
{
    StandaloneTransport transport;
    transport.setSampleRate (48000.0);
    runBlock (transport, true, 120.0, 4800);

    const auto before = transport.getPosition();
    // The 4800 samples have brought the position to 0.8. Asking to play while already playing must
    // not rewind it, and this is checked before update gets a chance to run.
    transport.takeRequests (true, 120.0);
    EXPECT_EQ (transport.getPosition(), before);
}

TEST (StandaloneTransport, TempoRequestsAreClampedAndTakeEffectWithoutMovingThePosition)
{
    // Requests are held to 20 to 300 BPM with both ends allowed, so 10 becomes 20, 95.5 stays and
    // either infinity lands on its nearer end.
    struct Case { double request, expected; };
    const Case cases[] = { { 10.0, 20.0 }, { 20.0, 20.0 }, { 95.5, 95.5 }, { 300.0, 300.0 }, { 500.0, 300.0 },
                           { -std::numeric_limits<double>::infinity(), 20.0 },
                           { std::numeric_limits<double>::infinity(), 300.0 } };

    for (const auto& c : cases)
    {
        StandaloneTransport transport;
        transport.setSampleRate (48000.0);
        runBlock (transport, true, 120.0, 480);
        const auto position = transport.getPosition();

        transport.takeRequests (true, c.request);
        transport.update (noHost());
        EXPECT_EQ (transport.getTempo(), c.expected) << c.request;
        // The comparison is exact: a new tempo changes how far the next advance goes, not the
        // distance already covered.
        EXPECT_EQ (transport.getPosition(), position) << c.request;
    }
}

TEST (StandaloneTransport, ATempoRequestThatIsNotANumberKeepsTheLastOne)
{
    StandaloneTransport transport;
    transport.takeRequests (false, 90.0);
    // Unlike an infinity, NaN has no nearer limit to go to, so the 90 BPM of the request before it
    // stays in force.
    transport.takeRequests (false, std::numeric_limits<double>::quiet_NaN());
    transport.update (noHost());
    EXPECT_EQ (transport.getTempo(), 90.0);
}

TEST (StandaloneTransport, FollowsTheHostAndReportsStartsAndJumpsOnly)
{
    StandaloneTransport transport;
    transport.setSampleRate (48000.0);

    // A PPQ of 10 gives position 40, at four sixteenths to the beat. A position of -1 marks a step
    // whose position is not checked.
    struct Step { bool playing; double ppq; bool changed; double position; };
    const Step steps[] = {
        { true, 10.0, true, 40.0 },   // host start
        { true, 10.5, false, -1.0 },  // a step of half a beat is no jump
        { true, 12.0, true, 48.0 },   // 1.5 beats: jumped
        { true, 13.0, false, -1.0 },  // exactly one beat: no jump
        { false, 13.0, false, 0.0 },  // host stops: back to 0
        { true, 13.0, true, 52.0 },   // the next start is reported again
    };

    for (const auto& step : steps)
    {
        // The transport's own play request stays off throughout, so a playing state can come from
        // the host alone.
        transport.takeRequests (false, 120.0);
        transport.update (host (step.playing, step.ppq));
        EXPECT_EQ (transport.isPlaying(), step.playing) << step.ppq;
        EXPECT_EQ (transport.hasChangedThisBlock(), step.changed) << step.ppq;

        if (step.position >= 0.0)
        {
            EXPECT_EQ (transport.getPosition(), step.position) << step.ppq;
        }

        transport.advance (480);
    }
}

TEST (StandaloneTransport, AHostWithoutAUsableTempoLeavesTheTransportOnItsRequests)
{
    const double badTempos[] = { 0.0, -120.0, std::numeric_limits<double>::quiet_NaN(),
                                 std::numeric_limits<double>::infinity() };

    for (const auto tempo : badTempos)
    {
        StandaloneTransport transport;
        transport.takeRequests (false, 90.0);
        // PPQ 32 would put the position at 128. It stays at 0 and stopped, so the host's play flag
        // and position are set aside together with its bad tempo.
        transport.update (host (true, 32.0, tempo));
        EXPECT_FALSE (transport.isPlaying()) << tempo;
        EXPECT_EQ (transport.getTempo(), 90.0) << tempo;
        EXPECT_EQ (transport.getPosition(), 0.0) << tempo;
    }
}

TEST (StandaloneTransport, AHostPositionThatIsNotFiniteCountsAsMissing)
{
    StandaloneTransport transport;
    // The tempo is usable here, so the host's play flag counts, but without a position there is
    // neither a reported start nor a move.
    transport.update (host (true, std::numeric_limits<double>::quiet_NaN()));
    EXPECT_TRUE (transport.isPlaying());
    EXPECT_FALSE (transport.hasChangedThisBlock());
    EXPECT_EQ (transport.getPosition(), 0.0);

    transport.update (host (true, std::numeric_limits<double>::infinity()));
    EXPECT_FALSE (transport.hasChangedThisBlock());
    EXPECT_EQ (transport.getPosition(), 0.0);
}

TEST (StandaloneTransport, DoesNotMoveWithoutASampleRateAndWrapsFarOut)
{
    StandaloneTransport still;
    // With a rate of 0 the samples have no duration, so even 48000 of them must leave the position
    // at a finite 0.
    still.setSampleRate (0.0);
    runBlock (still, true, 120.0, 48000);
    EXPECT_EQ (still.getPosition(), 0.0);

    // 300 BPM at 1 Hz: each sample is 20 sixteenths; start just below the wrap.
    StandaloneTransport far;
    far.setSampleRate (1.0);
    // Dividing by 4 turns sixteenths into the quarter notes a host reports. One sample then adds
    // 20 to a position 10 below the wrap, which ends 10 past it.
    far.update (host (true, (StandaloneTransport::positionWrapSixteenths - 10.0) / 4.0, 300.0));
    far.advance (1);
    EXPECT_DOUBLE_EQ (far.getPosition(), 10.0);
}
