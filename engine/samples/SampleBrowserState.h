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
    explicit SampleBrowserState (const juce::String& appFolderName) : folderName (appFolderName) {}

    /** browser_state.xml; none without an application-data folder. */
    juce::File browserStateFile() const;

    /** Reads browser_state.xml: the root when it names an existing folder, and each `Slot` or
        `Bank` whose index lies inside slotFolders. A missing or unreadable file keeps the
        current values. */
    void readBrowserState();

    /** Writes browser_state.xml with the root and one `Slot` per remembered folder, empty ones
        included, through a temporary file; a file that was there but could not be read is set
        aside first. A failure leaves the record as it is and is not reported. */
    void writeBrowserState();

    /** The folder a browser for the slot opens in: its remembered folder while that still is an
        existing folder inside the root, else the root; no file while the root is no existing
        folder. */
    juce::File startFolderForSlot (int slot) const;

    juce::String folderName;
    /** Only folders at or below it can be browsed; none until the user chooses one. */
    juce::File root;
    /** The remembered folders by index, relative to the root ("" for the root itself); reading
        fills only indexes below its size. */
    std::vector<juce::String> slotFolders { juce::String() };

private:
    /** The file found when reading could not be read; it is set aside before the first write. */
    bool unreadableOnDisk = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleBrowserState)
};
}
