/*
 * Builds the paths of per-user files and moves unreadable ones out of the way.
 */
#include "platform/PerUserFile.h"

#include "platform/AppDataFolder.h"

namespace core
{
juce::File perUserFile (const juce::String& folderName, const juce::String& fileName)
{
    const auto appData = appDataFolder();
    return appData.isEmpty() ? juce::File() : juce::File (appData).getChildFile (folderName).getChildFile (fileName);
}

bool setAsideUnreadable (const juce::File& file)
{
    // An absent file needs no move and counts as success.
    return ! file.existsAsFile() || file.moveFileTo (file.getSiblingFile (file.getFileName() + ".unreadable"));
}
}
