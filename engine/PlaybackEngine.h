#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <limits>

namespace Korvane
{
class PatternModel;
class NoteFeedback;
class PianoVoicePool;
class SynthEngine;
class KitPlayer;
struct NoteEventRing;

/** The sequencer: keeps the transport the processor hands it each block and turns the lanes
    of the document into MIDI, voice starts and note events. */
class PlaybackEngine
{
public:
    PlaybackEngine() = default;

    /** Message thread, before audio runs: the document the engine plays. */
    void setModel (PatternModel* newModel) noexcept { model = newModel; }

    /** Audio thread: the transport of this block; hostPosition in quarter notes. */
    void setTransport (bool isPlaying, double newSampleRate, double newTempo, double hostPosition) noexcept;

    /** Audio thread: writes the block's MIDI and starts internal voices. */
    void processBlock (int numSamples, juce::MidiBuffer& midi) noexcept;

    /** Audio thread: every playhead jumps to the song position. */
    void resyncToHost() noexcept;

    /** Audio thread: suspends note generation until the song's next start. */
    void park() noexcept;

    /** Any thread: the host position (quarter notes) at which the song starts again. */
    void setPendingSongStart (double hostPosition) noexcept { pendingSongStart.exchange (hostPosition); }

    /** Any thread: restart the playheads at the next block. */
    void requestRestart() noexcept { restartRequest.store (1); }

    /** Audio thread: all notes off. */
    void flushNotes() noexcept {}

    /** Any thread: Silent Mode; MIDI still goes out, no internal voice starts. */
    void setSilentMode (bool on) noexcept { silentMode.exchange (on ? 1 : 0); }
    bool isSilentMode() const noexcept { return silentMode.load() != 0; }

    bool isPlaying() const noexcept { return playing; }
    double getTempo() const noexcept { return tempo; }
    double getSampleRate() const noexcept { return sampleRate; }
    /** Quarter notes since the song's zero point. */
    double getSongPosition() const noexcept { return songPosition; }

    /** Filled by the processor at construction; never owned here. */
    NoteFeedback* feedback = nullptr;
    PianoVoicePool* piano = nullptr;
    SynthEngine* synth = nullptr;
    KitPlayer* kits = nullptr;
    NoteEventRing* noteEvents = nullptr;

private:
    PatternModel* model = nullptr;
    double songPosition = 0.0;
    std::atomic<double> pendingSongStart { std::numeric_limits<double>::quiet_NaN() };
    std::atomic<std::uint8_t> restartRequest { 0 };
    std::uint8_t parked = 0;
    double parkedHostPosition = 0.0;
    double lastHostPosition = 0.0;
    bool playing = false;
    double sampleRate = 44100.0;
    double tempo = 120.0;
    std::atomic<std::uint8_t> silentMode { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaybackEngine)
};
}
