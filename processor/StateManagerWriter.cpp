/*
 * Writes a PatternModel as one untagged stream of values. serialize emits the magic number and
 * version, then the fields in a fixed sequence, passing repeated records to small helpers that
 * append to the same stream. Nothing names a value, so the order and width of the writes are the
 * format: a reader finds a value only by consuming all that precedes it. One lane's data is spread
 * over several passes, and places without a current value get fixed filler.
 */
#include "processor/StateManager.h"

#include "processor/BlobLayout.h"
#include "tuning/library/TuningLibrary.h"

#include <iterator>

// The writing half of the model blob: the document as the current version lays it out.

namespace Korvane
{
namespace
{
constexpr int numColours = PatternModel::numColours;
constexpr float retiredGlobalSoundValues[] = { 0.65f, 0.82f, 0.2f, 0.15f, 0.5f, 1.0f };

using namespace blobLayout;

// The table decides which floatSlots entries go out and in what order: a table of 5, 2 writes
// floatSlots[5], then floatSlots[2], followed by choice and name.
void writeSamplerSlots (juce::OutputStream& out, const SamplerParams& sampler, const int* slots, size_t numSlots)
{
    for (size_t i = 0; i < numSlots; ++i)
        out.writeFloat (sampler.floatSlots[slots[i]]);

    out.writeInt (sampler.choice);
    out.writeString (sampler.name);
}

void writeFloatPair (juce::OutputStream& out, float first, float second)
{
    out.writeFloat (first);
    out.writeFloat (second);
}
}

//==============================================================================
void StateManager::writeSkyParameters (juce::OutputStream& out, const SkyParameters& sky)
{
    static constexpr int marker = 1;
    out.writeInt (marker);

    for (auto v : sky.partialLevels)
        out.writeFloat (v);

    for (auto v : sky.partialDecays)
        out.writeFloat (v);

    for (auto v : { sky.pull, sky.cut, sky.peak, sky.lifeLength, sky.hold })
        out.writeFloat (v);

    out.writeInt (sky.lifeRate);

    // The clamped count is what gets written, so it matches the pairs that follow: a
    // curvePointCount of -3 writes 0 and no pairs, one above maxCurvePoints writes just
    // maxCurvePoints pairs.
    const auto pairs = juce::jlimit (0, SkyParameters::maxCurvePoints, (int) sky.curvePointCount);
    out.writeInt (pairs);

    for (int i = 0; i < pairs; ++i)
    {
        out.writeFloat (sky.strokeCurve[i]);
        out.writeFloat (sky.levelCurve[i]);
    }
}

// fold and pump are not part of this record; serialize writes them in a later pass. The flags take
// four bytes here as ints, whereas serialize writes its own as single bytes.
void StateManager::writeKitParameters (juce::OutputStream& out, const KitParameters& kit)
{
    for (auto v : { kit.attack, kit.decay, kit.level, kit.send })
        out.writeFloat (v);

    out.writeInt (kit.gatePlaxel ? 1 : 0);
    out.writeInt (kit.choke ? 1 : 0);
    out.writeInt (kit.slices);
    out.writeFloat (kit.sensitivity);
    out.writeFloat (kit.loopTempo);
    out.writeInt (kit.stretch ? 1 : 0);
    out.writeString (kit.folder);
    out.writeString (kit.file);
}

// Only level and send carry data; zeros keep the places around them, so each block has the same
// length of legacyLeadingValues plus 12 floats.
void StateManager::writeLegacySynthBlock (juce::OutputStream& out, const VoiceParams& voice)
{
    static constexpr int trailingValues = 10;

    for (int i = 0; i < legacyLeadingValues; ++i)
        out.writeFloat (0.0f);

    writeFloatPair (out, voice.level, voice.send);

    for (int i = 0; i < trailingValues; ++i)
        out.writeFloat (0.0f);
}

void StateManager::serialize (const PatternModel& model, juce::MemoryBlock& destination)
{
    // false replaces what the block held instead of appending. The block is trimmed to the written
    // length when the stream is destroyed on return.
    juce::MemoryOutputStream out (destination, false);
    const auto* lanes = model.colours;

    out.writeInt (blobMagic);
    out.writeInt (currentVersion);

    for (std::int32_t v : { model.loopStepsPerBar.load(), model.loopBars.load(),
                            model.timeSigNumerator.load(), model.timeSigDenominator.load() })
        out.writeInt (v);

    out.writeInt ((int) model.plaxels.size());

    // Each record is 24 bytes, four floats and two ints, with width ahead of y.
    for (const auto& p : model.plaxels)
    {
        for (auto v : { p.x, p.width, p.y, p.height })
            out.writeFloat (v);

        out.writeInt (p.colour);
        out.writeInt (p.id);
    }

    for (int k = 0; k < numColours; ++k)
    {
        const auto& lane = lanes[k];

        // The cast keeps the colour's bits: 0xFFFF0000 goes out as -65536 and comes back whole
        // through an unsigned read.
        for (std::int32_t v : { lane.noteHigh, lane.noteLow, lane.quantise, (std::int32_t) lane.colour,
                                lane.curveLoopSteps, lane.curveLoopBars, lane.plaxelLoopSteps, lane.plaxelLoopBars })
            out.writeInt (v);

        out.writeInt ((int) lane.pitchCurve.size());

        for (auto v : lane.pitchCurve)
            out.writeFloat (v);
    }

    out.writeBool (model.curveDrawMode);
    out.writeInt (model.globalScale.root);
    out.writeInt (model.globalScale.scaleType);

    // The user's own scale, also while the host drives it.
    const auto& sequence = model.hostScaleActive ? model.savedScaleSequence : model.scaleSequence;
    // Picked by the same flag as the sequence, so that the index and the tuning text written
    // further down belong to the scale saved with them.
    const auto tuningIndex = model.hostScaleActive ? model.savedTuningIndex : (std::int32_t) model.tuningIndex;

    out.writeBool (sequence.enabled);
    out.writeInt ((int) sequence.segments.size());

    for (const auto& segment : sequence.segments)
    {
        // A segment takes 25 bytes: four ints, one flag byte and a 64-bit mask.
        for (std::int32_t v : { segment.root, segment.scaleType, segment.bars, segment.pitchClassMask })
            out.writeInt (v);

        out.writeBool (segment.useDegreeMask);
        out.writeInt64 ((juce::int64) segment.degreeMask);
    }

    const auto& modes = model.playModes;
    out.writeInt (modes.mode);
    out.writeFloat (modes.jump);
    out.writeFloat (modes.probability);

    for (int k = 0; k < numColours; ++k)
    {
        out.writeInt (lanes[k].voiceSource);

        for (auto v : lanes[k].legacySynth)
            out.writeFloat (v);
    }

    for (int k = 0; k < numColours; ++k)
    {
        out.writeInt (lanes[k].curveHigh);
        out.writeInt (lanes[k].curveLow);
    }

    // No count precedes these colours, unlike the segments above, so a reader has to know their
    // number already.
    for (auto colour : sequence.segmentColours)
        out.writeInt ((int) colour);

    for (int k = 0; k < numColours; ++k)
        writeSamplerSlots (out, lanes[k].sampler, samplerPartASlots, std::size (samplerPartASlots));

    // Filler up to the empty string, taken from no model field. Dropping any of it would move the
    // tuning index and every value after it.
    out.writeInt (-1);
    for (auto v : retiredGlobalSoundValues)
        out.writeFloat (v);
    out.writeString ({});

    out.writeInt (tuningIndex);

    for (int k = 0; k < numColours; ++k)
        out.writeFloat (lanes[k].sampler.floatSlots[samplerSlot5]);

    out.writeBool (model.voiceLink);
    out.writeInt (model.sharedVoiceSource);
    writeSamplerSlots (out, model.sharedSampler, sharedSamplerSlotOrder, std::size (sharedSamplerSlotOrder));

    const auto& chord = model.chordSettings;
    for (std::int32_t v : { (std::int32_t) chord.triggerMode, (std::int32_t) chord.shape, (std::int32_t) chord.strumRate,
                            (std::int32_t) chord.strumDirection, chord.octave })
        out.writeInt (v);
    out.writeFloat (chord.level);
    out.writeFloat (chord.sustain);
    out.writeInt (chord.everyBars);

    out.writeString (TuningLibrary::instance().tuningXmlText (tuningIndex));

    for (int k = 0; k < numColours; ++k)
        writeLegacySynthBlock (out, lanes[k].voice);
    writeLegacySynthBlock (out, model.sharedVoice);
    out.writeInt (model.chordVoiceSource);
    writeLegacySynthBlock (out, model.chordVoice);
    out.writeFloat (model.space.size);
    out.writeFloat (model.space.mix);
    for (int k = 0; k < numColours; ++k)
        writeFloatPair (out, lanes[k].pianoLevel, lanes[k].pianoSend);
    writeFloatPair (out, model.sharedPianoLevel, model.sharedPianoSend);
    writeFloatPair (out, model.chordPianoLevel, model.chordPianoSend);

    for (int k = 0; k < numColours; ++k)
        out.writeFloat (lanes[k].sampler.floatSlots[samplerSlot7]);
    out.writeFloat (model.sharedSampler.floatSlots[samplerSlot7]);

    out.writeFloat (chord.follow);
    out.writeInt (chord.melodyWindow);

    for (int k = 0; k < numColours; ++k)
        writeKitParameters (out, lanes[k].kit);
    writeKitParameters (out, model.sharedKit);
    for (int k = 0; k < numColours; ++k)
    {
        out.writeInt (lanes[k].kitHeightMode);
        out.writeInt (lanes[k].kitCurveMode);
        out.writeInt (lanes[k].kitSliceOffset);
        out.writeInt64 ((juce::int64) lanes[k].kitSliceMask);
    }

    out.writeInt (chord.strumTicks);

    for (int k = 0; k < numColours; ++k)
        writeFloatPair (out, lanes[k].kit.fold, lanes[k].kit.pump);
    writeFloatPair (out, model.sharedKit.fold, model.sharedKit.pump);

    out.writeFloat (model.space.preDelay);
    out.writeFloat (model.space.damp);

    model.gestureLoops.write (out);

    for (auto v : { model.delay.time, model.delay.mix, model.delay.feedback, model.delay.age })
        out.writeFloat (v);

    // Shared comes before chord here, while VoiceSlot numbers chord 4 and shared 5, so slot
    // numbers must not index this array.
    const SkyParameters* voices[] = { &lanes[0].voice.sky, &lanes[1].voice.sky, &lanes[2].voice.sky, &lanes[3].voice.sky,
                                      &model.sharedVoice.sky, &model.chordVoice.sky };

    for (const auto* sky : voices)
        writeSkyParameters (out, *sky);

    // linger and touch sit outside the sky records: six floats of each follow the last record, one
    // per voice in the array's order.
    for (const auto* sky : voices)
        out.writeFloat (sky->linger);

    for (const auto* sky : voices)
        out.writeFloat (sky->touch);

    // Sixteen zero bytes that hold a place, so that chordLinked keeps its position after them.
    static constexpr int retiredTouchWords = 4;
    for (int i = 0; i < retiredTouchWords; ++i)
        out.writeInt (0);

    out.writeBool (model.chordLinked);
    out.writeBool (model.kitLink);
    for (int k = 0; k < numColours; ++k)
    {
        out.writeBool (model.playsSynth[k]);
        out.writeBool (model.playsKit[k]);
    }

    out.writeBool (model.synthMuted);
    out.writeBool (model.kitMuted);
    out.writeBool (model.chordMuted);

    out.writeBool (modes.perColour);
    // Written even when perColour is off. One byte keeps just the low eight bits, so a mode has to
    // fit in it.
    for (const auto& mode : modes.colourModes)
        out.writeByte ((char) mode.load());
}
}
