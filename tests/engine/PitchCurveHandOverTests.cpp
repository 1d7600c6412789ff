#include <gtest/gtest.h>

#include "canvas/PitchSequencerComponent.h"
#include "PlaybackHarness.h"
#include "support/MouseEvents.h"

#include <atomic>
#include <thread>

using playtest::EngineHarness;
using plaxels::test::mouseEventAt;

// The curve editor strokes the curve on the message thread while an engine thread plays the lane:
// every note must take its offset from one whole stroke, never from a curve half written.
TEST (PitchCurveHandOver, StrokingWhileTheLanePlaysNeverTearsTheCurve)
{
    EngineHarness h;
    core::ScaleSequencerConfig chromatic;
    chromatic.segments[0].scaleType = 0;
    h.model.setScaleSequence (chromatic);

    // Away from the curve's first points, which a press writes before its stroke does.
    for (int i = 1; i < 16; ++i)
        h.model.addPlaxel ((float) i / 16.0f, 0.65f, 0.03f, 0.1f, 0);

    const auto baseNote = [&]
    {
        h.runBlocks (32);
        const auto notes = playtest::notesOf (h.messages);
        return notes.empty() ? -1 : notes.front().note;
    }();
    ASSERT_GT (baseNote, 0);
    h.messages.clear();

    Korvane::PitchSequencerComponent editor (h.model);
    h.model.setCurveDrawMode (true);
    editor.setSize (1024, 512);
    const auto heightOf = [&] (float semitones) { return editor.semitonesToY (semitones); };

    std::atomic<bool> done { false };
    std::thread audio ([&]
    {
        // Until the strokes are done and enough notes have played, whatever the timing.
        while (! done.load() || h.messages.size() < 64)
            h.runBlock();
    });

    int resized = 0;

    for (int stroke = 0; stroke < 2000; ++stroke)
    {
        // Flat strokes across the whole width, at +12 and at 0 in turn.
        const auto y = heightOf ((stroke & 1) != 0 ? 12.0f : 0.0f);
        editor.mouseDown (mouseEventAt (editor, { 0.0f, y }));
        editor.mouseDrag (mouseEventAt (editor, { 1024.0f, y }));
        editor.mouseUp (mouseEventAt (editor, { 1024.0f, y }));

        if (h.model.getColourConfig (0).pitchCurve.size() != 256u)
            ++resized;
    }

    done = true;
    audio.join();

    EXPECT_EQ (resized, 0);
    const auto notes = playtest::notesOf (h.messages);
    ASSERT_GE (notes.size(), 32u);

    for (const auto& note : notes)
        EXPECT_TRUE (note.note == baseNote || note.note == baseNote + 12) << note.note;
}
