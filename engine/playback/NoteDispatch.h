#pragma once

#include "engine/playback/ChordNote.h"
#include "engine/playback/LaneNote.h"
#include "engine/playback/LaneNoteResult.h"
#include "engine/playback/PlaybackOutputs.h"
#include "engine/playback/SoundingNote.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <optional>

namespace core
{
struct MidiOutputConfig;
}

namespace Korvane
{
/** Where the playback engine's notes go: the MIDI of the five lanes (their routes, the note-ons
    with their pitch bends, the note-offs, and the note-offs pending for the next block), the
    internal voices, the lanes' feedback and the OSC note ring.

    A colour lane sends each note it decided with play and ends it with release; the chord lane
    sends each of its notes with emitChordNote, which keeps on which channel and note each chord
    pitch sounds so that its note-off finds it.

    Threads: the routes and the Silent Mode switch may be set, and queueNoteOff called, from any
    thread, and the counters read from any; everything else runs on the audio thread. */
class NoteDispatch
{
public:
    /** MIDI lanes: the colours 0..3 and the chord lane 4. */
    static constexpr int numMidiLanes = 5;
    static constexpr int numMidiChannels = 16;
    /** Channel 1, no octave shift. */
    static constexpr std::int32_t defaultMidiRoute = 129;
    static constexpr int centrePitchBend = 8192;

    /** Where a lane's note goes out on MIDI. */
    struct MidiRoute
    {
        int channel;
        int note;
    };

    /** Writes to the outputs for its whole life; each may be null. */
    explicit NoteDispatch (const PlaybackOutputs& outputs) noexcept;

    const PlaybackOutputs& getOutputs() const noexcept { return outputs; }

    //==============================================================================
    /** Any thread: lane 0..4 sends on channel 1..16 (above 16 gives 16; 0 or below turns the
        lane's MIDI off) with its notes shifted by octave (-4..4; above 4 gives 4, below -4
        gives -4). Other lanes are ignored. */
    void setMidiRoute (int lane, int channel, int octave) noexcept;

    /** The packed route of lane 0..4: channel in bits 0..4, octave + 4 in bits 5..8; 0 = off. */
    std::int32_t getMidiRoute (int lane) const noexcept;

    /** Message thread: the routes of lanes 0..4 from the MIDI settings (used while the extra
        MIDI ports are off). */
    void applyMidiOutputConfig (const core::MidiOutputConfig& config) noexcept;

    /** The channel and shifted note of a lane's note; none for a lane outside 0..4, a lane
        without MIDI, or a shifted note outside 0..127. */
    std::optional<MidiRoute> lookupMidiRoute (int lane, int note) const noexcept;

    /** The pitch-wheel value 0..16383 of a tuning offset, for a receiver that bends two
        semitones over the full range. */
    static int pitchBendForCents (double cents) noexcept;

    //==============================================================================
    /** Audio thread: a note-on of the lane on its route at sampleOffset. A note that bends sends
        its pitch wheel first; a note without one brings a bent channel back to centre. */
    void writeNoteOn (juce::MidiBuffer& midi, int lane, const MidiRoute& route, int velocity, int sampleOffset,
                      bool bend, double cents) noexcept;

    /** A note-off (velocity 0) on channel 1..16 at sampleOffset. */
    static void writeNoteOff (juce::MidiBuffer& midi, int channel, int note, int sampleOffset) noexcept;

    /** Any thread: MIDI channel (1..16) and note of a pending note-off; drainPendingNoteOffs
        sends it. Out-of-range arguments are ignored. */
    void queueNoteOff (int channel, int note) noexcept;

    /** Audio thread, at the start of every block: sends the pending note-offs at offset 0. */
    void drainPendingNoteOffs (juce::MidiBuffer& midi) noexcept;

    /** Audio thread: every channel counts as centred again (all notes have ended). */
    void forgetPitchBends() noexcept;

    /** Counts every note-on written; the editor's MIDI lamp flashes when it moves. */
    int getMidiNoteOnCount() const noexcept { return midiNoteOnCount.load(); }
    /** The lane (0..3, 4 = chord) of the last note-on written. */
    int getLastMidiLane() const noexcept { return lastMidiLane.load(); }

    //==============================================================================
    /** Any thread: Silent Mode; MIDI still goes out, no internal voice starts. */
    void setSilentMode (bool on) noexcept { silentMode.exchange (on ? 1 : 0); }
    bool isSilentMode() const noexcept { return silentMode.load() != 0; }

    /** Audio thread: starts the lane's voice at sampleOffset: the piano's on key for source 3,
        otherwise the synth's on channel lane, at a fractional MIDI pitch; velocity 0..1. False
        when nothing started: in Silent Mode or without that engine. */
    bool startVoice (int lane, std::int32_t source, int key, float pitch, float velocity, int sampleOffset) noexcept;

    /** Audio thread: releases the lane's voice of key that startVoice started with source. */
    void releaseVoice (int lane, std::int32_t source, int key, int sampleOffset) noexcept;

    /** The slice count of the loop in kit slot 0..4; 0 without a kit player. */
    int kitSliceCount (int slot) const noexcept;

    //==============================================================================
    /** Audio thread: an audible colour-lane note at sampleOffset: its MIDI, its voice and kit
        slice (not in Silent Mode), its feedback and its OSC event. Returns what it started. */
    LaneNoteResult play (juce::MidiBuffer& midi, const LaneNote& note, int sampleOffset) noexcept;

    /** Audio thread: ends what play started for the lane: the MIDI note-off at sampleOffset of
        midi, or without a buffer queued for the next block; the voices' releases; the feedback. */
    void release (juce::MidiBuffer* midi, int lane, const SoundingNote& note, int sampleOffset) noexcept;

    /** A chord-lane note on or off at its sample offset of midi. A note-on goes out on lane 4's
        route (ending the pitch's previous note first), starts the chord voice of the source (3 the
        piano, otherwise the synth's channel 4) and lights its feedback slot; without a buffer it is
        dropped. A note-off ends the pitch's MIDI note (without a buffer it is queued for the next
        block), releases its piano and synth voices and marks its slot. Audio thread. */
    void emitChordNote (juce::MidiBuffer* midi, const ChordNote& note, bool bend, std::int32_t voiceSource) noexcept;

    /** The channel (1..16) x 256 + routed note that a chord pitch sounds on, 0 when silent. */
    std::int32_t getChordNoteSlot (int pitch) const noexcept;

    /** Audio thread, at a transport stop: the lanes' feedback shows nothing playing. */
    void resetFeedbackForStop() noexcept;

private:
    const PlaybackOutputs outputs;
    std::atomic<std::uint8_t> silentMode { 0 };
    std::atomic<std::int32_t> midiRoute[numMidiLanes];
    std::atomic<std::int32_t> midiNoteOnCount { 0 };
    std::atomic<std::int32_t> lastMidiLane { 0 };
    /** The pitch wheel each channel was last sent (audio thread). */
    int lastBend[numMidiChannels];
    /** One bit per note of each channel: word 0 notes 0..63, word 1 notes 64..127. */
    std::atomic<std::uint64_t> pendingNoteOff[numMidiChannels][2] {};
    /** By the chord note's untransposed pitch: channel x 256 + the routed note sent, 0 = free. */
    std::atomic<std::int32_t> chordNoteSlot[128] {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteDispatch)
};
}
