/*
 * Runs a chain of presets against the bar count, split between two threads. The message thread
 * edits the steps under stepsLock, copies their bar counts into atomics and posts one command at a
 * time. At each block process takes the waiting command, finds where the current step ends and
 * writes step indices into landingIndex and prepareIndex. The message thread's timer empties those
 * two slots through handleAsyncUpdate and runs the callbacks. Each slot holds a single value, so a
 * newer post replaces one that has not been taken yet.
 */
#include "processor/SongEngine.h"

#include "platform/EnvironmentSwitch.h"

#include <cmath>
#include <limits>
#include <optional>

namespace core
{
namespace
{
// Bar lines are found with a little slack so that a position a rounding error short of a bar line
// still counts as on it.
constexpr double barSlack = 1.0e-9;
// A block start must lie further than this before the step's start to count as a jump back; a
// smaller rounding difference does not restart the song.
constexpr double jumpBackSlackBeats = 1.0e-6;
// A step that ends at beat 16 has its successor prepared from the first block that ends at beat 15
// or later.
constexpr double preparationLeadBeats = 1.0;

int boundedInteger (const juce::String& text, int low, int high) noexcept
{
    return juce::jlimit (low, high, parseLeadingInteger (text));
}
}

SongEngine::SongEngine()
{
    for (auto& bars : stepBars)
        bars.store (SongStep::minBars, std::memory_order_relaxed);
}

SongEngine::~SongEngine()
{
    // Ends the polling while the steps and callbacks that the timer callback uses still exist; the
    // Timer base is destroyed only after them.
    stopTimer();
}

//==============================================================================
void SongEngine::addPresetStep (const juce::String& name)
{
    if (name.isEmpty())
        return;

    const juce::ScopedLock held (stepsLock);

    // Adding A, A, B, A gives A for two bars, B for one and A for one. A repeat of a step already
    // at maxBars is dropped and does not open a new step.
    if (! steps.empty() && steps.back().preset == name)
        steps.back().bars = juce::jmin (steps.back().bars + 1, SongStep::maxBars);
    else if ((int) steps.size() < maxSteps)
        steps.push_back ({ name, SongStep::minBars });

    publishStepBars();
}

void SongEngine::clear()
{
    // Declared before the lock, so the old steps swapped into it are freed only after the lock has
    // been released.
    std::vector<SongStep> none;
    const juce::ScopedLock held (stepsLock);
    stop();
    steps.swap (none);
    // Takes stepsLock a second time on this thread, which works because juce::CriticalSection is
    // re-entrant.
    publishStepBars();
}

void SongEngine::stop()
{
    // The exchange lets only the call that really ends a playing song post the stop command.
    if (! playing.exchange (false))
        return;

    awaitingFirstBar.store (false);
    // Replaces a start command that the audio thread has not taken yet, so a start and stop
    // between two blocks leave only the stop.
    command.store (commandStop);
}

void SongEngine::start()
{
    // Copied out under the lock, because landingCallback below must run without it.
    juce::String firstPreset;

    {
        const juce::ScopedLock held (stepsLock);

        if (steps.empty())
            return;

        firstPreset = steps.front().preset;
    }

    playing = true;
    awaitingFirstBar.store (true);
    displayStep.store (0, std::memory_order_relaxed);
    displayBars.store (0, std::memory_order_relaxed);

    // Landings can only be posted once a start command has been taken, so polling begins here.
    if (! isTimerRunning())
        startTimer (pollIntervalMs);

    if (transportPlaying.load (std::memory_order_relaxed))
    {
        // This command makes process wait for the next bar line and land step 0 there, so no
        // preset is loaded here.
        command.store (commandStartRunning);
        return;
    }

    // The first preset loads before the transport starts, so its first beat already plays it.
    if (landingCallback)
        landingCallback (firstPreset, std::numeric_limits<double>::quiet_NaN());

    // Posted after the first preset was delivered and before the transport is asked to run. It
    // sets currentStep to 0, which tells process not to land step 0 again when the transport
    // starts.
    command.store (commandStartStopped);

    if (startCallback)
        startCallback();
}

void SongEngine::publishStepBars()
{
    const juce::ScopedLock held (stepsLock);
    // stepBars has exactly maxSteps entries, so a longer list is cut here.
    const auto count = juce::jmin ((int) steps.size(), maxSteps);

    for (int i = 0; i < count; ++i)
        stepBars[(size_t) i].store (juce::jlimit (SongStep::minBars, SongStep::maxBars, steps[(size_t) i].bars),
                                    std::memory_order_relaxed);

    stepCount.store (count, std::memory_order_relaxed);
}

int SongEngine::currentStepClamped() const
{
    const auto step = displayStep.load (std::memory_order_relaxed);
    const juce::ScopedLock held (stepsLock);
    // With three steps a displayStep of 5 gives 2; with no steps the inner jmax turns -1 into 0.
    return step < 0 ? 0 : juce::jmin (step, juce::jmax ((int) steps.size() - 1, 0));
}

//==============================================================================
std::unique_ptr<juce::XmlElement> SongEngine::toXml() const
{
    auto song = std::make_unique<juce::XmlElement> ("Song");
    const juce::ScopedLock held (stepsLock);

    for (const auto& step : steps)
    {
        auto* child = song->createNewChildElement ("Step");
        child->setAttribute ("preset", step.preset);
        child->setAttribute ("bars", step.bars);
    }

    return song;
}

void SongEngine::fromXml (const juce::XmlElement& element)
{
    // Read outside the lock; the steps are swapped in under it.
    std::vector<SongStep> read;
    const auto barsPerStep = boundedInteger (element.getStringAttribute ("barsPerStep", "1"), 1, maxBarsPerStep);

    for (const auto* child : element.getChildWithTagNameIterator ("Step"))
    {
        // The newer attribute name wins when a child carries both.
        const auto name = child->hasAttribute ("preset") ? child->getStringAttribute ("preset")
                                                         : child->getStringAttribute ("pattern");

        // Repeats are clamped before multiplying: any count above the bar limit ends there anyway.
        const auto bars = child->hasAttribute ("bars")
                              ? parseLeadingInteger (child->getStringAttribute ("bars"))
                              : boundedInteger (child->getStringAttribute ("repeats", "1"), 0, SongStep::maxBars) * barsPerStep;

        // Repeats of 3 with barsPerStep 4 give 12 bars, repeats of 5 give 20 and are held to 16,
        // and repeats of 0 still give one bar. Children without a name or beyond maxSteps are
        // dropped.
        if (name.isNotEmpty() && (int) read.size() < maxSteps)
            read.push_back ({ name, juce::jlimit (SongStep::minBars, SongStep::maxBars, bars) });
    }

    const juce::ScopedLock held (stepsLock);
    stop();
    // The old steps leave in read, which was declared before the lock and so is freed after it.
    steps.swap (read);
    publishStepBars();
}

void SongEngine::startFromDescription (const juce::String& description)
{
    if (description.isEmpty() || stepCount.load (std::memory_order_relaxed) > 0)
        return;

    for (const auto& item : juce::StringArray::fromTokens (description, ",", {}))
    {
        const auto colon = item.indexOfChar (':');
        // An item without a colon is a name held for one bar, so "A:3,B" gives A three bars and B
        // one. Equal neighbours merge: "A:10,A:10" ends as one step of 16 bars.
        const auto name = (colon < 0 ? item : item.substring (0, colon)).trim();
        const auto count = colon < 0 ? SongStep::minBars
                                     : boundedInteger (item.substring (colon + 1), SongStep::minBars, SongStep::maxBars);

        if (name.isEmpty())
            continue;

        for (int i = 0; i < count; ++i)
            addPresetStep (name);
    }

    start();
}

//==============================================================================
void SongEngine::handleAsyncUpdate()
{
    // The callbacks load presets, which may stop the song: they run outside the lock.
    const auto stepAt = [this] (int index) -> std::optional<SongStep>
    {
        const juce::ScopedLock held (stepsLock);

        // The song may have been stopped or its steps replaced since the audio thread posted the
        // index, so both are checked at delivery.
        if (playing && index >= 0 && index < (int) steps.size())
            return steps[(size_t) index];

        return std::nullopt;
    };

    // Taking the index with an exchange delivers each post at most once.
    const auto prepared = stepAt (prepareIndex.exchange (-1));

    if (prepared.has_value() && prepareCallback)
        prepareCallback (*prepared);

    const auto landed = landingIndex.exchange (-1);

    if (landed < 0)
        return;

    // jumpToStep stores the beat before the index, so the beat read here belongs to the landing
    // just taken or to a newer one.
    const auto beat = landingBeat.load();
    // A landing whose step is gone passes an empty name: the lanes restart, nothing loads.
    const auto step = stepAt (landed);

    if (landingCallback)
        landingCallback (step.has_value() ? step->preset : juce::String(), beat);
}

//==============================================================================
SongProcessResult SongEngine::process (double blockStartBeat, double blockEndBeat, double beatsPerBar,
                                       bool isTransportPlaying) noexcept
{
    SongProcessResult result;

    transportPlaying.store (isTransportPlaying, std::memory_order_relaxed);
    // Worked out before any early return, so a transport start is recognised correctly even if the
    // song was inactive in the blocks before.
    const bool justStarted = isTransportPlaying && ! wasPlaying;
    wasPlaying = isTransportPlaying;

    // Taken even while the transport stands still; otherwise a start posted before the transport
    // runs would not arm the song in time.
    switch (command.exchange (commandNone))
    {
        case commandStartRunning:
            currentStep = -1;
            preparedStep = -1;
            active = true;
            positioned = false;
            break;

        case commandStartStopped:
            currentStep = 0;
            preparedStep = -1;
            active = true;
            positioned = false;
            break;

        case commandStop:
            active = false;
            break;

        default:
            break;
    }

    const auto count = stepCount.load (std::memory_order_relaxed);

    // The negated comparison also turns away a beatsPerBar that is not a number, before it is used
    // as a divisor.
    if (! active || count <= 0 || ! isTransportPlaying || ! (beatsPerBar > 0.0))
        return result;

    const auto bar = blockStartBeat / beatsPerBar;

    // A transport start or a jump to before the current step's start begins the song again at step
    // 0, counted from the bar line at or before the block. With 4 beats per bar, a block at beat
    // 9.5 is bar 2.375 and the step starts at beat 8. Step 0 lands only when another step was
    // current; otherwise the song is just repositioned.
    if (justStarted || (positioned && blockStartBeat < stepStartBeat - jumpBackSlackBeats))
    {
        jumpToStep (0, std::floor (bar + barSlack) * beatsPerBar, currentStep != 0, result);
        result.stepChange = false;
        positioned = true;
    }
    else if (! positioned)
    {
        // Lets the first preset be prepared while the song still waits for its bar line, unless it
        // has been loaded or prepared already.
        if (currentStep != 0 && preparedStep != 0)
            prepareStep (0);

        const auto firstBarLine = std::ceil (bar - barSlack) * beatsPerBar;

        // A bar line exactly on the block's end belongs to the next block. From beat 9.5 the line
        // is beat 12, so blocks ending at 12 or earlier keep waiting.
        if (firstBarLine >= blockEndBeat)
            return result;

        jumpToStep (0, firstBarLine, true, result);
        result.stepChange = false;
        positioned = true;
    }

    const auto step = juce::jlimit (0, count - 1, currentStep);
    // A two-bar step from beat 8 with 4 beats per bar ends at beat 16. If a jump forward puts the
    // block start at 30.5, the correction below moves the end to 32: 22.5 / 4 is 5.625, rounded up
    // to 6 bars after beat 8.
    auto stepEnd = stepBars[(size_t) step].load (std::memory_order_relaxed) * beatsPerBar + stepStartBeat;

    // After a jump forward the step ends on the first of its bar lines after the block start.
    if (blockStartBeat > stepEnd)
        stepEnd = std::ceil ((blockStartBeat - stepStartBeat) / beatsPerBar - barSlack) * beatsPerBar + stepStartBeat;

    if (blockEndBeat > stepEnd)
    {
        // A song of one step repeats by moving its start on, without a landing that would load the
        // same preset again.
        if (count == 1)
            stepStartBeat = stepEnd;
        else
            jumpToStep ((step + 1) % count, stepEnd, true, result);
    }
    else if (count > 1 && stepEnd - blockEndBeat <= preparationLeadBeats)
    {
        prepareStep ((step + 1) % count);
    }

    displayStep.store (currentStep, std::memory_order_relaxed);
    // A step that landed inside this block starts after blockStartBeat, so the difference can be
    // negative and is held at 0.
    displayBars.store ((int) std::floor (juce::jmax (blockStartBeat - stepStartBeat, 0.0) / beatsPerBar + barSlack),
                       std::memory_order_relaxed);
    awaitingFirstBar.store (false);
    return result;
}

void SongEngine::jumpToStep (int step, double beat, bool landing, SongProcessResult& result) noexcept
{
    stepStartBeat = beat;
    currentStep = step;
    // Forgetting the prepared step lets the same one be prepared again, for instance after a jump
    // back.
    preparedStep = -1;

    if (landing)
    {
        result.landed = true;
        result.landingBeat = beat;
        result.stepChange = true;
        result.reposition = false;
        landingBeat.store (beat);
        landingIndex.store (step);
    }
    else
    {
        result.reposition = true;
        result.repositionBeat = beat;
    }
}

void SongEngine::prepareStep (int step) noexcept
{
    // process asks in each block of the last beat; only the first request for a step is posted.
    if (step == preparedStep)
        return;

    preparedStep = step;
    prepareIndex.store (step);
}
}
