#pragma once

#include "processor/HostFacingProcessor.h"

#include <functional>

namespace Korvane
{
/** Stands in for the real processor when it could not be built, so that the failure never
    reaches the host: JUCE's clients use the processor they get without checking it.

    It answers the host as the real processor does, stays silent, shows why it could not start,
    and keeps whatever state the host gives it so that saving the project loses nothing. */
class StartFailureProcessor : public HostFacingProcessor
{
public:
    explicit StartFailureProcessor (const juce::String& reason);

    const juce::String& getReason() const noexcept { return reason; }

    void prepareToPlay (double, int) override {}
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    void getStateInformation (juce::MemoryBlock& destData) override { destData = keptState; }
    void setStateInformation (const void* data, int sizeInBytes) override;

private:
    juce::String reason;
    juce::MemoryBlock keptState;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StartFailureProcessor)
};

/** Runs create and returns its processor; when it throws, returns a StartFailureProcessor that
    tells why instead (or null when even that cannot be built). */
juce::AudioProcessor* createProcessorSafely (const std::function<juce::AudioProcessor*()>& create) noexcept;
}
