#pragma once

#include "engine/VoiceEventQueue.h"
#include "engine/samples/KitSettings.h"
#include "engine/samples/KitVoice.h"
#include "engine/samples/SlicedLoop.h"
#include "processor/document/RelaxedAtomic.h"
#include "processor/document/SpinLock.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

namespace Korvane
{
class SendBus;

/** The FOLD wavefolder's curve: a triangle of period 4 between -1 and 1 (x for |x| <= 1). */
double foldTriangle (double x) noexcept;

/** Plays the five sliced-loop kits (colour slots 0..3 and the shared kit 4) through eight slice
    voices: attack, optional gate, decay, tempo stretching with two grains, the FOLD wavefolder
    and each kit's PUMP ducking; the kits go to the output and into the send bus.

    Threads: the message thread installs loops, swaps slice lists and writes the settings, each
    while holding the player's spin lock; the audio thread triggers, releases and renders, tries
    that lock once per block and skips the kits' work for the block when it is held. Nothing on
    the audio thread allocates or waits. */
class KitPlayer
{
public:
    static constexpr double fallbackSampleRate = 44100.0;
    static constexpr double defaultTempoBpm = 120.0;
    static constexpr int numKits = 5;
    static constexpr int numVoices = 8;
    static constexpr double grainLength = 256.0;
    static constexpr double fadeOutSamples = 128.0;
    static constexpr double chokeSeconds = 0.005;
    static constexpr double minimumAttackSamples = 16.0;
    static constexpr double minStretch = 0.25, maxStretch = 4.0;
    static constexpr float silenceFloor = 1.0e-4f;
    /** ln (1000): an exponential falls by 60 dB over a time t with the factor exp (-this / t). */
    static constexpr double sixtyDecibels = 6.9078;

    /** Kits that send into sendBus, which must outlive them. */
    explicit KitPlayer (SendBus& sendBus) noexcept;

    /** Message thread, audio stopped: the rate and the scratch for blocks of blockSize samples;
        the voices are silenced on the next block. */
    void prepare (double newSampleRate, int blockSize);

    /** Audio thread: adds the kits into the first numSamples samples of output (the left channel
        only when it is mono) and into the send bus, each start and release at its sample. */
    void renderBlock (juce::AudioBuffer<float>& output, int numSamples) noexcept;

    /** Audio thread: plays slice of kit 0..4 for lane under noteId; velocity 0..1, pitch in
        semitones; the index wraps around the kit's slices. The slice starts at sampleOffset of
        the next block rendered. */
    void triggerSlice (int kit, int lane, int noteId, int slice, float velocity, float pitch, int sampleOffset) noexcept;

    /** Audio thread: ends the gate of every voice of lane that plays noteId, at sampleOffset of
        the next block rendered. */
    void releaseNote (int lane, int noteId, int sampleOffset) noexcept;

    /** Audio thread: a block that is not rendered (Silent Mode after its fade): its starts and
        releases take effect at once. */
    void skipBlock() noexcept;

    /** Message thread: makes loop (none empties the kit) the loop of kit 0..4, silencing the kit's
        voices, and returns the previous loop for the caller to destroy. For another kit the new
        loop comes straight back. */
    std::unique_ptr<core::dsp::SlicedLoop> installLoop (int kit, std::unique_ptr<core::dsp::SlicedLoop> loop);

    /** Message thread: swaps slices with the slice list of kit 0..4's loop, when it has one; the
        caller destroys what comes back in slices. */
    void replaceSlices (int kit, std::vector<core::dsp::Slice>& slices);

    /** Message thread: the settings of the five kits. */
    void setKitSettings (const KitSettings (&settings)[numKits]);

    /** Message thread: the loop of kit 0..4, or nullptr. */
    const core::dsp::SlicedLoop* getLoop (int kit) const noexcept;

    /** The slice count of the loop in kit 0..4 (0 without a loop); read by the audio thread. */
    int getSliceCount (int kit) const noexcept { return sliceCounts[juce::jlimit (0, numKits - 1, kit)].load(); }

    /** The samples of one block that the scratch holds. */
    int getScratchSize() const noexcept { return scratch[0].getNumSamples(); }

    /** Kit 0..4's pump depth (0.95 x PUMP, as pushed) and its pump envelope (0..1: up to the hit's
        velocity in 1 ms, then down over the pump's release), published with every block rendered;
        their product is how far the kit is ducked. Any thread; 0 for other kits. */
    float getPumpDepth (int kit) const noexcept { return isKit (kit) ? pumpDepths[kit].load() : 0.0f; }
    float getPumpEnvelope (int kit) const noexcept { return isKit (kit) ? pumpEnvelopes[kit].load() : 0.0f; }

    /** Voice 0..7, for read-outs and tests. */
    const KitVoice& getVoice (int index) const noexcept { return voices[juce::jlimit (0, numVoices - 1, index)]; }

    double sampleRate = fallbackSampleRate;
    /** Set by the processor before each block. */
    double hostTempo = defaultTempoBpm;
    std::atomic<bool> resetRequested { false };
    /** Counted up after each slice starts (release ordering); the last-trigger fields are
        written before it, so a reader that loads the count with acquire ordering and then the
        fields sees that hit's record or a later one. */
    std::atomic<std::int32_t> triggerCount { 0 };
    core::RelaxedAtomic<std::int32_t> lastKit { -1 }, lastLane { -1 }, lastSlice { -1 };

private:
    struct PumpState
    {
        float envelope = 0.0f;
        float target = 0.0f;
        bool attacking = false;
    };

    struct VoiceEvent
    {
        bool start = false;
        int kit = 0, lane = 0, noteId = 0, slice = 0;
        float velocity = 0.0f, pitch = 0.0f;
    };

    static constexpr int maxEventsPerBlock = 128;

    static constexpr bool isKit (int kit) noexcept { return kit >= 0 && kit < numKits; }

    void queue (int sampleOffset, const VoiceEvent& event) noexcept;
    void apply (const VoiceEvent& event) noexcept;
    void applyRelease (const VoiceEvent& event) noexcept;
    void startSlice (const VoiceEvent& event) noexcept;
    KitVoice& chooseVoice() noexcept;
    void takeReset() noexcept;
    void renderStretch (int start, int length) noexcept;
    void renderVoice (KitVoice& voice, float* left, float* right, int length) noexcept;
    void applyPump (int kit, int start, int length) noexcept;
    void decayPump (int kit, int length) noexcept;
    double pumpReleaseFactor (int kit) const noexcept;
    void publishPumps() noexcept;

    SendBus& sends;
    SpinLock spinLock;
    std::unique_ptr<core::dsp::SlicedLoop> loops[numKits];
    std::atomic<std::int32_t> sliceCounts[numKits] {};
    float peaks[numKits] { 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };
    KitSettings kits[numKits];
    PumpState pumps[numKits];
    core::RelaxedAtomic<float> pumpDepths[numKits], pumpEnvelopes[numKits];
    KitVoice voices[numVoices];
    /** One stereo buffer per kit, each cleared at its first sound in a block. */
    juce::AudioBuffer<float> scratch[numKits];
    bool kitSounded[numKits] {};
    VoiceEventQueue<VoiceEvent, maxEventsPerBlock> events;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KitPlayer)
};
}
