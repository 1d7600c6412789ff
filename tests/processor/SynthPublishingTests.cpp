/*
 * Checks which voice values reach the synth's channels. Override lists are applied straight to a
 * voice record and compared byte for byte, and the slot choice per channel is checked as a table.
 * The publishing tests go through a processor: change the model, call pushSynthParameters, run a
 * block, then read the channel parameters. The override taken from the environment is tested in a
 * child process, because it is read once per process.
 */
#include <gtest/gtest.h>

#include "ProcessorTestSupport.h"
#include "engine/synth/RandomTimbre.h"
#include "platform/EnvironmentSwitch.h"
#include "processor/TestSynthOverrides.h"
#include "processor/VoiceSlot.h"
#include "support/ChildTestRun.h"

#include <cstdlib>
#include <cstring>
#include <functional>

using Korvane::VoiceSlot;

namespace
{
constexpr int blockSize = 512;
constexpr const char* childSwitch = "level=0.9, SkyCut = 0.5";

// Compares raw bytes, so padding counts too and 0.0f differs from -0.0f: an item clamped to zero
// has to give plain 0.0f.
bool sameRecord (const VoiceParams& a, const VoiceParams& b)
{
    return std::memcmp (&a, &b, sizeof (VoiceParams)) == 0;
}

VoiceParams withStartShape (int shape)
{
    VoiceParams v;
    v.sky.applyStartShape (shape);
    return v;
}

VoiceParams withLifeShape (int shape)
{
    VoiceParams v;
    v.sky.applyLifeShape (shape);
    return v;
}

// Usable as an expected value only if a seed gives the same timbre each time, as the override
// generates its own separately.
VoiceParams rolled (std::uint32_t seed)
{
    VoiceParams v;
    generateRandomTimbre (v.sky, seed, false);
    return v;
}

VoiceParams edited (std::function<void (VoiceParams&)> edit)
{
    VoiceParams v;
    edit (v);
    return v;
}
}

TEST (TestSynthOverrides, ListItemsAreTrimmedLowerCasedClampedAndAppliedInOrder)
{
    struct Case { const char* list; VoiceParams expected; };

    // A known name with no value, or with text that is no number, reads as 0, while unknown names
    // and blank items are skipped. A leading number counts, so 0.6x is 0.6. Values out of range
    // move to the nearest limit: skylinger=9 becomes 4. skylife=2.9 gives lifeWah, not the
    // lifeStab that 9 is held to. The seed 4000000000 doesn't fit a signed 32-bit integer and must
    // still arrive unchanged.
    const Case cases[] = {
        { "", VoiceParams {} },
        { "volume=1, =3, ,,level", edited ([] (VoiceParams& v) { v.level = 0.0f; }) },
        { "level=2, skylinger=9, SkyCut = 0.5", edited ([] (VoiceParams& v) { v.level = 1.0f; v.sky.linger = 4.0f; v.sky.cut = 0.5f; }) },
        { " LEVEL =0.3,Send= 0.45", edited ([] (VoiceParams& v) { v.level = 0.3f; v.send = 0.45f; }) },
        { "level=-3,send=nan", edited ([] (VoiceParams& v) { v.level = 0.0f; v.send = 0.0f; }) },
        { "level=abc,send=0.6x", edited ([] (VoiceParams& v) { v.level = 0.0f; v.send = 0.6f; }) },
        { "level=0.2,level=0.7", edited ([] (VoiceParams& v) { v.level = 0.7f; }) },
        { "skypull=0.3,skypeak=1.5,skyhold=0.2,skytouch=-1,skylinger=2.5",
          edited ([] (VoiceParams& v) { v.sky.pull = 0.3f; v.sky.peak = 1.0f; v.sky.hold = 0.2f; v.sky.touch = 0.0f; v.sky.linger = 2.5f; }) },
        { "skylinger=-1", edited ([] (VoiceParams& v) { v.sky.linger = 0.0f; }) },
        { "skystart=7", withStartShape (Korvane::startBell) },
        { "skystart=-2", withStartShape (Korvane::startPluck) },
        { "skystart= +3x", withStartShape (Korvane::startOrgan) },
        { "skystart=abc", withStartShape (Korvane::startPluck) },
        { "skylife=9", withLifeShape (Korvane::lifeStab) },
        { "skylife=2.9", withLifeShape (Korvane::lifeWah) },
        { "skyroll=42", rolled (42) },
        { "skyroll=4000000000", rolled (4000000000u) },
        // A start shape resets the cut, so the later item wins.
        { "skycut=0.2,skystart=1", withStartShape (Korvane::startSaw) },
        { "skystart=1,skycut=0.2", edited ([] (VoiceParams& v) { v.sky.applyStartShape (Korvane::startSaw); v.sky.cut = 0.2f; }) },
    };

    for (const auto& c : cases)
    {
        // A fresh record per case, so no override carries over to the next.
        VoiceParams voice;
        Korvane::applyTestSynthOverrides (voice, c.list);
        EXPECT_TRUE (sameRecord (voice, c.expected)) << "\"" << c.list << "\": level " << voice.level << " send " << voice.send
                                                     << " cut " << voice.sky.cut << " linger " << voice.sky.linger;
    }
}

TEST (SynthPublishing, ChannelsPlayTheirOwnTheSharedOrTheChordSlot)
{
    struct Case { bool voiceLinked, chordLinked; int slots[5]; };
    // The chord link counts only while the voice link is on: in the second row channel 4 still
    // plays the chord slot.
    const Case cases[] = {
        { false, false, { 0, 1, 2, 3, VoiceSlot::chord } },
        { false, true, { 0, 1, 2, 3, VoiceSlot::chord } },
        { true, false, { VoiceSlot::shared, VoiceSlot::shared, VoiceSlot::shared, VoiceSlot::shared, VoiceSlot::chord } },
        { true, true, { VoiceSlot::shared, VoiceSlot::shared, VoiceSlot::shared, VoiceSlot::shared, VoiceSlot::shared } },
    };

    for (const auto& c : cases)
        for (int channel = 0; channel < 5; ++channel)
            EXPECT_EQ (VoiceSlot::ofSynthChannel (channel, c.voiceLinked, c.chordLinked), c.slots[channel])
                << c.voiceLinked << c.chordLinked << " channel " << channel;
}

TEST (SynthPublishing, LinkedChannelsPublishTheWholeSharedVoice)
{
    KorvaneAudioProcessor processor;
    plaxels::test::prepare (processor, 48000.0, blockSize);
    auto& model = processor.getModel();

    auto shared = model.getSharedVoice();
    shared.sky.applyStartShape (Korvane::startSquare);
    shared.sky.peak = 0.7f;
    model.setSharedVoice (shared);
    model.setVoiceLink (true);
    processor.pushSynthParameters();

    plaxels::test::TestBlock block (blockSize);
    processor.processBlock (block.audio, block.midi);

    for (int channel = 0; channel < 4; ++channel)
        EXPECT_TRUE (sameRecord (processor.getSynth().getChannelParams (channel), model.getSharedVoice())) << channel;

    // Only the voice link was turned on, so channel 4 keeps the chord voice.
    EXPECT_TRUE (sameRecord (processor.getSynth().getChannelParams (4), model.getChordVoice()));
}

// Run only as the child process of the test below, with the switch set in its environment.
TEST (SynthPublishingChild, DISABLED_TheSwitchIsReadOnceAndTheMuteStillWins)
{
    // Needs the exact text the parent test passes, as the expected 0.9 and 0.5 below come from it.
    if (core::environmentValue ("HX_PLAXELS_TEST_SYNTH") != childSwitch)
        GTEST_SKIP() << "runs as a child process with HX_PLAXELS_TEST_SYNTH set";

    KorvaneAudioProcessor processor;
    plaxels::test::prepare (processor, 48000.0, blockSize);
    auto& model = processor.getModel();
    auto& synth = processor.getSynth();
    plaxels::test::TestBlock block (blockSize);

    model.setVoiceLink (false);
    model.setMutes (true, false);
    processor.pushSynthParameters();
    processor.processBlock (block.audio, block.midi);

    for (int channel = 0; channel < 5; ++channel)
    {
        // The mute acts after the override: level=0.9 becomes 0 on channels 0 to 3, while channel
        // 4 keeps 0.9. The cut of 0.5 is found on all five, which shows that the muted channels
        // were overridden too.
        EXPECT_EQ (synth.getChannelParams (channel).level, channel < 4 ? 0.0f : 0.9f) << channel;
        EXPECT_EQ (synth.getChannelParams (channel).sky.cut, 0.5f) << channel;
    }

    // A changed environment is not read again, by this processor or by a new one.
    ::setenv ("HX_PLAXELS_TEST_SYNTH", "level=0.2", 1);
    // With the mute lifted, a second read of the environment would show as a level of 0.2.
    model.setMutes (false, false);
    processor.pushSynthParameters();
    processor.processBlock (block.audio, block.midi);

    // Built after the change, so a value kept per processor rather than per process would be 0.2
    // here. It gets no explicit push, so the override has to reach its synth without one.
    KorvaneAudioProcessor second;
    plaxels::test::prepare (second, 48000.0, blockSize);
    second.processBlock (block.audio, block.midi);

    for (auto* p : { &processor, &second })
        for (int channel = 0; channel < 5; ++channel)
            EXPECT_EQ (p->getSynth().getChannelParams (channel).level, 0.9f) << channel;
}

// An earlier test may already have caused the switch to be read in this process, so only a new one
// can start with it set. Both sides use childSwitch, which keeps the child from skipping.
TEST (SynthPublishing, TheDiagnosticSwitchIsReadOncePerProcessAndMutesOverrideIt)
{
    plaxels::test::expectChildTestPasses (juce::String ("HX_PLAXELS_TEST_SYNTH=") + childSwitch, "SynthPublishingChild.*");
}
