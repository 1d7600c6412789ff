#pragma once

#include "support/HostShot.h"

#include <juce_audio_formats/juce_audio_formats.h>

#include <cmath>
#include <vector>

namespace plaxels::uitest
{
/** The rate of the editor page's 'play' and 'blocks' steps. */
constexpr double hostAudioRate = 65536.0;

/** What a host run that wrote the audio of its blocks left: the run and the left channel. */
struct AudioRun
{
    HostRun run;
    std::vector<float> left;

    /** The RMS of the left channel from one time to another, in seconds. */
    double rms (double fromSeconds, double toSeconds) const
    {
        const auto from = (size_t) juce::jlimit (0.0, (double) left.size(), fromSeconds * hostAudioRate);
        const auto to = (size_t) juce::jlimit (0.0, (double) left.size(), toSeconds * hostAudioRate);
        double sum = 0.0;

        for (auto i = from; i < to; ++i)
            sum += (double) left[i] * left[i];

        return to > from ? std::sqrt (sum / (double) (to - from)) : 0.0;
    }

    /** The MIDI lines the page reported. */
    juce::StringArray midi() const
    {
        juce::StringArray lines;

        for (const auto& line : run.lines)
            if (line.startsWith ("midi "))
                lines.add (line);

        return lines;
    }
};

/** The left channel of a WAV file the host wrote; empty when there is none. */
inline std::vector<float> leftChannelOf (const juce::File& file)
{
    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatReader> reader (wav.createReaderFor (file.createInputStream().release(), true));

    if (reader == nullptr)
        return {};

    juce::AudioBuffer<float> buffer (2, (int) reader->lengthInSamples);
    reader->read (&buffer, 0, buffer.getNumSamples(), 0, true, true);
    return { buffer.getReadPointer (0), buffer.getReadPointer (0) + buffer.getNumSamples() };
}

/** Runs the host with the arguments, the script's last step writing the audio of its blocks. */
inline AudioRun runHostForAudio (juce::StringArray arguments, const juce::String& script)
{
    const auto file = juce::File::createTempFile (".wav");
    arguments.add ("--actions=" + script + "; wav " + file.getFullPathName());

    AudioRun result { runHost (arguments), leftChannelOf (file) };
    file.deleteFile();
    return result;
}

/** What a run whose script's bare 'shot' steps write PNGs, and whose last step writes the audio
    of its blocks, left. */
struct AudioShots
{
    AudioRun audio;
    std::vector<juce::Image> shots;
};

/** Runs the host with the arguments and the script, keeping its PNGs and its audio. */
inline AudioShots runHostWithShotsForAudio (const juce::StringArray& arguments, const juce::String& script)
{
    const auto file = juce::File::createTempFile (".wav");
    auto [run, shots] = runHostWithShots (arguments, script + "; wav " + file.getFullPathName());
    AudioShots result { { std::move (run), leftChannelOf (file) }, std::move (shots) };
    file.deleteFile();
    return result;
}
}
