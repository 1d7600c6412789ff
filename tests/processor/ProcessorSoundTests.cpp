/*
 * Runs a processor in Silent Mode beside a normal one and divides their outputs, so that the fade
 * is measured as a gain whatever the synth plays. The fade out, the fade back in and a reversal
 * halfway are all checked against such a reference, in blocks of 512 samples. The other tests
 * follow settings from the model through pushSynthParameters and one processBlock into the synth's
 * own parameters, and check how an environment variable picks the voice source when a processor is
 * built.
 */
#include <gtest/gtest.h>

#include "ProcessorTestSupport.h"

#include <cstdlib>

using plaxels::test::prepare;
using plaxels::test::TestBlock;

namespace
{
// At this rate 25 ms is 48000 * 0.025 = 1200 samples, the fade length the expected gains divide
// by.
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

/** Two processors that play the same note from the same state, one of them in Silent Mode. */
struct SilentPair
{
    SilentPair()
    {
        for (auto* p : { &silent, &reference })
        {
            prepare (*p, rate, blockSize);
            p->getSynth().noteOn (0, 69.0f, 1.0f, 0);
        }

        // Set before the first block, so the fade starts at sample 0 of that block with a gain of
        // 1.
        silent.setSilentMode (true);
    }

    /** Runs one block on both and returns the per-sample gains of the silent one against the
        reference (checked to be a straight ramp), as {first, last + step}. */
    std::pair<float, float> runBlock()
    {
        TestBlock a (blockSize), b (blockSize);
        silent.processBlock (a.audio, a.midi);
        reference.processBlock (b.audio, b.midi);

        lastSilentMagnitude = a.audio.getMagnitude (0, blockSize);
        lastReferenceMagnitude = b.audio.getMagnitude (0, blockSize);
        // Stays false after one mismatch, so a single check at the end of a test covers every
        // block run.
        midiMatched = midiMatched && sameMidi (a.midi, b.midi);

        // Near-zero reference samples would make the quotient meaningless, so only samples above
        // 0.001 are used.
        int firstLoud = -1;
        for (int i = 0; i < blockSize && firstLoud < 0; ++i)
            if (std::abs (b.audio.getSample (0, i)) > 1.0e-3f)
                firstLoud = i;

        // No gain can be measured from a quiet reference; -1 lies outside the range of real gains,
        // so a caller comparing them fails.
        if (firstLoud < 0)
            return { -1.0f, -1.0f };

        // Find the ramp from two loud samples, then check every sample against it.
        int secondLoud = -1;
        // Searched from the end, so the two points lie far apart and rounding in the quotients
        // hardly tilts the line.
        for (int i = blockSize - 1; i > firstLoud && secondLoud < 0; --i)
            if (std::abs (b.audio.getSample (0, i)) > 1.0e-3f)
                secondLoud = i;

        const auto g1 = a.audio.getSample (0, firstLoud) / b.audio.getSample (0, firstLoud);
        const auto g2 = a.audio.getSample (0, secondLoud) / b.audio.getSample (0, secondLoud);
        // In the first fading block the gain drops by 1/1200 per sample; the line is then carried
        // back from firstLoud to sample 0, which gives start = 1.
        const auto step = (g2 - g1) / static_cast<float> (secondLoud - firstLoud);
        const auto start = g1 - step * static_cast<float> (firstLoud);

        // The line comes from channel 0 alone, so this also proves that channel 1 gets the same
        // gain.
        for (int channel = 0; channel < 2; ++channel)
            for (int i = 0; i < blockSize; ++i)
                EXPECT_NEAR (a.audio.getSample (channel, i), b.audio.getSample (channel, i) * (start + step * static_cast<float> (i)), 1.0e-5f)
                    << "channel " << channel << " sample " << i;

        // The second value lies one step past the last sample, where the next block's ramp has to
        // begin: 1 - 512/1200 = 0.573 after the first block.
        return { start, start + step * blockSize };
    }

    static bool sameMidi (const juce::MidiBuffer& x, const juce::MidiBuffer& y)
    {
        if (x.getNumEvents() != y.getNumEvents())
            return false;

        // The equal counts checked above keep j from running past the end of y.
        auto j = y.begin();
        for (const auto event : x)
        {
            const auto other = *j++;
            if (event.samplePosition != other.samplePosition || event.getMessage().getDescription() != other.getMessage().getDescription())
                return false;
        }

        return true;
    }

    KorvaneAudioProcessor silent, reference;
    float lastSilentMagnitude = 0.0f, lastReferenceMagnitude = 0.0f;
    bool midiMatched = true;
};

bool anyVoiceActive (Korvane::SynthEngine& synth)
{
    for (int i = 0; i < Korvane::SynthEngine::numVoices; ++i)
        if (synth.getVoice (i).active)
            return true;

    return false;
}
}

TEST (ProcessorSound, SilentModeFadesOutOver25MillisecondsThenStopsRendering)
{
    SilentPair pair;

    // 512 samples of a 1200-sample fade per block: 1 -> 0.573 -> 0.147 -> 0.
    const float step = 512.0f / 1200.0f;
    // After two blocks only 176 samples of fade are left, yet the third ramp is spread over its
    // whole block, since runBlock accepts just one straight line per block.
    const float expected[][2] = { { 1.0f, 1.0f - step }, { 1.0f - step, 1.0f - 2.0f * step }, { 1.0f - 2.0f * step, 0.0f } };

    for (int block = 0; block < 3; ++block)
    {
        const auto gains = pair.runBlock();
        EXPECT_NEAR (gains.first, expected[block][0], 1.0e-4f) << block;
        EXPECT_NEAR (gains.second, expected[block][1], 1.0e-4f) << block;
        // The reference note must still sound, or silence in the other processor would prove
        // nothing.
        EXPECT_TRUE (anyVoiceActive (pair.reference.getSynth())) << block;
    }

    // The third block reached silence and silenced the synth.
    EXPECT_FALSE (anyVoiceActive (pair.silent.getSynth()));

    // From now on nothing is rendered, even a voice started directly.
    pair.silent.getSynth().noteOn (0, 60.0f, 1.0f, 0);

    for (int block = 0; block < 4; ++block)
    {
        pair.runBlock();
        EXPECT_EQ (pair.lastSilentMagnitude, 0.0f) << block;
        EXPECT_GT (pair.lastReferenceMagnitude, 0.0f) << block;
    }

    // Never rendered, so never ended.
    EXPECT_TRUE (anyVoiceActive (pair.silent.getSynth()));
    EXPECT_TRUE (pair.midiMatched);
}

TEST (ProcessorSound, TurningSilentModeOffFadesBackInFromSilence)
{
    KorvaneAudioProcessor processor, reference;
    prepare (processor, rate, blockSize);
    prepare (reference, rate, blockSize);

    processor.setSilentMode (true);
    for (int block = 0; block < 4; ++block)
    {
        TestBlock silentBlock (blockSize);
        processor.processBlock (silentBlock.audio, silentBlock.midi);
    }

    processor.setSilentMode (false);
    // Notes start only now because reaching silence ends the voices, and a note begun earlier
    // would be gone.
    processor.getSynth().noteOn (0, 69.0f, 1.0f, 0);
    reference.getSynth().noteOn (0, 69.0f, 1.0f, 0);

    const float step = 512.0f / 1200.0f;
    const float starts[] = { 0.0f, step, 2.0f * step, 1.0f };

    for (int block = 0; block < 4; ++block)
    {
        TestBlock a (blockSize), b (blockSize);
        processor.processBlock (a.audio, a.midi);
        reference.processBlock (b.audio, b.midi);

        // The last ramp is cut at full gain: block 2 runs from 0.853 to 1 instead of 1.28, and
        // block 3 stays at 1.
        const auto end = juce::jmin (1.0f, starts[block] + step);

        for (int i = 0; i < blockSize; i += 37)
        {
            const auto gain = starts[block] + (end - starts[block]) * static_cast<float> (i) / blockSize;
            EXPECT_NEAR (a.audio.getSample (0, i), b.audio.getSample (0, i) * gain, 1.0e-5f) << block << " " << i;
        }
    }
}

TEST (ProcessorSound, SilentModeToggledWithinAFadeTurnsBackFromWhereItIs)
{
    SilentPair pair;

    const float step = 512.0f / 1200.0f;
    auto gains = pair.runBlock();
    EXPECT_NEAR (gains.second, 1.0f - step, 1.0e-4f);

    // Switched with the gain at 0.573; one block adds 0.427 and so arrives at 1, with no jump to
    // either end first.
    pair.silent.setSilentMode (false);
    gains = pair.runBlock();
    EXPECT_NEAR (gains.first, 1.0f - step, 1.0e-4f);
    EXPECT_NEAR (gains.second, 1.0f, 1.0e-4f);

    gains = pair.runBlock();
    EXPECT_NEAR (gains.first, 1.0f, 1.0e-4f);
    EXPECT_NEAR (gains.second, 1.0f, 1.0e-4f);
}

TEST (ProcessorSound, PublishesTheLinkedOrOwnVoicesWithTheMutesAsLevelZero)
{
    struct Case { bool linked, synthMuted, chordMuted; float levels[5]; };

    // Colour voices 0.1..0.4, shared 0.5, chord 0.6.
    const Case cases[] = {
        { true, false, false, { 0.5f, 0.5f, 0.5f, 0.5f, 0.6f } },
        { false, false, false, { 0.1f, 0.2f, 0.3f, 0.4f, 0.6f } },
        { false, true, false, { 0.0f, 0.0f, 0.0f, 0.0f, 0.6f } },
        { true, false, true, { 0.5f, 0.5f, 0.5f, 0.5f, 0.0f } },
    };

    for (const auto& c : cases)
    {
        KorvaneAudioProcessor processor;
        prepare (processor, rate, blockSize);
        auto& model = processor.getModel();

        for (int colour = 0; colour < 4; ++colour)
        {
            auto voice = model.getColourConfig (colour).voice;
            voice.level = 0.1f * static_cast<float> (colour + 1);
            model.setColourVoice (colour, voice);
        }

        auto shared = model.getSharedVoice();
        shared.level = 0.5f;
        model.setSharedVoice (shared);
        auto chord = model.getChordVoice();
        chord.level = 0.6f;
        model.setChordVoice (chord);

        // The own levels are set in linked cases too, so a 0.5 in the first four channels shows
        // that the shared voice took their place.
        model.setVoiceLink (c.linked);
        model.setMutes (c.synthMuted, false);
        model.setChordMuted (c.chordMuted);

        SpaceSettings space;
        space.size = 0.77f;
        model.setSpace (space);
        DelaySettings delay = model.getDelay();
        delay.mix = 0.33f;
        model.setDelay (delay);

        processor.pushSynthParameters();

        // The synth takes a fresh copy of each record in the first block after the publish.
        TestBlock block (blockSize);
        processor.processBlock (block.audio, block.midi);

        auto& synth = processor.getSynth();
        for (int channel = 0; channel < 5; ++channel)
            EXPECT_FLOAT_EQ (synth.getChannelParams (channel).level, c.levels[channel])
                << "linked " << c.linked << " channel " << channel;

        EXPECT_FLOAT_EQ (synth.getReverbParams().size, 0.77f);
        EXPECT_FLOAT_EQ (synth.getDelayParams().mix, 0.33f);
        // Muting acts through the voice levels here; the piano's master gain stays at 1 in all
        // four cases.
        EXPECT_EQ (processor.getEngine().getOutputs().piano->masterGain.load(), 1.0f);
    }
}

TEST (ProcessorSound, ThePianoTestSourceTakesExactlyTheLowerCaseWord)
{
    struct Case { const char* value; int source; };
    const Case cases[] = { { "piano", ColourConfig::pianoSource }, { "Piano", ColourConfig::synthSource },
                           { "", ColourConfig::synthSource }, { nullptr, ColourConfig::synthSource } };

    for (const auto& c : cases)
    {
        // The variable is set before the processor is built, as the sources are checked straight
        // after construction with no other call between.
        if (c.value != nullptr)
            ::setenv ("HX_PLAXELS_TEST_SOURCE", c.value, 1);
        else
            ::unsetenv ("HX_PLAXELS_TEST_SOURCE");

        KorvaneAudioProcessor processor;
        // The fallback text is needed because streaming a null char pointer is undefined.
        EXPECT_EQ (processor.getModel().getSharedVoiceSource(), c.source) << (c.value ? c.value : "(unset)");
        EXPECT_EQ (processor.getModel().getChordVoiceSource(), c.source) << (c.value ? c.value : "(unset)");
    }

    ::unsetenv ("HX_PLAXELS_TEST_SOURCE");
}
