#include "engine/samples/LoopPaths.h"

#include "platform/RegularFile.h"

namespace Korvane
{
namespace
{
/** The parts of a stored path, split at either separator. */
juce::StringArray pathParts (const juce::String& path)
{
    return juce::StringArray::fromTokens (path.replaceCharacter ('\\', '/'), "/", "");
}

/** root + relative when relative names a place inside root: not absolute, no "..". */
juce::File childInside (const juce::File& root, const juce::String& relative)
{
    const auto parts = pathParts (relative);

    if (juce::File::isAbsolutePath (relative) || relative.startsWithChar ('\\') || relative.containsChar (':')
        || parts.contains (".."))
        return {};

    const auto child = root.getChildFile (parts.joinIntoString ("/"));
    return child.isAChildOf (root) ? child : juce::File();
}
}

bool isLoopFile (const juce::File& file)
{
    return core::isRegularFile (file) && file.hasFileExtension (loopFileExtensions);
}

juce::String resolveLoopPath (const juce::String& rootFolder, const juce::String& absolutePath, const juce::String& relativePath)
{
    // A path stored on another system ("C:\...") is no absolute path here: it goes on to the
    // searches below the root.
    if (absolutePath.isNotEmpty() && juce::File::isAbsolutePath (absolutePath) && isLoopFile (juce::File (absolutePath)))
        return juce::File (absolutePath).getFullPathName();

    if (rootFolder.isEmpty() || ! juce::File::isAbsolutePath (rootFolder) || ! juce::File (rootFolder).isDirectory())
        return {};

    const juce::File root (rootFolder);

    if (relativePath.isNotEmpty())
        if (const auto child = childInside (root, relativePath); child != juce::File() && isLoopFile (child))
            return child.getFullPathName();

    const auto parts = pathParts (relativePath.isNotEmpty() ? relativePath : absolutePath);
    return parts.isEmpty() ? juce::String() : findFileRecursively (root, parts[parts.size() - 1]);
}

juce::String findFileRecursively (const juce::File& folder, const juce::String& fileName)
{
    if (fileName.isEmpty() || ! folder.isDirectory())
        return {};

    // Every name is compared as it stands: a stored name is no wildcard pattern.
    for (const auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles, juce::File::FollowSymlinks::noCycles))
        if (entry.getFile().getFileName() == fileName && isLoopFile (entry.getFile()))
            return entry.getFile().getFullPathName();

    return {};
}
}
