/*
 * Holds the document's plaxels, lane settings, voices, scales and play modes, clamping or
 * sanitising much of what comes in. Many setters end in markDirty, which gathers change bits and
 * posts a message; whoever handles it fetches the bits with takeDirtyBits. Several setters prepare
 * a sanitised copy first and hold the spin lock just to copy or swap it in, while the Unlocked
 * variants leave the locking to their caller. scaleAtBar and chordSettingsForAudio only try the
 * lock and fall back on their last answer when it is taken.
 */
#include "processor/document/PatternModel.h"

#include "processor/document/ValueClamps.h"

#include <algorithm>
#include <cmath>

namespace Korvane
{
namespace
{
// Sends an out-of-range lane to the nearest one, where isColour lets the caller refuse it: colour
// -1 acts on lane 0 in setColourConfig but is ignored by setColourVoice.
int limitColour (int colour) noexcept
{
    return juce::jlimit (0, PatternModel::numColours - 1, colour);
}

bool isColour (int colour) noexcept
{
    return colour >= 0 && colour < PatternModel::numColours;
}

/** The largest size that still fits on the plane from a position, never below the minimum. */
float limitSize (float size, float position) noexcept
{
    // At position 0.75 a size of 0.5 is cut to the remaining 0.25, provided minSize is smaller. At
    // position 1 no room is left, and the inner max keeps the upper limit from falling below
    // minSize.
    return clampNanSafe (size, Plaxel::minSize, std::max (Plaxel::minSize, 1.0f - position));
}

/** Stores a value into a field only when it differs; true when it did. */
template <typename Field, typename Value>
bool storeIfChanged (Field& field, Value value) noexcept
{
    if (field == value)
        return false;

    field = value;
    return true;
}
}

PatternModel::PatternModel()
    : chordVoice (defaultChordVoice())
{
    for (int i = 0; i < numColours; ++i)
        colours[i].colour = laneColours[i];
}

PatternModel::~PatternModel() = default;

//==============================================================================
void PatternModel::markDirty (std::uint32_t bits)
{
    // The bits are set before the message goes out, so the listener that answers it finds them;
    // further changes made meanwhile add their bits to the same word.
    changeBits.fetch_or (bits);
    sendChangeMessage();
}

std::uint32_t PatternModel::takeDirtyBits() noexcept
{
    // Reading and clearing in one atomic step loses no bit set at the same moment. Zero, as when
    // an earlier call already took the bits, is reported as everything changed, so the caller
    // refreshes too much rather than too little.
    const auto bits = changeBits.exchange (0);
    return bits == 0 ? (std::uint32_t) everythingChanged : bits;
}

//==============================================================================
const Plaxel& PatternModel::addPlaxel (float x, float y, float width, float height, int colour)
{
    // A full list grows into a copy made outside the hold (only this thread writes the list);
    // the hold then swaps buffers and appends without allocating, and the old buffer is freed
    // after the lock is released.
    std::vector<Plaxel> grown;

    if (plaxels.size() == plaxels.capacity())
    {
        // Capacity goes from 0 to 64, then 128 and so on. The room is reserved before the copy,
        // since assigning into a vector with enough capacity keeps it.
        grown.reserve (std::max ((size_t) 64, plaxels.capacity() * 2));
        grown = plaxels;
    }

    const ScopedSpinLock hold (spinLock);

    if (grown.capacity() > plaxels.capacity())
        plaxels.swap (grown);

    return addPlaxelUnlocked (x, y, width, height, colour);
}

// The position is clamped first because the size limits depend on it: a plaxel too large for its
// place is made smaller, not moved. The returned reference points into the list and must not be
// kept past the next addition or removal.
const Plaxel& PatternModel::addPlaxelUnlocked (float x, float y, float width, float height, int colour)
{
    Plaxel plaxel;
    plaxel.x = clamp01 (x);
    plaxel.y = clamp01 (y);
    plaxel.width = limitSize (width, plaxel.x);
    plaxel.height = limitSize (height, plaxel.y);
    plaxel.colour = limitColour (colour);
    plaxel.id = nextPlaxelId++;

    plaxels.push_back (plaxel);
    markDirty (plaxelsChanged);
    return plaxels.back();
}

Plaxel* PatternModel::findPlaxelById (int id) noexcept
{
    for (auto& p : plaxels)
        if (p.id == id)
            return &p;

    return nullptr;
}

const Plaxel* PatternModel::findPlaxel (int id) const noexcept
{
    return const_cast<PatternModel*> (this)->findPlaxelById (id);
}

bool PatternModel::movePlaxel (int id, float x, float y)
{
    const ScopedSpinLock hold (spinLock);
    return movePlaxelUnlocked (id, x, y);
}

// True means the plaxel exists, not that it moved; a move to the same place posts no message. The
// size is not fitted again here, so it stays as it was even close to the far edge.
bool PatternModel::movePlaxelUnlocked (int id, float x, float y)
{
    auto* plaxel = findPlaxelById (id);

    if (plaxel == nullptr)
        return false;

    const auto newX = clamp01 (x);
    const auto newY = clamp01 (y);

    if (newX != plaxel->x || newY != plaxel->y)
    {
        plaxel->x = newX;
        plaxel->y = newY;
        markDirty (plaxelsChanged);
    }

    return true;
}

bool PatternModel::resizePlaxel (int id, float width, float height)
{
    const ScopedSpinLock hold (spinLock);
    return resizePlaxelUnlocked (id, width, height);
}

bool PatternModel::resizePlaxelUnlocked (int id, float width, float height)
{
    auto* plaxel = findPlaxelById (id);

    if (plaxel == nullptr)
        return false;

    const auto newWidth = limitSize (width, plaxel->x);
    const auto newHeight = limitSize (height, plaxel->y);

    if (newWidth != plaxel->width || newHeight != plaxel->height)
    {
        plaxel->width = newWidth;
        plaxel->height = newHeight;
        markDirty (plaxelsChanged);
    }

    return true;
}

bool PatternModel::removePlaxel (int id)
{
    const ScopedSpinLock hold (spinLock);
    return removePlaxelUnlocked (id);
}

bool PatternModel::removePlaxelUnlocked (int id)
{
    const auto it = std::find_if (plaxels.begin(), plaxels.end(), [id] (const Plaxel& p) { return p.id == id; });

    if (it == plaxels.end())
        return false;

    // Later plaxels shift down and keep their order, so pointers obtained from findPlaxel or
    // plaxelsInSpan must be fetched again.
    plaxels.erase (it);
    markDirty (plaxelsChanged);
    return true;
}

void PatternModel::removePlaxelsOfColour (int colour)
{
    const ScopedSpinLock hold (spinLock);
    removePlaxelsOfColourUnlocked (colour);
}

// The colour is compared as given, not limited to a lane first, so an unknown one does not delete
// the nearest lane's plaxels. The change bit is set even when nothing matched.
void PatternModel::removePlaxelsOfColourUnlocked (int colour)
{
    plaxels.erase (std::remove_if (plaxels.begin(), plaxels.end(), [colour] (const Plaxel& p) { return p.colour == colour; }),
                   plaxels.end());
    markDirty (plaxelsChanged);
}

// Stores pointers in list order and stops at maxCount, leaving the rest out. The pointers lead
// into the list, so they hold only until plaxels are added or removed; no lock is taken here.
int PatternModel::plaxelsInSpan (float start, float end, const Plaxel** out, int maxCount) const noexcept
{
    // The loop's end is its start: a window reaching beyond one edge goes on from the other.
    const bool wrapsBelow = start < 0.0f;
    const bool wrapsAbove = end > 1.0f;
    int stored = 0;

    for (const auto& p : plaxels)
    {
        if (stored >= maxCount)
            break;

        const auto right = p.x + p.width;

        // One combined test, so a plaxel that matches in two ways is stored once. For a window
        // from -0.1 to 0.2, a plaxel spanning 0.85 to 0.95 matches because 0.95 lies beyond -0.1 +
        // 1 = 0.9. The comparisons are strict: merely touching an edge does not count.
        if ((p.x < end && right > start) || (wrapsBelow && right > start + 1.0f) || (wrapsAbove && p.x < end - 1.0f))
            out[stored++] = &p;
    }

    return stored;
}

//==============================================================================
const ColourConfig& PatternModel::getColourConfig (int colour) const noexcept
{
    return colours[limitColour (colour)];
}

void PatternModel::setColourConfig (int colour, const ColourConfig& config)
{
    // Sanitise a copy first: the hold then only copies into storage of the same size, and the
    // change message is posted after it, as for the lane's voice and kit.
    auto prepared = config;
    prepared.sanitise();

    {
        const ScopedSpinLock hold (spinLock);
        colours[limitColour (colour)] = prepared;
    }

    markDirty (soundChanged);
}

void PatternModel::setColourConfigUnlocked (int colour, const ColourConfig& config)
{
    auto& lane = colours[limitColour (colour)];
    // The raw values lie in the lane until sanitise has run, so the caller's hold must cover both
    // steps.
    lane = config;
    lane.sanitise();
    markDirty (soundChanged);
}

// Points that fall outside the curve are dropped, not shifted: with firstIndex -2 and count 5,
// values[2] to values[4] go to indices 0 to 2. The sums use 64 bits so that they cannot overflow.
// No change bit is set.
void PatternModel::setCurvePoints (int colour, int firstIndex, const float* values, int count) noexcept
{
    const ScopedSpinLock hold (spinLock);
    auto& curve = colours[limitColour (colour)].pitchCurve;

    const auto first = std::max<std::int64_t> (firstIndex, 0);
    const auto end = std::min<std::int64_t> ((std::int64_t) firstIndex + count, (std::int64_t) curve.size());

    for (auto index = first; index < end; ++index)
    {
        const auto value = values[index - firstIndex];
        curve[(size_t) index] = std::isfinite (value) ? value : 0.0f;
    }
}

double PatternModel::getCurveLoopBars (int colour) const noexcept
{
    const auto& lane = getColourConfig (colour);

    // The lane's own length counts only when both numbers are set; with 12 steps and 0 bars the 12
    // is ignored and the document's loop is used whole.
    if (lane.curveLoopSteps > 0 && lane.curveLoopBars > 0)
        return (double) lane.curveLoopSteps * (double) lane.curveLoopBars / stepsPerBarUnit;

    return (double) loopStepsPerBar * (double) loopBars / stepsPerBarUnit;
}

double PatternModel::getPlaxelLoopBars (int colour) const noexcept
{
    const auto& lane = getColourConfig (colour);
    // Unlike the curve's, each number falls back by itself: 12 steps and 0 bars, in a document
    // loop of 16 steps and 2 bars, give 12 x 2 steps here, while the same settings give the curve
    // 16 x 2.
    const auto steps = lane.plaxelLoopSteps > 0 ? lane.plaxelLoopSteps : (std::int32_t) loopStepsPerBar;
    const auto bars = lane.plaxelLoopBars > 0 ? lane.plaxelLoopBars : (std::int32_t) loopBars;
    return (double) steps * (double) bars / stepsPerBarUnit;
}

//==============================================================================
void PatternModel::setLoopLength (int stepsPerBar, int bars)
{
    const auto newSteps = juce::jlimit (1, (int) maxLoopStepsPerBar, stepsPerBar);
    const auto newBars = juce::jlimit (1, (int) maxLoopBars, bars);

    if (newSteps == loopStepsPerBar && newBars == loopBars)
        return;

    loopStepsPerBar = newSteps;
    loopBars = newBars;
    markDirty (loopLengthChanged);
}

void PatternModel::resetTimeSignature()
{
    timeSigNumerator = 4;
    timeSigDenominator = 4;
    markDirty (timeSignatureChanged);
}

//==============================================================================
void PatternModel::setColourVoice (int colour, const VoiceParams& voice)
{
    if (! isColour (colour))
        return;

    // Sanitised outside the lock, so the hold is one assignment and a reader that takes the lock
    // does not meet the raw values.
    auto prepared = voice;
    prepared.sanitise();

    {
        const ScopedSpinLock hold (spinLock);
        colours[colour].voice = prepared;
    }

    markDirty (soundChanged);
}

void PatternModel::setColourVoiceUnlocked (int colour, const VoiceParams& voice)
{
    if (! isColour (colour))
        return;

    colours[colour].voice = voice;
    colours[colour].voice.sanitise();
    markDirty (soundChanged);
}

void PatternModel::setSharedVoice (const VoiceParams& voice)
{
    sharedVoice = voice;
    sharedVoice.sanitise();
    markDirty (soundChanged);
}

void PatternModel::setChordVoice (const VoiceParams& voice)
{
    chordVoice = voice;
    chordVoice.sanitise();
    markDirty (soundChanged);
}

VoiceParams PatternModel::defaultChordVoice() noexcept
{
    VoiceParams voice;
    voice.level = 0.55f;
    voice.send = 0.4f;
    voice.sky.lifeRate = 2;
    return voice;
}

void PatternModel::setSharedVoiceMode (int source)
{
    sharedVoiceSource = source;
    markDirty (soundChanged);
}

void PatternModel::setChordVoiceMode (int source)
{
    // Any other number becomes the synth, so the stored source is one of the two.
    chordVoiceSource = source == pianoSource ? pianoSource : synthSource;
    markDirty (soundChanged);
}

void PatternModel::setColourKit (int colour, const KitParameters& kit)
{
    if (! isColour (colour))
        return;

    auto prepared = kit;
    prepared.sanitise();

    {
        const ScopedSpinLock hold (spinLock);
        colours[colour].kit = prepared;
    }

    markDirty (soundChanged);
}

void PatternModel::setSharedKit (const KitParameters& kit)
{
    sharedKit = kit;
    sharedKit.sanitise();
    markDirty (soundChanged);
}

void PatternModel::setVoiceLink (bool shouldLink)
{
    if (storeIfChanged (voiceLink, shouldLink))
        markDirty (soundChanged);
}

void PatternModel::setKitLink (bool shouldLink)
{
    if (storeIfChanged (kitLink, shouldLink))
        markDirty (soundChanged);
}

void PatternModel::setChordMuted (bool shouldMute)
{
    if (storeIfChanged (chordMuted, shouldMute))
        markDirty (soundChanged);
}

void PatternModel::setMutes (bool synth, bool kit)
{
    // Both flags are compared together, so changing the pair posts a single message.
    if (synthMuted == synth && kitMuted == kit)
        return;

    synthMuted = synth;
    kitMuted = kit;
    markDirty (soundChanged);
}

void PatternModel::clearChordLink()
{
    if (storeIfChanged (chordLinked, false))
        markDirty (soundChanged);
}

void PatternModel::setColourPlaysSynth (int colour, bool plays)
{
    // The lane test must come first: it keeps an index outside the array from being used.
    if (isColour (colour) && storeIfChanged (playsSynth[colour], plays))
        markDirty (soundChanged);
}

void PatternModel::setColourPlaysKit (int colour, bool plays)
{
    if (isColour (colour) && storeIfChanged (playsKit[colour], plays))
        markDirty (soundChanged);
}

bool PatternModel::colourPlaysSynth (int colour) const noexcept
{
    return isColour (colour) && playsSynth[colour];
}

bool PatternModel::colourPlaysKit (int colour) const noexcept
{
    return isColour (colour) && playsKit[colour];
}

void PatternModel::setSharedAuxLevels (float level, float send)
{
    sharedPianoLevel = clamp01 (level);
    sharedPianoSend = clamp01 (send);
    markDirty (soundChanged);
}

void PatternModel::setChordAuxLevels (float level, float send)
{
    chordPianoLevel = clamp01 (level);
    chordPianoSend = clamp01 (send);
    markDirty (soundChanged);
}

void PatternModel::setSharedSamplerParams (const SamplerParams& params)
{
    sharedSampler = params;
    sharedSampler.sanitise();
    markDirty (soundChanged);
}

void PatternModel::setSpace (const SpaceSettings& settings)
{
    space = settings;
    space.sanitise();
    markDirty (soundChanged);
}

void PatternModel::setDelay (const DelaySettings& settings)
{
    delay = settings;
    delay.sanitise();
    markDirty (soundChanged);
}

//==============================================================================
void PatternModel::setPlayMode (int mode)
{
    playModes.mode = PlayModeSettings::limitMode (mode);
    markDirty (playModesChanged);
}

void PatternModel::setPlayModesPerColour (bool perColour)
{
    playModes.perColour = perColour;
    markDirty (playModesChanged);
}

void PatternModel::setColourPlayMode (int colour, int mode)
{
    // A lane out of range changes the nearest one here, instead of being ignored as in
    // setColourPlaysSynth.
    playModes.colourModes[limitColour (colour)] = PlayModeSettings::limitMode (mode);
    markDirty (playModesChanged);
}

// Sets no change bit, so listeners are not told of these two values from here.
void PatternModel::setJumpAndProbability (float jump, float probability) noexcept
{
    playModes.jump = clamp01 (jump);
    playModes.probability = clamp01 (probability);
}

void PatternModel::setCurveDrawMode (bool curve)
{
    if (storeIfChanged (curveDrawMode, curve))
        markDirty (drawModeChanged);
}

//==============================================================================
void PatternModel::setTuningIndex (int index)
{
    if (storeIfChanged (tuningIndex, limitTuningIndex (index)))
        markDirty (soundChanged);
}

void PatternModel::setScaleSequence (const core::ScaleSequencerConfig& config)
{
    auto prepared = config;
    prepared.sanitise();

    {
        // Swapped, so the hold never allocates and the old segments are freed after it.
        const ScopedSpinLock hold (spinLock);
        std::swap (scaleSequence, prepared);
    }

    markDirty (scaleSequenceChanged);
}

void PatternModel::setSegmentColour (int segment, std::uint32_t argb)
{
    if (segment < 0 || segment >= core::ScaleSequencerConfig::numSegmentColours)
        return;

    {
        const ScopedSpinLock hold (spinLock);
        scaleSequence.segmentColours[segment] = argb;

        // While a host scale is in force the user's own sequence waits in the saved copy; the
        // colour goes there too, so restoreUserScale does not bring back the old one.
        if (hostScaleActive)
            savedScaleSequence.segmentColours[segment] = argb;
    }

    markDirty (soundChanged);
}

ScaleChoice PatternModel::scaleAtBarUnlocked (double bar) const noexcept
{
    if (scaleSequence.segments.empty())
        return globalScale;

    // A position that is not a finite number plays the first segment.
    const auto index = std::isfinite (bar) ? scaleSequence.segmentIndexAt (bar) : 0;
    return scaleSequence.segments[(size_t) index].choice();
}

ScaleChoice PatternModel::scaleAtBar (double bar) noexcept
{
    // Does not wait for the lock. When it is taken, the answer is that of the last successful
    // call, which may have been for another bar.
    if (! spinLock.tryAcquire())
        return lastScale.load();

    const auto result = scaleAtBarUnlocked (bar);
    lastScale.store (result);
    spinLock.release();
    return result;
}

void PatternModel::SharedScaleChoice::store (const ScaleChoice& choice) noexcept
{
    // The fields are written one after another; scaleAtBar calls this before it releases the lock,
    // so two such calls cannot mix their fields.
    root = choice.root;
    scaleType = choice.scaleType;
    pitchClassMask = choice.pitchClassMask;
    useDegreeMask = choice.useDegreeMask;
    degreeMask = choice.degreeMask;
}

void PatternModel::setHostScale (const core::ScaleSequencerConfig& config, int newTuningIndex)
{
    auto prepared = config;
    prepared.sanitise();

    {
        // Only swaps under the hold, as in setScaleSequence: the user's sequence moves into the
        // saved copy the first time, and what is let go is freed after the hold.
        const ScopedSpinLock hold (spinLock);

        // Only the first host scale saves the user's: with A in force, host B leaves A saved, and
        // a following host C replaces B while A stays saved. Saving again would put B in A's
        // place.
        if (! hostScaleActive)
        {
            std::swap (savedScaleSequence, scaleSequence);
            savedTuningIndex = tuningIndex;
            hostScaleActive = true;
        }

        std::swap (scaleSequence, prepared);
        tuningIndex = limitTuningIndex (newTuningIndex);
    }

    markDirty (soundChanged | scaleSequenceChanged);
}

void PatternModel::restoreUserScale()
{
    if (! hostScaleActive)
        return;

    // The copy is made before the hold (only this thread writes the sequences).
    auto restored = savedScaleSequence;

    {
        const ScopedSpinLock hold (spinLock);
        // The local copy leaves with the host's sequence and frees it on return.
        std::swap (scaleSequence, restored);
        tuningIndex = savedTuningIndex;
        hostScaleActive = false;
    }

    markDirty (soundChanged | scaleSequenceChanged);
}

void PatternModel::setGlobalScale (const ScaleChoice& scale)
{
    globalScale = scale;
    globalScale.sanitise();
    markDirty (globalScaleChanged);
}

//==============================================================================
void PatternModel::setChordSettings (const core::ChordSettings& settings)
{
    auto prepared = settings;
    prepared.sanitise();

    {
        const ScopedSpinLock hold (spinLock);
        chordSettings = prepared;
    }

    // Chord settings are announced under the scale sequence's bit, so whoever handles that bit
    // must refresh them as well.
    markDirty (scaleSequenceChanged);
}

core::ChordSettings PatternModel::chordSettingsForAudio() noexcept
{
    // Refreshes the audio copy when the lock is free; otherwise the previous settings serve once
    // more and a later call catches up. The copy is read after the release, so calls must come
    // from one thread at a time.
    if (spinLock.tryAcquire())
    {
        chordSettingsAudio = chordSettings;
        spinLock.release();
    }

    return chordSettingsAudio;
}
}
