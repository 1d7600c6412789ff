/*
 * Drives the five scale parameters a host can write and checks how the document's scale sequence
 * and tuning react. The HostScale fixture writes real values through the host-facing setter, and
 * the processor applies them later on the message loop, so a test has to pump messages between a
 * write and a look at the model. While following is on, the host's scale takes the place of the
 * user's sequence and tuning; switching it off puts those back. One test writes from a second
 * thread, where the change travels through a polling relay.
 */
#include <gtest/gtest.h>

#include "processor/KorvaneAudioProcessor.h"
#include "support/AllocationCounter.h"
#include "support/TestHelpers.h"

#include <thread>

using plaxels::test::pumpMessages;

namespace
{
struct MessageCounter : juce::ChangeListener
{
    void changeListenerCallback (juce::ChangeBroadcaster*) override { ++count; }
    int count = 0;
};

/** A processor with the host scale parameters at hand; the document's change messages are counted. */
struct HostScale : ::testing::Test
{
    HostScale() { processor.getModel().addChangeListener (&messages); }
    // messages is declared after processor and so destroyed first; without this removal the model
    // would still hold a pointer to a dead listener while the processor shuts down.
    ~HostScale() override { processor.getModel().removeChangeListener (&messages); }

    juce::RangedAudioParameter& parameter (int index)
    {
        // index must name a ranged parameter, because the result of the cast is dereferenced
        // directly.
        return *dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
    }

    // The host setter takes a value from 0 to 1, so the real value is converted through the
    // parameter's own range: root 5 in 0 to 11 goes out as 5/11, about 0.45.
    void set (int index, int value) { parameter (index).setValueNotifyingHost (parameter (index).convertTo0to1 ((float) value)); }

    /** Sets every value, follow last, and lets the update run. */
    void follow (bool on, int root, int type, int system, int mask)
    {
        set (Korvane::scaleRootIndex, root);
        set (Korvane::scaleTypeIndex, type);
        set (Korvane::scaleSystemIndex, system);
        set (Korvane::scaleMaskIndex, mask);
        set (Korvane::scaleFollowIndex, on ? 1 : 0);
        pumpMessages();
    }

    Korvane::PatternModel& model() { return processor.getModel(); }

    KorvaneAudioProcessor processor;
    MessageCounter messages;
};

ScaleSegment segment (int root, int scaleType, int bars, int pitchClassMask, bool useDegreeMask, std::uint64_t degreeMask)
{
    ScaleSegment result;
    result.root = root;
    result.scaleType = scaleType;
    result.bars = bars;
    result.pitchClassMask = pitchClassMask;
    result.useDegreeMask = useDegreeMask;
    result.degreeMask = degreeMask;
    return result;
}

/** A user's sequence that differs from the defaults in every field. */
core::ScaleSequencerConfig userSequence()
{
    core::ScaleSequencerConfig config;
    config.enabled = false;
    config.segments = { segment (7, 4, 2, -1, false, 0), segment (9, 12, 8, 0x0A5, true, 0x0B) };
    config.segmentColours[3] = 0xFF112233;
    return config;
}

void expectSegment (const ScaleSegment& actual, const ScaleSegment& expected)
{
    EXPECT_EQ (actual.root, expected.root);
    EXPECT_EQ (actual.scaleType, expected.scaleType);
    EXPECT_EQ (actual.bars, expected.bars);
    EXPECT_EQ (actual.pitchClassMask, expected.pitchClassMask);
    EXPECT_EQ (actual.useDegreeMask, expected.useDegreeMask);
    EXPECT_EQ (actual.degreeMask, expected.degreeMask);
}

void expectSequence (const core::ScaleSequencerConfig& actual, const core::ScaleSequencerConfig& expected)
{
    EXPECT_EQ (actual.enabled, expected.enabled);
    // A failed ASSERT leaves this helper but not the test that called it; it keeps the loop below
    // from indexing past a shorter list.
    ASSERT_EQ (actual.segments.size(), expected.segments.size());

    for (size_t i = 0; i < expected.segments.size(); ++i)
        expectSegment (actual.segments[i], expected.segments[i]);

    for (int i = 0; i < core::ScaleSequencerConfig::numSegmentColours; ++i)
        EXPECT_EQ (actual.segmentColours[i], expected.segmentColours[i]) << "colour " << i;
}
}

TEST_F (HostScale, TheProcessorHasExactlyTheFiveParametersNoneAutomatable)
{
    struct Expected
    {
        const char* id;
        float minimum, maximum, defaultValue;
    };

    // The rows stand in index order, since the loop pairs row i with parameter i.
    const Expected expected[] = {
        { "gblScaleFollow", 0.0f, 1.0f, 0.0f },
        { "gblScaleRoot", 0.0f, 11.0f, 0.0f },
        { "gblScaleType", 0.0f, 16.0f, 1.0f },
        { "gblScaleSystem", 0.0f, (float) juce::jmax (1, numBuiltInTunings + 63), 0.0f },
        { "gblScaleMask", 0.0f, 4096.0f, 0.0f },
    };

    const auto& parameters = processor.getParameters();
    ASSERT_EQ (parameters.size(), Korvane::numScaleParameters);
    EXPECT_NE (dynamic_cast<juce::AudioParameterBool*> (parameters[0]), nullptr);

    for (int i = 0; i < Korvane::numScaleParameters; ++i)
    {
        SCOPED_TRACE (expected[i].id);
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameters[i]);
        ASSERT_NE (ranged, nullptr);

        if (i > 0)
        {
            EXPECT_NE (dynamic_cast<juce::AudioParameterInt*> (ranged), nullptr);
        }

        EXPECT_EQ (ranged->getParameterID(), juce::String (expected[i].id));
        EXPECT_EQ (ranged->getVersionHint(), 1);
        EXPECT_EQ (ranged->getName (100), juce::String (expected[i].id));
        EXPECT_TRUE (ranged->getLabel().isEmpty());
        EXPECT_EQ (ranged->getCategory(), juce::AudioProcessorParameter::genericParameter);
        EXPECT_EQ (ranged->getNormalisableRange().start, expected[i].minimum);
        EXPECT_EQ (ranged->getNormalisableRange().end, expected[i].maximum);
        // Parameters hold their default as 0 to 1, so it is mapped back before comparing: the
        // type's default 1 in 0 to 16 is held as 0.0625.
        EXPECT_EQ (ranged->convertFrom0to1 (ranged->getDefaultValue()), expected[i].defaultValue);
        EXPECT_EQ (ranged->convertFrom0to1 (ranged->getValue()), expected[i].defaultValue);
        EXPECT_FALSE (ranged->isAutomatable());
        EXPECT_TRUE (ranged->isMetaParameter());
    }
}

TEST_F (HostScale, FollowingGivesOneFourBarSegmentOfTheHostScaleInTheHostTuning)
{
    struct Case
    {
        int root, type, system, mask;
        int scaleType, pitchClassMask, tuningIndex;
    };

    // A host mask of 0 means no mask and becomes -1; for the first system any other value m
    // becomes m - 1, so 2049 gives 2048 and 4096 gives 4095. The scale types follow no fixed
    // offset: 10 gives 3, 8 gives 5 and 15 gives 6. System 74 fits the parameter's range only
    // while numBuiltInTunings is at least 11, because the upper bound is numBuiltInTunings + 63.
    const Case cases[] = {
        { 2, 10, 0, 0, 3, -1, 0 },
        { 2, 16, 0, 0, 0, -1, 0 },     // no document scale stands for this host number
        { 0, 0, 0, 0, 0, -1, 0 },
        { 11, 15, 0, 0, 6, -1, 0 },
        { 0, 1, 0, 2049, 1, 2048, 0 }, // bit 11 alone
        { 0, 1, 0, 1, 1, 0, 0 },       // a mask with no pitch class
        { 0, 1, 0, 4096, 1, 4095, 0 },
        { 0, 1, 5, 2049, 1, -1, 5 },   // masks only apply to the first tuning system
        { 4, 8, 74, 3, 5, -1, 74 },
    };

    // A tuning that no case expects, so one left over from the user would show in the first case,
    // which wants 0.
    model().setTuningIndex (3);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "root " << c.root << " type " << c.type << " system " << c.system << " mask " << c.mask);
        follow (true, c.root, c.type, c.system, c.mask);

        EXPECT_TRUE (model().isHostScaleActive());
        EXPECT_EQ (model().getTuningIndex(), c.tuningIndex);
        ASSERT_EQ (model().getScaleSequence().segments.size(), 1u);
        expectSegment (model().getScaleSequence().segments[0], segment (c.root, c.scaleType, 4, c.pitchClassMask, false, 0));
    }
}

TEST_F (HostScale, ChangesBeforeTheUpdateRunsMakeOneUpdateThatUsesAllOfThem)
{
    follow (true, 0, 1, 0, 0);

    set (Korvane::scaleRootIndex, 5);
    EXPECT_TRUE (processor.isUpdatePending());
    set (Korvane::scaleTypeIndex, 10);

    // Nothing is applied where the change arrives: the update runs later, on the message loop.
    EXPECT_EQ (model().getScaleSequence().segments[0].root, 0);
    EXPECT_TRUE (processor.isUpdatePending());

    pumpMessages();

    // One pump clears the flag and applies both writes: root 5, and host type 10 as document type
    // 3.
    EXPECT_FALSE (processor.isUpdatePending());
    expectSegment (model().getScaleSequence().segments[0], segment (5, 3, 4, -1, false, 0));
}

TEST_F (HostScale, FollowOffBringsBackExactlyTheUsersSequenceAndTuningOnce)
{
    model().setScaleSequence (userSequence());
    model().setTuningIndex (3);
    pumpMessages();

    // Not following: the values wait and the document's own scale applies.
    follow (false, 6, 4, 2, 9);
    expectSequence (model().getScaleSequence(), userSequence());
    EXPECT_EQ (model().getTuningIndex(), 3);

    // Several host scales in a row: the user's values have to be kept from before the first one. A
    // copy taken again at each update would bring back a host scale, such as root 4 with tuning 7.
    follow (true, 2, 10, 0, 0);
    follow (true, 4, 3, 7, 0);
    set (Korvane::scaleRootIndex, 9);
    pumpMessages();
    ASSERT_TRUE (model().isHostScaleActive());
    EXPECT_EQ (model().getTuningIndex(), 7);

    // Earlier messages were delivered by the pump above, so the count below belongs to the
    // switch-off alone: sequence and tuning come back in a single message.
    messages.count = 0;
    set (Korvane::scaleFollowIndex, 0);
    pumpMessages();

    EXPECT_FALSE (model().isHostScaleActive());
    expectSequence (model().getScaleSequence(), userSequence());
    EXPECT_EQ (model().getTuningIndex(), 3);
    EXPECT_EQ (messages.count, 1);

    // Following is already off, so a repeated 0 and a new root must leave the document untouched
    // and send no message.
    messages.count = 0;
    set (Korvane::scaleFollowIndex, 0);
    set (Korvane::scaleRootIndex, 1);
    pumpMessages();

    expectSequence (model().getScaleSequence(), userSequence());
    EXPECT_EQ (model().getTuningIndex(), 3);
    EXPECT_EQ (messages.count, 0);
}

// Hosts deliver parameter changes on the audio thread as well.
TEST_F (HostScale, AChangeFromAnotherThreadPostsNothingThereAndStillReachesTheDocument)
{
    // Starts away from 0, so the check below cannot pass unless the thread stored its count.
    long allocations = -1;

    std::thread host ([&]
    {
        const plaxels::test::AllocationScope scope;
        set (Korvane::scaleRootIndex, 7);
        set (Korvane::scaleFollowIndex, 1);
        allocations = scope.count();
    });
    host.join();

    if (plaxels::test::allocationCountingAvailable())
    {
        EXPECT_EQ (allocations, 0);
    }

    // Looked at before any pumping: a pending update here would mean the write itself had posted
    // one.
    EXPECT_FALSE (processor.isUpdatePending());

    // The relay's timer passes the change on; on a loaded machine it may run late.
    constexpr int longestWaitMs = 10000;

    // The wait adds up the requested pump times, not clock time, and ends as soon as following is
    // active.
    for (int waited = 0; ! model().isHostScaleActive() && waited < longestWaitMs; waited += Korvane::ParameterChangeRelay::pollIntervalMs)
        pumpMessages (Korvane::ParameterChangeRelay::pollIntervalMs);

    ASSERT_TRUE (model().isHostScaleActive());
    EXPECT_EQ (model().getScaleSequence().segments[0].root, 7);
}
