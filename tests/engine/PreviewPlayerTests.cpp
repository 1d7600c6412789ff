/*
 * Plays small generated WAV files through a PreviewPlayer and compares the rendered samples with
 * the values the files were made from: pitch and length, the fade after a stop, the spread over
 * channels, and what a failed or repeated load does. Each test has its own PreviewRig, which holds
 * the folder, the formats and the player. After a load, renderChannel pulls blocks until the
 * audition ends or enough samples have come, so every call moves the audition on.
 */
#include <gtest/gtest.h>

#include "engine/samples/PreviewPlayer.h"
#include "support/AllocationCounter.h"
#include "support/LoopFixtures.h"
#include "support/Spectrum.h"

#include <cmath>
#include <sys/stat.h>

using Korvane::PreviewPlayer;

namespace
{
struct PreviewRig
{
    PreviewRig() { folder.getFile().createDirectory(); formats.registerBasicFormats(); }

    juce::File wav (const juce::String& name, std::uint32_t rate, int channels, int frames, const std::function<float (int, int)>& at)
    {
        const auto file = folder.getFile().getChildFile (name);
        plaxels::test::writeRawWav (file, rate, channels, frames, frames, at);
        return file;
    }

    /** Renders blocks of 512 until the audition ends or limit samples have passed. */
    std::vector<float> renderChannel (int channel, int limit, int outputChannels = 2)
    {
        std::vector<float> out;
        juce::AudioBuffer<float> block (outputChannels, 512);

        // The limit is checked only between blocks, so the result is a whole number of blocks: a
        // limit of 100000 can yield 100352 samples. When nothing plays it is empty.
        while ((int) out.size() < limit && player.isPlaying())
        {
            block.clear();
            player.render (block, 512);

            for (int i = 0; i < 512; ++i)
                out.push_back (block.getSample (channel, i));
        }

        return out;
    }

    juce::TemporaryFile folder { "preview" };
    juce::AudioFormatManager formats;
    PreviewPlayer player;
};

// Counts up to the last sample that is not exactly zero, so zeros inside the sound count and
// trailing ones do not: 0, 0.5, 0, 0.2, 0 gives 4. Silent or empty input gives 0.
int soundingLength (const std::vector<float>& samples)
{
    for (auto i = (int) samples.size() - 1; i >= 0; --i)
        if (samples[(size_t) i] != 0.0f)
            return i + 1;

    return 0;
}
}

TEST (PreviewPlayer, AFileKeepsItsPitchAndLengthAtAnotherHostRate)
{
    PreviewRig rig;
    const auto file = rig.wav ("tone.wav", 48000, 1, 48000, [] (int, int i)
    {
        // The offset of 0.1 keeps the sine's zero crossings from being zero samples, which
        // soundingLength would drop at the end.
        return 0.1f + 0.5f * (float) std::sin (2.0 * juce::MathConstants<double>::pi * 1000.0 * i / 48000.0);
    });
    rig.player.hostSampleRate = 44100.0;

    ASSERT_TRUE (rig.player.load (file, rig.formats));
    EXPECT_EQ (rig.player.playingFile(), file);

    // Played without conversion, the 48000 frames would last 48000 samples and the tone would drop
    // to 918.75 Hz.
    const auto left = rig.renderChannel (0, 100000);
    EXPECT_NEAR (soundingLength (left), 44100, 1) << "a second of file lasts a second";
    EXPECT_NEAR (plaxels::test::strongestFrequency (left, 10000, 13, 44100.0, 200.0, 5000.0), 1000.0, 2.0);
    EXPECT_FALSE (rig.player.isPlaying());
    EXPECT_EQ (rig.player.playingFile(), juce::File());
}

TEST (PreviewPlayer, StoppingFadesTheAuditionOutWithin6905Samples)
{
    PreviewRig rig;
    // Five seconds are 220500 samples, more than the 100000 rendered after the stop, so the file's
    // own end cannot pass for the fade's.
    const auto file = rig.wav ("long.wav", 44100, 2, 44100 * 5, [] (int, int) { return 0.5f; });
    ASSERT_TRUE (rig.player.load (file, rig.formats));
    rig.renderChannel (0, 1024);

    rig.player.stop();
    const auto fading = rig.renderChannel (1, 100000);

    EXPECT_LE (soundingLength (fading), 6905);
    EXPECT_GE (soundingLength (fading), 6900);
    EXPECT_LT (fading[100], 0.5f);
    EXPECT_FALSE (rig.player.isPlaying());
}

TEST (PreviewPlayer, AMonoFileSoundsOnEveryOutputChannel)
{
    PreviewRig rig;
    const auto file = rig.wav ("mono.wav", 44100, 1, 4410, [] (int, int) { return 0.5f; });

    for (int channel = 0; channel < 3; ++channel)
    {
        // renderChannel uses up the audition and returns one channel, so each channel needs a load
        // of its own.
        ASSERT_TRUE (rig.player.load (file, rig.formats));
        const auto out = rig.renderChannel (channel, 8192, 3);
        EXPECT_NEAR (out[100], 0.5f, 1.0e-3f) << channel;
    }
}

TEST (PreviewPlayer, AFileThatCannotBeReadChangesNothingAndRenderingNeverAllocates)
{
    PreviewRig rig;
    const auto good = rig.wav ("good.wav", 44100, 2, 44100, [] (int c, int) { return c == 0 ? 0.5f : -0.5f; });
    ASSERT_TRUE (rig.player.load (good, rig.formats));

    // Opening a pipe for reading blocks while it has no writer, so a load that simply opened it
    // would hang here.
    const auto pipe = rig.folder.getFile().getChildFile ("pipe.wav");
    ASSERT_EQ (::mkfifo (pipe.getFullPathName().toRawUTF8(), 0600), 0);
    rig.folder.getFile().getChildFile ("text.wav").replaceWithText ("no audio");

    for (const auto& bad : { pipe, rig.folder.getFile().getChildFile ("text.wav"), rig.folder.getFile().getChildFile ("gone.wav") })
        EXPECT_FALSE (rig.player.load (bad, rig.formats)) << bad.getFileName();

    EXPECT_EQ (rig.player.playingFile(), good);

    juce::AudioBuffer<float> block (2, 512);
    block.clear();
    // Opened after the buffer is allocated, so that only render is counted.
    const plaxels::test::AllocationScope scope;
    rig.player.render (block, 512);

    if (plaxels::test::allocationCountingAvailable())
    {
        EXPECT_EQ (scope.count(), 0);
    }

    EXPECT_NEAR (block.getSample (1, 10), -0.5f, 1.0e-3f);
}

TEST (PreviewPlayer, ALoadWhilePlayingOrFadingStartsTheNewFileFromItsStartAtFullGain)
{
    PreviewRig rig;
    const auto first = rig.wav ("first.wav", 44100, 1, 44100, [] (int, int) { return 0.5f; });
    // The ramp rises by 0.005 a frame, so starting even one frame off misses by fifty times the
    // tolerance.
    const auto second = rig.wav ("second.wav", 44100, 1, 44100, [] (int, int i) { return (float) (i % 100) / 200.0f; });

    for (const auto fading : { false, true })
    {
        ASSERT_TRUE (rig.player.load (first, rig.formats));
        rig.renderChannel (0, 2048);

        if (fading)
        {
            rig.player.stop();
            // Far shorter than the fade of about 6900 samples, so the next load comes in the
            // middle of it.
            rig.renderChannel (0, 1024);
        }

        ASSERT_TRUE (rig.player.load (second, rig.formats));
        EXPECT_EQ (rig.player.playingFile(), second);
        const auto out = rig.renderChannel (0, 512);

        for (int i = 0; i < 512; ++i)
            ASSERT_NEAR (out[(size_t) i], (float) (i % 100) / 200.0f, 1.0e-4f) << "fading " << fading << ", sample " << i;
    }
}
