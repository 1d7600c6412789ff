#pragma once

#include "engine/playback/PlaybackEngine.h"
#include "processor/document/PatternModel.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <vector>

namespace playtest
{
/** At 65536 Hz, 512-sample blocks and 120 BPM one block is exactly 1/64 beat and one beat
    32768 samples, so positions compare for equality. */
constexpr double sampleRate = 65536.0;
constexpr double tempo = 120.0;
constexpr int blockSize = 512;
constexpr double blockBeats = 1.0 / 64.0;
constexpr int samplesPerBeat = 32768;
/** The default global loop: one bar of 4/4. */
constexpr double barBeats = 4.0;

/** One MIDI message with its position counted in samples from the first block. */
struct TimedMessage
{
    long sample;
    juce::MidiMessage message;
};

/** One note as it went out: from its note-on to the matching note-off (-1 while it sounds). */
struct PlayedNote
{
    long on, off;
    int channel, note, velocity;
};

inline std::vector<PlayedNote> notesOf (const std::vector<TimedMessage>& messages)
{
    std::vector<PlayedNote> notes;

    for (const auto& m : messages)
    {
        if (m.message.isNoteOn())
        {
            notes.push_back ({ m.sample, -1, m.message.getChannel(), m.message.getNoteNumber(), m.message.getVelocity() });
        }
        else if (m.message.isNoteOff())
        {
            for (auto& n : notes)
            {
                if (n.off < 0 && n.channel == m.message.getChannel() && n.note == m.message.getNoteNumber())
                {
                    n.off = m.sample;
                    break;
                }
            }
        }
    }

    return notes;
}

/** A document and an engine driven block by block as the processor drives them. */
struct EngineHarness
{
    explicit EngineHarness (const Korvane::PlaybackOutputs& outputs = {}) : engine (outputs)
    {
        engine.setModel (&model);
        midi.ensureSize (1 << 16);
    }

    /** One block at hostPosition; while playing the host then moves on by the block. */
    void runBlock (int numSamples = blockSize)
    {
        midi.clear();
        engine.setTransport (playing, rate, tempo, hostPosition);
        engine.processBlock (numSamples, midi);

        for (const auto metadata : midi)
            messages.push_back ({ samplesRun + metadata.samplePosition, metadata.getMessage() });

        samplesRun += numSamples;

        if (playing)
            hostPosition += numSamples * tempo / (60.0 * rate);
    }

    void runBlocks (int count)
    {
        for (int i = 0; i < count; ++i)
            runBlock();
    }

    /** Replaces fields of a lane's settings through the document's setter. */
    template <typename Edit>
    void editLane (int colour, Edit&& edit)
    {
        auto config = model.getColourConfig (colour);
        edit (config);
        model.setColourConfig (colour, config);
    }

    Korvane::PlaybackDisplay display() const { return engine.readDisplay(); }

    /** The sample rate of every block; the exact rate unless a test plays at another. */
    double rate = sampleRate;
    Korvane::PatternModel model;
    Korvane::PlaybackEngine engine;
    juce::MidiBuffer midi;
    std::vector<TimedMessage> messages;
    double hostPosition = 0.0;
    bool playing = true;
    /** Samples of every block run so far. */
    long samplesRun = 0;
};
}
