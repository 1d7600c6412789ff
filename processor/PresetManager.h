#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace core
{
/** The user's preset files, their folder tree and the factory presets. */
class PresetManager
{
public:
    using CaptureHook = std::function<std::unique_ptr<juce::XmlElement>()>;
    using ApplyHook = std::function<void (const juce::XmlElement&)>;

    PresetManager (const juce::String& folderName, const juce::String& rootTag)
        : appFolderName (folderName), presetTag (rootTag)
    {
    }

    /** Loads the presets and the folder layout. */
    void initialise() {}

    void setHooks (CaptureHook capture, ApplyHook apply)
    {
        captureHook = std::move (capture);
        applyHook = std::move (apply);
    }

    /** The index of the first preset with exactly this name, or -1. */
    int indexOfName (const juce::String&) const { return -1; }

    /** Applies the preset of that name through the apply hook; nothing when there is none. */
    void loadByName (const juce::String&) {}

    juce::String appFolderName;
    juce::String presetTag;

private:
    CaptureHook captureHook;
    ApplyHook applyHook;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetManager)
};
}
