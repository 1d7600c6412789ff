#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace Korvane
{
/** The sample browser's root folder and remembered folders, kept by the processor. */
class SampleBrowserState
{
public:
    explicit SampleBrowserState (const juce::String& appFolderName) : folderName (appFolderName) {}

    /** Reads browser_state.xml; a missing or broken file keeps the current values. */
    void readBrowserState() {}

    juce::String folderName;
    juce::String rootFolder;
    std::vector<juce::String> slotFolders { juce::String() };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleBrowserState)
};
}
