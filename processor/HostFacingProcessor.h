#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

namespace Korvane
{
/** What a host asks of the instrument before it plays it, answered in one place for the real
    processor and its start-failure stand-in, so that a host and its validators see one and the
    same instrument: the name, MIDI in and out, no MIDI effect, no tail, one program named like
    the instrument, one stereo output bus that may also be mono. */
class HostFacingProcessor : public juce::AudioProcessor
{
public:
    static constexpr const char* instrumentName = "PLAXELS";

    HostFacingProcessor();

    const juce::String getName() const final { return instrumentName; }

    double getTailLengthSeconds() const final { return 0.0; }
    bool acceptsMidi() const final { return true; }
    bool producesMidi() const final { return true; }
    bool isMidiEffect() const final { return false; }

    int getNumPrograms() final { return 1; }
    int getCurrentProgram() final { return 0; }
    void setCurrentProgram (int) final {}
    /** The one program carries the instrument's name: hosts and validators list it, and a
        validator fails a program without a name. */
    const juce::String getProgramName (int) final { return instrumentName; }
    void changeProgramName (int, const juce::String&) final {}

    bool isBusesLayoutSupported (const BusesLayout& layouts) const final;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HostFacingProcessor)
};
}
