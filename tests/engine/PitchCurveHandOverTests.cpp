#include <gtest/gtest.h>

#include "PlaybackHarness.h"

#include <atomic>
#include <thread>
#include <vector>

using playtest::EngineHarness;
using playtest::notesOf;

// The message thread strokes whole runs of the curve while the audio thread plays the lane: each
// note must take its offset from one run, never from a curve half written.
TEST (PitchCurveHandOver, AStrokeWhileTheLanePlaysNeverTearsTheCurve)
{
    EngineHarness h;
    core::ScaleSequencerConfig chromatic;
    chromatic.segments[0].scaleType = 0;
    h.model.setScaleSequence (chromatic);

    for (int i = 0; i < 16; ++i)
        h.model.addPlaxel ((float) i / 16.0f, 0.65f, 0.03f, 0.1f, 0);

    const auto baseNote = [&]
    {
        h.runBlocks (8);
        const auto notes = notesOf (h.messages);
        return notes.empty() ? -1 : notes.front().note;
    }();
    ASSERT_GT (baseNote, 0);
    h.messages.clear();

    std::atomic<bool> done { false };
    std::thread audio ([&]
    {
        // Until the strokes are done and enough notes have played, whatever the timing.
        while (! done.load() || h.messages.size() < 64)
            h.runBlock();
    });

    std::vector<float> flat ((size_t) ColourConfig::pitchCurvePoints);
    int strokes = 0, resized = 0;

    for (; strokes < 4000; ++strokes)
    {
        std::fill (flat.begin(), flat.end(), (strokes & 1) != 0 ? 12.0f : 0.0f);
        h.model.setCurvePoints (0, 0, flat.data(), (int) flat.size());

        if (h.model.getColourConfig (0).pitchCurve.size() != flat.size())
            ++resized;
    }

    done = true;
    audio.join();

    EXPECT_EQ (resized, 0);
    const auto notes = notesOf (h.messages);
    ASSERT_GE (notes.size(), 32u);

    for (const auto& note : notes)
        EXPECT_TRUE (note.note == baseNote || note.note == baseNote + 12) << note.note;
}
