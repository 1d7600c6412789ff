#pragma once

#include <juce_core/juce_core.h>

namespace core
{
/** True when a preset of this name can be stored as <name>.xml directly inside the presets
    folder: not empty, no "/", "\" or control character, no "..", no leading "~" or ".", no
    "_layout" in any case (the layout file's name), and at most 255 bytes as a file name. Every
    name that reaches the disk passes this one check. */
bool isUsablePresetName (const juce::String& name);
}
