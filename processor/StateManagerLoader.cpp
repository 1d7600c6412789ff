/*
 * Rebuilds a document from a flat byte record by moving one cursor from front to back. deserialize
 * checks the header and then calls the Loader's steps in stream order. A step tests the version to
 * see whether a section exists and the bytes left to see whether it can be read, and converts
 * older layouts on the spot. Later steps use what earlier ones stored, such as voice sources and
 * the voice link, so the order of the calls serves both the byte layout and the conversions.
 */
#include "processor/StateManager.h"

#include "processor/BlobLayout.h"
#include "processor/BlobVersions.h"
#include "processor/document/BlobReader.h"
#include "processor/document/ValueClamps.h"
#include "tuning/library/TuningLibrary.h"

#include <algorithm>
#include <cmath>
#include <exception>
#include <iterator>

// The loading half of the model blob: every version from the oldest one, upgraded on the way in.

namespace Korvane
{
namespace
{
constexpr int numColours = PatternModel::numColours;
constexpr int maxPlaxels = 100000;
// Six fields of 4 bytes: x, width, y, height, colour and the stored id.
constexpr int plaxelRecordBytes = 24;
constexpr std::int64_t maxStoredCurvePoints = 1000000;
// One source word, then 4 bytes for each value.
constexpr int legacySynthRecordBytes = 4 + 4 * ColourConfig::numLegacySynthValues;
constexpr int samplerPartABytes = 29;
constexpr int sharedSlotBytes = 38;
constexpr int retiredGlobalSoundBytes = 28;
constexpr int kitSectionBytes = 220;
// Four lanes of 20 bytes: three 32-bit words and a 64-bit slice mask.
constexpr int kitLaneModesBytes = 80;
constexpr int voiceRecordBytes = 160;
// Seconds for the linger steps that older versions stored as an index: step 3 means 1 second.
constexpr float lingerTableSeconds[] = { 0.0f, 0.25f, 0.5f, 1.0f, 2.0f, 4.0f };
/** Retired source numbers that load as the synth: 2 (a retired synth) and 4 (the kit). */
constexpr std::int32_t retiredSynthSource = 2;
constexpr std::int32_t kitSource = 4;
constexpr int numGestureVoiceSlots = 6;

using namespace blobLayout;

void logLine (const juce::String& message)
{
    juce::Logger::writeToLog ("StateManager: " + message);
}

float readUnit (BlobReader& in) noexcept
{
    return clamp01 (in.readFloat());
}

float readClamped (BlobReader& in, float low, float high) noexcept
{
    return clampNanSafe (in.readFloat(), low, high);
}

std::int32_t readLimited (BlobReader& in, std::int32_t low, std::int32_t high) noexcept
{
    return juce::jlimit (low, high, in.readInt32());
}

struct LoopLength
{
    std::int32_t steps;
    std::int32_t bars;
};

/** A loop stored as a length in bars, as steps per bar and bars: up to one bar keeps its
    sixteenths as steps, whole bars keep 16 steps, anything else becomes one step per bar over as
    many bars as it has sixteenths. */
LoopLength loopFromBars (double lengthBars) noexcept
{
    // Half a bar is 8 sixteenths and gives 8 steps in 1 bar; 2 bars are 32 and give 16 steps in 2
    // bars; 1.5 bars are 24 and give 1 step in each of 24 bars. The lower limit of 1 keeps a tiny
    // length from becoming an empty loop.
    const auto sixteenths = std::max (std::round (lengthBars * 16.0), 1.0);
    const auto maxBars = (double) PatternModel::maxLoopBars;

    if (sixteenths <= 16.0)
        return { (std::int32_t) sixteenths, 1 };

    if (std::fmod (sixteenths, 16.0) == 0.0)
        return { 16, (std::int32_t) std::min (sixteenths / 16.0, maxBars) };

    return { 1, (std::int32_t) std::min (sixteenths, maxBars) };
}

// The slots array gives the order of the values in the stream, which need not be the order of
// floatSlots. Lanes and the shared sampler use the same reader with different lists. The choice
// and the name follow the values in both.
void readSamplerSlots (BlobReader& in, SamplerParams& sampler, const int* slots, size_t numSlots)
{
    for (size_t i = 0; i < numSlots; ++i)
    {
        const auto slot = slots[i];
        sampler.floatSlots[slot] = readClamped (in, SamplerParams::slotLow[slot], SamplerParams::slotHigh[slot]);
    }

    sampler.choice = readLimited (in, 0, SamplerParams::maxChoice);
    sampler.name = in.readString();
}

}

//==============================================================================
void StateManager::readSkyParameters (BlobReader& in, SkyParameters& sky)
{
    if (in.remaining() < voiceRecordBytes)
        return;

    // The marker is read past without being compared with anything.
    in.readInt32();

    for (auto& v : sky.partialLevels)
        v = in.readFloat();

    for (auto& v : sky.partialDecays)
        v = in.readFloat();

    for (auto* v : { &sky.pull, &sky.cut, &sky.peak, &sky.lifeLength, &sky.hold })
        *v = in.readFloat();

    sky.lifeRate = in.readInt32();

    // The stored count decides how many pairs follow, even beyond the 64 that are kept.
    const auto pairs = in.readInt32();
    sky.curvePointCount = juce::jlimit (0, SkyParameters::maxCurvePoints, pairs);

    // With a count of 70 all 70 pairs are consumed and the first 64 kept, which leaves the cursor
    // at the next record. A negative count reads nothing, and the byte test ends the loop when the
    // data stops early.
    for (int j = 0; j < pairs && in.remaining() >= 8; ++j)
    {
        const auto stroke = in.readFloat();
        const auto level = in.readFloat();

        if (j < SkyParameters::maxCurvePoints)
        {
            sky.strokeCurve[j] = stroke;
            sky.levelCurve[j] = level;
        }
    }

    // The values above were stored as read, so this call has to come after the last of them.
    sanitiseVoiceParameters (sky);
}

KitParameters StateManager::readKitParameters (BlobReader& in)
{
    // The record has no tags, so the order of these reads is the format; moving one line shifts
    // the meaning of the fields after it.
    KitParameters kit;
    kit.attack = readUnit (in);
    kit.decay = readUnit (in);
    kit.level = readUnit (in);
    kit.send = readUnit (in);
    kit.gatePlaxel = in.readInt32() != 0;
    kit.choke = in.readInt32() != 0;
    kit.slices = readLimited (in, 0, KitParameters::maxSlices);
    kit.sensitivity = readUnit (in);
    kit.loopTempo = readClamped (in, 0.0f, KitParameters::maxLoopTempoBpm);
    kit.stretch = in.readInt32() != 0;
    kit.folder = in.readString();
    kit.file = in.readString();
    return kit;
}

VoiceParams StateManager::readLegacySynthBlock (BlobReader& in, int version)
{
    VoiceParams voice;
    in.skip (4 * legacyLeadingValues);
    voice.level = readUnit (in);
    voice.send = readUnit (in);
    // Skips the rest of the block, whose length depends on the version. For a block of 14 values
    // that is 14 minus the leading ones and minus the two just read; a wrong count here would
    // shift every later section.
    in.skip (4 * (blobVersion::valueAt (blobVersion::levelBlockValues, version) - legacyLeadingValues - 2));
    return voice;
}

StateManager::LevelAndSend StateManager::readLegacyVoiceLevels (BlobReader& in, int version)
{
    auto level = readUnit (in);

    // Older levels had their default in the middle: the lower half maps onto 0..0.8, the upper
    // half onto 0.8..1 with a span one float step short of 0.2.
    if (version < blobVersion::unitLevels)
    {
        static const auto upperSpan = std::nextafter (0.2f, 0.0f);
        const auto x = 2.0f * level;
        // A stored 0.25 becomes 0.4, the old default 0.5 becomes 0.8, and 0.75 becomes about 0.9.
        level = x <= 1.0f ? 0.8f * x : 0.8f + (x - 1.0f) * upperSpan;
    }

    // The level was read first, as stored; the send keeps its scale in all versions.
    return { level, readUnit (in) };
}

//==============================================================================
/** One load: the blob's cursor, its version and the document, with the reading steps in the
    order of the byte stream. */
class StateManager::Loader
{
public:
    // Holds references to the document and the cursor, so a Loader must not outlive the
    // deserialize call that made it.
    Loader (PatternModel& m, BlobReader& r, int v, UserTuning t) noexcept : model (m), in (r), version (v), userTuning (t) {}

    // Reads the loop in either of its two forms, both 8 bytes long, so the time signature after it
    // sits at the same place in all versions.
    void readGlobalLoop()
    {
        static constexpr double shortestBars = 0.0625;
        static constexpr double fallbackBars = 2.0;

        LoopLength loop;

        if (version >= blobVersion::loopStepsAndBars)
        {
            loop.steps = readLimited (in, 1, PatternModel::maxLoopStepsPerBar);
            loop.bars = readLimited (in, 1, PatternModel::maxLoopBars);
        }
        else
        {
            auto lengthBars = in.readDouble();

            // Written as a negated range test so that a length that is not a number fails it too
            // and falls back to 2 bars.
            if (! (lengthBars >= shortestBars && lengthBars <= (double) PatternModel::maxLoopBars))
                lengthBars = fallbackBars;

            loop = loopFromBars (lengthBars);
        }

        // The stored time signature is not restored: loaded documents play in 4/4.
        in.skip (8);
        model.setLoopLength (loop.steps, loop.bars);
        model.resetTimeSignature();
    }

    // Fails only when the count itself is missing or out of range. Data that ends between plaxels
    // keeps those already added and still returns true, so the later steps run and fall back as
    // their own checks decide.
    bool readPlaxels()
    {
        if (in.remaining() < 4)
        {
            logLine ("Truncated data (not enough for plaxel count)");
            return false;
        }

        const auto count = in.readInt32();

        if (count < 0 || count > maxPlaxels)
        {
            logLine ("Invalid number of plaxels: " + juce::String (count));
            return false;
        }

        // The old plaxels go only after the count has been accepted; a bad count therefore leaves
        // them in place.
        for (int colour = 0; colour < numColours; ++colour)
            model.removePlaxelsOfColourUnlocked (colour);

        int loaded = 0;

        for (int i = 0; i < count; ++i)
        {
            if (in.remaining() < plaxelRecordBytes)
            {
                logLine ("Truncated data while reading plaxels (loaded " + juce::String (loaded) + " of " + juce::String (count) + ")");
                break;
            }

            const auto x = in.readFloat();
            const auto width = in.readFloat();
            const auto y = in.readFloat();
            const auto height = in.readFloat();
            const auto colour = in.readInt32();
            in.readInt32(); // stored ids are replaced by fresh ones

            // The whole record was consumed above, so a rejected plaxel is left out without
            // disturbing the position of the next one.
            if (std::isnan (x) || std::isnan (width) || std::isnan (y) || std::isnan (height))
                logLine ("Invalid plaxel coordinates (NaN) at index " + juce::String (i));
            else if (! std::isfinite (x) || ! std::isfinite (width) || ! std::isfinite (y) || ! std::isfinite (height))
                logLine ("Invalid plaxel coordinates (Inf) at index " + juce::String (i));
            else
            {
                model.addPlaxelUnlocked (x, y, width, height, colour);
                ++loaded;
            }
        }

        return true;
    }

    void readLanes()
    {
        const auto headerBytes = blobVersion::valueAt (blobVersion::laneHeaderBytes, version);

        for (int k = 0; k < numColours; ++k)
        {
            // A lane cut short keeps, with the lanes after it, what it held before the load.
            if (in.remaining() < headerBytes)
            {
                logLine ("Truncated data (not enough for color config " + juce::String (k) + ")");
                return;
            }

            // Each lane is built from a default ColourConfig and not from the lane in the
            // document, so the fields that later sections fill start from their defaults.
            ColourConfig lane;

            // Early lane headers open with one more word, which has to be consumed but is not
            // used.
            if (version < blobVersion::laneHeaderWithoutLeadingWord)
                in.readInt32();

            lane.noteHigh = in.readInt32();
            lane.noteLow = in.readInt32();
            lane.quantise = in.readInt32();
            lane.colour = in.readUInt32();
            readLaneLoops (lane);

            if (in.remaining() < 4)
            {
                logLine ("Truncated data (not enough for waveform size)");
                return;
            }

            // The pitch curve has a variable length and stands between this lane's header and the
            // next lane's, so it must be read through even when few of its points are kept.
            readPitchCurve (lane);

            // The setter clamps the note range; a quantise out of range falls back to 1/16.
            if (lane.quantise < 0 || lane.quantise > ColourConfig::maxQuantise)
                lane.quantise = 1;

            model.setColourConfigUnlocked (k, lane);
        }
    }

    void readScale()
    {
        if (in.remaining() >= 1)
            in.readByte(); // the draw mode is not restored

        // The global scale is stored first because an older, switched-off sequence is rebuilt from
        // it below.
        if (version >= blobVersion::globalScale && in.remaining() >= 8)
        {
            ScaleChoice scale;
            scale.root = readLimited (in, 0, scaleLimits::maxRoot);
            scale.scaleType = readLimited (in, 0, scaleLimits::maxScaleType);
            model.setGlobalScale (scale);
        }

        if (version >= blobVersion::scaleSequence && in.remaining() >= 5)
            readScaleSequence();

        // A loaded sequence always plays; before version 17 a switched-off sequence stood for
        // the global scale.
        auto& sequence = userScaleSequence();

        // Two cases end here. In older versions the segments are replaced by a single one with the
        // global root and type; in newer ones the loaded segments stay and are only switched on.
        if (! sequence.enabled)
        {
            if (version < blobVersion::segmentMasks)
            {
                ScaleSegment segment;
                segment.root = model.globalScale.root;
                segment.scaleType = model.globalScale.scaleType;
                sequence.segments.assign (1, segment);
            }

            sequence.enabled = true;
            model.markDirty (PatternModel::scaleSequenceChanged);
        }

        // Three 4-byte fields: the mode, the jump amount and the probability.
        if (version >= blobVersion::playModes && in.remaining() >= 12)
        {
            auto& modes = model.playModes;
            modes.mode = PlayModeSettings::limitMode (in.readInt32());
            modes.jump = readUnit (in);
            modes.probability = readUnit (in);
            model.markDirty (PatternModel::playModesChanged);
        }
    }

    // Reads the sections between the play modes and the shared slot. Not all of them are retired:
    // curve ranges, segment colours, samplers and the tuning index are restored as well, and the
    // retired bytes between them are passed over so that the next section is found.
    void readRetiredBlocks()
    {
        if (version >= blobVersion::laneSynthBlocks)
        {
            for (int k = 0; k < numColours; ++k)
            {
                if (in.remaining() < legacySynthRecordBytes)
                {
                    logLine ("Truncated data (not enough for synthesis params for channel " + juce::String (k) + "), using defaults");
                    // Lanes from this one on keep the values that readLanes gave them.
                    break;
                }

                editLane (k, [this] (ColourConfig& lane)
                {
                    // A retired source number that passes this limit stays in the lane for now;
                    // derivePlaysChips needs to see kitSource, and cleanUpSources replaces it at
                    // the end.
                    lane.voiceSource = readLimited (in, 0, ColourConfig::pianoSource);

                    for (int i = 0; i < ColourConfig::numLegacySynthValues; ++i)
                        lane.legacySynth[i] = readClamped (in, ColourConfig::legacySynthLow[i], ColourConfig::legacySynthHigh[i]);
                });
            }
        }
        else
        {
            // Blobs older than this section get source 0 and the default legacy values in each
            // lane.
            for (int k = 0; k < numColours; ++k)
                editLane (k, [] (ColourConfig& lane)
                {
                    lane.voiceSource = 0;
                    std::copy (std::begin (ColourConfig::legacySynthDefaults), std::end (ColourConfig::legacySynthDefaults),
                               std::begin (lane.legacySynth));
                });
        }

        readCurveRanges();

        if (version >= blobVersion::segmentColours && in.remaining() >= 4 * core::ScaleSequencerConfig::numSegmentColours)
        {
            for (auto& colour : userScaleSequence().segmentColours)
                colour = in.readUInt32();

            model.markDirty (PatternModel::scaleSequenceChanged);
        }

        readSamplers();

        // The fixed bytes are skipped in one go, but the name that later versions added has a
        // variable length and must be read to find its end.
        if (version >= blobVersion::retiredGlobalSound)
        {
            if (in.remaining() < retiredGlobalSoundBytes)
            {
                logLine ("Truncated data at the retired GlobalSoundConfig bytes");
            }
            else
            {
                in.skip (retiredGlobalSoundBytes);

                if (version >= blobVersion::retiredGlobalSoundName && in.remaining() >= 1)
                    in.readString();
            }
        }

        // This index is provisional: once the tuning text has been read, readSharedSlotAndChord
        // passes it to the library and stores the index that comes back, unless the library is to
        // be left alone.
        if (version >= blobVersion::tuningIndex && in.remaining() >= 4)
            setUserTuningIndex (in.readInt32());

        // One value per lane, read for all lanes or for none.
        if (version >= blobVersion::samplerSlot5 && in.remaining() >= 4 * numColours)
            for (int k = 0; k < numColours; ++k)
                editLane (k, [this] (ColourConfig& lane) { lane.sampler.floatSlots[samplerSlot5] = readUnit (in); });
    }

    void readSharedSlotAndChord()
    {
        // The shared slot is reset first, so a blob without this section does not keep the
        // settings of the document that was open before.
        model.setVoiceLink (false);
        model.setSharedVoiceMode (PatternModel::synthSource);
        model.setSharedSamplerParams ({});

        if (version >= blobVersion::sharedSlot && in.remaining() >= sharedSlotBytes)
        {
            const auto link = in.readBool();
            const auto source = in.readInt32();
            SamplerParams shared;
            readSamplerSlots (in, shared, sharedSamplerSlotOrder, std::size (sharedSamplerSlotOrder));
            model.setSharedSamplerParams (shared);
            // The retired source 2 is kept at this point because readVoiceLevels may still derive
            // the chord's voice from it; cleanUpSources turns it into the synth afterwards.
            model.setSharedVoiceMode (source == retiredSynthSource || source == PatternModel::pianoSource ? source
                                                                                                         : PatternModel::synthSource);
            model.setVoiceLink (link);
        }

        core::ChordSettings chord;

        // Six fields of 4 bytes make up the 24. The two later additions are nested inside, since
        // they can follow only when this part was read.
        if (version >= blobVersion::chordSettings && in.remaining() >= 24)
        {
            chord.triggerMode = (std::uint8_t) readLimited (in, 0, 2);
            chord.shape = (std::uint8_t) readLimited (in, 0, 7);
            chord.strumRate = (std::uint8_t) readLimited (in, 0, 7);
            chord.strumDirection = (std::uint8_t) readLimited (in, 0, 3);
            chord.octave = readLimited (in, -1, 2);
            chord.level = readUnit (in);

            if (version >= blobVersion::chordSustain && in.remaining() >= 4)
                chord.sustain = readUnit (in);

            if (version >= blobVersion::chordEveryBars && in.remaining() >= 4)
            {
                const auto everyBars = in.readInt32();
                // A stored 0 or a negative number gives 1, and 12 gives 8.
                chord.everyBars = everyBars > 0 ? std::min (everyBars, 8) : 1;
            }
        }

        // Replaces the whole record, so the chord fields that later sections bring (follow, melody
        // window and strum ticks) start from their defaults and must be read after this.
        model.chordSettings = chord;
        model.markDirty (PatternModel::scaleSequenceChanged);

        juce::String tuningText;

        if (version >= blobVersion::tuningText && in.remaining() >= 4)
            tuningText = in.readString();

        // Passes on the index stored earlier in the blob. With leaveLibraryAlone the text has
        // still been read, which moves the cursor past it, but the index stays as loaded.
        if (userTuning == UserTuning::registerInLibrary)
            setUserTuningIndex (TuningLibrary::instance().registerFromXmlText (tuningText, userTuningIndex()));
    }

    // Resets the voices, the space, the delay and the piano levels, and then reads the stored
    // levels over them. The reset comes first because the early return below relies on the
    // defaults being in place.
    void readVoiceLevels()
    {
        const ColourConfig freshLane;

        for (int k = 0; k < numColours; ++k)
        {
            model.setColourVoiceUnlocked (k, {});
            model.colours[k].pianoLevel = freshLane.pianoLevel;
            model.colours[k].pianoSend = freshLane.pianoSend;
        }

        model.setSharedVoice ({});
        model.setChordVoice (PatternModel::defaultChordVoice());
        model.setSpace ({});
        model.setDelay ({});
        model.setSharedAuxLevels (freshLane.pianoLevel, freshLane.pianoSend);
        model.setChordAuxLevels (freshLane.pianoLevel, freshLane.pianoSend);

        // Six level blocks, the chord voice's source, space size and mix and six piano pairs:
        // 396, 444, 492, 540 or 636 bytes.
        const auto neededBytes = 6 * 4 * blobVersion::valueAt (blobVersion::levelBlockValues, version) + 4 + 2 * 4 + 6 * 8;

        // With blocks of 14 values the need is 6 * 4 * 14 = 336 bytes plus 4, 8 and 48, or 396.
        // The section is read whole or not at all. Without it the chord takes its kind of voice
        // from the shared voice when the voices are linked and from the first lane otherwise;
        // source 2 and the piano both give a piano chord.
        if (version < blobVersion::voiceLevels || in.remaining() < neededBytes)
        {
            const auto source = model.voiceLink ? model.sharedVoiceSource : model.colours[0].voiceSource;
            model.setChordVoiceMode (source == retiredSynthSource || source == PatternModel::pianoSource ? PatternModel::pianoSource
                                                                                                       : PatternModel::synthSource);
            return;
        }

        for (int k = 0; k < numColours; ++k)
            model.setColourVoiceUnlocked (k, readLegacySynthBlock (in, version));

        // The chord's source word stands between the shared voice's block and the chord's own, so
        // these three reads must keep their order.
        model.setSharedVoice (readLegacySynthBlock (in, version));
        model.setChordVoiceMode (in.readInt32());
        model.setChordVoice (readLegacySynthBlock (in, version));

        // Works on a copy of the current settings, so the pre-delay and damping that this section
        // does not carry are left as they are.
        auto space = model.space;
        space.size = readUnit (in);
        space.mix = readUnit (in);
        model.setSpace (space);

        for (int k = 0; k < numColours; ++k)
        {
            const auto piano = readLegacyVoiceLevels (in, version);
            model.colours[k].pianoLevel = piano.level;
            model.colours[k].pianoSend = piano.send;
        }

        // The shared pair is stored before the chord pair, after those of the lanes.
        const auto shared = readLegacyVoiceLevels (in, version);
        model.setSharedAuxLevels (shared.level, shared.send);
        const auto chord = readLegacyVoiceLevels (in, version);
        model.setChordAuxLevels (chord.level, chord.send);

        // Five values: one for each of the four lanes and one for the shared sampler.
        if (version >= blobVersion::samplerSlot7 && in.remaining() >= 4 * (numColours + 1))
        {
            for (int k = 0; k < numColours; ++k)
                editLane (k, [this] (ColourConfig& lane) { lane.sampler.floatSlots[samplerSlot7] = readUnit (in); });

            auto sampler = model.sharedSampler;
            sampler.floatSlots[samplerSlot7] = readUnit (in);
            model.setSharedSamplerParams (sampler);
        }

        if (version >= blobVersion::chordFollow && in.remaining() >= 8)
        {
            auto& settings = model.chordSettings;
            settings.follow = readUnit (in);
            const auto window = in.readInt32();
            // A window of 1 or less becomes 2, and 20 becomes 16.
            settings.melodyWindow = window > 1 ? std::min (window, 16) : 2;
            model.markDirty (PatternModel::scaleSequenceChanged);
        }
    }

    void readKits()
    {
        // Clears kits, modes and masks in all lanes, so a blob from before kits does not inherit
        // them from the document it replaces.
        for (int k = 0; k < numColours; ++k)
            editLane (k, [] (ColourConfig& lane)
            {
                lane.kit = {};
                lane.kitHeightMode = 0;
                lane.kitCurveMode = 0;
                lane.kitSliceOffset = 0;
                lane.kitSliceMask = 0;
            });

        model.setSharedKit ({});

        if (version >= blobVersion::kits && in.remaining() >= kitSectionBytes)
        {
            for (int k = 0; k < numColours; ++k)
                editLane (k, [this] (ColourConfig& lane) { lane.kit = readKitParameters (in); });

            model.setSharedKit (readKitParameters (in));

            // The lane modes follow the kits in the same section. A blob that ends after the kits
            // keeps the zeros set above.
            if (in.remaining() >= kitLaneModesBytes)
                for (int k = 0; k < numColours; ++k)
                    editLane (k, [this] (ColourConfig& lane)
                    {
                        // Only a stored 1 switches a mode on; any other number counts as 0.
                        lane.kitHeightMode = in.readInt32() == 1 ? 1 : 0;
                        lane.kitCurveMode = in.readInt32() == 1 ? 1 : 0;
                        lane.kitSliceOffset = readLimited (in, 0, ColourConfig::maxNote);
                        // The mask uses all 64 bits, so the signed value is reinterpreted and not
                        // clamped.
                        lane.kitSliceMask = (std::uint64_t) in.readInt64();
                    });
        }

        // A chord setting read among the kits, because its bytes follow theirs in the stream.
        if (version >= blobVersion::strumTicks && in.remaining() >= 4)
        {
            model.chordSettings.strumTicks = readLimited (in, -1, 24);
            model.markDirty (PatternModel::scaleSequenceChanged);
        }

        // Fold and pump were added after the kit record was fixed, so they come as a separate run
        // of 8 bytes for each of the five kits and are filled into the kits loaded above.
        if (version >= blobVersion::kitFoldAndPump && in.remaining() >= 8 * (numColours + 1))
        {
            for (int k = 0; k < numColours; ++k)
                editLane (k, [this] (ColourConfig& lane) { readFoldAndPump (lane.kit); });

            auto kit = model.sharedKit;
            readFoldAndPump (kit);
            model.setSharedKit (kit);
        }

        if (version >= blobVersion::reverbPreDelayAndDamp && in.remaining() >= 8)
        {
            // The size and mix were set by readVoiceLevels; the copy carries them over while the
            // two later values are added.
            auto space = model.space;
            space.preDelay = readUnit (in);
            space.damp = readUnit (in);
            model.setSpace (space);
        }
    }

    void readGestureLoops()
    {
        auto& store = model.gestureLoops;

        // A stream that stops early leaves the loops before the fault; reading goes on from there.
        if (version >= blobVersion::gestureLoops && in.remaining() >= 4)
            store.read (in);
        else
            store.clear();

        // Only the FILTER dots (from version 39), the faders and the two pads are recorded.
        for (int slot = 0; slot < numGestureVoiceSlots; ++slot)
        {
            // For slot 1 this clears lanes 4 and 6 and leaves 5 and 7. The clearing runs after the
            // read, because the stream may contain loops for these lanes and their bytes must be
            // consumed.
            store.clearLaneLoops (4 * slot);
            store.clearLaneLoops (4 * slot + 2);

            if (version < blobVersion::filterLoops)
                store.clearLaneLoops (GestureLoopStore::filterLane (slot));
        }
    }

    void readDelayAndVoices()
    {
        if (version >= blobVersion::delay && in.remaining() >= 16)
        {
            DelaySettings delay;
            delay.time = readUnit (in);
            delay.mix = readUnit (in);
            delay.feedback = readUnit (in);
            delay.age = readUnit (in);
            model.setDelay (delay);
        }

        // There is no length test for the six records together: readSkyParameters checks each one
        // and leaves a voice as it is when too few bytes remain.
        if (version >= blobVersion::voiceRecords)
            editEachVoice ([this] (SkyParameters& sky, std::int32_t) { readSkyParameters (in, sky); });

        // Six voices of 4 bytes each. The two layouts have the same size, so only the meaning of
        // the word depends on the version.
        if (version >= blobVersion::lingerSteps && in.remaining() >= 4 * numVoices)
        {
            if (version < blobVersion::lingerSeconds)
                editEachVoice ([this] (SkyParameters& sky, std::int32_t)
                {
                    // Limiting the stored step to 0..5 keeps the table access in range.
                    sky.linger = lingerTableSeconds[readLimited (in, 0, (std::int32_t) std::size (lingerTableSeconds) - 1)];
                });
            else
                editEachVoice ([this] (SkyParameters& sky, std::int32_t) { sky.linger = in.readFloat(); });
        }

        static constexpr int retiredTouchBytes = 16;

        // Asks for 24 bytes of touch values plus the 16 retired ones; if either part is missing,
        // all voices get a touch of 0.
        if (version >= blobVersion::touch && in.remaining() >= 4 * numVoices + retiredTouchBytes)
        {
            editEachVoice ([this] (SkyParameters& sky, std::int32_t) { sky.touch = in.readFloat(); });
            in.skip (retiredTouchBytes);
        }
        else
        {
            editEachVoice ([] (SkyParameters& sky, std::int32_t) { sky.touch = 0.0f; });
        }
    }

    // Settles how the voices, kits and modes relate, using the sources and the voice link loaded
    // earlier. The chord link is tried first, then the PLAYS chips are read or derived, and only
    // then is a shared kit source replaced.
    void readLinksMutesAndModes()
    {
        model.clearChordLink();

        // The chord link is not kept: a linked chord gets a copy of the shared voice instead.
        if (version >= blobVersion::chordLink && in.remaining() >= 1 && in.readBool()
            && model.voiceLink && model.sharedVoiceSource != kitSource)
        {
            // The source, voice and levels are copied as they stand now; later changes to the
            // shared voice do not reach the chord. In the condition above, the stored flag is read
            // before the voice link is tested, so its byte is consumed whether or not the copy is
            // made.
            model.setChordVoiceMode (model.sharedVoiceSource == PatternModel::pianoSource ? PatternModel::pianoSource
                                                                                          : PatternModel::synthSource);
            model.setChordVoice (model.sharedVoice);
            model.setChordAuxLevels (model.sharedPianoLevel, model.sharedPianoSend);
        }

        // Nine bytes: the kit link, then a synth and a kit flag for each of the four lanes.
        if (version >= blobVersion::playsChips && in.remaining() >= 1 + 2 * numColours)
        {
            model.setKitLink (in.readBool());

            for (int k = 0; k < numColours; ++k)
            {
                model.playsSynth[k] = in.readBool();
                model.playsKit[k] = in.readBool();
            }

            model.markDirty (PatternModel::soundChanged);
        }
        else
        {
            derivePlaysChips();
        }

        // Must follow derivePlaysChips, which recognises a shared kit by this very source number.
        if (model.sharedVoiceSource == kitSource)
            model.setSharedVoiceMode (PatternModel::synthSource);

        // Mutes are switched off first, so a blob without them does not keep those of the previous
        // document.
        model.setMutes (false, false);
        model.setChordMuted (false);

        if (version >= blobVersion::mutes && in.remaining() >= 2)
        {
            const auto synth = in.readBool();
            const auto kit = in.readBool();
            model.setMutes (synth, kit);

            // The chord's mute is a third byte of its own; a blob that ends after two flags leaves
            // the chord sounding.
            if (in.remaining() >= 1)
                model.setChordMuted (in.readBool());
        }

        auto& modes = model.playModes;
        modes.perColour = false;

        // Each colour starts with the global mode that readScale loaded, which is what remains
        // when the blob has no modes per colour.
        for (auto& mode : modes.colourModes)
            mode = modes.mode.load();

        if (version >= blobVersion::colourPlayModes && in.remaining() >= 1 + numColours)
        {
            modes.perColour = in.readBool();

            // The cast to a signed byte makes a stored 0xFF arrive as -1 and not as 255 before it
            // is limited.
            for (auto& mode : modes.colourModes)
                mode = PlayModeSettings::limitMode ((std::int8_t) in.readByte());
        }

        model.markDirty (PatternModel::playModesChanged);
    }

    // Replaces the retired source numbers once the steps that interpret them are done. Calling it
    // earlier would hide the kit lanes from derivePlaysChips and change the chord voice that
    // readVoiceLevels derives.
    void cleanUpSources()
    {
        for (int k = 0; k < numColours; ++k)
        {
            const auto source = model.colours[k].voiceSource.load();

            if (source == kitSource || source == retiredSynthSource)
                editLane (k, [] (ColourConfig& lane) { lane.voiceSource = PatternModel::synthSource; });
        }

        // Piano voices of blobs before version 38 start from the default life.
        if (version < blobVersion::pianoLives)
            editEachVoice ([] (SkyParameters& sky, std::int32_t source)
            {
                // The source passed in decides, so synth voices keep the life they were loaded
                // with.
                if (source == PatternModel::pianoSource)
                    sky.resetLife();
            });

        if (model.sharedVoiceSource == retiredSynthSource)
            model.setSharedVoiceMode (PatternModel::synthSource);
    }

private:
    // The four lanes, the shared voice and the chord voice.
    static constexpr int numVoices = numColours + 2;

    // While the host drives the scale, the loaded scale is the user's: it is kept aside with the
    // user's tuning and comes back when the host lets go, as the writer stores it.
    core::ScaleSequencerConfig& userScaleSequence() noexcept
    {
        return model.hostScaleActive ? model.savedScaleSequence : model.scaleSequence;
    }

    std::int32_t userTuningIndex() const noexcept
    {
        return model.hostScaleActive ? model.savedTuningIndex : model.tuningIndex.load();
    }

    void setUserTuningIndex (std::int32_t index)
    {
        if (! model.hostScaleActive)
        {
            model.setTuningIndex (index);
            return;
        }

        // The setter is bypassed because it would change the tuning the host has chosen at the
        // moment. The limit it would otherwise be left to apply is therefore applied here.
        model.savedTuningIndex = PatternModel::limitTuningIndex (index);
        model.markDirty (PatternModel::soundChanged);
    }

    /** Replaces a lane with an edited copy through the unlocked setter (the caller holds the lock). */
    template <typename Edit>
    void editLane (int colour, Edit&& edit)
    {
        // Edits that read from the blob advance the cursor inside this call, so lanes must be
        // edited in stored order, exactly once for each record.
        auto lane = model.colours[colour];
        edit (lane);
        model.setColourConfigUnlocked (colour, lane);
    }

    /** Edits the six voices in their stored order (colours 0..3, shared, chord), each with the
        source it plays from, and stores each through its setter, which sanitises it. */
    template <typename Edit>
    void editEachVoice (Edit&& edit)
    {
        // As the edit may read from the blob, the order of the lanes, the shared voice and the
        // chord is part of the format and must not change.
        for (int k = 0; k < numColours; ++k)
        {
            auto voice = model.colours[k].voice;
            edit (voice.sky, model.colours[k].voiceSource.load());
            model.setColourVoiceUnlocked (k, voice);
        }

        auto shared = model.sharedVoice;
        edit (shared.sky, model.sharedVoiceSource.load());
        model.setSharedVoice (shared);

        auto chord = model.chordVoice;
        edit (chord.sky, model.chordVoiceSource.load());
        model.setChordVoice (chord);
    }

    void readLaneLoops (ColourConfig& lane)
    {
        const auto steps = ColourConfig::maxLoopStepsPerBar;
        const auto bars = ColourConfig::maxLoopBars;

        if (version >= blobVersion::curveLoopStepsAndBars)
        {
            // A stored 0 is allowed here, unlike in the global loop, and leaves the lane's loop
            // unset.
            lane.curveLoopSteps = readLimited (in, 0, steps);
            lane.curveLoopBars = readLimited (in, 0, bars);
            lane.plaxelLoopSteps = readLimited (in, 0, steps);
            lane.plaxelLoopBars = readLimited (in, 0, bars);
            return;
        }

        // Older curve loops were whole bars only.
        lane.curveLoopBars = readLimited (in, 0, bars);
        // An old curve loop of 2 bars becomes the full number of steps over 2 bars; a loop of 0
        // bars leaves both values at 0.
        lane.curveLoopSteps = lane.curveLoopBars > 0 ? steps : 0;

        if (version >= blobVersion::loopStepsAndBars)
        {
            lane.plaxelLoopSteps = readLimited (in, 0, steps);
            lane.plaxelLoopBars = readLimited (in, 0, bars);
        }
        else if (version >= blobVersion::laneLoopLength)
        {
            // Not a number or infinite counts as unset, like a length of 0.
            const auto lengthBars = in.readDouble();

            if (lengthBars > 0.0 && std::isfinite (lengthBars))
            {
                // A quarter of a bar is 4 sixteenths and gives 4 steps in 1 bar. A longer length
                // goes through the same conversion as the global loop.
                const auto loop = loopFromBars (lengthBars);
                lane.plaxelLoopSteps = loop.steps;
                lane.plaxelLoopBars = loop.bars;
            }
        }
    }

    void readPitchCurve (ColourConfig& lane)
    {
        auto points = (std::int64_t) in.readInt32();

        if (points < 0 || points > maxStoredCurvePoints)
        {
            logLine ("Invalid waveform size: " + juce::String (points));
            // With an unusable count no points are taken and the next read goes on directly behind
            // the count.
            points = 0;
        }

        if (in.remaining() < 4 * points)
        {
            logLine ("Truncated data (not enough for waveform data)");
            // Only whole values count: 10 bytes left give 2 points.
            points = in.remaining() / 4;
        }

        // The default lane's curve is all zeros, so points beyond the stored ones stay 0.
        const auto kept = std::min (points, (std::int64_t) lane.pitchCurve.size());

        for (std::int64_t i = 0; i < kept; ++i)
        {
            const auto value = in.readFloat();
            lane.pitchCurve[(size_t) i] = std::isfinite (value) ? value : 0.0f;
        }

        // Passes over the points that do not fit the curve, so the next lane's header is read from
        // the right place.
        in.skip (4 * (points - kept));
    }

    void readScaleSequence()
    {
        core::ScaleSequencerConfig config;
        config.enabled = in.readBool();
        auto count = in.readInt32();

        if (count < 0 || count > core::ScaleSequencerConfig::maxSegments)
        {
            logLine ("Invalid scale sequencer segment count: " + juce::String (count));
            // The count is logged as found and then limited: -3 reads no segments, and one above
            // the maximum reads the maximum.
            count = juce::jlimit (0, core::ScaleSequencerConfig::maxSegments, count);
        }

        const auto recordBytes = blobVersion::valueAt (blobVersion::segmentBytes, version);
        config.segments.clear();

        for (int i = 0; i < count; ++i)
        {
            if (in.remaining() < recordBytes)
            {
                logLine ("Truncated data while reading scale sequencer segments");
                break;
            }

            // Fields a version does not store keep the defaults of a new ScaleSegment. The record
            // size chosen above has to match what is read here for that version.
            ScaleSegment segment;
            segment.root = readLimited (in, 0, scaleLimits::maxRoot);
            segment.scaleType = readLimited (in, 0, scaleLimits::maxScaleType);
            segment.bars = readLimited (in, 1, ScaleSegment::maxBars);

            if (version >= blobVersion::segmentMasks)
                segment.pitchClassMask = scaleLimits::limitPitchClassMask (in.readInt32());

            if (version >= blobVersion::segmentDegreeMasks)
            {
                segment.useDegreeMask = in.readBool();
                segment.degreeMask = (std::uint64_t) in.readInt64();
            }

            config.segments.push_back (segment);
        }

        // Guarantees at least one segment, a default one, when the count was 0 or the data ended
        // before the first.
        if (config.segments.empty())
            config.segments.emplace_back();

        // The sequence is built aside and stored in one assignment, into the user's saved copy
        // while the host drives the scale.
        userScaleSequence() = config;
        model.markDirty (PatternModel::scaleSequenceChanged);
    }

    void readCurveRanges()
    {
        // Before curves had a range of their own they take the lane's note range, as it stands in
        // the document after readLanes stored it.
        if (version < blobVersion::curveRanges)
        {
            for (int k = 0; k < numColours; ++k)
                editLane (k, [] (ColourConfig& lane)
                {
                    lane.curveHigh = lane.noteHigh;
                    lane.curveLow = lane.noteLow;
                });

            return;
        }

        for (int k = 0; k < numColours; ++k)
        {
            if (in.remaining() < 8)
            {
                logLine ("Truncated data (not enough for pitch range for channel " + juce::String (k) + "), using defaults");
                break;
            }

            editLane (k, [this] (ColourConfig& lane)
            {
                lane.curveHigh = readLimited (in, 0, ColourConfig::maxNote);
                lane.curveLow = readLimited (in, 0, ColourConfig::maxNote);
            });
        }
    }

    void readSamplers()
    {
        if (version < blobVersion::samplers)
        {
            for (int k = 0; k < numColours; ++k)
                editLane (k, [] (ColourConfig& lane) { lane.sampler = {}; });

            return;
        }

        for (int k = 0; k < numColours; ++k)
        {
            // The length is tested again for each lane because the sampler name makes the records
            // differ in size.
            if (in.remaining() < samplerPartABytes)
            {
                logLine ("Truncated data (not enough for sampler params for channel " + juce::String (k) + "), using defaults");
                break;
            }

            editLane (k, [this] (ColourConfig& lane)
            {
                readSamplerSlots (in, lane.sampler, samplerPartASlots, std::size (samplerPartASlots));
            });
        }
    }

    void readFoldAndPump (KitParameters& kit)
    {
        kit.fold = readUnit (in);
        kit.pump = readUnit (in);
    }

    /** Blobs from before the PLAYS chips: a lane in kit mode plays only its kit, any other lane
        its synth, and its kit too when that kit has no loop. */
    void derivePlaysChips()
    {
        bool inKitMode[numColours];
        bool anyInKitMode = false;

        for (int k = 0; k < numColours; ++k)
        {
            // With linked voices the shared source speaks for all lanes, so either all of them are
            // in kit mode or none is.
            const auto source = model.voiceLink ? model.sharedVoiceSource.load() : model.colours[k].voiceSource.load();
            inKitMode[k] = source == kitSource;
            anyInKitMode = anyInKitMode || inKitMode[k];
        }

        // The kits are linked when the voices are, and also when no lane is in kit mode. With
        // unlinked voices a single kit lane is enough to leave each lane its own kit.
        model.setKitLink (model.voiceLink || ! anyInKitMode);

        if (model.voiceLink && anyInKitMode)
            model.clearChordLink();

        for (int k = 0; k < numColours; ++k)
        {
            // Looks at kitLink only after it was set above, so the kit tested is the one the lane
            // will play. A synth lane whose kit has neither folder nor file plays both; with a
            // loop file it plays only its synth; a lane in kit mode plays only its kit.
            const auto& kit = model.kitLink ? model.sharedKit : model.colours[k].kit;
            model.playsSynth[k] = ! inKitMode[k];
            model.playsKit[k] = inKitMode[k] || (kit.folder.isEmpty() && kit.file.isEmpty());
        }

        model.markDirty (PatternModel::soundChanged);
    }

    PatternModel& model;
    BlobReader& in;
    const int version;
    const UserTuning userTuning;
};

//==============================================================================
bool StateManager::deserialize (PatternModel& model, const char* data, int size, UserTuning userTuning)
{
    try
    {
        static constexpr int headerBytes = 8;
        // Both forms of the loop take 8 bytes and the time signature another 8, so one test covers
        // all versions.
        static constexpr int globalSettingsBytes = 16;

        if (data == nullptr || size < headerBytes)
        {
            logLine ("Invalid input data (null or too small)");
            return false;
        }

        BlobReader in (data, size);
        const auto magic = in.readInt32();

        // The magic number and the version are checked before the document is touched.
        if (magic != blobMagic)
        {
            logLine ("Invalid magic number (expected 0x" + juce::String::toHexString ((std::uint32_t) blobMagic)
                     + ", got 0x" + juce::String::toHexString ((std::uint32_t) magic) + ")");
            return false;
        }

        const auto version = in.readInt32();

        // A newer version is refused as well as one that is too old: without lengths or tags in
        // the stream, an unknown layout cannot be skipped.
        if (version < oldestVersion || version > currentVersion)
        {
            logLine ("Unsupported version " + juce::String (version) + " (expected " + juce::String (oldestVersion)
                     + "-" + juce::String (currentVersion) + ")");
            return false;
        }

        if (in.remaining() < globalSettingsBytes)
        {
            logLine ("Truncated data (not enough for global settings)");
            return false;
        }

        Loader loader (model, in, version, userTuning);
        loader.readGlobalLoop();

        // Without a usable count the start of the lanes cannot be found, so the load ends here.
        if (! loader.readPlaxels())
            return false;

        loader.readLanes();
        loader.readScale();
        loader.readRetiredBlocks();
        loader.readSharedSlotAndChord();
        loader.readVoiceLevels();
        loader.readKits();
        loader.readGestureLoops();
        loader.readDelayAndVoices();
        loader.readLinksMutesAndModes();
        // Has to stay the last step, because the steps before it still interpret the retired
        // source numbers it removes.
        loader.cleanUpSources();
        return true;
    }
    catch (const std::exception& e)
    {
        // What the steps stored before the exception stays in the document; nothing is rolled
        // back.
        logLine ("Exception during deserialization: " + juce::String (e.what()));
    }
    catch (...)
    {
        logLine ("Unknown exception during deserialization");
    }

    return false;
}
}
