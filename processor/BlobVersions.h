#pragma once

#include <cstddef>

/** The versions of the model blob, each named by what it brought; every version test of the
    state loader reads this table. A new field is appended to the blob under a new version, which
    is added here and becomes the current one. */
namespace Korvane::blobVersion
{
constexpr int oldest = 3;
/** The global scale's root and type. */
constexpr int globalScale = 4;
/** The scale sequence. */
constexpr int scaleSequence = 5;
/** A lane's plaxel loop as a length in bars; lane headers of 32 bytes. */
constexpr int laneLoopLength = 6;
/** The play mode with its jump and probability. */
constexpr int playModes = 7;
/** Each lane's voice source and retired synthesis values. */
constexpr int laneSynthBlocks = 8;
/** Each lane's pitch-curve range. */
constexpr int curveRanges = 9;
/** The colours of the scale sequence's segments. */
constexpr int segmentColours = 10;
/** Each lane's sampler. */
constexpr int samplers = 11;
/** The global loop and a lane's plaxel loop as steps and bars. */
constexpr int loopStepsAndBars = 12;
/** A lane's curve loop as steps and bars too; lane headers of 36 bytes. */
constexpr int curveLoopStepsAndBars = 13;
/** Lane headers without their leading word, 32 bytes. */
constexpr int laneHeaderWithoutLeadingWord = 14;
/** The retired global sound block. */
constexpr int retiredGlobalSound = 15;
/** The retired global sound's name. */
constexpr int retiredGlobalSoundName = 16;
/** Pitch-class masks on segments of 16 bytes; a switched-off sequence no longer stands for the
    global scale. */
constexpr int segmentMasks = 17;
/** The tuning index. */
constexpr int tuningIndex = 18;
/** Degree masks on segments of 25 bytes. */
constexpr int segmentDegreeMasks = 19;
/** Each lane's sampler slot 5. */
constexpr int samplerSlot5 = 20;
/** The shared voice slot: its link, source and sampler. */
constexpr int sharedSlot = 21;
/** The chord settings. */
constexpr int chordSettings = 22;
/** The chord's sustain. */
constexpr int chordSustain = 23;
/** The chord's bar interval. */
constexpr int chordEveryBars = 24;
/** The user tuning's own text. */
constexpr int tuningText = 25;
/** The voices' level blocks, the chord voice's source, the reverb's size and mix, the piano
    levels; level blocks of 14 values. */
constexpr int voiceLevels = 26;
/** The samplers' slot 7; level blocks of 16 values. */
constexpr int samplerSlot7 = 27;
/** Level blocks of 18 values. */
constexpr int levelBlocksOf18 = 28;
/** The chord's follow amount and melody window. */
constexpr int chordFollow = 29;
/** Level blocks of 20 values. */
constexpr int levelBlocksOf20 = 30;
/** The kits. */
constexpr int kits = 31;
/** The chord's strum ticks. */
constexpr int strumTicks = 32;
/** The kits' fold and pump. */
constexpr int kitFoldAndPump = 33;
/** The reverb's pre-delay and damping. */
constexpr int reverbPreDelayAndDamp = 34;
/** The gesture loops. */
constexpr int gestureLoops = 35;
/** The delay; level blocks of 24 values. */
constexpr int delay = 36;
/** The voices' synthesis records. */
constexpr int voiceRecords = 37;
/** Piano voices keep the life they were given. */
constexpr int pianoLives = 38;
/** The FILTER dots' gesture loops. */
constexpr int filterLoops = 39;
/** The voices' linger, as steps of a table. */
constexpr int lingerSteps = 40;
/** The voices' linger in seconds. */
constexpr int lingerSeconds = 41;
/** The voices' touch. */
constexpr int touch = 42;
/** Piano levels on a 0..1 scale. */
constexpr int unitLevels = 43;
/** The chord link. */
constexpr int chordLink = 44;
/** The kit link and the PLAYS chips. */
constexpr int playsChips = 45;
/** The synth, kit and chord mutes. */
constexpr int mutes = 46;
/** Each lane's own play mode. */
constexpr int colourPlayModes = 47;
constexpr int current = colourPlayModes;

/** A value of the layout that changed with the versions: from version on, until the next entry. */
struct SinceVersion
{
    int version;
    int value;
};

/** The value in force at a version of a table ordered by version (the first entry's value for
    older versions). */
template <size_t size>
constexpr int valueAt (const SinceVersion (&table)[size], int version) noexcept
{
    auto value = table[0].value;

    for (const auto& entry : table)
        if (version >= entry.version)
            value = entry.value;

    return value;
}

template <size_t size>
constexpr bool isOrderedByVersion (const SinceVersion (&table)[size]) noexcept
{
    for (size_t i = 1; i < size; ++i)
        if (table[i].version <= table[i - 1].version)
            return false;

    return true;
}

/** The bytes of a lane's header: its note range, quantise, colour and loops, behind a leading
    word before laneHeaderWithoutLeadingWord. */
constexpr SinceVersion laneHeaderBytes[] = {
    { oldest, 24 }, { laneLoopLength, 32 }, { curveLoopStepsAndBars, 36 }, { laneHeaderWithoutLeadingWord, 32 }
};

/** The bytes of a segment of the scale sequence. */
constexpr SinceVersion segmentBytes[] = { { oldest, 12 }, { segmentMasks, 16 }, { segmentDegreeMasks, 25 } };

/** The values of a legacy level block: the block grew behind its level and send. */
constexpr SinceVersion levelBlockValues[] = {
    { oldest, 14 }, { samplerSlot7, 16 }, { levelBlocksOf18, 18 }, { levelBlocksOf20, 20 }, { delay, 24 }
};

static_assert (isOrderedByVersion (laneHeaderBytes) && isOrderedByVersion (segmentBytes)
               && isOrderedByVersion (levelBlockValues), "each layout table is ordered by version");
}
