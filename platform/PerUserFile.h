#pragma once

#include <juce_core/juce_core.h>

namespace core
{
/** <application data>/<folderName>/<fileName>; none without an application-data folder. */
juce::File perUserFile (const juce::String& folderName, const juce::String& fileName);

/** Moves a file that exists but could not be read to "<name>.unreadable" beside it, so that
    writing a fresh one loses nothing. False when the file is still in the way. */
bool setAsideUnreadable (const juce::File& file);
}
