/*
 * Checks a pattern document against fixed limits and returns the violations as text, one entry per
 * failed test. The public entry point builds a temporary checker and sends the document's parts
 * through private methods, which descend into nested settings such as a lane's sampler, voice and
 * kit. These end in a few small tests that append to one shared list. Checking goes on after a
 * failure, so a single pass can report several faults, in the order the document is walked. A
 * prefix handed down as a string tells shared, chord and lane settings apart in the report.
 */
#pragma once

#include "engine/music/TuningSystems.h"
#include "processor/document/PatternModel.h"

#include <cmath>
#include <string>
#include <vector>

namespace plaxels::test
{
/** Walks every number of a document and names each one that is not finite or lies outside the
    range the document promises its readers (flags have no range: the sanitizer build catches a
    flag byte that is neither 0 nor 1 when it is read). An empty result means the document is
    sound. */
class ModelRangeChecker
{
public:
    static std::vector<std::string> check (const Korvane::PatternModel& model)
    {
        ModelRangeChecker c;
        c.checkPlaxels (model);

        for (int k = 0; k < Korvane::PatternModel::numColours; ++k)
        {
            c.checkLane ("lane" + std::to_string (k), model.getColourConfig (k));
        }

        c.checkSource ("sharedVoiceSource", model.getSharedVoiceSource());
        c.checkSource ("chordVoiceSource", model.getChordVoiceSource());
        c.checkSampler ("sharedSampler", model.getSharedSamplerParams());
        c.checkVoice ("sharedVoice", model.getSharedVoice());
        c.checkVoice ("chordVoice", model.getChordVoice());
        c.checkKit ("sharedKit", model.getSharedKit());

        for (auto v : { model.getSharedPianoLevel(), model.getSharedPianoSend(), model.getChordPianoLevel(), model.getChordPianoSend() })
            c.unit ("auxLevels", v);

        const auto& space = model.getSpace();
        for (auto v : { space.size, space.mix, space.preDelay, space.damp })
            c.unit ("space", v);

        const auto& delay = model.getDelay();
        for (auto v : { delay.time, delay.mix, delay.feedback, delay.age })
            c.unit ("delay", v);

        c.checkGestures (model.getGestureLoops());
        c.checkPlayModes (model.getPlayModes());
        c.whole ("tuningIndex", model.getTuningIndex(), 0, numBuiltInTunings - 1);
        c.checkSequence (model.getScaleSequence());
        c.checkScale ("globalScale", model.getGlobalScale());
        c.checkChord (model.getChordSettings());
        c.whole ("loopStepsPerBar", model.getLoopStepsPerBar(), 1, 16);
        c.whole ("loopBars", model.getLoopBars(), 1, 64);
        // Equal bounds make this an exact match: 4/4 is the one time signature that passes.
        c.whole ("timeSigNumerator", model.getTimeSignature().numerator, 4, 4);
        c.whole ("timeSigDenominator", model.getTimeSignature().denominator, 4, 4);
        return c.faults;
    }

private:
    // Floats arrive here through std::to_string with six decimals, so a value a hair above 1 is
    // listed as 1.000000 although it failed.
    void fault (const std::string& field, const std::string& value) { faults.push_back (field + " = " + value); }

    void range (const std::string& field, float v, float low, float high)
    {
        // The finite test is needed for NaN, which compares false with both bounds and would
        // otherwise pass. The bounds themselves are allowed.
        if (! std::isfinite (v) || v < low || v > high)
            fault (field, std::to_string (v));
    }

    void unit (const std::string& field, float v) { range (field, v, 0.0f, 1.0f); }

    template <typename Int>
    void whole (const std::string& field, Int v, long long low, long long high)
    {
        // Widening to long long lets one test take small integers, 32-bit fields and container
        // sizes, and keeps a negative limit such as -1 meaningful against unsigned types.
        if ((long long) v < low || (long long) v > high)
            fault (field, std::to_string ((long long) v));
    }

    void checkSource (const std::string& field, std::int32_t source)
    {
        // Stricter than the voice source test in checkLane, which also lets 0 through.
        if (source != 1 && source != 3)
            fault (field, std::to_string (source));
    }

    void checkPlaxels (const Korvane::PatternModel& model)
    {
        // Ids must be positive and strictly ascending, which also rules out duplicates. The
        // comparison is with the previous entry even if that one failed: 5, 2, 3 reports just the
        // 2.
        int lastId = 0;

        for (const auto& p : model.getPlaxels())
        {
            range ("plaxel.x", p.x, 0.0f, 1.0f);
            range ("plaxel.y", p.y, 0.0f, 1.0f);
            // The far edge must stay inside the unit square, so x = 0.75 allows a width up to
            // 0.25. Close to the edge the limit stops at minSize, as a plaxel of the smallest size
            // would otherwise fail there.
            range ("plaxel.width", p.width, Plaxel::minSize, std::max (Plaxel::minSize, 1.0f - p.x));
            range ("plaxel.height", p.height, Plaxel::minSize, std::max (Plaxel::minSize, 1.0f - p.y));
            whole ("plaxel.colour", p.colour, 0, 3);

            if (p.id <= lastId)
                fault ("plaxel.id", std::to_string (p.id));

            lastId = p.id;
        }
    }

    void checkLane (const std::string& name, const ColourConfig& lane)
    {
        whole (name + ".noteHigh", lane.noteHigh, 0, 127);
        whole (name + ".noteLow", lane.noteLow, 0, 127);
        whole (name + ".quantise", lane.quantise, 0, 5);
        whole (name + ".curveLoopSteps", lane.curveLoopSteps, 0, 16);
        whole (name + ".curveLoopBars", lane.curveLoopBars, 0, 64);
        whole (name + ".plaxelLoopSteps", lane.plaxelLoopSteps, 0, 16);
        whole (name + ".plaxelLoopBars", lane.plaxelLoopBars, 0, 64);
        whole (name + ".curveHigh", lane.curveHigh, 0, 127);
        whole (name + ".curveLow", lane.curveLow, 0, 127);
        // The curve must have exactly 256 entries. A wrong length is reported once and the entries
        // present are still walked below, where finite values of any size pass.
        whole (name + ".pitchCurve.size", lane.pitchCurve.size(), 256, 256);

        for (auto v : lane.pitchCurve)
            if (! std::isfinite (v))
                fault (name + ".pitchCurve", std::to_string (v));

        // Blobs older than version 8 load their lanes with source 0; 2 and 4 never survive a load.
        if (lane.voiceSource != 0 && lane.voiceSource != 1 && lane.voiceSource != 3)
            fault (name + ".voiceSource", std::to_string (lane.voiceSource));

        // The limits come from tables parallel to the values. Faults here share one name without
        // the index, so the value is the clue to the slot.
        for (int i = 0; i < ColourConfig::numLegacySynthValues; ++i)
            range (name + ".legacySynth", lane.legacySynth[i], ColourConfig::legacySynthLow[i], ColourConfig::legacySynthHigh[i]);

        checkSampler (name + ".sampler", lane.sampler);
        checkVoice (name + ".voice", lane.voice);
        unit (name + ".pianoLevel", lane.pianoLevel);
        unit (name + ".pianoSend", lane.pianoSend);
        checkKit (name + ".kit", lane.kit);
        whole (name + ".kitHeightMode", lane.kitHeightMode, 0, 1);
        whole (name + ".kitCurveMode", lane.kitCurveMode, 0, 1);
        whole (name + ".kitSliceOffset", lane.kitSliceOffset, 0, 127);
    }

    void checkSampler (const std::string& name, const SamplerParams& s)
    {
        for (int i = 0; i < SamplerParams::numFloatSlots; ++i)
            range (name + ".slot" + std::to_string (i), s.floatSlots[i], SamplerParams::slotLow[i], SamplerParams::slotHigh[i]);

        whole (name + ".choice", s.choice, 0, 2);
    }

    void checkVoice (const std::string& name, const VoiceParams& voice)
    {
        unit (name + ".level", voice.level);
        unit (name + ".send", voice.send);

        const auto& sky = voice.sky;
        for (auto v : sky.partialLevels)  unit (name + ".partialLevels", v);
        for (auto v : sky.partialDecays)  unit (name + ".partialDecays", v);
        for (auto v : sky.strokeCurve)    unit (name + ".strokeCurve", v);
        for (auto v : sky.levelCurve)     unit (name + ".levelCurve", v);
        for (auto v : { sky.pull, sky.cut, sky.peak, sky.hold, sky.touch })
            unit (name + ".sky", v);

        whole (name + ".curvePointCount", sky.curvePointCount, 0, 64);
        range (name + ".lifeLength", sky.lifeLength, 0.05f, 6.0f);
        whole (name + ".lifeRate", sky.lifeRate, 0, 3);
        range (name + ".linger", sky.linger, 0.0f, 4.0f);
    }

    void checkKit (const std::string& name, const Korvane::KitParameters& kit)
    {
        // The seven values share the bare prefix, so an attack of 1.5 in the shared kit reads
        // sharedKit = 1.500000.
        for (auto v : { kit.attack, kit.decay, kit.level, kit.send, kit.sensitivity, kit.fold, kit.pump })
            unit (name, v);

        whole (name + ".slices", kit.slices, 0, 128);
        range (name + ".loopTempo", kit.loopTempo, 0.0f, 400.0f);
    }

    void checkGestures (const GestureLoopStore& store)
    {
        for (int laneIndex = 0; laneIndex < GestureLoopStore::numLanes; ++laneIndex)
        {
            const auto& lane = store.getLane (laneIndex);
            const auto name = "gestureLane" + std::to_string (laneIndex);
            const auto state = lane.state.load();
            // True for lanes 0, 2, 4 and so on up to 22, whose state must be 0; the odd lanes
            // below 24 and those from 24 on may hold 0 to 2.
            const auto neverRecorded = laneIndex < 24 && laneIndex % 2 == 0;

            whole (name + ".state", state, 0, neverRecorded ? 0 : 2);
            unit (name + ".driftDepth", lane.driftDepth.load());

            if (state != GestureLane::looping)
                continue;

            for (const auto& loop : lane.loops)
            {
                if (! loop.hasLoop.load())
                    continue;

                // Masking with 1 keeps the index at 0 or 1 whatever activeBuffer holds. The other
                // table is not examined.
                const auto& table = loop.tables[loop.activeBuffer.load() & 1];

                // The negated comparison makes NaN fail along with zero and negative lengths; the
                // finite test adds infinity.
                if (! (loop.lengthBeats.load() > 0.0f) || ! std::isfinite (loop.lengthBeats.load()))
                    fault (name + ".lengthBeats", std::to_string (loop.lengthBeats.load()));

                whole (name + ".count", table.count, 2, GestureTable::maxPoints);

                // A count above maxPoints has just been reported, and the clamp keeps the loop
                // within maxPoints entries. A negative count gives no iterations.
                for (int i = 0; i < std::min ((int) table.count, GestureTable::maxPoints); ++i)
                {
                    unit (name + ".xs", table.xs[i]);
                    unit (name + ".ys", table.ys[i]);
                }
            }
        }
    }

    void checkPlayModes (const PlayModeSettings& modes)
    {
        whole ("playModes.mode", modes.mode.load(), 0, 3);
        unit ("playModes.jump", modes.jump);
        unit ("playModes.probability", modes.probability);

        for (const auto& m : modes.colourModes)
            whole ("playModes.colourModes", m.load(), 0, 3);
    }

    void checkScale (const std::string& name, const ScaleChoice& scale)
    {
        whole (name + ".root", scale.root, 0, 11);
        whole (name + ".scaleType", scale.scaleType, 0, 15);

        // A mask of -1 bypasses the test. Other values must fit in 12 bits, so 0xFFF passes and
        // 0x1000 is reported.
        if (scale.pitchClassMask != -1)
            whole (name + ".pitchClassMask", scale.pitchClassMask, 0, 0xFFF);
    }

    void checkSequence (const core::ScaleSequencerConfig& sequence)
    {
        // A disabled sequence counts as a fault in itself, and its segments are checked all the
        // same.
        if (! sequence.enabled)
            fault ("scaleSequence.enabled", "false");

        whole ("scaleSequence.size", sequence.segments.size(), 1, 16);

        for (const auto& segment : sequence.segments)
        {
            // Segments share one name, so a fault does not say which of them it came from.
            checkScale ("segment", segment.choice());
            whole ("segment.bars", segment.bars, 1, 16);
        }
    }

    void checkChord (const core::ChordSettings& chord)
    {
        whole ("chord.triggerMode", chord.triggerMode, 0, 2);
        whole ("chord.everyBars", chord.everyBars, 1, 8);
        whole ("chord.shape", chord.shape, 0, 7);
        whole ("chord.strumRate", chord.strumRate, 0, 7);
        // Here -1 is a legal value, as it is for the octave below; the other whole numbers of the
        // chord begin at 0 or above.
        whole ("chord.strumTicks", chord.strumTicks, -1, 24);
        whole ("chord.strumDirection", chord.strumDirection, 0, 3);
        whole ("chord.octave", chord.octave, -1, 2);
        unit ("chord.level", chord.level);
        unit ("chord.sustain", chord.sustain);
        unit ("chord.follow", chord.follow);
        whole ("chord.melodyWindow", chord.melodyWindow, 2, 16);
    }

    std::vector<std::string> faults;
};
}
