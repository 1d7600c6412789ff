/*
 * Checks a fixed-size queue of events placed at sample positions within a block. renderBlock
 * alternates between rendering up to the next position and applying the events there, while
 * applyAll applies them without rendering. The callbacks write to a text trace, so the tests
 * compare the exact order of work.
 */
#include <gtest/gtest.h>

#include "engine/VoiceEventQueue.h"

#include <string>

using Korvane::VoiceEventQueue;

namespace
{
/** What a queue did, as text: "r0+5" renders 5 samples from 0, "a7" applies event 7. */
struct Trace
{
    void render (int start, int length) { text += "r" + std::to_string (start) + "+" + std::to_string (length) + " "; }
    void apply (int event) { text += "a" + std::to_string (event) + " "; }

    std::string text;
};
}

TEST (VoiceEventQueue, RendersUpToEachEventInSampleOrderKeepingTheOrderAtOneSample)
{
    VoiceEventQueue<int, 8> queue;
    Trace trace;
    const auto apply = [&] (int e) { trace.apply (e); };

    queue.add (300, 1, apply);
    queue.add (100, 2, apply);
    queue.add (300, 3, apply);
    queue.add (-5, 4, apply);     // before the block: at its start
    queue.add (100, 5, apply);
    queue.add (512, 6, apply);    // at the block's end: after it
    EXPECT_EQ (trace.text, "");

    // Positions 0, 100 and 300 split the block into 100, 200 and 212 samples. No zero-length
    // render precedes event 4 at sample 0.
    queue.renderBlock (512, apply, [&] (int start, int length) { trace.render (start, length); });
    EXPECT_EQ (trace.text, "a4 r0+100 a2 a5 r100+200 a1 a3 r300+212 a6 ");

    // Emptied: the next block renders whole.
    trace.text.clear();
    queue.renderBlock (64, apply, [&] (int start, int length) { trace.render (start, length); });
    EXPECT_EQ (trace.text, "r0+64 ");
}

TEST (VoiceEventQueue, AFullQueueAppliesEverythingAtOnceInOrder)
{
    VoiceEventQueue<int, 3> queue;
    Trace trace;
    const auto apply = [&] (int e) { trace.apply (e); };

    queue.add (50, 1, apply);
    queue.add (10, 2, apply);
    queue.add (30, 3, apply);
    // The fourth add finds three events held: they are applied by position (10, 30, 50), then the
    // new one at once, although its 20 lies between them.
    queue.add (20, 4, apply);
    EXPECT_EQ (trace.text, "a2 a3 a1 a4 ");

    queue.add (40, 5, apply);
    // Cleared after the add, so a5 must come from applyAll: the emptied queue holds events again.
    trace.text.clear();
    queue.applyAll (apply);
    EXPECT_EQ (trace.text, "a5 ");
}
