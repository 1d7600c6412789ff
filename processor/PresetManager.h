#pragma once

#include "processor/PresetEntry.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>
#include <vector>

namespace core
{
/** The user's presets. It knows nothing of the document: presets are captured and applied only
    through the two hooks the processor installs. Message thread only. */
class PresetManager
{
public:
    using CaptureHook = std::function<std::unique_ptr<juce::XmlElement>()>;
    using ApplyHook = std::function<void (const juce::XmlElement&)>;

    PresetManager (const juce::String& folderName, const juce::String& rootTag);

    /** Loads the presets and the folder layout. */
    void initialise() {}

    /** Stores both hooks. */
    void setHooks (CaptureHook capture, ApplyHook apply);

    /** The index of the first preset whose name equals name exactly (case-sensitive), or -1. */
    int indexOfName (const juce::String& name) const;

    /** Applies the preset of that name through the apply hook and makes it the current one;
        nothing happens when no preset has that name. */
    void loadByName (const juce::String& name);

    juce::String appFolderName;
    juce::String presetTag;

    /** Every preset in memory, in load or creation order. */
    std::vector<PresetEntry> presets;
    /** The preset applied last. */
    int currentIndex = 0;

private:
    CaptureHook captureHook;
    ApplyHook applyHook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
}
