#pragma once

#include "processor/SongProcessResult.h"
#include "processor/SongStep.h"

#include <juce_events/juce_events.h>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <vector>

namespace core
{
/** Song mode: a chain of presets, each held for a number of bars.

    The steps are edited on the message thread; a host may also replace or read them from a
    thread of its own (through the plug-in state), so every access to them holds the song's
    lock, and the operations here take it. The audio thread counts bars in process and sees the
    song only through the published bar counts; it posts landings and preparations as atomic
    indices, which the message thread picks up in handleAsyncUpdate. The audio thread never posts
    a message itself (posting one takes the message queue's lock): a message-thread timer polls
    the indices while a song can land. */
class SongEngine : private juce::Timer
{
public:
    static constexpr int maxSteps = 64;
    /** The older song form's barsPerStep is read up to this. */
    static constexpr int maxBarsPerStep = 64;
    /** How often the message thread looks for posted landings while a song can land. */
    static constexpr int pollIntervalMs = 5;

    /** Commands posted from the message thread to the audio thread. */
    static constexpr int commandNone = 0;
    static constexpr int commandStartRunning = 1;
    static constexpr int commandStartStopped = 2;
    static constexpr int commandStop = 3;

    SongEngine();
    ~SongEngine() override;

    //==============================================================================
    /** Message thread: lengthens the last step by a bar when it names the same preset, otherwise
        appends a one-bar step; empty names and a 65th step are ignored. */
    void addPresetStep (const juce::String& name);

    /** Any thread: stops the song and removes every step. */
    void clear();

    /** Message thread: starts the song on the next bar line when the transport runs; from a stopped
        transport it loads the first step at once and then asks for the transport to start. */
    void start();

    /** Any thread: ends song mode; the steps remain. */
    void stop();

    /** Hands the steps' bar counts to the audio thread. Call after every change of the steps. */
    void publishStepBars();

    /** Any thread: the step in progress as an index into the steps, 0 before the song has run and
        the last step when displayStep lies past the end. */
    int currentStepClamped() const;

    /** Any thread: a new `Song` element holding the steps. */
    std::unique_ptr<juce::XmlElement> toXml() const;

    /** Any thread: stops and replaces the steps with those of a `Song` element (the older form
        with `barsPerStep`, `pattern` and `repeats` too). */
    void fromXml (const juce::XmlElement& element);

    /** Message thread: delivers the preparation and the landing the audio thread posted last. */
    void handleAsyncUpdate();

    /** Audio thread, once per block: counts bars from blockStartBeat to blockEndBeat (quarter notes)
        and lands the steps that begin in between. */
    SongProcessResult process (double blockStartBeat, double blockEndBeat, double beatsPerBar,
                               bool isTransportPlaying) noexcept;

    /** Fills the empty song from a diagnostic description "name:bars,name:bars,..." and starts it.
        Does nothing once the song has steps. */
    void startFromDescription (const juce::String& description);

    //==============================================================================
    std::function<void (const juce::String& presetName, double beat)> landingCallback;
    std::function<void (const SongStep&)> prepareCallback;
    std::function<void()> startCallback;

    /** Held by every access to steps, on any thread. */
    juce::CriticalSection stepsLock;
    std::vector<SongStep> steps;
    std::atomic<bool> playing { false };

    std::atomic<int> command { commandNone };
    std::atomic<int> landingIndex { -1 };
    std::atomic<int> prepareIndex { -1 };
    std::atomic<double> landingBeat { 0.0 };
    std::atomic<bool> awaitingFirstBar { false };

    /** The step in progress and the whole bars played in it, for views (relaxed). */
    std::atomic<int> displayStep { 0 };
    std::atomic<int> displayBars { 0 };

    /** The transport ran in the latest block (relaxed). */
    std::atomic<bool> transportPlaying { false };

private:
    void timerCallback() override { handleAsyncUpdate(); }

    void jumpToStep (int step, double beat, bool landing, SongProcessResult& result) noexcept;
    void prepareStep (int step) noexcept;

    // Written by the message thread, read by the audio thread; the count is stored last.
    std::array<std::atomic<int>, maxSteps> stepBars;
    std::atomic<int> stepCount { 0 };

    // Audio thread only.
    bool active = false;
    bool positioned = false;
    bool wasPlaying = false;
    int currentStep = -1;
    int preparedStep = -1;
    double stepStartBeat = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongEngine)
};
}
