#pragma once

#include <juce_audio_formats/juce_audio_formats.h>

namespace core::dsp
{
/** Audio read from a sample file, or why it could not be read. */
struct DecodedAudio
{
    juce::AudioBuffer<float> audio;
    double sampleRate = 44100.0;
    /** Empty when the file was read: "file not found", "not a regular file", "not an audio
        file", "unsupported sample rate", "no audio data" or "not enough memory". */
    juce::String failure;
};

/** Why file cannot be opened as a sample: "file not found" or "not a regular file" (a folder,
    FIFO or device); empty when it can. */
juce::String sampleFileProblem (const juce::File& file);

/** Reads at most maxSeconds of the first maxChannels channels of file, trusting none of its
    header: only a regular file is opened; samples of 8 to 32 bits and at most 64 channels are
    read; a rate outside 1 kHz..768 kHz is refused (a missing
    one reads as 44100); a length beyond the data the file holds is cut to that data; samples
    that are no finite numbers read as 0; fewer than two frames of data and a failed allocation
    are failures. Any thread; formats must be the
    manager's thread-safe readers. */
DecodedAudio decodeSampleFile (juce::AudioFormatManager& formats, const juce::File& file, double maxSeconds, int maxChannels);
}
