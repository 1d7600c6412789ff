#pragma once

#include "engine/PublishedRecord.h"
#include "engine/music/TunedPitch.h"
#include "engine/playback/ChordScheduler.h"
#include "engine/playback/ChordTestSwitch.h"
#include "engine/playback/NoteDispatch.h"
#include "engine/playback/PlaybackDisplay.h"
#include "processor/document/ColourLanes.h"
#include "processor/document/Plaxel.h"
#include "processor/document/PlayMode.h"
#include "processor/document/PlayModeSettings.h"
#include "processor/document/ScaleChoice.h"
#include "processor/document/ScaleSequencerConfig.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

namespace Korvane
{
class PatternModel;

/** With perColour set, whether any lane plays Probability, else whether the global mode does. */
bool usesProbabilityMode (const PlayModeSettings& settings) noexcept;

/** The sequencer: keeps the transport the processor hands it each block, walks the global
    playhead and the four colour playheads over their loops in the lanes' play modes and turns
    the stretch each colour playhead crossed into notes; before the colour lanes of each block its
    chord lane plays the chords that answer their melody (ChordScheduler). Each note is decided
    from the document (pitch, velocity, voice, kit slice) and then sent through its NoteDispatch:
    MIDI on each lane's route, the internal synth, piano and kit voices, the lanes' feedback and
    the OSC note events, the outputs it was built with.

    Threads. setTransport, processBlock and park run on the audio thread and never wait. Every
    other thread reaches the engine only through atomics: stopColour, resyncColour, resyncToHost
    and flushNotes called there set bits in one request word that the audio thread carries out
    at the start of its next block (called on the audio thread inside a block, they run at once);
    the mute, solo and Silent Mode hooks are atomics; the views read positions only from the
    record published at the end of every block. Positions and lengths are quarter notes. */
class PlaybackEngine
{
public:
    static constexpr int numColours = numColourLanes;
    static constexpr int numMidiLanes = NoteDispatch::numMidiLanes;
    /** The most plaxels one span plays. */
    static constexpr int maxGathered = 256;
    static constexpr double stepsPerBar = 16.0;
    static constexpr double fallbackSampleRate = 44100.0;
    static constexpr double maxSampleRate = 1.0e6;
    static constexpr double fallbackTempoBpm = 120.0;
    static constexpr double maxTempoBpm = 999.0;
    /** A parked engine starts again when the host moves further than this. */
    static constexpr double parkedJumpBeats = 1.0;
    /** A song start at most this late restarts the loops from their beginning. */
    static constexpr double maxCatchUpBeats = 0.5;
    /** A crossing that the position arithmetic puts less than this short of a sample (in
        samples) falls on that sample: events whose exact time is a whole sample land there. */
    static constexpr double sampleTolerance = 1.0e-3;
    static constexpr int displayReadAttempts = 4;

    /** An engine that writes its notes to the outputs (each may be null) for its whole life. */
    explicit PlaybackEngine (const PlaybackOutputs& outputs = {});
    ~PlaybackEngine();

    /** What the engine writes to, as it was built. */
    const PlaybackOutputs& getOutputs() const noexcept { return dispatch.getOutputs(); }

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
    void setSilentMode (bool on) noexcept { dispatch.setSilentMode (on); }
    bool isSilentMode() const noexcept { return dispatch.isSilentMode(); }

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
    // The lanes' MIDI, as NoteDispatch keeps it.
    using MidiRoute = NoteDispatch::MidiRoute;

    void setMidiRoute (int lane, int channel, int octave) noexcept { dispatch.setMidiRoute (lane, channel, octave); }
    std::int32_t getMidiRoute (int lane) const noexcept { return dispatch.getMidiRoute (lane); }
    void applyMidiOutputConfig (const core::MidiOutputConfig& config) noexcept { dispatch.applyMidiOutputConfig (config); }
    std::optional<MidiRoute> lookupMidiRoute (int lane, int note) const noexcept { return dispatch.lookupMidiRoute (lane, note); }
    /** Any thread; the audio thread sends it at offset 0 of its next block. */
    void queueNoteOff (int channel, int note) noexcept { dispatch.queueNoteOff (channel, note); }
    static int pitchBendForCents (double cents) noexcept { return NoteDispatch::pitchBendForCents (cents); }
    std::int32_t getChordNoteSlot (int pitch) const noexcept { return dispatch.getChordNoteSlot (pitch); }
    int getMidiNoteOnCount() const noexcept { return dispatch.getMidiNoteOnCount(); }
    int getLastMidiLane() const noexcept { return dispatch.getLastMidiLane(); }


    //==============================================================================
    /** The value of a curve at a looping phase, linear between points; the last point is
        reached at the end of the loop. 0 for an empty curve. */
    static float sampleLoopCurve (const std::vector<float>& curve, double phase) noexcept;

    //==============================================================================
    /** The transport as the current block set it (audio thread, or while no audio runs). */
    bool isPlaying() const noexcept { return playing; }
    double getTempo() const noexcept { return tempo; }
    double getSampleRate() const noexcept { return sampleRate; }
    /** Quarter notes since the song's zero point at the start of the current block. */
    double getSongPosition() const noexcept { return blockStartSongPosition; }
    /** Quarter notes since the song's zero point after the current block's advance. */
    double getSongPositionAfterBlock() const noexcept { return songPosition; }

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

    /** The fields of a lane's settings that its triggers use, copied under the document's lock
        together with the span's plaxels (a whole ColourConfig would allocate its curve). */
    struct LaneSettings
    {
        std::int32_t noteHigh = 84;
        std::int32_t noteLow = 48;
        std::int32_t quantise = 1;
        std::int32_t voiceSource = 1;
        std::int32_t kitHeightMode = 0;
        std::int32_t kitCurveMode = 0;
        std::int32_t kitSliceOffset = 0;
        std::uint64_t kitSliceMask = 0;
        /** The pitch curve's value at the song position, semitones. */
        float curveOffset = 0.0f;
    };

    /** A stretch of a colour loop that the playhead crossed in this block, entered at from going
        forwards and at to going backwards. Each point is crossed by one span only: a point on a
        span's far end belongs to the span after it. */
    struct Span
    {
        double from, to, loopLength;
        bool reversed;
        /** 0 and the loop's length are one point, crossed once a pass; not so for the pendulum,
            which turns at the two ends. */
        bool cyclic;
        /** Where the playhead enters the span, in samples from the block's start. */
        double startSample;
    };

    static bool isColour (int colour) noexcept { return colour >= 0 && colour < numColours; }
    /** x mod length made non-negative (length > 0). */
    static double positiveMod (double x, double length) noexcept;
    static PlayMode toPlayMode (std::int32_t stored) noexcept;
    static void bounce (double& position, std::uint8_t& forward, double delta, double length) noexcept;

    bool onAudioThread() const noexcept;
    void post (std::uint32_t bits) noexcept { requests.fetch_or (bits); }
    void carryOutRequests() noexcept;

    /** Takes the document's play modes for the block: read once at its start, so that a mode
        changed meanwhile takes effect at the next block as a whole. */
    void readPlayModes() noexcept;
    PlayMode globalMode() const noexcept { return blockGlobalMode; }
    PlayMode colourMode (int colour) const noexcept { return blockColourModes[colour]; }
    double barLength() const noexcept;
    double computeGlobalLoopLength() const noexcept;
    int computeGlobalStepCount() const noexcept;
    int stepCountOf (double loopLength) const noexcept;
    void readLaneLoops() noexcept;
    void updateLoopLengths() noexcept;
    void stopPlayback() noexcept;
    /** Where the song position lies in a loop of the length, walked in the mode. */
    double songPositionInLoop (double length, PlayMode mode) const noexcept;
    void placePlayheadsAtSongPosition() noexcept;
    void advancePlayheads (int numSamples) noexcept;
    /** Moves one playhead on by delta in its loop (not moved when the length is not positive);
        a Probability playhead rebuilds its order at each wrap and whenever its step count changed. */
    void advancePlayhead (double& position, std::uint8_t& forward, double delta, double length, PlayMode mode,
                          std::vector<std::int32_t>& order, std::int32_t& orderCount) noexcept;
    void rebuildProbabilityOrder (int numSteps, std::vector<std::int32_t>& order) noexcept;
    void restartPlayheads() noexcept;
    void clearStepsAndOrders() noexcept;

    void stopColourNow (int colour) noexcept;
    void resyncColourNow (int colour) noexcept;
    void resyncToHostNow() noexcept;
    void flushNotesNow() noexcept;

    void scheduleLaneSpans (juce::MidiBuffer& midi, int colour, double oldPosition, bool wasForward) noexcept;
    /** The pendulum's walk from the old position to the new one, one span for each stretch
        between its turns, each at the sample where the playhead enters it. */
    void schedulePendulumSpans (juce::MidiBuffer& midi, int colour, double from, bool wasForward) noexcept;
    /** The walk through the steps in their order: while the playhead crosses a stretch of step s
        it plays the same stretch of step order[s], at the sample where it enters it. */
    void scheduleProbabilitySteps (juce::MidiBuffer& midi, int colour, double oldPosition) noexcept;
    void scheduleColourSpan (juce::MidiBuffer& midi, int colour, double from, double to,
                             double loopLength, bool reversed, double startSample) noexcept;
    int gatherSpan (int colour, const Span& span, double bar) noexcept;
    /** How far past its entry the span crosses position, in quarters, lengthened by the sample
        tolerance; -1 when the span does not cross it. */
    double crossingDistance (const Span& span, double position) const noexcept;
    /** The sample in the block where the span's playhead has come a crossing distance. */
    int crossingSample (const Span& span, double distance) const noexcept;
    static constexpr int noNextStart = std::numeric_limits<int>::max();
    /** Ends the lane's note when the span crosses its end after startedAt (the crossing distance
        of its start when it started in this span, else -1), or at nextStart (a sample offset),
        where the lane's next note starts, when that comes first. */
    void endNoteInSpan (juce::MidiBuffer& midi, int colour, const Span& span, double startedAt, int nextStart) noexcept;
    void endNotesOfChangedModes (juce::MidiBuffer& midi) noexcept;
    /** Decides the plaxel's note and sends it when it is audible; returns its MIDI note, -1
        without a document. result tells what started. */
    int triggerPlaxel (juce::MidiBuffer& midi, const Plaxel& plaxel, int sampleOffset, LaneNoteResult& result) noexcept;
    /** What the plaxel plays in its lane now: pitch, velocity, voice and kit slice. */
    LaneNote decideLaneNote (const Plaxel& plaxel) noexcept;
    int chooseKitSlice (const LaneSettings& lane, const Plaxel& plaxel, int sliceCount, int curveSteps) const noexcept;
    TunedPitch plaxelPitch (const Plaxel& plaxel, const LaneSettings& lane, const ScaleChoice& scale, float curveOffset) const noexcept;
    /** Ends the lane's sounding note: voices released, feedback marked, its MIDI note-off at
        sampleOffset of midi, or without a buffer queued for the start of the next block. */
    void noteOffLane (juce::MidiBuffer* midi, int colour, int sampleOffset) noexcept;

    /** The chord lane's notes of one block, or outside a block without a buffer. */
    struct ChordOutput : public ChordEmitter
    {
        ChordOutput (NoteDispatch& d, juce::MidiBuffer* m, bool b, std::int32_t s) noexcept
            : dispatch (d), midi (m), bend (b), voiceSource (s) {}

        void emit (const ChordNote& note) noexcept override { dispatch.emitChordNote (midi, note, bend, voiceSource); }

        NoteDispatch& dispatch;
        juce::MidiBuffer* midi;
        bool bend;
        std::int32_t voiceSource;
    };

    /** Audio thread, once per block after the advance: the chord lane from the block's start. */
    void renderChordLane (juce::MidiBuffer& midi, double songPositionBefore, int numSamples) noexcept;
    /** Ends the chord lane's notes outside a block and re-arms it. */
    void releaseChordNotes() noexcept;
    /** The chord voice's source: the shared one while the voices and the chord are linked. */
    std::int32_t chordVoiceSource() const noexcept;

    float computeGlobalPlayPhase() const noexcept;
    void publishDisplay() noexcept;

    //==============================================================================
    NoteDispatch dispatch;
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
    double samplesPerBeat = 0.0;
    /** sampleTolerance in quarters. */
    double crossingTolerance = 0.0;
    double globalLoopLength = 0.0;
    double colourPlayhead[numColours] {};
    double colourLoopLength[numColours] {};
    std::uint8_t colourForward[numColours] { 1, 1, 1, 1 };
    std::vector<std::int32_t> colourOrder[numColours];
    std::vector<std::int32_t> globalOrder;
    std::int32_t colourOrderCount[numColours] {};
    std::int32_t globalOrderCount = 0;
    LaneLoop laneLoops[numColours];
    bool playing = false;
    double sampleRate = fallbackSampleRate;
    double tempo = fallbackTempoBpm;
    std::int32_t globalStepCount = 16;
    std::uint8_t globalForward = 1;
    juce::Random random { 1 };
    PlayMode blockGlobalMode = PlayMode::Forward;
    PlayMode blockColourModes[numColours] {};
    std::int32_t lastPlayMode[numColours] { -1, -1, -1, -1 };
    SoundingNote sounding[numColours];
    LaneSettings laneSettings[numColours];
    /** The span's plaxels while the document's lock is held, then this lane's copies. */
    const Plaxel* spanPlaxels[maxGathered] {};
    Plaxel laneCandidates[maxGathered];
    std::atomic<std::uint32_t> muteMask { 0 };
    std::atomic<std::int32_t> solo { -1 };
    std::atomic<std::uint32_t> requests { 0 };
    /** The thread inside the current block (from setTransport to the end of processBlock). */
    std::atomic<void*> audioThread { nullptr };

    ChordScheduler chordScheduler;
    /** The scale sequence as the chord lane plays it, scales as table indexes. */
    ScaleSegment chordSegments[core::ScaleSequencerConfig::maxSegments];
    int numChordSegments = 0;
    /** Read on the message thread when the engine is built. */
    const ChordTestSwitch chordTestSwitch;

    PublishedRecord<PlaybackDisplay> display;
    mutable PlaybackDisplay lastDisplay;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaybackEngine)
};
}
