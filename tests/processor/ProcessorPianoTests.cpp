/*
 * Renders blocks through a whole processor and holds the piano to exact sample comparisons: level
 * and mute changes against a render at unity, damaged banks against a render of the synth alone. A
 * last test keeps a full voice pool busy on the available DSP paths and counts allocations.
 * PianoProcessor does the setup and its play() collects the left channel. Settings written to the
 * model are followed by pushSynthParameters before blocks run. Each compared render starts from a
 * fresh processor, so no voice or reverb tail carries over into the next.
 */
#include <gtest/gtest.h>

#include "ProcessorTestSupport.h"
#include "resources/EmbeddedPianoBank.h"
#include "support/AllocationCounter.h"
#include "support/CapturedLog.h"
#include "support/DspPaths.h"

#include <cstring>
#include <functional>
#include <vector>

using plaxels::test::FakePlayHead;
using plaxels::test::prepare;
using plaxels::test::TestBlock;

namespace
{
constexpr double rate = 48000.0;
constexpr int blockSize = 512;

/** A prepared processor whose piano loader has finished, with the transport stopped. */
struct PianoProcessor
{
    PianoProcessor()
    {
        processor.setPlayHead (&host);
        host.set (false, 120.0, 0.0);
        prepare (processor, rate, blockSize);
        processor.joinPianoLoader();
    }

    // The host is declared after the processor and so is destroyed before it; clearing the pointer
    // keeps the processor from holding a dead play head during its own destruction.
    ~PianoProcessor() { processor.setPlayHead (nullptr); }

    Korvane::PianoVoicePool& piano() { return *processor.getEngine().getOutputs().piano; }

    /** Plays numBlocks blocks from beat 0 (or stopped) and returns the left channel. */
    std::vector<float> play (int numBlocks, bool playing = true)
    {
        std::vector<float> left;

        for (int b = 0; b < numBlocks; ++b)
        {
            // At 48 kHz and 120 BPM a beat is 24000 samples, so block 1 starts at beat 512 / 24000
            // = 0.0213. The count restarts with each call, so a second call sends the host back to
            // beat 0.
            host.set (playing, 120.0, b * blockSize * 120.0 / (60.0 * rate));
            processor.processBlock (block.audio, block.midi);
            left.insert (left.end(), block.audio.getReadPointer (0), block.audio.getReadPointer (0) + blockSize);
        }

        return left;
    }

    KorvaneAudioProcessor processor;
    FakePlayHead host;
    TestBlock block { blockSize };
};

float peakOf (const std::vector<float>& x)
{
    float m = 0.0f;
    for (auto s : x)
        m = std::max (m, std::abs (s));
    return m;
}

// Least significant byte first: 7999 is 0x1F3F and is stored as 3F 1F 00 00. The four bytes from
// the offset must already exist.
void writeU32 (std::vector<std::uint8_t>& bytes, std::size_t at, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        bytes[at + (std::size_t) i] = (std::uint8_t) (value >> (8 * i));
}

/** Colours 0 and 1 on the piano, 2 and 3 on the synth, a phrase in every lane with piano
    plaxels left out when asked; the reverb on. */
void pianoAndSynthLanes (Korvane::PatternModel& model, bool withPianoNotes)
{
    model.setVoiceLink (false);

    for (int colour = 0; colour < 4; ++colour)
    {
        auto config = model.getColourConfig (colour);
        config.voiceSource = colour < 2 ? ColourConfig::pianoSource : ColourConfig::synthSource;
        model.setColourConfig (colour, config);

        // The synth lanes get their notes in both variants, so two renders can differ only by what
        // the piano lanes add. The 0.03 per colour staggers the lanes: colour 2 starts at 0.06,
        // 0.31, 0.56 and 0.81 of the loop.
        if (colour >= 2 || withPianoNotes)
            for (int i = 0; i < 4; ++i)
                model.addPlaxel (0.25f * (float) i + 0.03f * (float) colour, 0.2f + 0.15f * (float) colour, 0.1f, 0.1f, colour);
    }
}
}

TEST (ProcessorPiano, EachLayerPlaysAtItsLevelAndTheChordLayerToo)
{
    struct Case
    {
        const char* name;
        int lane;
        /** Sets the document up for the layer at unity (false) or as the case plays it (true). */
        std::function<void (Korvane::PatternModel&, bool)> setUp;
        // Expected ratio of the render with the case applied to the one at unity.
        float gain;
    };

    // The voice link goes off first, so that the lane follows its own level instead of the shared
    // one.
    const auto ownLevel = [] (Korvane::PatternModel& m, int colour, float level)
    {
        m.setVoiceLink (false);
        auto config = m.getColourConfig (colour);
        config.pianoLevel = level;
        m.setColourConfig (colour, config);
    };

    // Level 0.8 is unity, 1.0 twice that, 0.4 half; a mute leaves a layer silent.
    const Case cases[] = {
        { "shared at 1.0", 2, [] (auto& m, bool on) { m.setSharedAuxLevels (on ? 1.0f : 0.8f, 0.0f); }, 2.0f },
        { "own at 0.4", 1, [&] (auto& m, bool on) { ownLevel (m, 1, on ? 0.4f : 0.8f); }, 0.5f },
        { "chord at 0.4", 4, [] (auto& m, bool on) { m.setChordAuxLevels (on ? 0.4f : 0.8f, 0.0f); }, 0.5f },
        { "chord muted", 4, [] (auto& m, bool on) { m.setChordMuted (on); }, 0.0f },
        { "synth muted", 3, [] (auto& m, bool on) { m.setMutes (on, false); }, 0.0f },
    };

    // The note is started directly on the pool at sample 100 of the first block, after the levels
    // are pushed. The transport is stopped, so no plaxel adds notes of its own.
    const auto render = [] (const Case& c, bool applied)
    {
        PianoProcessor p;
        EXPECT_TRUE (p.processor.isPianoAvailable());

        // Dry, so that the output is the piano alone.
        auto& model = p.processor.getModel();
        model.setSpace ({ 0.5f, 0.0f, 0.0f, 0.5f });
        c.setUp (model, applied);
        p.processor.pushSynthParameters();

        p.piano().startNote (60, 0.0f, 0.8f, c.lane, 100);
        return p.play (8, false);
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto unity = render (c, false);
        const auto out = render (c, true);

        // Without this a silent piano would pass each case, as 0 times any gain is 0.
        ASSERT_GT (peakOf (unity), 0.01f);
        EXPECT_EQ (peakOf ({ unity.begin(), unity.begin() + 100 }), 0.0f) << "before the note's sample";

        // Factors of 2, 0.5 and 0 scale these floats without rounding, so the samples can be
        // compared exactly rather than within a tolerance.
        for (size_t i = 0; i < out.size(); ++i)
            ASSERT_EQ (out[i], unity[i] * c.gain) << i;
    }
}

TEST (ProcessorPiano, ADamagedBankLeavesThePianoLanesSilentAndTheSynthAsItWas)
{
    const auto embedded = Korvane::embeddedPianoContainer();
    const std::vector<std::uint8_t> good (embedded.data, embedded.data + embedded.size);

    // Offset 24 holds the length of the first payload, which starts at 28. The garbage case
    // overwrites exactly that many bytes and leaves the header fields intact, so only the decoding
    // can fail.
    std::uint32_t firstLength;
    std::memcpy (&firstLength, good.data() + 24, 4);

    struct Case
    {
        const char* name;
        std::function<void (std::vector<std::uint8_t>&)> damage;
    };

    // Each case breaks one thing in a fresh copy. The length near 2^32 is chosen for overflow: 28
    // + 0xFFFFFFF0 wraps to 12 in 32 bits, which would look like a valid end if the sum were not
    // made wider.
    const Case cases[] = {
        { "wrong magic", [] (auto& b) { b[0] = 'X'; } },
        { "rate 7999", [] (auto& b) { writeU32 (b, 8, 7999); } },
        { "zone count 0", [] (auto& b) { writeU32 (b, 12, 0); } },
        { "zone count 4097", [] (auto& b) { writeU32 (b, 12, 4097); } },
        { "a payload past the end", [] (auto& b) { b.pop_back(); } },
        { "a length near 2^32", [] (auto& b) { writeU32 (b, 24, 0xFFFFFFF0u); } },
        { "garbage instead of Ogg", [&] (auto& b) { for (std::uint32_t i = 0; i < firstLength; ++i) b[28 + i] = (std::uint8_t) (i * 37); } },
    };

    // The two levels of pointer differ: a null argument keeps the bank that was loaded, while a
    // pointer to a null bank installs that null in the pool. The 200 blocks cover about 4.27
    // beats.
    const auto render = [] (bool withPianoNotes, std::shared_ptr<const core::dsp::PianoBank>* bank)
    {
        PianoProcessor p;
        if (bank != nullptr)
            p.piano().setBank (*bank);

        pianoAndSynthLanes (p.processor.getModel(), withPianoNotes);
        p.processor.pushSynthParameters();
        return p.play (200);
    };

    const auto synthAlone = render (false, nullptr);
    ASSERT_GT (peakOf (synthAlone), 0.01f);
    // Proves that the piano notes change the output, so that the equality in the cases below means
    // silence and not a comparison that cannot fail.
    ASSERT_NE (render (true, nullptr), synthAlone) << "with the bank the piano lanes sound";

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto bytes = good;
        c.damage (bytes);

        plaxels::test::CapturedLog log;
        auto bank = core::dsp::loadPianoBank (bytes.data(), bytes.size(), 2);
        EXPECT_EQ (bank, nullptr);
        ASSERT_EQ (log.lines.size(), 1);
        EXPECT_TRUE (log.lines[0].startsWith ("Piano bank unavailable, the piano stays silent: ")) << log.lines[0];

        // Equality over all samples shows both that the piano lanes add nothing and that the synth
        // lanes are not disturbed.
        EXPECT_EQ (render (true, &bank), synthAlone);
    }
}

TEST (ProcessorPiano, BlocksAllocateNothingOnAnyDspPathWithAllFortyEightPianoVoicesSounding)
{
    if (! plaxels::test::allocationCountingAvailable())
        GTEST_SKIP() << "allocation counting is off in this build";

    PianoProcessor p;
    ASSERT_TRUE (p.processor.isPianoAvailable());
    auto& piano = p.piano();

    // A layer of each kind, with the filters following the stroke.
    auto voice = p.processor.getModel().getSharedVoice();
    voice.sky.cut = 0.6f;
    p.processor.getModel().setSharedVoice (voice);
    p.processor.pushSynthParameters();

    // The lanes 0 to 4 are taken in turn, and the start samples rise in steps of 7, so the voices
    // do not all begin together.
    for (int v = 0; v < Korvane::PianoVoicePool::numVoices; ++v)
        piano.startNote (30 + v, 0.1f, 0.5f + 0.01f * (float) v, v % 5, v * 7);

    // Allocated at the largest size needed; setSize with its last argument true then reuses this
    // memory, so the buffer itself adds nothing to the count.
    TestBlock block (4096);
    const int sizes[] = { 512, 1, 37, 511, 2048 };
    int sounding = 0;
    const auto paths = plaxels::test::availableDspPaths();
    // Opened after the paths, the block and the first notes are made, since their allocations are
    // not the ones under test.
    const plaxels::test::AllocationScope allocations;

    for (int round = 0; round < 20 * (int) paths.size(); ++round)
    {
        // The path changes with each round, so sounding voices pass from one path to the next in
        // the middle of a note; each path gets 20 rounds.
        const plaxels::test::ScopedDspPath onPath (paths[(size_t) round % paths.size()]);

        for (const auto numSamples : sizes)
        {
            block.audio.setSize (2, numSamples, false, false, true);
            p.processor.processBlock (block.audio, block.midi);
        }

        // Counted before the first extra strike, after 512 + 1 + 37 + 511 + 2048 = 3109 samples,
        // to show that the whole pool really was in use.
        if (round == 0)
            for (int v = 0; v < Korvane::PianoVoicePool::numVoices; ++v)
                sounding += piano.getVoice (v).active ? 1 : 0;

        // Struck again, taken and let go while everything sounds.
        piano.startNote (30 + round, 0.0f, 0.9f, round % 5, round);
        piano.startNote (100 + round % 8, 0.0f, 0.7f, 4, 3);
        piano.markNoteOff (40 + round, -1, 5);
    }

    EXPECT_EQ (allocations.count(), 0);
    EXPECT_EQ (sounding, Korvane::PianoVoicePool::numVoices);
    EXPECT_GT (block.audio.getMagnitude (0, 0, block.audio.getNumSamples()), 0.0f);
}
