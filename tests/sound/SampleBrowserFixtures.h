#pragma once

#include "sound/SampleBrowserModel.h"
#include "support/SampleRoot.h"
#include "support/TestHelpers.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <thread>
#include <vector>

namespace plaxels::test
{
/** Puts the scans' thread starter back as it was when it ends. */
struct ScopedScanStarter
{
    ~ScopedScanStarter() { core::SampleBrowserModel::startThread = saved; }

    const std::function<bool (std::function<void()>)> saved = core::SampleBrowserModel::startThread;
};

/** Runs the message loop until everything posted before the call has been delivered. */
inline bool deliverPosted()
{
    auto delivered = std::make_shared<bool> (false);
    juce::MessageManager::callAsync ([delivered] { *delivered = true; });
    return pumpMessagesUntil ([delivered] { return *delivered; });
}

/** Holds every scan back, in the order they were asked for, until the test finishes it: its
    job then runs on a thread of the test's to its end and its answer is delivered. */
class HeldScans
{
public:
    HeldScans()
    {
        core::SampleBrowserModel::startThread = [this] (std::function<void()> job)
        {
            jobs.push_back (std::move (job));
            return true;
        };
    }

    size_t count() const noexcept { return jobs.size(); }

    bool finish (size_t scan)
    {
        std::thread thread (std::move (jobs.at (scan)));
        thread.join();
        return deliverPosted();
    }

private:
    ScopedScanStarter restore;
    std::vector<std::function<void()>> jobs;
};

/** What one scan delivered, waited for on the message loop; none when it never came. */
inline std::optional<std::vector<core::SampleBrowserModel::Item>> scanAndWait (const juce::File& folder)
{
    // Shared, so that a result arriving after the wait gave up finds somewhere to go.
    auto result = std::make_shared<std::optional<std::vector<core::SampleBrowserModel::Item>>>();
    core::SampleBrowserModel::scanAsync (folder, [result] (auto items) { *result = std::move (items); });
    pumpMessagesUntil ([result] { return result->has_value(); });
    return *result;
}

/** The names of the items, folders marked with a trailing "/". */
inline juce::StringArray itemNames (const std::vector<core::SampleBrowserModel::Item>& items)
{
    juce::StringArray names;

    for (const auto& item : items)
        names.add (item.name + (item.isFolder ? "/" : ""));

    return names;
}
}
