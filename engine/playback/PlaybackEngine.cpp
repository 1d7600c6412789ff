/*
 * Keeps the song position and moves the global and colour playheads over their loops, block by
 * block. setTransport must come first in a block: it takes over tempo and host position and
 * decides whether a restart is due. processBlock then carries out requests, refreshes the loop
 * lengths, performs the restart, sends waiting note-offs, advances the playheads and hands the old
 * positions to the lane scheduling. Parking, restarting and catching up are passed between the two
 * through parked, restartPending, restartOffset and catchUp. The playhead state is plain data
 * without locks, so it belongs to the thread that runs the blocks.
 */
#include "engine/playback/PlaybackEngine.h"

#include "processor/document/PatternModel.h"

#include <algorithm>
#include <cmath>

namespace Korvane
{
bool usesProbabilityMode (const PlayModeSettings& settings) noexcept
{
    const auto probability = (std::int32_t) PlayMode::Probability;

    if (! settings.perColour)
        return settings.mode == probability;

    for (const auto& mode : settings.colourModes)
        if (mode == probability)
            return true;

    return false;
}

//==============================================================================
PlaybackEngine::PlaybackEngine (const PlaybackOutputs& outputs)
    : dispatch (outputs), chordTestSwitch (ChordTestSwitch::fromEnvironment())
{
    random.setSeedRandomly();

    // The longest loop, at the limits of its steps and bars, never grows an order.
    constexpr auto maxOrderSteps = (size_t) (ColourConfig::maxLoopStepsPerBar * ColourConfig::maxLoopBars);

    for (auto& order : colourOrder)
        order.reserve (maxOrderSteps);

    globalOrder.reserve (maxOrderSteps);
}

PlaybackEngine::~PlaybackEngine() = default;

// The modes and lane loops are read before the lengths, because updateLoopLengths compares modes
// and uses the copied loops. A null model leaves the old lengths in place; processBlock does not
// run the playheads without a model.
void PlaybackEngine::setModel (PatternModel* newModel) noexcept
{
    model = newModel;

    if (model == nullptr)
        return;

    readPlayModes();
    readLaneLoops();
    updateLoopLengths();
}

//==============================================================================
double PlaybackEngine::positiveMod (double x, double length) noexcept
{
    // fmod keeps the sign of x, so -1 in a loop of 4 gives -1 and is lifted to 3.
    const auto r = std::fmod (x, length);
    return r < 0.0 ? r + length : r;
}

// A stored value that matches no known mode plays as Forward.
PlayMode PlaybackEngine::toPlayMode (std::int32_t stored) noexcept
{
    switch (stored)
    {
        case (std::int32_t) PlayMode::Reverse:     return PlayMode::Reverse;
        case (std::int32_t) PlayMode::Pendulum:    return PlayMode::Pendulum;
        case (std::int32_t) PlayMode::Probability: return PlayMode::Probability;
        default:                                   return PlayMode::Forward;
    }
}

void PlaybackEngine::readPlayModes() noexcept
{
    if (model == nullptr)
        return;

    const auto& modes = model->getPlayModes();
    const bool perColour = modes.perColour;
    blockGlobalMode = toPlayMode (modes.mode);

    for (int colour = 0; colour < numColours; ++colour)
        blockColourModes[colour] = perColour ? toPlayMode (modes.colourModes[colour]) : blockGlobalMode;
}

double PlaybackEngine::barLength() const noexcept
{
    if (model == nullptr)
        return 4.0;

    return model->getTimeSignature().quarterNotesPerBar();
}

// Needs a model, which callers check first. A bar of 4 quarters with 12 steps per bar over 2 bars
// gives 4 * 12 * 2 / 16 = 6 quarters.
double PlaybackEngine::computeGlobalLoopLength() const noexcept
{
    return barLength() * model->getLoopStepsPerBar() * model->getLoopBars() / stepsPerBar;
}

int PlaybackEngine::computeGlobalStepCount() const noexcept
{
    if (model == nullptr || globalLoopLength <= 0.0)
        return (int) stepsPerBar;

    return stepCountOf (globalLoopLength);
}

// A step is a sixteenth of a bar, whatever the time signature. The count is cut down to whole
// steps but never below 1, so a loop of 6 quarters in a 4 quarter bar has 24 steps.
int PlaybackEngine::stepCountOf (double loopLength) const noexcept
{
    return juce::jmax (1, (int) (loopLength / (barLength() / stepsPerBar)));
}

void PlaybackEngine::readLaneLoops() noexcept
{
    // The lanes' records change only under the document's lock; a busy lock keeps last block's copy.
    auto& lock = model->getSpinLock();

    if (! lock.tryAcquire())
        return;

    for (int colour = 0; colour < numColours; ++colour)
    {
        const auto& lane = model->getColourConfig (colour);
        laneLoops[colour] = { lane.plaxelLoopSteps, lane.plaxelLoopBars };
    }

    // The lock is held only for the copying above; an early return added in between would leave it
    // taken.
    lock.release();
}

void PlaybackEngine::updateLoopLengths() noexcept
{
    const auto bar = barLength();
    const auto globalSteps = model->getLoopStepsPerBar();
    const auto globalBars = model->getLoopBars();

    // The length comes first because the step count is derived from it.
    globalLoopLength = computeGlobalLoopLength();
    globalStepCount = computeGlobalStepCount();

    for (int colour = 0; colour < numColours; ++colour)
    {
        const auto& loop = laneLoops[colour];
        // Each field falls back on its own. With 12 steps and no bars of its own, against a global
        // loop of 16 steps and 2 bars in 4/4, a lane gets 6 quarters while the global loop has 8,
        // so it is not in lockstep.
        const bool followsGlobal = loop.steps < 1 || loop.bars < 1;
        const auto steps = loop.steps < 1 ? globalSteps : loop.steps;
        const auto bars = loop.bars < 1 ? globalBars : loop.bars;
        colourLoopLength[colour] = bar * steps * bars / stepsPerBar;

        // Lockstep only when the lane's loop is the global loop: a lane that keeps one field of its
        // own has its own length and walks it by itself.
        if (followsGlobal && colourLoopLength[colour] == globalLoopLength && colourMode (colour) == globalMode())
        {
            colourPlayhead[colour] = globalPlayhead;
            colourForward[colour] = globalForward;
        }
    }
}

//==============================================================================
void PlaybackEngine::setTransport (bool isPlaying, double newSampleRate, double newTempo, double hostPosition) noexcept
{
    audioThread.store (juce::Thread::getCurrentThreadId());
    readPlayModes();

    const bool wasPlaying = playing;
    playing = isPlaying;
    // The comparisons also reject NaN and infinity, so the divisions by tempo and sample rate in
    // processBlock and advancePlayheads get a positive, finite value.
    sampleRate = newSampleRate > 0.0 && newSampleRate <= maxSampleRate ? newSampleRate : fallbackSampleRate;
    tempo = newTempo > 0.0 && newTempo <= maxTempoBpm ? newTempo : fallbackTempoBpm;

    if (wasPlaying && ! isPlaying)
        stopPlayback();

    lastHostPosition = hostPosition;

    // A host that jumps to before the song's start makes the song count from the host's own zero
    // again.
    if (hostPosition < songZero)
        songZero = 0.0;

    // Clears only the restart bit and leaves the others for processBlock. On an engine that is not
    // parked the request is used up without effect. The offset of -1 makes restartPlayheads go to
    // the song position instead of the loops' beginning.
    if ((requests.fetch_and (~restartBit) & restartBit) != 0 && parked != 0)
    {
        parked = 0;
        restartPending = 1;
        restartOffset = -1.0;
    }

    // The exchange takes each posted start once; NaN stands for none.
    const auto songStart = pendingSongStart.exchange (std::numeric_limits<double>::quiet_NaN());

    if (! std::isnan (songStart))
    {
        parked = 0;
        restartPending = 1;
        // The start is held between 0 and the host position, so it never lies ahead. A start of
        // 8.0 seen at host position 8.3 gives an offset of 0.3, and a start of 9.0 gives a zero
        // point of 8.3 and an offset of 0.
        songZero = juce::jmax (0.0, juce::jmin (songStart, juce::jmax (hostPosition, 0.0)));
        restartOffset = hostPosition - songZero;
    }

    // A jump in either direction wakes a parked engine; ordinary playing on also does so once it
    // has covered more than the threshold since parking.
    if (parked != 0 && std::abs (hostPosition - parkedHostPosition) > parkedJumpBeats)
    {
        parked = 0;
        restartPending = 1;
        restartOffset = -1.0;
    }

    songPosition = juce::jmax (0.0, hostPosition - songZero);
    blockStartSongPosition = songPosition;

    if (! wasPlaying && isPlaying && model != nullptr)
    {
        // Loops edited while the transport stood still count from the first block on.
        readLaneLoops();
        updateLoopLengths();

        if (globalLoopLength > 0.0)
        {
            placePlayheadsAtSongPosition();
            // The playheads already stand at the song position, so processBlock must not flush and
            // place them a second time.
            restartPending = 0;
        }
    }
}

void PlaybackEngine::stopPlayback() noexcept
{
    // Notes end before the feedback is reset, because ending a lane's note marks a release there
    // that would otherwise outlive the reset.
    flushNotesNow();
    dispatch.resetFeedbackForStop();

    globalForward = 1;

    for (int colour = 0; colour < numColours; ++colour)
        colourPlayhead[colour] = 0.0;

    clearStepsAndOrders();
    publishDisplay();
}

// An empty order with count 0 makes the next Probability advance build a new one. clear keeps the
// vectors' capacity, so that rebuild stays within the memory reserved in the constructor.
void PlaybackEngine::clearStepsAndOrders() noexcept
{
    for (int colour = 0; colour < numColours; ++colour)
    {
        colourForward[colour] = 1;
        colourOrder[colour].clear();
        colourOrderCount[colour] = 0;
    }

    globalOrder.clear();
    globalOrderCount = 0;
}

// Song position 5 in a loop of 4 gives 1 forwards and 3 in reverse. At a multiple of the length,
// reverse gives the length itself, since a backward pass begins at the loop's end.
double PlaybackEngine::songPositionInLoop (double length, PlayMode mode) const noexcept
{
    if (length <= 0.0)
        return 0.0;

    const auto u = positiveMod (songPosition, length);
    return mode == PlayMode::Reverse ? length - u : u;
}

void PlaybackEngine::placePlayheadsAtSongPosition() noexcept
{
    globalPlayhead = songPositionInLoop (globalLoopLength, globalMode());
    globalForward = 1;

    for (int colour = 0; colour < numColours; ++colour)
    {
        colourPlayhead[colour] = songPositionInLoop (colourLoopLength[colour], colourMode (colour));
        colourForward[colour] = 1;
    }
}

//==============================================================================
void PlaybackEngine::processBlock (int numSamples, juce::MidiBuffer& midi) noexcept
{
    carryOutRequests();

    const bool running = playing && model != nullptr;

    if (running)
    {
        readLaneLoops();
        updateLoopLengths();
        maxSampleOffset = numSamples >= 2 ? numSamples - 1 : 0;
        // At 120 BPM and 44100 Hz a quarter note lasts 22050 samples; the tolerance below is
        // turned from samples into quarters with the same figure.
        samplesPerBeat = 60.0 / tempo * sampleRate;
        crossingTolerance = sampleTolerance / samplesPerBeat;

        // A restart ends every note before the pending note-offs go out, so that its note-offs
        // leave ahead of the restarted loops' first notes instead of cutting them in the next block.
        if (parked == 0 && restartPending != 0)
        {
            restartPending = 0;
            restartPlayheads();
        }
    }

    // Runs even when stopped or parked, so that note-offs queued by a stop or by park still leave
    // in this block.
    dispatch.drainPendingNoteOffs (midi);

    if (running && parked == 0)
    {
        // Taken after a possible restart and before the advance: the lanes are scheduled from
        // where each playhead stood and which way it went, and a pendulum may have turned by then.
        double oldPositions[numColours];
        std::uint8_t oldForward[numColours];
        std::copy (std::begin (colourPlayhead), std::end (colourPlayhead), std::begin (oldPositions));
        std::copy (std::begin (colourForward), std::end (colourForward), std::begin (oldForward));
        const auto songPositionBefore = songPosition;

        advancePlayheads (numSamples);
        // Before the colour lanes: their notes reach the chords' melody memory from the next block on.
        renderChordLane (midi, songPositionBefore, numSamples);
        endNotesOfChangedModes (midi);

        for (int colour = 0; colour < numColours; ++colour)
            scheduleLaneSpans (midi, colour, oldPositions[colour], oldForward[colour] != 0);
    }

    publishDisplay();
    // The block is over, so a later call on this thread no longer counts as made inside it.
    audioThread.store (nullptr);
}

// A repeated call returns early and keeps the first parking position, from which setTransport
// measures the host's jump.
void PlaybackEngine::park() noexcept
{
    if (parked != 0)
        return;

    parked = 1;
    parkedHostPosition = lastHostPosition;
    flushNotesNow();
}

//==============================================================================
void PlaybackEngine::bounce (double& position, std::uint8_t& forward, double delta, double length) noexcept
{
    // Whole round trips change nothing; what is left turns at most twice. The position stays
    // inside [0, length]: a playhead that lands on an end turns there.
    delta = std::fmod (delta, 2.0 * length);
    auto p = position;

    if (forward != 0)
    {
        p += delta;

        if (p >= length)
        {
            p = length - (p - length);
            forward = 0;

            if (p <= 0.0)
            {
                p = -p;
                forward = 1;
            }
        }
    }
    else
    {
        p -= delta;

        if (p <= 0.0)
        {
            p = -p;
            forward = 1;

            if (p >= length)
            {
                p = length - (p - length);
                forward = 0;
            }
        }
    }

    position = juce::jlimit (0.0, length, p);
}

void PlaybackEngine::advancePlayheads (int numSamples) noexcept
{
    // 441 samples at 44100 Hz and 120 BPM are 0.01 seconds, or 0.02 quarters.
    auto delta = numSamples / sampleRate * tempo / 60.0;
    songPosition += delta;
    // Only the playheads get the catch-up: songPosition was computed from the host position and
    // already contains it. It is cleared at once so that it counts for a single block.
    delta += catchUp;
    catchUp = 0.0;

    // The colours first, then the global playhead: the probability orders draw in that order.
    for (int colour = 0; colour < numColours; ++colour)
        advancePlayhead (colourPlayhead[colour], colourForward[colour], delta, colourLoopLength[colour],
                         colourMode (colour), colourOrder[colour], colourOrderCount[colour]);

    advancePlayhead (globalPlayhead, globalForward, delta, globalLoopLength, globalMode(), globalOrder, globalOrderCount);
}

void PlaybackEngine::advancePlayhead (double& position, std::uint8_t& forward, double delta, double length, PlayMode mode,
                                      std::vector<std::int32_t>& order, std::int32_t& orderCount) noexcept
{
    if (length <= 0.0)
        return;

    if (mode == PlayMode::Pendulum)
    {
        bounce (position, forward, delta, length);
        return;
    }

    auto p = position;

    if (mode == PlayMode::Reverse)
    {
        p -= delta;

        // From 1 back by 2 in a loop of 4 gives -1, which becomes 3.
        if (p < 0.0)
            p = std::fmod (p, length) + length;
    }
    else
    {
        p += delta;
        const bool wrapped = p >= length;

        if (wrapped)
            p = std::fmod (p, length);

        if (mode == PlayMode::Probability)
        {
            // Every pass through the loop plays a new order.
            const auto steps = stepCountOf (length);

            if (wrapped)
                rebuildProbabilityOrder (steps, order);

            // Covers the first advance after the orders were cleared and a loop whose step count
            // was edited in the middle of a pass.
            if (order.empty() || orderCount != steps)
                rebuildProbabilityOrder (steps, order);

            orderCount = steps;
        }
    }

    // A wrap in reverse can round onto the loop's end, which is its start.
    position = p < length ? juce::jmax (0.0, p) : std::fmod (p, length);
}

// Starts from the plain order and only swaps entries, so each step still occurs exactly once in a
// pass. With a probability of 0 or a single step the plain order stays and no random numbers are
// drawn.
void PlaybackEngine::rebuildProbabilityOrder (int numSteps, std::vector<std::int32_t>& order) noexcept
{
    if (model == nullptr || numSteps <= 0)
    {
        order.clear();
        return;
    }

    order.resize ((size_t) numSteps);

    for (int i = 0; i < numSteps; ++i)
        order[(size_t) i] = i;

    const auto& modes = model->getPlayModes();
    const float probability = modes.probability;
    const auto jump = modes.jumpSteps();

    if (probability <= 0.0f || numSteps < 2)
        return;

    // 16 steps at probability 0.25 give 4 swaps; any positive probability gives at least one
    // attempt.
    const auto swaps = juce::jmax (1, (int) ((float) numSteps * probability));

    for (int swap = 0; swap < swaps; ++swap)
    {
        const auto a = random.nextInt (numSteps);
        // The window is cut at the loop's ends: with a jump of 3 in 16 steps, a = 1 swaps within 0
        // to 4. The jump limits one swap, not the whole shift, as a later swap can carry a step
        // further.
        const auto lo = juce::jmax (0, a - jump);
        const auto hi = juce::jmin (a + jump, numSteps - 1);

        if (hi - lo < 1)
            continue;

        const auto b = lo + random.nextInt (hi - lo + 1);

        if (b != a)
            std::swap (order[(size_t) a], order[(size_t) b]);
    }
}

//==============================================================================
void PlaybackEngine::restartPlayheads() noexcept
{
    // A negative offset asks for the song position, and a start too long ago is not replayed; both
    // place the playheads without a catch-up.
    if (restartOffset < 0.0 || restartOffset > maxCatchUpBeats)
    {
        resyncToHostNow();
        return;
    }

    flushNotesNow();
    const bool globalReverse = globalMode() == PlayMode::Reverse;
    globalPlayhead = globalReverse ? globalLoopLength : 0.0;
    globalForward = 1;

    for (int colour = 0; colour < numColours; ++colour)
        colourPlayhead[colour] = colourMode (colour) == PlayMode::Reverse ? colourLoopLength[colour] : 0.0;

    clearStepsAndOrders();
    // The playheads stand at the loops' beginning, and the next advance covers the offset on top
    // of the block. A start noticed 0.3 quarters late thus still crosses those first 0.3 quarters
    // instead of skipping them.
    catchUp = restartOffset;
}

void PlaybackEngine::resyncToHostNow() noexcept
{
    flushNotesNow();

    // With nothing to follow, the playheads and the song position go back to zero. The normal path
    // below keeps the probability orders, so a resync while playing does not shuffle the steps
    // anew.
    if (! playing || model == nullptr || globalLoopLength <= 0.0)
    {
        globalPlayhead = 0.0;
        songPosition = 0.0;
        globalForward = 1;

        for (auto& p : colourPlayhead)
            p = 0.0;

        clearStepsAndOrders();
        return;
    }

    placePlayheadsAtSongPosition();
}

void PlaybackEngine::resyncColourNow (int colour) noexcept
{
    // The note ends before the playhead moves, since the jump may pass over the point where it
    // would have ended.
    stopColourNow (colour);
    colourForward[colour] = 1;
    colourPlayhead[colour] = playing && model != nullptr ? songPositionInLoop (colourLoopLength[colour], colourMode (colour)) : 0.0;
}

void PlaybackEngine::stopColourNow (int colour) noexcept
{
    // Without a buffer the note-off is queued, and drainPendingNoteOffs sends it; this lets a lane
    // be stopped outside the rendering of a block.
    noteOffLane (nullptr, colour, 0);
}

void PlaybackEngine::flushNotesNow() noexcept
{
    for (int colour = 0; colour < numColours; ++colour)
        stopColourNow (colour);

    releaseChordNotes();
    dispatch.forgetPitchBends();
}
}
