#include "processor/PresetManager.h"

namespace core
{
PresetManager::PresetManager (const juce::String& folderName, const juce::String& rootTag)
    : appFolderName (folderName), presetTag (rootTag)
{
}

void PresetManager::setHooks (CaptureHook capture, ApplyHook apply)
{
    captureHook = std::move (capture);
    applyHook = std::move (apply);
}

int PresetManager::indexOfName (const juce::String& name) const
{
    for (size_t i = 0; i < presets.size(); ++i)
        if (presets[i].name == name)
            return (int) i;

    return -1;
}

void PresetManager::loadByName (const juce::String& name)
{
    const auto index = indexOfName (name);

    if (index < 0)
        return;

    if (applyHook && presets[(size_t) index].xml != nullptr)
        applyHook (*presets[(size_t) index].xml);

    currentIndex = index;
}
}
