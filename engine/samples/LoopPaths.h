#pragma once

#include <juce_core/juce_core.h>

namespace Korvane
{
/** The extensions a loop file may have. */
constexpr const char* loopFileExtensions = "wav;aif;aiff;mp3;flac;ogg";

/** True when file is a regular file (no FIFO, device or folder) with a loop extension. */
bool isLoopFile (const juce::File& file);

/** Finds a kit's loop from the paths stored with it, which come from presets and projects that
    users exchange: the absolute path when it names a loop file here; else, below an existing
    root folder, the relative path (which may not step out of the root); else the first loop file
    below the root with the stored file name. Empty when none is found. */
juce::String resolveLoopPath (const juce::String& rootFolder, const juce::String& absolutePath, const juce::String& relativePath);

/** The first loop file named exactly fileName anywhere below folder (symbolic links followed,
    cycles not), or empty. */
juce::String findFileRecursively (const juce::File& folder, const juce::String& fileName);
}
