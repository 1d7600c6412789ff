/*
 * Decides whether a preset name can serve as a file name through a chain of text tests that stops
 * at the first failure.
 */
#include "processor/PresetFileName.h"

namespace core
{
namespace
{
constexpr int maxFileNameBytes = 255;
constexpr const char* presetExtension = ".xml";

bool hasControlCharacter (const juce::String& name)
{
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
        if (*p < 0x20 || *p == 0x7f)
            return true;

    return false;
}
}

bool isUsablePresetName (const juce::String& name)
{
    // The limit counts UTF-8 bytes including the extension: 251 ASCII letters pass, 252 fail.
    return name.isNotEmpty()
        && ! name.containsAnyOf ("/\\")
        && ! hasControlCharacter (name)
        && ! name.contains ("..")
        && ! name.startsWithChar ('~')
        && ! name.startsWithChar ('.')
        && ! name.containsIgnoreCase ("_layout")
        && (name + presetExtension).getNumBytesAsUTF8() <= (size_t) maxFileNameBytes;
}
}
