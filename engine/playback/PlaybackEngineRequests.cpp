/*
 * Passes control requests to the audio thread and playback state back from it. Stop, resync and
 * flush run at once when called on the audio thread; from elsewhere they become bits that
 * carryOutRequests takes later. publishDisplay puts the playback state into one record, and the
 * phase and rate queries work from that record, so a playhead and its loop length belong to the
 * same moment. Mute and solo are atomics that the note decision reads directly.
 */
#include "engine/playback/PlaybackEngine.h"

#include "processor/document/PatternModel.h"

namespace Korvane
{
bool PlaybackEngine::onAudioThread() const noexcept
{
    return audioThread.load() == juce::Thread::getCurrentThreadId();
}

void PlaybackEngine::stopColour (int colour) noexcept
{
    // The range test must precede the shift: a colour out of range would set a bit that belongs to
    // another request.
    if (! isColour (colour))
        return;

    if (onAudioThread())
        stopColourNow (colour);
    else
        post (stopBit << colour);
}

void PlaybackEngine::resyncColour (int colour) noexcept
{
    if (! isColour (colour))
        return;

    if (onAudioThread())
        resyncColourNow (colour);
    else
        post (resyncColourBit << colour);
}

void PlaybackEngine::resyncToHost() noexcept
{
    if (onAudioThread())
        resyncToHostNow();
    else
        post (resyncAllBit);
}

void PlaybackEngine::flushNotes() noexcept
{
    if (onAudioThread())
        flushNotesNow();
    else
        post (flushBit);
}

void PlaybackEngine::carryOutRequests() noexcept
{
    // The restart bit is taken by setTransport; everything else is taken here in one step.
    const auto bits = requests.fetch_and (restartBit) & ~restartBit;

    if (bits == 0)
        return;

    if ((bits & flushBit) != 0)
        flushNotesNow();

    // Runs before the resyncs of single colours, so those act on the state it leaves.
    if ((bits & resyncAllBit) != 0)
        resyncToHostNow();

    for (int colour = 0; colour < numColours; ++colour)
        if ((bits & (resyncColourBit << colour)) != 0)
            resyncColourNow (colour);

    // Stops come last: a colour that was both resynced and stopped since the last call ends up
    // stopped.
    for (int colour = 0; colour < numColours; ++colour)
        if ((bits & (stopBit << colour)) != 0)
            stopColourNow (colour);
}

//==============================================================================
void PlaybackEngine::toggleMute (int colour) noexcept
{
    if (isColour (colour))
        muteMask.fetch_xor (1u << colour);
}

bool PlaybackEngine::isMuted (int colour) const noexcept
{
    return isColour (colour) && (muteMask.load() & (1u << colour)) != 0;
}

void PlaybackEngine::toggleSolo (int colour) noexcept
{
    auto current = solo.load();

    // Soloing the soloed colour again, or passing an invalid one, clears the solo to -1. A failed
    // exchange reloads current, so the choice is made afresh from the newest value.
    while (! solo.compare_exchange_weak (current, current == colour || ! isColour (colour) ? -1 : colour))
    {
    }
}

//==============================================================================
float PlaybackEngine::computeGlobalPlayPhase() const noexcept
{
    if (globalLoopLength <= 0.0)
        return 0.0f;

    const auto phase = (float) (globalPlayhead / globalLoopLength);
    const auto count = globalStepCount;

    // Without a complete order to look steps up in, the plain loop phase is used.
    if (globalMode() != PlayMode::Probability || count <= 0 || (int) globalOrder.size() < count)
        return phase;

    const auto scaled = (float) count * phase;
    const auto index = juce::jlimit (0, count - 1, (int) scaled);
    const auto step = juce::jlimit (0, count - 1, (int) globalOrder[(size_t) index]);
    // Keeps the place within the step and swaps the step. With 4 steps, phase 0.375 scales to 1.5,
    // index 1; if the order holds 3 there, the result is (0.5 + 3) / 4 = 0.875.
    return (scaled - (float) index + (float) step) / (float) count;
}

void PlaybackEngine::publishDisplay() noexcept
{
    PlaybackDisplay record;
    record.hasModel = model != nullptr;
    record.playing = playing;
    record.tempo = tempo;
    record.songPosition = songPosition;
    record.barLength = model != nullptr ? barLength() : 0.0;
    record.chord = chordScheduler.getState();

    // Without a model, the loop and lane fields keep the record's defaults.
    if (model != nullptr)
    {
        record.globalPlayhead = globalPlayhead;
        record.globalLoopLength = globalLoopLength;
        record.globalPlayPhase = computeGlobalPlayPhase();

        for (int colour = 0; colour < numColours; ++colour)
        {
            auto& lane = record.lanes[colour];
            const auto mode = colourMode (colour);
            const auto length = colourLoopLength[colour];
            const auto& order = colourOrder[colour];

            lane.playhead = colourPlayhead[colour];
            lane.loopLength = length;
            lane.mode = (std::int32_t) mode;
            lane.forward = colourForward[colour] != 0;
            lane.info = ColourPlayheadInfo::compute (length > 0.0 ? (float) (lane.playhead / length) : 0.0f,
                                                     mode == PlayMode::Probability,
                                                     order.data(), (int) order.size(), colourOrderCount[colour]);
        }
    }

    display.publish (record);
}

PlaybackDisplay PlaybackEngine::readDisplay() const noexcept
{
    // The attempts are limited, so a reader does not wait without end for a record being written.
    // If all fail, lastDisplay is returned as it stands. It is written here although the method is
    // const, so calls must not overlap across threads.
    for (int attempt = 0; attempt < displayReadAttempts; ++attempt)
        if (display.read (lastDisplay))
            break;

    return lastDisplay;
}

ColourPlayheadInfo PlaybackEngine::colourPlayheadInfo (int colour) const noexcept
{
    if (! isColour (colour))
        return {};

    return readDisplay().lanes[colour].info;
}

float PlaybackEngine::colourLoopPhase (int colour) const noexcept
{
    if (! isColour (colour))
        return 0.0f;

    const auto lane = readDisplay().lanes[colour];
    return lane.loopLength > 0.0 ? (float) (lane.playhead / lane.loopLength) : 0.0f;
}

float PlaybackEngine::globalLoopPhase() const noexcept
{
    const auto record = readDisplay();
    return record.globalLoopLength > 0.0 ? (float) (record.globalPlayhead / record.globalLoopLength) : 0.0f;
}

float PlaybackEngine::globalPlayPhase() const noexcept
{
    return readDisplay().globalPlayPhase;
}

float PlaybackEngine::colourLoopsPerSecond (int colour) const noexcept
{
    if (! isColour (colour))
        return 0.0f;

    const auto record = readDisplay();
    const auto& lane = record.lanes[colour];

    if (! record.playing || lane.loopLength <= 0.0)
        return 0.0f;

    // At tempo 120 a loop of 4 beats gives 120 / 60 / 4 = 0.5 loops a second.
    const auto rate = (float) (record.tempo / 60.0 / lane.loopLength);
    // A negative rate means the playhead is moving down; for a pendulum that depends on its
    // direction when the record was published.
    const bool backwards = lane.mode == (std::int32_t) PlayMode::Reverse
                        || (lane.mode == (std::int32_t) PlayMode::Pendulum && ! lane.forward);
    return backwards ? -rate : rate;
}

float PlaybackEngine::curvePhase (int colour) const noexcept
{
    if (! isColour (colour) || model == nullptr)
        return 0.0f;

    const auto record = readDisplay();
    // The curve's length in bars comes from the model as it is now, the bar length and position
    // from the record.
    const auto length = model->getCurveLoopBars (colour) * record.barLength;
    return length > 0.0 ? (float) (positiveMod (record.songPosition, length) / length) : 0.0f;
}

float PlaybackEngine::curveLoopsPerSecond (int colour) const noexcept
{
    if (! isColour (colour) || model == nullptr)
        return 0.0f;

    const auto record = readDisplay();
    const auto length = model->getCurveLoopBars (colour) * record.barLength;
    // Curves follow the song position, so unlike a lane's rate this one has no backward sign.
    return record.playing && length > 0.0 ? (float) (record.tempo / 60.0 / length) : 0.0f;
}

float PlaybackEngine::scaleSequencePhase() const noexcept
{
    if (model == nullptr)
        return 0.0f;

    double bars = 0.0;

    // One pass of the sequence is the sum of its segments. Two segments of 2 bars with 4 beats a
    // bar make 16 beats, so song position 20 is phase 0.25.
    for (const auto& segment : model->getScaleSequence().segments)
        bars += segment.bars;

    const auto record = readDisplay();
    const auto length = bars * record.barLength;
    return length > 0.0 ? (float) (positiveMod (record.songPosition, length) / length) : 0.0f;
}

double PlaybackEngine::songPositionBars() const noexcept
{
    const auto record = readDisplay();
    return record.hasModel && record.barLength > 0.0 ? record.songPosition / record.barLength : 0.0;
}
}
