#include "sound/SampleBrowserModel.h"

#include "engine/samples/LoopPaths.h"
#include "platform/OneShotThread.h"

#include <juce_events/juce_events.h>

#include <algorithm>
#include <memory>

namespace core
{
namespace
{
juce::Array<juce::File> sortedChildren (const juce::File& folder, juce::File::TypesOfFileToFind type)
{
    auto children = folder.findChildFiles (type, false, "*");
    std::sort (children.begin(), children.end(), compareItemNames);
    return children;
}

/** Hands the items to the message thread, where the completion runs and ends. */
void deliver (std::shared_ptr<SampleBrowserModel::Completion> done, std::vector<SampleBrowserModel::Item> items)
{
    juce::MessageManager::callAsync ([done = std::move (done), items = std::move (items)]() mutable { (*done) (std::move (items)); });
}
}

std::function<bool (std::function<void()>)> SampleBrowserModel::startThread = launchOneShotThread;

bool compareItemNames (const juce::File& a, const juce::File& b)
{
    return a.getFileName().compareIgnoreCase (b.getFileName()) < 0;
}

std::vector<SampleBrowserModel::Item> SampleBrowserModel::listFolder (const juce::File& folder)
{
    std::vector<Item> items;

    for (const auto& child : sortedChildren (folder, juce::File::findDirectories))
        if (! child.isHidden())
            items.push_back ({ child.getFileName(), child, true });

    for (const auto& child : sortedChildren (folder, juce::File::findFiles))
        if (! child.isHidden() && child.hasFileExtension (Korvane::loopFileExtensions))
            items.push_back ({ child.getFileNameWithoutExtension(), child, false });

    return items;
}

void SampleBrowserModel::scanAsync (const juce::File& folder, Completion onDone)
{
    // Shared with the job only so that a thread that never starts still gets its answer here.
    auto done = std::make_shared<Completion> (std::move (onDone));
    auto job = [folder, done]() mutable { deliver (std::move (done), listFolder (folder)); };

    // Without its answer the list would wait for it for ever, deaf to every touch.
    if (! startThread (std::move (job)))
        deliver (std::move (done), {});
}
}
