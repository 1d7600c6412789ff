/*
 * Writes a document's values as the byte layout of a chosen version, for tests that need blobs of
 * old formats or blobs cut short. BlobContent holds the values, including some that only old
 * layouts carry, and composeBlob walks through numbered sections in byte order. Each section notes
 * its start offset before its bytes are written, and is left out if the version is too old for it.
 * Later versions often add a field in a section near the end instead of widening an old record, so
 * the parts of one struct can lie far apart in the blob.
 */
#pragma once

#include "processor/document/SkyParameters.h"
#include "support/BlobBuilder.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace plaxels::test
{
/** The values of a model blob, written out by composeBlob in the layout of any version from 3
    to 47. Every default is what a fresh document holds, so the version-47 blob of a default
    content is the blob of a fresh document. */
struct BlobContent
{
    /* The fields up to file form the kit record of version 31; fold and pump follow in a section
       of their own from version 33. */
    struct Kit
    {
        float attack = 0.0f, decay = 0.55f, level = 0.5f, send = 0.2f;
        bool gatePlaxel = true, choke = true;
        std::int32_t slices = 0;
        float sensitivity = 0.5f, loopTempo = 0.0f;
        bool stretch = true;
        std::string folder, file;
        float fold = 0.0f, pump = 0.0f;
    };

    /* The slots are not written in index order: a lane's record holds 0 to 4 and 6, slot 5 follows
       from version 20 and slot 7 from version 27. */
    struct Sampler
    {
        std::array<float, 8> slots { 1.0f, 100.0f, 0.5f, 0.0f, 0.0f, 1.0f, 1.0f, 0.2f };
        std::int32_t choice = 0;
        std::string name;
    };

    /* Level and send are written from version 26, the sky record from 37, and the sky's linger and
       touch in still later sections. */
    struct Voice
    {
        float level = 0.8f, send = 0.25f;
        Korvane::SkyParameters sky;
    };

    /* The loop fields overlap on purpose: the version decides which of them are written and
       whether the plaxel loop is a double or a pair of integers. */
    struct Lane
    {
        std::int32_t noteHigh = 84, noteLow = 48, quantise = 1;
        std::uint32_t colour = 0;
        std::int32_t curveLoopSteps = 0, curveLoopBars = 0, plaxelLoopSteps = 0, plaxelLoopBars = 0;
        /** The plaxel loop of versions 6 to 11, in bars. */
        double plaxelLoopLengthBars = 0.0;
        std::vector<float> curve = std::vector<float> (256, 0.0f);
        std::int32_t voiceSource = 1;
        std::array<float, 21> legacySynth { 1.0f, 0.0f, 0.0f, 0.0f, 0.0f, 5.0f, 200.0f, 0.0f, 24.0f, 5.0f, 300.0f,
                                            0.0f, 50.0f, 200.0f, 0.2f, 0.8f, 10.0f, 200.0f, 0.0f, 0.5f, 1.0f };
        std::int32_t curveHigh = 84, curveLow = 48;
        Sampler sampler;
        Voice voice;
        float pianoLevel = 0.8f, pianoSend = 0.25f;
        Kit kit;
        std::int32_t kitHeightMode = 0, kitCurveMode = 0, kitSliceOffset = 0;
        std::int64_t kitSliceMask = 0;
    };

    /* There are no defaults, so a test has to give all six values. */
    struct Plaxel
    {
        float x, width, y, height;
        std::int32_t colour, id;
    };

    struct Segment
    {
        std::int32_t root = 0, scaleType = 1, bars = 4, pitchClassMask = -1;
        bool useDegreeMask = false;
        std::int64_t degreeMask = 0;
    };

    /* xs and ys must have the same length, since only the size of xs is written as the count. */
    struct GestureEntry
    {
        std::int32_t lane, loop;
        float lengthBeats, driftDepth;
        std::vector<float> xs, ys;
    };

    BlobContent()
    {
        /* The lanes differ only in colour, so the colours are set here and not as a default of
           Lane. */
        const std::uint32_t laneColours[] = { 0xFFFF00FF, 0xFF00FFFF, 0xFFFFFF00, 0xFFFF3366 };

        for (size_t k = 0; k < 4; ++k)
            lanes[k].colour = laneColours[k];

        /* The chord's voice departs from the defaults of Voice, which the colours and the shared
           voice keep. */
        chordVoice.level = 0.55f;
        chordVoice.send = 0.4f;
        chordVoice.sky.lifeRate = 2;
    }

    std::int32_t loopStepsPerBar = 16, loopBars = 1;
    /** The global loop of versions before 12, in bars. */
    double loopLengthBars = 1.0;
    std::int32_t timeSigNumerator = 4, timeSigDenominator = 4;
    std::vector<Plaxel> plaxels;
    std::array<Lane, 4> lanes;
    bool curveDrawMode = false;
    std::int32_t globalRoot = 0, globalScaleType = 0;
    bool sequenceEnabled = true;
    /* A fresh document has one segment, not an empty list. */
    std::vector<Segment> segments { Segment {} };
    std::array<std::uint32_t, 8> segmentColours { 0xFF5A4A5E, 0xFF4A5A6E, 0xFF6E6A4A, 0xFF4E5E5A,
                                                  0xFF6A4E5A, 0xFF5E6A5E, 0xFF5A5A6E, 0xFF6E5A4E };
    std::int32_t playMode = 0;
    float jump = 0.5f, probability = 0.5f;
    std::int32_t tuningIndex = 0;
    bool voiceLink = true;
    std::int32_t sharedVoiceSource = 1;
    Sampler sharedSampler;
    std::int32_t triggerMode = 0, shape = 0, strumRate = 2, strumDirection = 0, octave = 0;
    float chordLevel = 0.7f, sustain = 0.82f;
    std::int32_t everyBars = 1;
    float follow = 0.0f;
    std::int32_t melodyWindow = 4, strumTicks = -1;
    std::string tuningText;
    Voice sharedVoice;
    std::int32_t chordVoiceSource = 1;
    Voice chordVoice;
    float spaceSize = 0.5f, spaceMix = 0.25f, spacePreDelay = 0.1f, spaceDamp = 0.4f;
    float sharedPianoLevel = 0.8f, sharedPianoSend = 0.25f, chordPianoLevel = 0.8f, chordPianoSend = 0.25f;
    Kit sharedKit;
    std::vector<GestureEntry> gestures;
    float delayTime = 0.45f, delayMix = 0.0f, delayFeedback = 0.35f, delayAge = 0.3f;
    /** The linger of version 40, an index into its table, for colours 0..3, shared, chord. */
    std::array<std::int32_t, 6> lingerIndex {};
    bool chordLinked = false, kitLink = true;
    std::array<bool, 4> playsSynth { true, true, true, true }, playsKit { true, true, true, true };
    bool synthMuted = false, kitMuted = false, chordMuted = false;
    bool perColour = false;
    std::array<std::int8_t, 4> colourModes {};
};

/** A composed blob and where each of its sections starts (-1 for those its version lacks). */
struct ComposedBlob
{
    static constexpr int numSections = 34;

    BlobBuilder bytes;
    /* Sections are numbered from 1, so the array has one more entry and entry 0 stays -1. */
    std::array<int, numSections + 1> sectionStart;

    int start (int section) const { return sectionStart[(size_t) section]; }

    /** The blob cut off where a section starts. */
    std::vector<char> cutAt (int section) const
    {
        /* The section must exist in the blob's version, as -1 is no usable offset. The section
           itself is left out: cutAt (2) keeps just the 8 bytes of the header. */
        const auto& all = bytes.contents();
        return { all.begin(), all.begin() + start (section) };
    }
};

/** A voice record: marker, partials, filter and life values, the curve count as given and at
    most 64 pairs. */
inline void writeVoiceRecord (BlobBuilder& b, const Korvane::SkyParameters& sky)
{
    b.i32 (1);
    for (auto v : sky.partialLevels) b.f32 (v);
    for (auto v : sky.partialDecays) b.f32 (v);
    b.f32 (sky.pull).f32 (sky.cut).f32 (sky.peak).f32 (sky.lifeLength).f32 (sky.hold).i32 (sky.lifeRate);
    /* The count goes out unclamped while the pairs are limited, so a test can write a bad count:
       100 is followed by 64 pairs, and -1 by none. */
    b.i32 (sky.curvePointCount);

    for (int i = 0; i < std::clamp (sky.curvePointCount, 0, 64); ++i)
        b.f32 (sky.strokeCurve[i]).f32 (sky.levelCurve[i]);
}

/* Fold and pump are not part of this record; adding them here would shift everything after it. */
inline void writeKitRecord (BlobBuilder& b, const BlobContent::Kit& kit)
{
    b.f32 (kit.attack).f32 (kit.decay).f32 (kit.level).f32 (kit.send).b32 (kit.gatePlaxel).b32 (kit.choke)
     .i32 (kit.slices).f32 (kit.sensitivity).f32 (kit.loopTempo).b32 (kit.stretch).str (kit.folder).str (kit.file);
}

/** The content in the byte layout of one version. */
inline ComposedBlob composeBlob (int version, const BlobContent& c)
{
    ComposedBlob blob;
    blob.sectionStart.fill (-1);
    auto& b = blob.bytes;
    /* Has to be called right before the section's first byte, because it takes the current size as
       the start. For a version that is too old it returns false and the start stays -1. */
    const auto section = [&] (int number, int fromVersion)
    {
        if (version < fromVersion)
            return false;

        blob.sectionStart[(size_t) number] = b.size();
        return true;
    };

    /* The shared voice comes before the chord's here, and sections 28 to 30 rely on that order. */
    const auto voices = [&c] { return std::array<const BlobContent::Voice*, 6> { &c.lanes[0].voice, &c.lanes[1].voice, &c.lanes[2].voice,
                                                                                 &c.lanes[3].voice, &c.sharedVoice, &c.chordVoice }; };

    /* The first five sections belong to every supported version, so the result of the call is not
       tested. */
    section (1, 3);
    b.header (version);

    section (2, 3);
    /* Both forms take 8 bytes, so the version alone tells two integers from one double. */
    if (version >= 12)
        b.i32 (c.loopStepsPerBar).i32 (c.loopBars);
    else
        b.f64 (c.loopLengthBars);
    b.i32 (c.timeSigNumerator).i32 (c.timeSigDenominator);

    section (3, 3);
    b.i32 ((std::int32_t) c.plaxels.size());
    for (const auto& p : c.plaxels)
        b.f32 (p.x).f32 (p.width).f32 (p.y).f32 (p.height).i32 (p.colour).i32 (p.id);

    section (4, 3);
    for (const auto& lane : c.lanes)
    {
        /* Up to version 13 each lane starts with one more integer, which is not taken from the
           content. */
        if (version <= 13)
            b.i32 (99);

        b.i32 (lane.noteHigh).i32 (lane.noteLow).i32 (lane.quantise).u32 (lane.colour);

        /* The loop fields take 16 bytes from version 13, 12 in version 12, 12 again in versions 6
           to 11 but as an integer and a double, and 4 before that. */
        if (version >= 13)
            b.i32 (lane.curveLoopSteps).i32 (lane.curveLoopBars).i32 (lane.plaxelLoopSteps).i32 (lane.plaxelLoopBars);
        else if (version == 12)
            b.i32 (lane.curveLoopBars).i32 (lane.plaxelLoopSteps).i32 (lane.plaxelLoopBars);
        else if (version >= 6)
            b.i32 (lane.curveLoopBars).f64 (lane.plaxelLoopLengthBars);
        else
            b.i32 (lane.curveLoopBars);

        /* The count is the vector's real size, so a test can write a curve of another length than
           256. */
        b.i32 ((std::int32_t) lane.curve.size());
        for (auto v : lane.curve)
            b.f32 (v);
    }

    section (5, 3);
    b.b8 (c.curveDrawMode);

    if (section (6, 4))
        b.i32 (c.globalRoot).i32 (c.globalScaleType);

    if (section (7, 5))
    {
        b.b8 (c.sequenceEnabled).i32 ((std::int32_t) c.segments.size());

        for (const auto& s : c.segments)
        {
            b.i32 (s.root).i32 (s.scaleType).i32 (s.bars);

            /* A segment takes 12 bytes up to version 16, 16 from version 17 and 25 from version
               19. */
            if (version >= 17)
                b.i32 (s.pitchClassMask);

            if (version >= 19)
                b.b8 (s.useDegreeMask).i64 (s.degreeMask);
        }
    }

    if (section (8, 7))
        b.i32 (c.playMode).f32 (c.jump).f32 (c.probability);

    if (section (9, 8))
        for (const auto& lane : c.lanes)
        {
            /* Each lane takes 88 bytes: the source and 21 floats. */
            b.i32 (lane.voiceSource);
            for (auto v : lane.legacySynth)
                b.f32 (v);
        }

    if (section (10, 9))
        for (const auto& lane : c.lanes)
            b.i32 (lane.curveHigh).i32 (lane.curveLow);

    if (section (11, 10))
        for (auto colour : c.segmentColours)
            b.u32 (colour);

    if (section (12, 11))
        for (const auto& lane : c.lanes)
        {
            /* Slots 5 and 7 are missing here because their sections came later, 15 and 20. */
            const auto& s = lane.sampler.slots;
            b.f32 (s[0]).f32 (s[1]).f32 (s[2]).f32 (s[3]).f32 (s[4]).f32 (s[6]).i32 (lane.sampler.choice).str (lane.sampler.name);
        }

    if (section (13, 15))
    {
        /* These values are fixed and not part of the content; the section only has to take up its
           place. */
        b.i32 (-1).f32 (0.65f).f32 (0.82f).f32 (0.2f).f32 (0.15f).f32 (0.5f).f32 (1.0f);

        if (version >= 16)
            b.str ("");
    }

    if (section (14, 18))
        b.i32 (c.tuningIndex);

    if (section (15, 20))
        for (const auto& lane : c.lanes)
            b.f32 (lane.sampler.slots[5]);

    if (section (16, 21))
    {
        /* Unlike the lanes' records, this one includes slot 5, and puts it before slot 4. */
        const auto& s = c.sharedSampler.slots;
        b.b8 (c.voiceLink).i32 (c.sharedVoiceSource)
         .f32 (s[0]).f32 (s[1]).f32 (s[2]).f32 (s[3]).f32 (s[5]).f32 (s[4]).f32 (s[6]).i32 (c.sharedSampler.choice).str (c.sharedSampler.name);
    }

    if (section (17, 22))
    {
        b.i32 (c.triggerMode).i32 (c.shape).i32 (c.strumRate).i32 (c.strumDirection).i32 (c.octave).f32 (c.chordLevel);

        /* Sustain and everyBars extend this section at its end, so a version 22 blob stops after
           the chord level. */
        if (version >= 23)
            b.f32 (c.sustain);

        if (version >= 24)
            b.i32 (c.everyBars);
    }

    if (section (18, 25))
        b.str (c.tuningText);

    if (section (19, 26))
    {
        /* The block grew with the versions: 14 floats in 26, 16 in 27, 18 in 28 and 29, 20 in 30
           to 35, and 24 from 36. */
        const auto blockValues = version >= 36 ? 24 : version >= 30 ? 20 : version >= 28 ? 18 : version == 27 ? 16 : 14;
        const auto levelBlock = [&] (const BlobContent::Voice& v)
        {
            /* Level and send are the 13th and 14th floats and the rest is zero. Version 36 adds 10
               zeros behind them and version 26 none. */
            b.repeatF32 (0.0f, 12).f32 (v.level).f32 (v.send).repeatF32 (0.0f, blockValues - 14);
        };

        for (const auto& lane : c.lanes)
            levelBlock (lane.voice);

        levelBlock (c.sharedVoice);
        /* The chord's source sits between the shared block and the chord's block, so the six
           blocks are not contiguous. */
        b.i32 (c.chordVoiceSource);
        levelBlock (c.chordVoice);
        b.f32 (c.spaceSize).f32 (c.spaceMix);

        for (const auto& lane : c.lanes)
            b.f32 (lane.pianoLevel).f32 (lane.pianoSend);

        b.f32 (c.sharedPianoLevel).f32 (c.sharedPianoSend).f32 (c.chordPianoLevel).f32 (c.chordPianoSend);
    }

    if (section (20, 27))
    {
        for (const auto& lane : c.lanes)
            b.f32 (lane.sampler.slots[7]);

        b.f32 (c.sharedSampler.slots[7]);
    }

    if (section (21, 29))
        b.f32 (c.follow).i32 (c.melodyWindow);

    if (section (22, 31))
    {
        /* All five kit records come first, and only then the kit settings of the four lanes. */
        for (const auto& lane : c.lanes)
            writeKitRecord (b, lane.kit);

        writeKitRecord (b, c.sharedKit);

        for (const auto& lane : c.lanes)
            b.i32 (lane.kitHeightMode).i32 (lane.kitCurveMode).i32 (lane.kitSliceOffset).i64 (lane.kitSliceMask);
    }

    if (section (23, 32))
        b.i32 (c.strumTicks);

    if (section (24, 33))
    {
        for (const auto& lane : c.lanes)
            b.f32 (lane.kit.fold).f32 (lane.kit.pump);

        b.f32 (c.sharedKit.fold).f32 (c.sharedKit.pump);
    }

    if (section (25, 34))
        b.f32 (c.spacePreDelay).f32 (c.spaceDamp);

    if (section (26, 35))
    {
        b.i32 ((std::int32_t) c.gestures.size());

        for (const auto& g : c.gestures)
        {
            /* All xs are written before all ys, unlike the curve of a voice record, which
               alternates its two values. */
            b.i32 (g.lane).i32 (g.loop).f32 (g.lengthBeats).f32 (g.driftDepth).i32 ((std::int32_t) g.xs.size());
            for (auto v : g.xs) b.f32 (v);
            for (auto v : g.ys) b.f32 (v);
        }
    }

    if (section (27, 36))
        b.f32 (c.delayTime).f32 (c.delayMix).f32 (c.delayFeedback).f32 (c.delayAge);

    if (section (28, 37))
        for (const auto* v : voices())
            writeVoiceRecord (b, v->sky);

    if (section (29, 40))
    {
        for (size_t i = 0; i < 6; ++i)
        {
            /* Version 40 stores an index and later versions the value itself. Both take 4 bytes,
               so the section has the same 24 bytes either way. */
            if (version == 40)
                b.i32 (c.lingerIndex[i]);
            else
                b.f32 (voices()[i]->sky.linger);
        }
    }

    if (section (30, 42))
    {
        for (const auto* v : voices())
            b.f32 (v->sky.touch);

        /* Four zero integers close the section, whatever the content holds. */
        b.i32 (0).i32 (0).i32 (0).i32 (0);
    }

    if (section (31, 44))
        b.b8 (c.chordLinked);

    if (section (32, 45))
    {
        b.b8 (c.kitLink);
        /* The two flags alternate lane by lane, rather than forming two runs of four. */
        for (size_t k = 0; k < 4; ++k)
            b.b8 (c.playsSynth[k]).b8 (c.playsKit[k]);
    }

    if (section (33, 46))
        b.b8 (c.synthMuted).b8 (c.kitMuted).b8 (c.chordMuted);

    if (section (34, 47))
    {
        b.b8 (c.perColour);
        /* The cast keeps the bits, so a mode of -1 is written as 0xFF. */
        for (auto mode : c.colourModes)
            b.byte ((std::uint8_t) mode);
    }

    return blob;
}
}
