#include "engine/samples/SampleBrowserState.h"

#include "platform/PerUserFile.h"

#include <filesystem>

namespace Korvane
{
namespace
{
constexpr const char* rootTag = "BrowserState";

/** The file with the path's "." and ".." steps walked, so that "Drums/../.." cannot pass as a
    place inside the root. */
juce::File withStepsWalked (const juce::File& file)
{
    const std::filesystem::path path (file.getFullPathName().toStdString());
    return juce::File (juce::String::fromUTF8 (path.lexically_normal().string().c_str()));
}
}

juce::File SampleBrowserState::browserStateFile() const
{
    return core::perUserFile (folderName, "browser_state.xml");
}

void SampleBrowserState::readBrowserState()
{
    const auto file = browserStateFile();

    if (! file.existsAsFile())
        return;

    const auto xml = juce::parseXML (file);
    unreadableOnDisk = xml == nullptr || ! xml->hasTagName (rootTag);

    if (unreadableOnDisk)
        return;

    // A relative path would name a folder that depends on where the program was started.
    const auto rootPath = xml->getStringAttribute ("root");

    if (juce::File::isAbsolutePath (rootPath) && juce::File (rootPath).isDirectory())
        root = juce::File (rootPath);

    for (const auto* child : xml->getChildIterator())
    {
        if (! (child->hasTagName ("Slot") || child->hasTagName ("Bank")) || ! child->hasAttribute ("index"))
            continue;

        const auto index = child->getIntAttribute ("index");

        if (index >= 0 && index < (int) slotFolders.size())
            slotFolders[(size_t) index] = child->getStringAttribute ("path");
    }
}

void SampleBrowserState::writeBrowserState()
{
    const auto file = browserStateFile();

    if (file == juce::File())
        return;

    if (unreadableOnDisk)
        unreadableOnDisk = ! core::setAsideUnreadable (file);

    if (unreadableOnDisk || ! file.getParentDirectory().createDirectory())
        return;

    juce::XmlElement xml (rootTag);
    xml.setAttribute ("root", root.getFullPathName());

    for (size_t i = 0; i < slotFolders.size(); ++i)
    {
        auto* slot = xml.createNewChildElement ("Slot");
        slot->setAttribute ("index", (int) i);
        slot->setAttribute ("path", slotFolders[i]);
    }

    xml.writeTo (file);
}

juce::File SampleBrowserState::startFolderForSlot (int slot) const
{
    if (! root.isDirectory())
        return {};

    if (slot < 0 || slot >= (int) slotFolders.size() || slotFolders[(size_t) slot].isEmpty())
        return root;

    // An edited file may name any place; only the root and what lies inside it can be opened.
    const auto folder = withStepsWalked (root.getChildFile (slotFolders[(size_t) slot]));
    return folder.isDirectory() && (folder == root || folder.isAChildOf (root)) ? folder : root;
}
}
