#pragma once

#include "processor/SongProcessResult.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>

namespace core
{
/** Song mode: a chain of presets, each held for a number of bars. */
class SongEngine
{
public:
    /** Song commands posted from the message thread to the audio thread. */
    static constexpr int commandStop = 3;

    SongEngine() = default;

    /** Audio thread: counts bars over one block of the transport (quarter notes). */
    SongProcessResult process (double, double, double, bool) noexcept { return {}; }

    std::function<void (const juce::String& presetName, double beat)> landingCallback;
    std::function<void()> prepareCallback;
    std::function<void()> startCallback;

    bool playing = false;
    std::atomic<bool> awaitingFirstBar { false };
    std::atomic<int> command { 0 };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongEngine)
};
}
