#pragma once

#include "processor/document/ChordSettings.h"
#include "processor/document/ColourConfig.h"
#include "processor/document/ColourLanes.h"
#include "processor/document/DelaySettings.h"
#include "processor/document/GestureLoopStore.h"
#include "processor/document/KitParameters.h"
#include "processor/document/Plaxel.h"
#include "processor/document/PlayModeSettings.h"
#include "processor/document/RelaxedAtomic.h"
#include "processor/document/SamplerParams.h"
#include "processor/document/ScaleChoice.h"
#include "processor/document/ScaleSequencerConfig.h"
#include "processor/document/SpaceSettings.h"
#include "processor/document/SpinLock.h"
#include "processor/document/VoiceParams.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <cstdint>
#include <vector>

namespace Korvane
{
class StateManager;

/** The document: the plaxels, the four colour lanes, the voices, kits, links and mutes, the
    shared SPACE and DELAY settings, the gesture loops, the play modes, the scale sequence and
    tuning choice, the chord settings and the global loop.

    Every edit runs on the message thread through a setter, which clamps its input, ORs a bit into
    the change word and posts one asynchronous change message. The forms named ...Unlocked make
    the same change for a caller that already holds the spin lock (the state loader); the lock is
    not re-entrant.

    Which thread may touch it, the one rule every view and setter keeps:
    - The message thread reads and writes it freely, with no lock of its own: views read it in
      their paint, mouse and key handlers, timers, hooks and change callbacks, and edit it
      through the setters, all there. (JUCE's OpenGL context paints the components over it on
      its render thread while holding the message thread's lock, which counts the same.) A view
      gives a render thread or a job a copy of what it needs (as the plane snapshot does), never
      the document.
    - The audio thread reads single numbers through relaxed atomics and everything else under
      one try of the spin lock, keeping its previous copy or skipping that work when the try
      fails; it never waits. The plaxel list and the lanes' records change only while the spin
      lock is held.
    - Any other thread (a host restoring or saving the state on its own) touches it only inside a
      MessageThreadHold, which keeps the message thread between two messages meanwhile, and a
      restore holds the spin lock as well. So a restore on any thread never meets a view or a
      setter half-way, and no view or setter needs to know that restores exist. */
class PatternModel : public juce::ChangeBroadcaster
{
public:
    /** The change word, one bit per kind of change. */
    enum ChangeBit : std::uint32_t
    {
        plaxelsChanged = 0x01,
        soundChanged = 0x02,
        loopLengthChanged = 0x04,
        timeSignatureChanged = 0x08,
        globalScaleChanged = 0x10,
        playModesChanged = 0x20,
        scaleSequenceChanged = 0x40,
        drawModeChanged = 0x80,
        everythingChanged = 0xFFFFFFFF
    };

    static constexpr int numColours = numColourLanes;
    static constexpr std::uint32_t laneColours[numColours] = { 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFF00, 0xFFFF3366 };
    /** The global loop has the same limits as the lanes' own loops. */
    static constexpr std::int32_t maxLoopStepsPerBar = ColourConfig::maxLoopStepsPerBar;
    static constexpr std::int32_t maxLoopBars = ColourConfig::maxLoopBars;
    /** Steps in a bar of the lanes' loop lengths. */
    static constexpr double stepsPerBarUnit = 16.0;
    static constexpr std::int32_t synthSource = ColourConfig::synthSource;
    static constexpr std::int32_t pianoSource = ColourConfig::pianoSource;

    struct TimeSignature
    {
        std::int32_t numerator;
        std::int32_t denominator;

        /** The bar length in quarter notes; a field below 1 reads as 4/4. */
        double quarterNotesPerBar() const noexcept
        {
            if (numerator < 1 || denominator < 1)
                return 4.0;

            return 4.0 / denominator * numerator;
        }
    };

    /** Every field takes its default and the lanes their colours; nothing is posted. */
    PatternModel();
    ~PatternModel() override;

    //==============================================================================
    /** ORs bits into the change word, then posts the asynchronous change message (nothing is
        posted while no listener is registered; the bits stay set). */
    void markDirty (std::uint32_t bits);

    /** Exchanges the change word with 0 and returns what it held; a word of 0 reads as
        everythingChanged. */
    std::uint32_t takeDirtyBits() noexcept;

    /** The lock guarding the plaxels, the lanes, the scale sequence and the chord settings. */
    SpinLock& getSpinLock() noexcept { return spinLock; }

    //==============================================================================
    /** Appends a plaxel (position clamped to 0..1, size to at least 0.01 and at most what is
        left of the plane, colour to 0..3) with the next id; the reference lasts until the list
        changes. */
    const Plaxel& addPlaxel (float x, float y, float width, float height, int colour);
    const Plaxel& addPlaxelUnlocked (float x, float y, float width, float height, int colour);

    /** Moves a plaxel (x and y clamped to 0..1, size kept). False when no plaxel has the id. */
    bool movePlaxel (int id, float x, float y);
    bool movePlaxelUnlocked (int id, float x, float y);

    /** Resizes a plaxel within what is left of the plane from its position, at least 0.01.
        False when no plaxel has the id. */
    bool resizePlaxel (int id, float width, float height);
    bool resizePlaxelUnlocked (int id, float width, float height);

    /** Removes the plaxel with the id, keeping the order of the rest. False when not found. */
    bool removePlaxel (int id);
    bool removePlaxelUnlocked (int id);

    /** Removes every plaxel of a colour; marks the plaxels changed even when none was removed. */
    void removePlaxelsOfColour (int colour);
    void removePlaxelsOfColourUnlocked (int colour);

    /** The plaxel with the id, or nullptr (message thread). */
    const Plaxel* findPlaxel (int id) const noexcept;

    /** All plaxels in list order, later ones on top (message thread). */
    const std::vector<Plaxel>& getPlaxels() const noexcept { return plaxels; }

    /** Caller holds the lock: stores into out, in list order, each plaxel that overlaps
        [start, end), at most maxCount; returns how many were stored. A window reaching below 0
        or above 1 goes on from the plane's other edge, and a plaxel it meets twice is stored
        once. Allocates nothing. */
    int plaxelsInSpan (float start, float end, const Plaxel** out, int maxCount) const noexcept;

    //==============================================================================
    /** A lane's settings (colour clamped to 0..3). On the audio thread only under the lock. */
    const ColourConfig& getColourConfig (int colour) const noexcept;

    /** Replaces a lane's settings (colour clamped to 0..3) with a sanitised copy, under the lock. */
    void setColourConfig (int colour, const ColourConfig& config);
    void setColourConfigUnlocked (int colour, const ColourConfig& config);

    /** Writes values into a run of a lane's pitch-curve points from firstIndex on, under the
        lock, so that the audio thread never reads a point half written. Indices outside the
        curve are skipped and a value that is not finite is stored as 0. Sets no change bit and
        posts nothing, since a stroke writes many runs; the curve keeps its length. */
    void setCurvePoints (int colour, int firstIndex, const float* values, int count) noexcept;

    /** The pitch-curve loop of a lane in bars: its own steps and bars when both are set,
        otherwise the global loop. */
    double getCurveLoopBars (int colour) const noexcept;

    /** The plaxel loop of a lane in bars: its steps and its bars each replaced by the global
        value when not set. */
    double getPlaxelLoopBars (int colour) const noexcept;

    //==============================================================================
    /** Sets the global loop: steps per bar 1..16, bars 1..64; nothing happens when unchanged. */
    void setLoopLength (int stepsPerBar, int bars);
    std::int32_t getLoopStepsPerBar() const noexcept { return loopStepsPerBar; }
    std::int32_t getLoopBars() const noexcept { return loopBars; }

    /** Back to 4/4. */
    void resetTimeSignature();
    TimeSignature getTimeSignature() const noexcept { return { timeSigNumerator, timeSigDenominator }; }

    //==============================================================================
    /** A lane's voice, sanitised, under the lock; colours outside 0..3 are ignored. */
    void setColourVoice (int colour, const VoiceParams& voice);
    void setColourVoiceUnlocked (int colour, const VoiceParams& voice);
    void setSharedVoice (const VoiceParams& voice);
    void setChordVoice (const VoiceParams& voice);
    /** The chord voice of a fresh document: quieter, a larger send and a faster life. */
    static VoiceParams defaultChordVoice() noexcept;
    const VoiceParams& getSharedVoice() const noexcept { return sharedVoice; }
    const VoiceParams& getChordVoice() const noexcept { return chordVoice; }

    /** The shared voice's source, stored as given (1 synth, 3 piano, 2 accepted when loaded). */
    void setSharedVoiceMode (int source);
    /** The chord voice's source: 3 stays 3, anything else gives 1. */
    void setChordVoiceMode (int source);
    std::int32_t getSharedVoiceSource() const noexcept { return sharedVoiceSource; }
    std::int32_t getChordVoiceSource() const noexcept { return chordVoiceSource; }

    /** A lane's kit, sanitised, under the lock; colours outside 0..3 are ignored. */
    void setColourKit (int colour, const KitParameters& kit);
    void setSharedKit (const KitParameters& kit);
    const KitParameters& getSharedKit() const noexcept { return sharedKit; }

    /** ONE SYNTH, ONE KIT and the chord mute; nothing happens when unchanged. */
    void setVoiceLink (bool shouldLink);
    void setKitLink (bool shouldLink);
    void setChordMuted (bool shouldMute);
    /** Synth and kit mutes; nothing happens when both are unchanged. */
    void setMutes (bool synth, bool kit);
    /** Clears the chord link; nothing happens when it is already clear. */
    void clearChordLink();

    bool isVoiceLinked() const noexcept { return voiceLink; }
    bool isChordLinked() const noexcept { return chordLinked; }
    bool isKitLinked() const noexcept { return kitLink; }
    bool isSynthMuted() const noexcept { return synthMuted; }
    bool isKitMuted() const noexcept { return kitMuted; }
    bool isChordMuted() const noexcept { return chordMuted; }

    /** The PLAYS chips (colour outside 0..3 ignored); nothing happens when unchanged. */
    void setColourPlaysSynth (int colour, bool plays);
    void setColourPlaysKit (int colour, bool plays);
    bool colourPlaysSynth (int colour) const noexcept;
    bool colourPlaysKit (int colour) const noexcept;

    /** Piano level and send of the shared and the chord slot, each clamped to 0..1. */
    void setSharedAuxLevels (float level, float send);
    void setChordAuxLevels (float level, float send);
    float getSharedPianoLevel() const noexcept { return sharedPianoLevel; }
    float getSharedPianoSend() const noexcept { return sharedPianoSend; }
    float getChordPianoLevel() const noexcept { return chordPianoLevel; }
    float getChordPianoSend() const noexcept { return chordPianoSend; }

    void setSharedSamplerParams (const SamplerParams& params);
    const SamplerParams& getSharedSamplerParams() const noexcept { return sharedSampler; }

    /** The SPACE and DELAY pads, each value clamped to 0..1. */
    void setSpace (const SpaceSettings& settings);
    void setDelay (const DelaySettings& settings);
    const SpaceSettings& getSpace() const noexcept { return space; }
    const DelaySettings& getDelay() const noexcept { return delay; }

    GestureLoopStore& getGestureLoops() noexcept { return gestureLoops; }
    const GestureLoopStore& getGestureLoops() const noexcept { return gestureLoops; }

    //==============================================================================
    /** The mode of all lanes (clamped to the four modes). */
    void setPlayMode (int mode);
    /** Whether each lane plays its own mode. */
    void setPlayModesPerColour (bool perColour);
    /** One lane's own mode (colour and mode clamped). */
    void setColourPlayMode (int colour, int mode);
    /** The XY pad: stored clamped to 0..1 with no change bit and no message, since the engine
        reads them every block. */
    void setJumpAndProbability (float jump, float probability) noexcept;
    const PlayModeSettings& getPlayModes() const noexcept { return playModes; }

    /** The draw mode (false PLAXELS, true CURVE); marks only a change. */
    void setCurveDrawMode (bool curve);
    /** The same with no change bit and no message, for a view that sets the flag up as it opens. */
    void setCurveDrawModeQuietly (bool curve) noexcept { curveDrawMode = curve; }
    bool getCurveDrawMode() const noexcept { return curveDrawMode; }

    //==============================================================================
    /** Index into the tuning registry; values below 1 become 0; nothing happens when unchanged. */
    void setTuningIndex (int index);
    std::int32_t getTuningIndex() const noexcept { return tuningIndex; }

    /** Replaces the scale sequence (at most 16 segments, each in range) under the lock. */
    void setScaleSequence (const core::ScaleSequencerConfig& config);
    /** The sequence in force (message thread, or under the lock). */
    const core::ScaleSequencerConfig& getScaleSequence() const noexcept { return scaleSequence; }
    /** The strip's colour of segment 0..7 (ARGB) in the sequence in force and, while the host
        drives the scale, in the user's own sequence, which is the one saved; marks a sound
        change. Other indexes are ignored. */
    void setSegmentColour (int segment, std::uint32_t argb);

    /** The scale at a bar position of the sequence, the global scale when it has no segment.
        With the lock busy the previous answer comes back without waiting. */
    ScaleChoice scaleAtBar (double bar) noexcept;

    /** The host's scale takes over; the user's own sequence and tuning are kept the first time. */
    void setHostScale (const core::ScaleSequencerConfig& config, int newTuningIndex);
    /** Brings back the user's sequence and tuning after setHostScale. */
    void restoreUserScale();
    bool isHostScaleActive() const noexcept { return hostScaleActive; }
    /** The user's own sequence and tuning while the host drives the scale. */
    const core::ScaleSequencerConfig& getSavedScaleSequence() const noexcept { return savedScaleSequence; }
    std::int32_t getSavedTuningIndex() const noexcept { return savedTuningIndex; }

    /** The scale used while the sequence has no segment (sanitised). */
    void setGlobalScale (const ScaleChoice& scale);
    const ScaleChoice& getGlobalScale() const noexcept { return globalScale; }

    //==============================================================================
    /** Replaces the chord settings (sanitised) under the lock. */
    void setChordSettings (const core::ChordSettings& settings);
    core::ChordSettings getChordSettings() const noexcept { return chordSettings; }

    /** Audio thread: refreshes its copy of the chord settings when one try of the lock succeeds
        and returns the copy (the previous one while the lock is busy). */
    core::ChordSettings chordSettingsForAudio() noexcept;

private:
    friend class StateManager;

    /** The last answer of scaleAtBar: written under the lock, read without it when the lock is
        busy, so each field is a relaxed atomic. */
    struct SharedScaleChoice
    {
        core::RelaxedAtomic<std::int32_t> root { 0 };
        core::RelaxedAtomic<std::int32_t> scaleType { 0 };
        core::RelaxedAtomic<std::int32_t> pitchClassMask { -1 };
        core::RelaxedAtomic<bool> useDegreeMask { false };
        core::RelaxedAtomic<std::uint64_t> degreeMask { 0 };

        ScaleChoice load() const noexcept { return { root, scaleType, pitchClassMask, useDegreeMask, degreeMask }; }
        void store (const ScaleChoice& choice) noexcept;
    };

    /** A tuning index as the document keeps it: never negative, values below 1 giving 0. */
    static std::int32_t limitTuningIndex (int index) noexcept { return index < 1 ? 0 : index; }

    Plaxel* findPlaxelById (int id) noexcept;
    ScaleChoice scaleAtBarUnlocked (double bar) const noexcept;

    std::vector<Plaxel> plaxels;
    ColourConfig colours[numColours];
    core::RelaxedAtomic<bool> voiceLink { true };
    core::RelaxedAtomic<bool> chordLinked { false };
    core::RelaxedAtomic<bool> kitLink { true };
    core::RelaxedAtomic<bool> playsSynth[numColours] { true, true, true, true };
    core::RelaxedAtomic<bool> playsKit[numColours] { true, true, true, true };
    core::RelaxedAtomic<bool> synthMuted { false };
    core::RelaxedAtomic<bool> kitMuted { false };
    core::RelaxedAtomic<bool> chordMuted { false };
    core::RelaxedAtomic<std::int32_t> sharedVoiceSource { synthSource };
    SamplerParams sharedSampler;
    VoiceParams sharedVoice;
    core::RelaxedAtomic<std::int32_t> chordVoiceSource { synthSource };
    VoiceParams chordVoice;
    SpaceSettings space;
    DelaySettings delay;
    GestureLoopStore gestureLoops;
    core::RelaxedAtomic<float> sharedPianoLevel { 0.8f };
    core::RelaxedAtomic<float> sharedPianoSend { 0.25f };
    KitParameters sharedKit;
    core::RelaxedAtomic<float> chordPianoLevel { 0.8f };
    core::RelaxedAtomic<float> chordPianoSend { 0.25f };
    bool curveDrawMode = false;
    PlayModeSettings playModes;
    core::ScaleSequencerConfig scaleSequence;
    ScaleChoice globalScale;
    core::RelaxedAtomic<std::int32_t> tuningIndex { 0 };
    SpinLock spinLock;
    bool hostScaleActive = false;
    core::ScaleSequencerConfig savedScaleSequence;
    std::int32_t savedTuningIndex = 0;
    SharedScaleChoice lastScale;
    core::ChordSettings chordSettings;
    core::ChordSettings chordSettingsAudio;
    core::RelaxedAtomic<std::int32_t> loopStepsPerBar { 16 };
    core::RelaxedAtomic<std::int32_t> loopBars { 1 };
    core::RelaxedAtomic<std::int32_t> timeSigNumerator { 4 };
    core::RelaxedAtomic<std::int32_t> timeSigDenominator { 4 };
    std::int32_t nextPlaxelId = 1;
    std::atomic<std::uint32_t> changeBits { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PatternModel)
};
}
