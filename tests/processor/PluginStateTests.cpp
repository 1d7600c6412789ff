/*
 * Tests how a plugin state is packed, read back and applied: first the bytes of the format, then
 * whole processors that save and restore. The format tests compare PluginState's output and parsed
 * contents with blocks built by hand. The processor tests save a state from one processor, restore
 * it into another and compare the document, silent mode and song, some of them with the calls made
 * on other threads. Documents are compared through their serialized blobs, so most checks meet in
 * a few small helpers. The last tests cover the preset manager, its effect on a playing song, and
 * a song set through an environment variable in a child process.
 */
#include "processor/PluginState.h"
#include "processor/StateManager.h"
#include "support/CapturedLog.h"
#include "support/TestHelpers.h"
#include "ProcessorTestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <iostream>
#include <limits>
#include <thread>
#include <vector>

using Korvane::PluginState;
using namespace plaxels::test;

namespace
{
/** A little-endian byte builder for hand-made state blocks. */
struct Bytes
{
    // Copies the value's bytes as they lie in memory, so the block is little-endian when the tests
    // run on a little-endian machine.
    Bytes& i32 (std::int32_t v) { return raw (&v, sizeof (v)); }
    Bytes& i64 (std::int64_t v) { return raw (&v, sizeof (v)); }
    Bytes& byte (std::uint8_t v) { return raw (&v, 1); }
    // Stops at the first zero byte and appends no terminator. Cases that need the closing zero add
    // it with byte (0), and data with zeros inside goes through raw with an explicit length.
    Bytes& text (const char* t) { return raw (t, std::strlen (t)); }

    // The other appenders end here. It changes this object and returns it for chaining, so a
    // shared prefix such as magic must be copied first, as in Bytes (magic).i32 (2), or each case
    // would grow the same prefix.
    Bytes& raw (const void* p, size_t n)
    {
        const auto* b = static_cast<const char*> (p);
        data.insert (data.end(), b, b + n);
        return *this;
    }

    Bytes& block (const juce::MemoryBlock& m) { return raw (m.getData(), m.getSize()); }
    // An int because setStateInformation and PluginState::read take their sizes as int.
    int size() const { return (int) data.size(); }

    std::vector<char> data;
};

// The yardstick for "same document" in these tests. The blob holds plaxel ids too, so two
// documents with equal shapes but different ids do not compare equal.
juce::MemoryBlock blobOf (const Korvane::PatternModel& model)
{
    juce::MemoryBlock blob;
    Korvane::StateManager::serialize (model, blob);
    return blob;
}

juce::MemoryBlock stateOf (KorvaneAudioProcessor& processor)
{
    juce::MemoryBlock state;
    processor.getStateInformation (state);
    return state;
}

void restore (KorvaneAudioProcessor& processor, const Bytes& bytes)
{
    processor.setStateInformation (bytes.data.data(), bytes.size());
}

void restore (KorvaneAudioProcessor& processor, const juce::MemoryBlock& state)
{
    processor.setStateInformation (state.getData(), (int) state.getSize());
}

/** A document that differs from a fresh one in plaxels, a voice and the loop. */
void editDocument (Korvane::PatternModel& model, float voiceLevel = 0.3f)
{
    for (int colour = 0; colour < 4; ++colour)
        model.addPlaxel (0.1f + 0.2f * (float) colour, 0.25f, 0.125f, 0.0625f, colour);

    // Linked voices, as in a fresh document: every colour plays the shared voice.
    auto voice = model.getSharedVoice();
    voice.level = voiceLevel;
    model.setSharedVoice (voice);
    model.setLoopLength (8, 2);
}

// Returns a copy of the steps, so what a test compares does not change with the engine afterwards.
std::vector<core::SongStep> songOf (KorvaneAudioProcessor& processor) { return processor.getSongEngine().steps; }

void expectSameSong (const std::vector<core::SongStep>& actual, const std::vector<core::SongStep>& expected)
{
    // A size mismatch must end the helper here, since the loop indexes both vectors by the length
    // of actual. A fatal assertion returns only from this function; the calling test carries on.
    ASSERT_EQ (actual.size(), expected.size());

    for (size_t i = 0; i < actual.size(); ++i)
    {
        EXPECT_EQ (actual[i].preset, expected[i].preset) << i;
        EXPECT_EQ (actual[i].bars, expected[i].bars) << i;
    }
}

// Leaves a song playing with its start command still set, because nothing calls process after
// start. Tests can then tell whether a restore left that command alone or replaced it with a stop.
void startSongOn (KorvaneAudioProcessor& processor, std::initializer_list<const char*> names)
{
    auto& song = processor.getSongEngine();

    for (const auto* name : names)
        song.addPresetStep (name);

    song.process (0.0, 0.01, 4.0, true);
    song.start();
    // Fatal for this helper only, so a test goes on after a failed start and its later checks may
    // fail as a result.
    ASSERT_TRUE (song.playing);
}

// Puts the preset straight into the manager's list, which takes ownership of the element. No hook
// runs and the selection does not move.
void addPreset (KorvaneAudioProcessor& processor, const juce::String& name, std::unique_ptr<juce::XmlElement> xml)
{
    processor.getPresetManager().presets.push_back ({ name, std::move (xml) });
}
}

//==============================================================================
TEST (PluginStateFormat, WritesTheHeaderTheBlobAndTheSongAsOneLineOfXml)
{
    juce::MemoryBlock blob ("blob-bytes", 10);
    juce::XmlElement song ("Song");
    auto* step = song.createNewChildElement ("Step");
    // Markup characters in the name make the writer escape them; the expected text below holds
    // &lt; and &gt;.
    step->setAttribute ("preset", "A <b>");
    step->setAttribute ("bars", 3);

    // The target starts with 25 bytes of other content, so a write that appended or left a tail
    // behind would fail the size check.
    juce::MemoryBlock state ("old contents that must go", 25);
    PluginState::write (state, blob, true, song);

    // The header takes 17 bytes: 4 of magic, 4 of version, 1 for silent mode and 8 for the blob
    // length. The 10 blob bytes end at offset 27, where the song text starts, followed by one zero
    // byte.
    const auto expected = Bytes().text ("WVRK").i32 (2).byte (1).i64 (10).text ("blob-bytes")
                              .text ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Song><Step preset=\"A &lt;b&gt;\" bars=\"3\"/></Song>")
                              .byte (0);

    // Must be fatal, since the memcmp below reads as many bytes from expected as state holds.
    ASSERT_EQ (state.getSize(), expected.data.size());
    EXPECT_EQ (std::memcmp (state.getData(), expected.data.data(), state.getSize()), 0)
        << juce::String::fromUTF8 (static_cast<const char*> (state.getData()) + 27, (int) state.getSize() - 28);

    PluginState::write (state, blob, false, song);
    // Offset 8 is the silent mode byte, right after the magic and the version.
    EXPECT_EQ (static_cast<const char*> (state.getData())[8], 0);
}

// Each case gives a block and where its blob must lie. A length beyond the data is cut to what
// remains: 1000 with "BLOB" and the song behind it gives 4 plus the song's length, so the song is
// swallowed and none is read. A negative length gives an empty blob and no song, whereas a length
// of 0 still reads the song that follows.
TEST (PluginStateFormat, ReadsEveryHeaderWithoutLeavingTheData)
{
    const char* song = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Song><Step preset=\"A\" bars=\"2\"/></Song>";
    const auto magic = Bytes().text ("WVRK");

    struct Case
    {
        const char* name;
        Bytes bytes;
        bool hasHeader;
        int version;
        bool silent;
        // Counted from the start of the bytes. The offset is 17 after a full header, 9 when the
        // length field is incomplete, 8 when the silent byte is absent too, and 0 when there is no
        // header and the whole input is the blob.
        int blobOffset, blobSize;
        bool hasSong;
    };

    // Eight bytes are the least that count as a header. With 7 bytes the magic is ignored and all
    // 7 become the blob, while 8 bytes give version 2 with silent mode off and an empty blob at
    // the end.
    const Case cases[] = {
        { "whole state", Bytes (magic).i32 (2).byte (1).i64 (4).text ("BLOB").text (song).byte (0), true, 2, true, 17, 4, true },
        { "song without its zero byte", Bytes (magic).i32 (2).byte (0).i64 (4).text ("BLOB").text (song), true, 2, false, 17, 4, true },
        { "silent byte other than 1", Bytes (magic).i32 (2).byte (7).i64 (0).text (song), true, 2, true, 17, 0, true },
        { "version 1 has no song", Bytes (magic).i32 (1).byte (0).i64 (4).text ("BLOB").text (song), true, 1, false, 17, 4, false },
        { "song text that is no XML", Bytes (magic).i32 (2).byte (0).i64 (4).text ("BLOB").text ("not XML at all"), true, 2, false, 17, 4, false },
        { "blob filling the rest", Bytes (magic).i32 (2).byte (0).i64 (4).text ("BLOB"), true, 2, false, 17, 4, false },
        { "length past the end", Bytes (magic).i32 (2).byte (0).i64 (1000).text ("BLOB").text (song), true, 2, false, 17, 4 + (int) std::strlen (song), false },
        { "largest length", Bytes (magic).i32 (2).byte (0).i64 (std::numeric_limits<std::int64_t>::max()).text ("BLOB"), true, 2, false, 17, 4, false },
        { "length that wraps when added", Bytes (magic).i32 (2).byte (0).i64 (std::numeric_limits<std::int64_t>::max() - 10).text ("BLOB").text (song), true, 2, false, 17, 4 + (int) std::strlen (song), false },
        { "negative length", Bytes (magic).i32 (2).byte (0).i64 (-1).text ("BLOB").text (song), true, 2, false, 17, 0, false },
        { "most negative length", Bytes (magic).i32 (2).byte (0).i64 (std::numeric_limits<std::int64_t>::min()).text (song), true, 2, false, 17, 0, false },
        { "exactly 8 bytes", Bytes (magic).i32 (2), true, 2, false, 8, 0, false },
        { "9 bytes", Bytes (magic).i32 (2).byte (1), true, 2, true, 9, 0, false },
        { "length cut short", Bytes (magic).i32 (2).byte (1).raw ("\x04\x00\x00", 3), true, 2, true, 9, 0, false },
        { "7 bytes with the magic", Bytes (magic).raw ("\x02\x00\x00", 3), false, 0, false, 0, 7, false },
        { "bare blob", Bytes().text ("KRVB").i32 (47).text ("rest of a blob"), false, 0, false, 0, 22, false },
        { "magic the other way round", Bytes().text ("KRVW").i32 (2).byte (0).i64 (0).text (song), false, 0, false, 0, 17 + (int) std::strlen (song), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto contents = PluginState::read (c.bytes.data.data(), c.bytes.size());

        EXPECT_EQ (contents.hasHeader, c.hasHeader);
        EXPECT_EQ (contents.version, c.version);
        EXPECT_EQ (contents.silentMode, c.silent);
        // Compares addresses, not contents: the blob is a view into the caller's bytes, so those
        // bytes must outlive it.
        EXPECT_EQ (contents.blob, c.bytes.data.data() + c.blobOffset);
        EXPECT_EQ (contents.blobSize, c.blobSize);
        // Guards the table itself, so that no case can expect a blob reaching past its own data.
        EXPECT_LE (c.blobOffset + c.blobSize, c.bytes.size());
        // Fatal because the next step dereferences the song whenever one is expected.
        ASSERT_EQ (contents.song != nullptr, c.hasSong);

        if (c.hasSong)
        {
            EXPECT_EQ (contents.song->getChildByName ("Step")->getStringAttribute ("preset"), "A");
        }
    }

    // A null pointer and a negative size both give an empty blob, even when the text behind the
    // pointer is the magic.
    EXPECT_EQ (PluginState::read (nullptr, 0).blobSize, 0);
    EXPECT_EQ (PluginState::read ("WVRK", -5).blobSize, 0);
}

TEST (PluginStateFormat, PresetElementsCarryTheBlobAsBase64AndRejectCorruptCounts)
{
    // The explicit length of 15 keeps the zero byte and the 0xff after it, which a string length
    // would cut off.
    const juce::MemoryBlock blob ("\x01\x02\x03 any bytes\x00\xff", 15);
    const auto element = PluginState::createPresetElement (blob);

    EXPECT_EQ (element->getTagName(), "KorvaneState");
    EXPECT_EQ (element->getNumAttributes(), 1);
    EXPECT_EQ (element->getStringAttribute ("stateData"), blob.toBase64Encoding());
    // JUCE's own base64 form begins with the decoded byte count and a dot, here 15, so the text is
    // not interchangeable with plain base64. The corrupt cases below attack that count.
    EXPECT_TRUE (element->getStringAttribute ("stateData").startsWith ("15."));

    juce::MemoryBlock read;
    ASSERT_TRUE (PluginState::readPresetBlob (*element, read));
    EXPECT_EQ (read, blob);

    // The tag name plays no part in reading a preset; only the stateData attribute counts.
    juce::XmlElement otherTag ("Anything");
    otherTag.setAttribute ("stateData", blob.toBase64Encoding());
    ASSERT_TRUE (PluginState::readPresetBlob (otherTag, read));
    EXPECT_EQ (read, blob);

    // Counts that would make the decoder allocate far more than the text holds, or wrap around.
    for (const auto* data : { "", "no dot", ".abc", "-5.abcd", "4294967295.ab", "2000000000.abcdef", "12345678901.a",
                              "4.ab", "1e3.abcd", " 3.abcd" })
    {
        juce::XmlElement bad ("KorvaneState");
        bad.setAttribute ("stateData", data);
        // A rejected element must leave the output block as it was, so a caller's previous data
        // survives a failure.
        juce::MemoryBlock untouched ("keep", 4);
        EXPECT_FALSE (PluginState::readPresetBlob (bad, untouched)) << data;
        EXPECT_EQ (untouched, juce::MemoryBlock ("keep", 4)) << data;
    }

    juce::XmlElement noData ("KorvaneState");
    EXPECT_FALSE (PluginState::readPresetBlob (noData, read));
}

//==============================================================================
TEST (PluginState, AStateReadBackRestoresTheDocumentSilentModeAndTheSongExactly)
{
    auto source = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    editDocument (source->getModel());
    source->setSilentMode (true);
    source->getSongEngine().addPresetStep ("Init");
    // Adding the same preset again lengthens the last step instead of creating a new one, so the
    // two calls are expected back as one "Init" step of 2 bars.
    source->getSongEngine().addPresetStep ("Init");
    // Quotes, an ampersand and angle brackets in a name have to survive being written to XML and
    // parsed again.
    source->getSongEngine().addPresetStep ("Drifter <&> \"x\"");

    const auto state = stateOf (*source);

    auto copy = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    restore (*copy, state);

    EXPECT_EQ (blobOf (copy->getModel()), blobOf (source->getModel()));
    EXPECT_EQ (copy->getModel().getPlaxels().size(), 4u);
    EXPECT_EQ (copy->getModel().getLoopStepsPerBar(), 8);
    EXPECT_TRUE (copy->getSilentMode().load());
    // Silent mode is held by the processor and by its engine, and a restore has to set both.
    EXPECT_TRUE (copy->getEngine().isSilentMode());
    expectSameSong (songOf (*copy), { { "Init", 2 }, { "Drifter <&> \"x\"", 1 } });
    // A restored song is loaded but does not start by itself.
    EXPECT_FALSE (copy->getSongEngine().playing);

    // Covers the plaxel ids as well: a restore into a fresh processor must bring them back
    // unchanged, or the bytes would differ.
    EXPECT_EQ (stateOf (*copy), state) << "a second write is byte-identical";

    // The restored voices reach the synth.
    EXPECT_FLOAT_EQ (copy->getSynth().getChannelParams (0).level, 0.3f);
}

TEST (PluginState, OldAndDamagedHeadersKeepTheDocumentLoadingAndTheSongSafe)
{
    auto source = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    editDocument (source->getModel());
    const auto blob = blobOf (source->getModel());
    const auto songText = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <Song><Step preset=\"B\" bars=\"4\"/></Song>";

    struct Case
    {
        const char* name;
        Bytes state;
        std::vector<core::SongStep> song;
        // True when the reader accepts the blob. Two cases with a wrong length still load, because
        // the cut length covers the blob and the reader tolerates the song text behind it.
        bool loads;
    };

    // The auto return type drops the reference that the chain yields, so the lambda returns a copy
    // and not a reference to the dead temporary.
    const auto header = [] (int version, std::int64_t length) { return Bytes().text ("WVRK").i32 (version).byte (0).i64 (length); };

    // In "length past the end" the song text and its zero byte are 80 bytes, so a length 100 above
    // the blob's size overshoots the data by 20. The length is then cut to the end and the song is
    // lost inside the blob.
    const Case cases[] = {
        { "version 1", Bytes (header (1, (std::int64_t) blob.getSize())).block (blob).text (songText).byte (0), {}, true },
        { "version 2", Bytes (header (2, (std::int64_t) blob.getSize())).block (blob).text (songText).byte (0), { { "B", 4 } }, true },
        { "song text that is no XML", Bytes (header (2, (std::int64_t) blob.getSize())).block (blob).text ("not XML at all"), {}, true },
        { "length past the end", Bytes (header (2, (std::int64_t) blob.getSize() + 100)).block (blob).text (songText).byte (0), {}, true },
        { "largest length", Bytes (header (2, std::numeric_limits<std::int64_t>::max())).block (blob), {}, true },
        { "negative length", Bytes (header (2, -1)).block (blob).text (songText).byte (0), {}, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto processor = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
        // Starts from the opposite of what each state asks for, silent mode on and another song
        // playing, so that the checks show the restore changed them.
        processor->setSilentMode (true);
        startSongOn (*processor, { "Old" });

        // Created after the setup, so that it holds only what the restore logs.
        CapturedLog log;
        restore (*processor, c.state);

        expectSameSong (songOf (*processor), c.song);
        EXPECT_FALSE (processor->getSongEngine().playing);
        EXPECT_FALSE (processor->getSilentMode().load());
        EXPECT_EQ (blobOf (processor->getModel()) == blob, c.loads);
        // The log must be empty exactly when the blob loads. The negative length gives an empty
        // blob, which the reader refuses with a message.
        EXPECT_EQ (log.lines.isEmpty(), c.loads) << log.lines.joinIntoString ("\n");
    }
}

// Eight bytes make a header with nothing after it. Silent mode and the song are applied from that
// header even though the empty blob then fails, so a failed load changes those two and leaves only
// the document as it was.
TEST (PluginState, AnEightByteStateTurnsSilentModeOffClearsTheSongAndFailsInTheReader)
{
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    editDocument (processor->getModel());
    const auto before = blobOf (processor->getModel());
    processor->setSilentMode (true);
    startSongOn (*processor, { "A", "B" });

    CapturedLog log;
    restore (*processor, Bytes().text ("WVRK").i32 (2));

    EXPECT_FALSE (processor->getSilentMode().load());
    EXPECT_FALSE (processor->getEngine().isSilentMode());
    EXPECT_TRUE (songOf (*processor).empty());
    EXPECT_EQ (processor->getSongEngine().command.load(), core::SongEngine::commandStop);
    EXPECT_EQ (blobOf (processor->getModel()), before);
    ASSERT_EQ (log.lines.size(), 1);
    EXPECT_EQ (log.lines[0], "StateManager: Invalid input data (null or too small)");
}

// Without the magic at the front there is no header to take silent mode or a song from, so the
// restore touches the document alone.
TEST (PluginState, ABareBlobLoadsTheDocumentAndLeavesSilentModeAndTheSongAsTheyWere)
{
    auto source = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    editDocument (source->getModel());
    const auto blob = blobOf (source->getModel());

    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    processor->setSilentMode (true);
    startSongOn (*processor, { "A", "B" });

    restore (*processor, blob);

    EXPECT_EQ (blobOf (processor->getModel()), blob);
    EXPECT_TRUE (processor->getSilentMode().load());
    EXPECT_TRUE (processor->getSongEngine().playing);
    expectSameSong (songOf (*processor), { { "A", 1 }, { "B", 1 } });
    // Still the command that startSongOn set; a restore that stopped or restarted the song would
    // have replaced it.
    EXPECT_EQ (processor->getSongEngine().command.load(), core::SongEngine::commandStartRunning);
}

TEST (PluginState, AStateSetOnAnotherThreadIsInForceWhenTheCallReturns)
{
    auto source = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    editDocument (source->getModel());
    source->getSongEngine().addPresetStep ("A");
    const auto state = stateOf (*source);

    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    prepare (*processor, 48000.0, 512);

    struct Listener : public juce::ChangeListener
    {
        // Runs on the message thread, so the count is a plain int that is read only after the
        // messages have been pumped.
        void changeListenerCallback (juce::ChangeBroadcaster*) override { ++messages; }
        int messages = 0;
    } listener;

    processor->getModel().addChangeListener (&listener);

    // The audio thread's reads are taken on the host's thread as soon as the call returns.
    float levelAtReturn = 0.0f;
    callFromHostThread ([&]
    {
        restore (*processor, state);
        TestBlock block (512);
        // One block is processed straight after the restore, with no message pumped in this
        // lambda, so the new level must not depend on a later message.
        processor->processBlock (block.audio, block.midi);
        levelAtReturn = processor->getSynth().getChannelParams (0).level;
    });

    EXPECT_FLOAT_EQ (levelAtReturn, 0.3f);
    EXPECT_EQ (blobOf (processor->getModel()), blobOf (source->getModel()));
    expectSameSong (songOf (*processor), { { "A", 1 } });
    EXPECT_EQ (stateOf (*processor), state);

    // The views hear of it on the message thread.
    pumpMessages();
    // At least one and not an exact number, because JUCE merges change messages that are sent
    // before delivery.
    EXPECT_GE (listener.messages, 1);
    // The listener is destroyed before the processor, being declared later, so it has to be taken
    // off the model first.
    processor->getModel().removeChangeListener (&listener);
}

TEST (PluginState, AHostThreadRestoresWhileTheAudioThreadPlaysAndTheMessageThreadListens)
{
    // Two documents with songs, set and saved in turns from a host's thread while the audio
    // thread plays and the message thread hears the changes and reads the document and the
    // song as a view would. Built with ThreadSanitizer, any unguarded access shows here.
    juce::MemoryBlock states[2];

    for (int d = 0; d < 2; ++d)
    {
        auto author = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
        // The two documents differ in voice level, 0.2 for the first and 0.6 for the second, and
        // in the song's preset name, which tells at the end which one is in force.
        editDocument (author->getModel(), 0.2f + 0.4f * (float) d);
        author->getSongEngine().addPresetStep (d == 0 ? "A" : "B");
        states[d] = stateOf (*author);
    }

    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    FakePlayHead head;
    head.set (true, 120.0, 0.0);
    processor->setPlayHead (&head);
    prepare (*processor, 48000.0, 256);

    struct Listener : public juce::ChangeListener
    {
        explicit Listener (KorvaneAudioProcessor& p) : processor (p) {}

        void changeListenerCallback (juce::ChangeBroadcaster*) override
        {
            auto& model = processor.getModel();
            (void) model.takeDirtyBits();
            // Held while both the plaxels and the song are read, as the host thread may be
            // replacing them at that moment.
            const Korvane::ScopedSpinLock held (model.getSpinLock());
            // Keeps the largest count seen, since a callback may also meet the document at another
            // moment than after a complete restore.
            plaxelsSeen = std::max (plaxelsSeen, model.getPlaxels().size());
            stepsSeen = processor.getSongEngine().toXml()->getNumChildElements();
        }

        KorvaneAudioProcessor& processor;
        size_t plaxelsSeen = 0;
        int stepsSeen = 0;
    } listener { *processor };

    processor->getModel().addChangeListener (&listener);

    std::atomic<bool> hostDone { false }, stop { false };

    std::thread audio ([&]
    {
        TestBlock block (256);
        // The play head is read on this thread only.
        for (int i = 0; ! stop.load(); ++i)
        {
            processor->processBlock (block.audio, block.midi);
            // At 120 beats per minute two beats pass per second, so a block of 256 samples at
            // 48000 Hz moves the position on by about 0.0107 beats.
            head.set (true, 120.0, i * 256 * 2.0 / 48000.0);
        }
    });

    std::thread host ([&]
    {
        for (int round = 0; round < 200; ++round)
        {
            // Rounds run from 0 to 199, so the last one uses states[1], the document with level
            // 0.6 and preset "B" that the checks below expect.
            restore (*processor, states[round % 2]);
            (void) stateOf (*processor);
        }

        hostDone.store (true);
    });

    // The message thread has to keep pumping while the host works. A save on another thread waits
    // for it to be between messages, so joining at once would leave both threads waiting for each
    // other.
    while (! hostDone.load())
        pumpMessages (5);

    host.join();
    // Set only after the host thread has ended, so that audio runs through all 200 restores.
    stop.store (true);
    audio.join();
    pumpMessages();

    processor->getModel().removeChangeListener (&listener);
    // The play head is a local declared after the processor and dies first, so the processor must
    // let go of its pointer.
    processor->setPlayHead (nullptr);

    // The last state set is the one in force (with fresh plaxel ids, so not byte for byte).
    EXPECT_FLOAT_EQ (processor->getModel().getSharedVoice().level, 0.6f);
    expectSameSong (songOf (*processor), { { "B", 1 } });
    EXPECT_EQ (listener.plaxelsSeen, 4u);
    EXPECT_EQ (listener.stepsSeen, 1);
}

TEST (PluginState, ASaveOnAnotherThreadWaitsUntilTheMessageThreadIsBetweenMessages)
{
    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    std::atomic<bool> saved { false };
    // Written by the host thread and compared only after join, which makes the plain block fine to
    // read here.
    juce::MemoryBlock hostState;
    std::thread host ([&]
    {
        processor->getStateInformation (hostState);
        saved.store (true);
    });

    // This message thread edits as a view does, without returning to its message loop: the
    // host's save cannot read the document before the edit is whole, however long it takes.
    editDocument (processor->getModel());
    // Time for a save that did not wait to end; one that waits cannot end, however long this is.
    juce::Thread::sleep (20);
    EXPECT_FALSE (saved.load());

    // A save that never comes ends the program at the thread's destruction, rather than hang.
    ASSERT_TRUE (pumpMessagesUntil ([&saved] { return saved.load(); }));
    host.join();
    // Equal to a save made after the edit, which shows that the host's save holds the whole edit
    // and not a part of it.
    EXPECT_EQ (hostState, stateOf (*processor));
}

//==============================================================================
TEST (PluginState, PresetElementsCaptureAndApplyTheDocument)
{
    auto source = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    editDocument (source->getModel(), 0.45f);
    // A preset carries the document alone; the attribute is the same blob that blobOf gives, in
    // JUCE's base64 form.
    const auto preset = source->capturePresetXml();

    ASSERT_NE (preset, nullptr);
    EXPECT_EQ (preset->getTagName(), "KorvaneState");
    EXPECT_EQ (preset->getStringAttribute ("stateData"), blobOf (source->getModel()).toBase64Encoding());

    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    processor->applyPresetXml (*preset);

    EXPECT_EQ (blobOf (processor->getModel()), blobOf (source->getModel()));
    EXPECT_FLOAT_EQ (processor->getSynth().getChannelParams (0).level, 0.45f);

    // An element without usable data changes nothing.
    const auto before = blobOf (processor->getModel());

    // The null pointer stands for an element with no stateData attribute at all; the others have
    // one whose count is missing, negative or too large for its text.
    for (const auto* data : { (const char*) nullptr, "", "-1.abcd", "99999999.ab" })
    {
        juce::XmlElement element ("KorvaneState");

        if (data != nullptr)
            element.setAttribute ("stateData", data);

        CapturedLog log;
        processor->applyPresetXml (element);
        EXPECT_EQ (blobOf (processor->getModel()), before) << (data != nullptr ? data : "no attribute");
        // Bad preset data is dropped without a message, unlike an empty blob in a state, which the
        // reader logs.
        EXPECT_TRUE (log.lines.isEmpty());
    }
}

TEST (PluginState, APresetChosenByHandStopsTheSongButTheSongsOwnLoadsDoNot)
{
    auto presetSource = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    editDocument (presetSource->getModel());
    const auto presetBlob = blobOf (presetSource->getModel());

    auto processor = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
    addPreset (*processor, "A", presetSource->capturePresetXml());
    // This preset exists but has no stateData, while the name "Gone" used below is in the song and
    // not in the manager. The two cases behave differently.
    addPreset (*processor, "Empty", std::make_unique<juce::XmlElement> ("KorvaneState"));

    auto& song = processor->getSongEngine();
    auto& presets = processor->getPresetManager();
    startSongOn (*processor, { "A", "Empty", "Gone" });

    // The song lands its steps through its landing callback.
    song.landingCallback ("A", 8.0);
    EXPECT_TRUE (song.playing);
    EXPECT_EQ (blobOf (processor->getModel()), presetBlob);
    EXPECT_EQ (presets.currentIndex, presets.indexOfName ("A"));
    // Counts presets loaded on the song's behalf. It stays at 1 when "Gone" lands below, because
    // nothing was found to load.
    EXPECT_EQ (processor->getSongPresetLoads().load(), 1);

    song.landingCallback ("Gone", 16.0);
    EXPECT_TRUE (song.playing);
    EXPECT_EQ (blobOf (processor->getModel()), presetBlob) << "a missing preset only restarts the lanes";
    EXPECT_EQ (processor->getSongPresetLoads().load(), 1);

    // By hand, even a preset without data ends the song.
    presets.loadByName ("Empty");
    // The stop comes from choosing the preset and not from its data, as "Empty" leaves the
    // document alone.
    EXPECT_FALSE (song.playing);
    EXPECT_FALSE (song.awaitingFirstBar.load());
    EXPECT_EQ (song.command.load(), core::SongEngine::commandStop);
    EXPECT_EQ (blobOf (processor->getModel()), presetBlob);
    EXPECT_EQ (presets.currentIndex, presets.indexOfName ("Empty"));
    // Stopping keeps the steps, so the same song can be started again.
    EXPECT_EQ (song.steps.size(), 3u);

    presets.loadByName ("missing");
    // An unknown name leaves the selection where it was.
    EXPECT_EQ (presets.currentIndex, presets.indexOfName ("Empty"));
}

TEST (PresetManager, FindsPresetsByTheirExactNameAndAppliesThemThroughTheHook)
{
    core::PresetManager manager ("Korvane", "KorvaneState");
    manager.presets.push_back ({ "Init", std::make_unique<juce::XmlElement> ("KorvaneState") });
    manager.presets.push_back ({ "init", std::make_unique<juce::XmlElement> ("Lower") });
    // A second "Init", which a lookup by name never reaches: the first match wins, so the tag
    // "Second" must not appear among the applied ones.
    manager.presets.push_back ({ "Init", std::make_unique<juce::XmlElement> ("Second") });
    manager.presets.push_back ({ "No element", nullptr });

    EXPECT_EQ (manager.indexOfName ("Init"), 0);
    // Case matters: "init" finds its own entry at 1 and "INIT" finds nothing.
    EXPECT_EQ (manager.indexOfName ("init"), 1);
    EXPECT_EQ (manager.indexOfName ("INIT"), -1);
    EXPECT_EQ (manager.indexOfName ({}), -1);

    // Without hooks a load only moves the selection.
    manager.loadByName ("init");
    EXPECT_EQ (manager.currentIndex, 1);

    juce::StringArray applied;
    manager.setHooks ([] { return std::make_unique<juce::XmlElement> ("Captured"); },
                      [&] (const juce::XmlElement& element) { applied.add (element.getTagName()); });

    manager.loadByName ("Init");
    manager.loadByName ("init");
    manager.loadByName ("No element");
    manager.loadByName ("nothing");

    // "No element" selects entry 3 but has nothing to hand to the hook, and "nothing" neither
    // applies nor selects. That leaves two tags applied and the selection at 3.
    EXPECT_EQ (applied, juce::StringArray ({ "KorvaneState", "Lower" }));
    EXPECT_EQ (manager.currentIndex, 3);
}

TEST (PluginStateDeathTest, TheDiagnosticSongPlaysInOfflineRenderingAndLogsItsLandings)
{
    // In this style the child starts the test program anew and runs only this test, so an
    // environment value read once per process has not been read yet.
    GTEST_FLAG_SET (death_test_style, "threadsafe");

    // Runs in a fresh process, so that the switch is read with this value. The processors end
    // (and join their threads) before the process exits.
    const auto playsTheDiagnosticSong = []
    {
        ::setenv ("HX_PLAXELS_TEST_SONG", "A:2, B", 1);

        FakePlayHead head;
        TestBlock block (512);

        auto realtime = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
        // At this rate and 120 beats per minute a beat is 32768 samples, so a block of 512 is
        // exactly 1/64 beat and the positions i / 64.0 carry no rounding.
        prepare (*realtime, 65536.0, 512);
        realtime->setPlayHead (&head);
        head.set (true, 120.0, 0.0);
        realtime->processBlock (block.audio, block.midi);
        // The same variable is set here, but a processor that has not been switched to offline
        // rendering builds no song from it.
        const bool realtimeIgnoresIt = realtime->getSongEngine().steps.empty();

        auto offline = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
        auto presetSource = makeProcessor (juce::AudioProcessor::wrapperType_VST3);
        editDocument (presetSource->getModel());
        addPreset (*offline, "A", presetSource->capturePresetXml());
        // Set before prepare, so the processor is already offline when it is prepared.
        offline->setNonRealtime (true);
        prepare (*offline, 65536.0, 512);
        offline->setPlayHead (&head);

        ::testing::internal::CaptureStdout();

        // Thirteen beats of 64 blocks each. The song lasts 3 bars of 4 beats, so this goes one
        // beat past its end and sees "A" come round again at beat 12.
        for (int i = 0; i < 64 * 13; ++i)
        {
            head.set (true, 120.0, i / 64.0);
            offline->processBlock (block.audio, block.midi);
            // Called by hand after each block because this loop never returns to a message loop
            // that would deliver the update.
            offline->getSongEngine().handleAsyncUpdate();
        }

        const auto printed = ::testing::internal::GetCapturedStdout();
        const auto& steps = offline->getSongEngine().steps;
        const bool songBuilt = steps.size() == 2 && steps[0].preset == "A" && steps[0].bars == 2
                               && steps[1].preset == "B" && steps[1].bars == 1;
        // The second landing is reported one block after its line: 12 + 1/64 is 12.015625, printed
        // as 12.0156. Nothing is printed for "B", for which no preset was added.
        const bool logged = printed == "song: A line nan landed at beat 0\n"
                                       "song: A line 12 landed at beat 12.0156\n";

        // Sent to stderr, which the death test shows when the child ends with the wrong code.
        if (! logged)
            std::cerr << printed;

        // The four plaxels come from editDocument through preset "A", so the landing loaded the
        // preset and did not merely log it.
        const bool presetLoaded = offline->getModel().getPlaxels().size() == 4;
        return realtimeIgnoresIt && songBuilt && logged && presetLoaded;
    };

    // One exit code stands for four checks, and the child ends with 1 if any of them fails.
    EXPECT_EXIT (std::exit (playsTheDiagnosticSong() ? 0 : 1), ::testing::ExitedWithCode (0), "");
}
