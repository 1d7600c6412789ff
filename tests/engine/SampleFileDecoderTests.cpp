/*
 * Feeds written and deliberately damaged files to the sample decoder, and checks the loop naming,
 * tempo and slicing built around it. Each decoder test makes a DecoderRig, creates its folder,
 * writes files into it and decodes them with the rig's format manager. A failed decode is reported
 * as a text in failure, with no exception reaching the caller, and a good one leaves that text
 * empty. The tempo and name tests work on strings and numbers alone.
 */
#include <gtest/gtest.h>

#include "engine/samples/KitLoopDecoder.h"
#include "engine/samples/LoopName.h"
#include "engine/samples/SampleFileDecoder.h"
#include "support/AllocationCounter.h"
#include "support/LoopFixtures.h"

#include <sys/stat.h>

using core::dsp::decodeSampleFile;
using plaxels::test::writeRawWav;

namespace
{
// Values stay between 0.05 and 0.45, so the tone never touches zero or clips, and each channel is
// shifted by one radian, so swapped channels or frames give a different value.
float steadyTone (int channel, int i)
{
    return 0.25f + 0.2f * (float) std::sin (0.05 * i + channel);
}

struct DecoderRig
{
    DecoderRig() { formats.registerBasicFormats(); }

    juce::File file (const juce::String& name) const { return folder.getFile().getChildFile (name); }

    // This only supplies a unique path. The directory does not exist until a test calls
    // createDirectory on it, which has to come before any file is written.
    juce::TemporaryFile folder { "decoder" };
    juce::AudioFormatManager formats;
};
}

TEST (SampleFileDecoder, HostileFilesFailWithTheirReasonAndNeverBlock)
{
    DecoderRig rig;
    ASSERT_TRUE (rig.folder.getFile().createDirectory());

    rig.file ("x.wav").replaceWithText ("this is not audio at all");
    rig.file ("empty.wav").create();
    // Opening a FIFO for reading normally waits until somebody writes to it, so the decoder has to
    // refuse it by its file type before opening it, or this test would hang.
    ASSERT_EQ (::mkfifo (rig.file ("loop.wav").getFullPathName().toRawUTF8(), 0600), 0);
    rig.file ("folder.wav").createDirectory();
    writeRawWav (rig.file ("fast.wav"), 10000000, 1, 1000, 1000, steadyTone);
    writeRawWav (rig.file ("slow.wav"), 500, 1, 1000, 1000, steadyTone);
    // The last two numbers are the frames written and the frames the header claims. Here the
    // header promises 10^12 frames and none follow, so a decoder that sized its buffer from the
    // header would ask for terabytes.
    writeRawWav (rig.file ("hollow.wav"), 44100, 2, 0, 1000000000000, steadyTone);
    // One frame counts as no audio; the two frames of short.wav in the next test are enough to
    // decode.
    writeRawWav (rig.file ("single.wav"), 44100, 1, 1, 1, steadyTone);
    // Frames wider than JUCE's read buffer, which its reader would never get past.
    writeRawWav (rig.file ("wide.wav"), 44100, 3000, 10, 10, steadyTone);

    struct Case
    {
        const char* name;
        const char* reason;
    };

    for (const auto& c : { Case { "x.wav", "not an audio file" }, Case { "empty.wav", "not an audio file" },
                           Case { "loop.wav", "not a regular file" }, Case { "folder.wav", "not a regular file" },
                           Case { "missing.wav", "file not found" }, Case { "fast.wav", "unsupported sample rate" },
                           Case { "slow.wav", "unsupported sample rate" }, Case { "hollow.wav", "no audio data" },
                           Case { "single.wav", "no audio data" }, Case { "wide.wav", "unsupported sample format" } })
    {
        const auto decoded = decodeSampleFile (rig.formats, rig.file (c.name), 120.0, 2);
        EXPECT_EQ (decoded.failure, c.reason) << c.name;
        EXPECT_EQ (decoded.audio.getNumSamples(), 0) << c.name;
    }
}

TEST (SampleFileDecoder, ReadsNoMoreThanTheDataTheLimitsAndTheChannelsAllow)
{
    DecoderRig rig;
    ASSERT_TRUE (rig.folder.getFile().createDirectory());

    // Three seconds of data under a header that claims 10^12 frames.
    writeRawWav (rig.file ("liar.wav"), 8000, 2, 24000, 1000000000000, steadyTone);
    writeRawWav (rig.file ("long.wav"), 8000, 1, 180 * 8000, 180 * 8000, steadyTone);
    writeRawWav (rig.file ("three.wav"), 48000, 3, 4800, 4800, steadyTone);
    writeRawWav (rig.file ("short.wav"), 96000, 1, 2, 2, steadyTone);

    struct Case
    {
        const char* name;
        double seconds;
        int maxChannels;
        int frames;
        int channels;
        double rate;
    };

    // The frame count is the smaller of the data present and the time limit: long.wav holds 180 s,
    // so 120 s at 8000 Hz gives 960000 frames and 60 s gives 480000. The channel limit only cuts:
    // three.wav yields 2 channels under a limit of 2 and keeps its 3 under a limit of 8.
    for (const auto& c : { Case { "liar.wav", 120.0, 2, 24000, 2, 8000.0 }, Case { "long.wav", 120.0, 2, 120 * 8000, 1, 8000.0 },
                           Case { "long.wav", 60.0, 8, 60 * 8000, 1, 8000.0 }, Case { "three.wav", 120.0, 2, 4800, 2, 48000.0 },
                           Case { "three.wav", 60.0, 8, 4800, 3, 48000.0 }, Case { "short.wav", 120.0, 2, 2, 1, 96000.0 } })
    {
        const auto decoded = decodeSampleFile (rig.formats, rig.file (c.name), c.seconds, c.maxChannels);
        ASSERT_EQ (decoded.failure, "") << c.name;
        EXPECT_EQ (decoded.audio.getNumSamples(), c.frames) << c.name;
        EXPECT_EQ (decoded.audio.getNumChannels(), c.channels) << c.name;
        EXPECT_EQ (decoded.sampleRate, c.rate) << c.name;
        // The last frame of the last channel is the one that goes wrong if the read stops early or
        // the channels are mixed up.
        EXPECT_NEAR (decoded.audio.getSample (c.channels - 1, c.frames - 1), steadyTone (c.channels - 1, c.frames - 1), 1.0e-4f) << c.name;
    }
}

TEST (SampleFileDecoder, AnAllocationThatFailsIsAFailedLoad)
{
    if (! plaxels::test::allocationCountingAvailable())
        GTEST_SKIP() << "no allocation limit in this build";

    DecoderRig rig;
    ASSERT_TRUE (rig.folder.getFile().createDirectory());
    writeRawWav (rig.file ("long.wav"), 8000, 2, 60 * 8000, 60 * 8000, steadyTone);

    core::dsp::DecodedAudio decoded;
    core::dsp::DecodedKitLoop kitLoop;

    {
        // The file holds 60 s at 8000 Hz in two channels, 960000 samples or about 3.8 MB as
        // floats, well above this limit. The results are declared outside the block so that the
        // checks, which may allocate themselves, run after the limit has ended.
        const plaxels::test::AllocationLimit limit (1 << 20);
        decoded = decodeSampleFile (rig.formats, rig.file ("long.wav"), 120.0, 2);
        kitLoop = core::dsp::decodeKitLoop (rig.formats, rig.file ("long.wav"), 0, 0.5f);
    }

    EXPECT_EQ (decoded.failure, "not enough memory");
    EXPECT_EQ (kitLoop.failure, "not enough memory");
    // Even a failed load returns a loop object with loaded set to false, so callers can read it
    // without a null check.
    ASSERT_NE (kitLoop.loop, nullptr);
    EXPECT_FALSE (kitLoop.loop->loaded);
}

TEST (KitLoopDecoder, ALoopIsNamedSlicedAndDrawn)
{
    DecoderRig rig;
    ASSERT_TRUE (rig.folder.getFile().createDirectory());
    writeRawWav (rig.file ("Funk_Loop_128.v2.wav"), 44100, 1, 44100, 44100, steadyTone);

    // A slice count of 16 cuts the loop into equal parts, while 0, used below, asks for slices at
    // the detected onsets.
    const auto equal = core::dsp::decodeKitLoop (rig.formats, rig.file ("Funk_Loop_128.v2.wav"), 16, 0.5f);
    ASSERT_TRUE (equal.loop->loaded);
    EXPECT_EQ (equal.loop->name, "Funk_Loop_128.v2");
    EXPECT_EQ (equal.loop->path, rig.file ("Funk_Loop_128.v2.wav").getFullPathName());
    EXPECT_EQ (equal.loop->slices.size(), 16u);
    // 1025 buckets of 43 cover 44075 of the 44100 samples, and the remaining 25 need one more
    // bucket.
    EXPECT_EQ (equal.loop->overviewMax.size(), 1026u) << "buckets of 43 samples";

    const auto transients = core::dsp::decodeKitLoop (rig.formats, rig.file ("Funk_Loop_128.v2.wav"), 0, 0.5f);
    ASSERT_EQ (transients.loop->slices.size(), 1u) << "a steady tone has no onset";
    EXPECT_EQ (transients.loop->slices[0].end, 44100);

    const auto missing = core::dsp::decodeKitLoop (rig.formats, rig.file ("none.wav"), 0, 0.5f);
    EXPECT_FALSE (missing.loop->loaded);
    EXPECT_EQ (missing.failure, "file not found");
}

TEST (LoopName, NamesLoseTheirFolderAtEitherSeparatorAndTheirExtension)
{
    EXPECT_EQ (Korvane::loopNameFromPath ("C:\\Loops\\Funk_Loop_128.wav"), "Funk_Loop_128");
    EXPECT_EQ (Korvane::loopNameFromPath ("/home/me/loops/break.v2.flac"), "break.v2");
    EXPECT_EQ (Korvane::loopNameFromPath ("D:\\mixed/dir\\name"), "name");
    EXPECT_EQ (Korvane::loopNameFromPath ("plain"), "plain");
}

TEST (LoopName, TheTempoComesFromAnAllDigitWordOrFromTheLoopsLength)
{
    struct Case
    {
        const char* name;
        double seconds;
        double reference;
        float tempo;
    };

    // A word made only of digits gives the tempo if its value is usable; "128bpm" is no such word
    // and 300 is refused. Otherwise the length decides: 3 s at the reference of 120 is 6 beats,
    // taken as 8, and 8 beats in 3 s is 160. Likewise 100 s is 200 beats, taken as 256, which
    // gives 153.6. A reference of 0 acts like 120 here, and a result of 0 means that no tempo was
    // found.
    for (const auto& c : { Case { "Funk_Loop_128", 3.0, 120.0, 128.0f }, Case { "Break-128bpm", 2.0, 120.0, 120.0f },
                           Case { "loop 300", 3.0, 120.0, 160.0f }, Case { "loop 0090", 3.0, 120.0, 90.0f },
                           Case { "x 99999999999999999990", 2.0, 120.0, 120.0f }, Case { "plain", 3.0, 120.0, 160.0f },
                           Case { "plain", 2.0, 0.0, 120.0f }, Case { "plain", 0.0, 120.0, 0.0f },
                           Case { "plain", 100.0, 120.0, 153.6f }, Case { "plain", 0.5, 120.0, 0.0f },
                           Case { "60.220", 2.0, 120.0, 60.0f } })
    {
        EXPECT_NEAR (Korvane::tempoFromLoopName (c.seconds, c.reference, c.name), c.tempo, 1.0e-3f) << c.name << " " << c.seconds;
    }
}

TEST (SampleFileDecoder, SamplesThatAreNoNumbersReadAsSilence)
{
    DecoderRig rig;
    ASSERT_TRUE (rig.folder.getFile().createDirectory());
    const auto file = rig.file ("float.wav");

    juce::AudioBuffer<float> audio (1, 100);
    audio.clear();
    audio.setSample (0, 10, std::numeric_limits<float>::quiet_NaN());
    audio.setSample (0, 11, std::numeric_limits<float>::infinity());
    audio.setSample (0, 12, 0.75f);

    {
        juce::WavAudioFormat wav;
        // At 32 bits the WAV writer stores floats, the only way to get NaN and infinity into the
        // file. The writer owns the stream, and the block destroys it so that the file is complete
        // before it is decoded.
        std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (new juce::FileOutputStream (file), 44100.0, 1, 32, {}, 0));
        ASSERT_NE (writer, nullptr);
        ASSERT_TRUE (writer->writeFromAudioSampleBuffer (audio, 0, 100));
    }

    const auto decoded = decodeSampleFile (rig.formats, file, 120.0, 2);
    ASSERT_EQ (decoded.failure, "");
    EXPECT_EQ (decoded.audio.getSample (0, 10), 0.0f);
    EXPECT_EQ (decoded.audio.getSample (0, 11), 0.0f);
    EXPECT_EQ (decoded.audio.getSample (0, 12), 0.75f);
}
