#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace Korvane
{
/** The processor's own transport.

    The standalone program has no host, so PLAY/STOP and the tempo bar drive this transport
    through two request values that the processor hands over once per block. When the position
    information of a block carries a host tempo, the transport follows the host instead and only
    reports host starts and jumps through hasChangedThisBlock.

    The position counts sixteenth notes. Audio thread only. */
class StandaloneTransport
{
public:
    static constexpr double minTempoBpm = 20.0;
    static constexpr double maxTempoBpm = 300.0;
    static constexpr double defaultTempoBpm = 120.0;
    static constexpr double defaultSampleRate = 44100.0;
    /** Larger positions wrap round, so that the position keeps its precision. */
    static constexpr double positionWrapSixteenths = 1.0e9;
    /** A host move between two playing blocks larger than this counts as a jump. */
    static constexpr double jumpThresholdQuarters = 1.0;

    StandaloneTransport() = default;

    void setSampleRate (double newSampleRate) noexcept { sampleRate = newSampleRate; }

    /** Takes the play request and the tempo request (BPM, clamped to 20..300) for this block.
        A change of the play request restarts from position 0. */
    void takeRequests (bool startRequest, double tempoRequest) noexcept;

    /** Follows the host when info has a positive tempo, otherwise runs on the requests. */
    void update (const juce::AudioPlayHead::PositionInfo& info) noexcept;

    /** Moves the position on by a block while playing. */
    void advance (int numSamples) noexcept;

    double getSampleRate() const noexcept { return sampleRate; }
    double getTempo() const noexcept { return tempo; }
    bool isPlaying() const noexcept { return playing; }
    /** Position in sixteenth notes. */
    double getPosition() const noexcept { return position; }
    /** Playback (re)started at a new place in this block. */
    bool hasChangedThisBlock() const noexcept { return changedThisBlock; }

private:
    double sampleRate = defaultSampleRate;
    double tempo = defaultTempoBpm;
    bool playing = false;
    double position = 0.0;
    bool changedThisBlock = false;
    bool hostWasPlaying = false;
    double lastHostPpq = -1.0;
    bool requestedPlaying = false;
    double requestedTempo = defaultTempoBpm;
    bool restartPending = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StandaloneTransport)
};
}
