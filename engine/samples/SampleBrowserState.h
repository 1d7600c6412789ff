#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace Korvane
{
/** The sample browser's root folder and remembered folders, kept by the processor and stored
    in <application data>/<folderName>/browser_state.xml. Message thread only. */
class SampleBrowserState
{
public:
    /** The number of remembered folders the file holds. */
    static constexpr int storedSlotCount = 8;

    explicit SampleBrowserState (const juce::String& appFolderName) : folderName (appFolderName) {}

    /** browser_state.xml; none without an application-data folder. */
    juce::File browserStateFile() const;

    /** Reads browser_state.xml: the root when it names an existing folder, and each `Slot` or
        `Bank` whose index lies inside slotFolders. A missing or unreadable file keeps the
        current values. */
    void readBrowserState();

    /** Writes browser_state.xml with the root and, once there are that many, the first
        storedSlotCount remembered folders; a file that was there but could not be read is set
        aside first. */
    void writeBrowserState();

    juce::String folderName;
    juce::String rootFolder;
    /** The remembered folders by index; reading fills only indexes below its size. */
    std::vector<juce::String> slotFolders { juce::String() };

private:
    /** The file found when reading could not be read; it is set aside before the first write. */
    bool unreadableOnDisk = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleBrowserState)
};
}
