#include "engine/samples/SampleBrowserState.h"

#include "platform/PerUserFile.h"

namespace Korvane
{
namespace
{
constexpr const char* rootTag = "BrowserState";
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

    const auto root = juce::parseXML (file);
    unreadableOnDisk = root == nullptr || ! root->hasTagName (rootTag);

    if (unreadableOnDisk)
        return;

    // A relative path would name a folder that depends on where the program was started.
    const auto rootPath = root->getStringAttribute ("root");

    if (juce::File::isAbsolutePath (rootPath) && juce::File (rootPath).isDirectory())
        rootFolder = rootPath;

    for (const auto* child : root->getChildIterator())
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

    juce::XmlElement root (rootTag);
    root.setAttribute ("root", rootFolder);

    if (slotFolders.size() >= (size_t) storedSlotCount)
    {
        for (int i = 0; i < storedSlotCount; ++i)
        {
            auto* slot = root.createNewChildElement ("Slot");
            slot->setAttribute ("index", i);
            slot->setAttribute ("path", slotFolders[(size_t) i]);
        }
    }

    root.writeTo (file);
}
}
