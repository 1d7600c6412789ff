#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <vector>

namespace core
{
/** True when the file name (with its extension) of a sorts before that of b, ignoring case: the
    order of a folder's listing. */
bool compareItemNames (const juce::File& a, const juce::File& b);

/** Lists one folder of the sample browser off the message thread. */
class SampleBrowserModel
{
public:
    /** One row of a listed folder. */
    struct Item
    {
        /** A folder's file name, or an audio file's name without its extension. */
        juce::String name;
        juce::File file;
        bool isFolder = false;
    };

    using Completion = std::function<void (std::vector<Item>)>;

    /** Lists folder on a thread of its own and then calls onDone on the message thread with
        its visible sub-folders and then its visible audio files, each group in name order;
        an empty list when the folder cannot be read, or when no thread could be started.
        Returns at once. onDone is never called once the message loop has ended. */
    static void scanAsync (const juce::File& folder, Completion onDone);

    /** What a scan of folder delivers, listed on the calling thread. */
    static std::vector<Item> listFolder (const juce::File& folder);

    /** Starts a scan's job on a new thread (launchOneShotThread); false when none could be
        started. Tests replace it to hold scans back; called on the thread that asks for a scan. */
    static std::function<bool (std::function<void()>)> startThread;
};
}
