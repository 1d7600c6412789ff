#pragma once

#include "canvas/PlayMode.h"
#include "engine/PlaybackDisplay.h"
#include "engine/PublishedRecord.h"
#include "engine/SoundingNote.h"
#include "processor/PlayModeSettings.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <vector>

namespace Korvane
{
class PatternModel;
class NoteFeedback;
class PianoVoicePool;
class SynthEngine;
class KitPlayer;
struct NoteEventRing;

/** With perColour set, whether any lane plays Probability, else whether the global mode does. */
bool usesProbabilityMode (const PlayModeSettings& settings) noexcept;

/** The sequencer: keeps the transport the processor hands it each block, walks the global
    playhead and the four colour playheads over their loops in the lanes' play modes and turns
    the stretch each colour playhead crossed into notes.

    Threads. setTransport, processBlock and park run on the audio thread and never wait. Every
    other thread reaches the engine only through atomics: stopColour, resyncColour, resyncToHost
    and flushNotes called there set bits in one request word that the audio thread carries out
    at the start of its next block (called on the audio thread inside a block, they run at once);
    the mute, solo and Silent Mode hooks are atomics; the views read positions only from the
    record published at the end of every block. Positions and lengths are quarter notes. */
class PlaybackEngine
{
public:
    static constexpr int numColours = 4;
    static constexpr double stepsPerBar = 16.0;
    /** The largest step count of a loop (64 bars of 16 steps): orders up to it never allocate. */
    static constexpr int maxOrderSteps = 1024;
    static constexpr double fallbackSampleRate = 44100.0;
    static constexpr double maxSampleRate = 1.0e6;
    static constexpr double fallbackTempoBpm = 120.0;
    static constexpr double maxTempoBpm = 999.0;
    /** A parked engine starts again when the host moves further than this. */
    static constexpr double parkedJumpBeats = 1.0;
    /** A song start at most this late restarts the loops from their beginning. */
    static constexpr double maxCatchUpBeats = 0.5;
    /** A Probability step counts as entered once the playhead is this far inside it. */
    static constexpr double stepEntryBeats = 0.0001;
    static constexpr int displayReadAttempts = 4;

    PlaybackEngine();
    ~PlaybackEngine();

    //==============================================================================
    /** Message thread, before audio runs: the document the engine plays (not owned). */
    void setModel (PatternModel* newModel) noexcept;

    /** Message thread, before audio runs: seeds the generator of the probability orders, so
        that a run can be repeated. */
    void seedRandom (juce::int64 seed) noexcept { random.setSeed (seed); }

    //==============================================================================
    /** Audio thread, first call of every block: the transport of this block; hostPosition in
        quarter notes. Places the playheads at a start and ends every note at a stop. */
    void setTransport (bool isPlaying, double newSampleRate, double newTempo, double hostPosition) noexcept;

    /** Audio thread: carries out the posted requests, sends the pending note-offs, moves the
        playheads on by the block and plays what they crossed; then publishes the read-out. */
    void processBlock (int numSamples, juce::MidiBuffer& midi) noexcept;

    //==============================================================================
    /** Audio thread: suspends note generation until the song's next start (all notes end). */
    void park() noexcept;

    /** Any thread: the host position (quarter notes) of the song's next start. */
    void setPendingSongStart (double hostPosition) noexcept { pendingSongStart.exchange (hostPosition); }

    /** Any thread: a parked engine starts again at the next block, at the host position. */
    void requestRestart() noexcept { requests.fetch_or (restartBit); }

    //==============================================================================
    /** Ends a lane's sounding note (its MIDI note-off leaves at offset 0 of the next block).
        Colours outside 0..3 are ignored. */
    void stopColour (int colour) noexcept;

    /** stopColour, then the colour's playhead jumps to the song position in its loop. */
    void resyncColour (int colour) noexcept;

    /** Every playhead jumps to the song position; all notes end. */
    void resyncToHost() noexcept;

    /** All notes off. */
    void flushNotes() noexcept;

    //==============================================================================
    /** Any thread: flips the mute of colour 0..3 (others are ignored). */
    void toggleMute (int colour) noexcept;
    /** False outside 0..3. */
    bool isMuted (int colour) const noexcept;

    /** Any thread: solos colour 0..3, or clears the solo when the colour is already soloed or
        out of range. */
    void toggleSolo (int colour) noexcept;
    /** The soloed colour, -1 = none. */
    int soloColour() const noexcept { return solo.load(); }

    /** Any thread: Silent Mode; MIDI still goes out, no internal voice starts. */
    void setSilentMode (bool on) noexcept { silentMode.exchange (on ? 1 : 0); }
    bool isSilentMode() const noexcept { return silentMode.load() != 0; }

    //==============================================================================
    /** Message thread: the record of the last block; a read that keeps meeting a publish gives
        the previous copy. Zeros before the first block. */
    PlaybackDisplay readDisplay() const noexcept;

    /** The read-outs of the views, from readDisplay (message thread). Zeros without a document,
        for colours outside 0..3 and for loops that are not positive. */
    ColourPlayheadInfo colourPlayheadInfo (int colour) const noexcept;
    float colourLoopPhase (int colour) const noexcept;
    float globalLoopPhase() const noexcept;
    float globalPlayPhase() const noexcept;
    /** Loops per second, negative while the lane moves backwards; 0 unless playing. */
    float colourLoopsPerSecond (int colour) const noexcept;
    float curvePhase (int colour) const noexcept;
    float curveLoopsPerSecond (int colour) const noexcept;
    float scaleSequencePhase() const noexcept;
    double songPositionBars() const noexcept;

    /** Request bits that the audio thread has not carried out yet. */
    std::uint32_t getPendingRequests() const noexcept { return requests.load(); }

    //==============================================================================
    /** MIDI channel (1..16) and note of a pending note-off, queued from any thread; the audio
        thread sends it at offset 0 of its next block. Out-of-range arguments are ignored. */
    void queueNoteOff (int channel, int note) noexcept;

    //==============================================================================
    /** The transport as the current block set it (audio thread, or while no audio runs). */
    bool isPlaying() const noexcept { return playing; }
    double getTempo() const noexcept { return tempo; }
    double getSampleRate() const noexcept { return sampleRate; }
    /** Quarter notes since the song's zero point at the start of the current block. */
    double getSongPosition() const noexcept { return blockStartSongPosition; }

    /** Filled by the processor at construction and never changed; each may be null. */
    NoteFeedback* feedback = nullptr;
    PianoVoicePool* piano = nullptr;
    SynthEngine* synth = nullptr;
    KitPlayer* kits = nullptr;
    NoteEventRing* noteEvents = nullptr;

private:
    /** Bits of the request word. */
    static constexpr std::uint32_t stopBit = 1u;          // << colour
    static constexpr std::uint32_t resyncColourBit = 16u; // << colour
    static constexpr std::uint32_t resyncAllBit = 1u << 8;
    static constexpr std::uint32_t flushBit = 1u << 9;
    static constexpr std::uint32_t restartBit = 1u << 10;

    /** The lane loop fields that the audio thread copies under the document's lock. */
    struct LaneLoop
    {
        std::int32_t steps = 0;
        std::int32_t bars = 0;
    };

    static bool isColour (int colour) noexcept { return colour >= 0 && colour < numColours; }
    /** x mod length made non-negative (length > 0). */
    static double positiveMod (double x, double length) noexcept;
    static PlayMode toPlayMode (std::int32_t stored) noexcept;
    static void bounce (double& position, std::uint8_t& forward, double delta, double length) noexcept;

    bool onAudioThread() const noexcept;
    void post (std::uint32_t bits) noexcept { requests.fetch_or (bits); }
    void carryOutRequests() noexcept;

    PlayMode globalMode() const noexcept;
    PlayMode colourMode (int colour) const noexcept;
    double barLength() const noexcept;
    double computeGlobalLoopLength() const noexcept;
    int computeGlobalStepCount() const noexcept;
    int stepCountOf (double loopLength) const noexcept;
    void readLaneLoops() noexcept;
    void updateLoopLengths() noexcept;
    void stopPlayback() noexcept;
    void placePlayheadsAtSongPosition() noexcept;
    void advancePlayheads (int numSamples) noexcept;
    void advanceGlobalPlayhead (double delta) noexcept;
    void rebuildProbabilityOrder (int numSteps, std::vector<std::int32_t>& order) noexcept;
    void restartPlayheads() noexcept;
    void clearStepsAndOrders() noexcept;

    void stopColourNow (int colour) noexcept;
    void resyncColourNow (int colour) noexcept;
    void resyncToHostNow() noexcept;
    void flushNotesNow() noexcept;
    void releaseLaneVoices (int colour, const SoundingNote& note) noexcept;
    void drainPendingNoteOffs (juce::MidiBuffer& midi) noexcept;

    float computeGlobalPlayPhase() const noexcept;
    void publishDisplay() noexcept;

    //==============================================================================
    PatternModel* model = nullptr;
    double globalPlayhead = 0.0;
    double songPosition = 0.0;
    double blockStartSongPosition = 0.0;
    double songZero = 0.0;
    std::atomic<double> pendingSongStart { std::numeric_limits<double>::quiet_NaN() };
    std::uint8_t parked = 0;
    double parkedHostPosition = 0.0;
    double lastHostPosition = 0.0;
    std::uint8_t restartPending = 0;
    double restartOffset = 0.0;
    double catchUp = 0.0;
    int maxSampleOffset = 0;
    double globalLoopLength = 0.0;
    double colourPlayhead[numColours] {};
    double colourLoopLength[numColours] {};
    std::uint8_t colourForward[numColours] { 1, 1, 1, 1 };
    std::int32_t colourStep[numColours] {};
    std::vector<std::int32_t> colourOrder[numColours];
    std::vector<std::int32_t> globalOrder;
    std::int32_t colourOrderCount[numColours] {};
    std::int32_t globalOrderCount = 0;
    LaneLoop laneLoops[numColours];
    bool playing = false;
    double sampleRate = fallbackSampleRate;
    double tempo = fallbackTempoBpm;
    std::int32_t globalStep = 0;
    std::int32_t globalStepCount = 16;
    std::uint8_t globalForward = 1;
    juce::Random random { 1 };
    SoundingNote sounding[numColours];
    std::atomic<std::uint8_t> silentMode { 0 };
    std::atomic<std::uint32_t> muteMask { 0 };
    std::atomic<std::int32_t> solo { -1 };
    /** One bit per note of each channel: word 0 notes 0..63, word 1 notes 64..127. */
    std::atomic<std::uint64_t> pendingNoteOff[16][2] {};
    std::atomic<std::uint32_t> requests { 0 };
    /** The thread inside the current block (from setTransport to the end of processBlock). */
    std::atomic<void*> audioThread { nullptr };

    PublishedRecord<PlaybackDisplay> display;
    mutable PlaybackDisplay lastDisplay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaybackEngine)
};
}
