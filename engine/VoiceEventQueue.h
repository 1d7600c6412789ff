#pragma once

#include <juce_core/juce_core.h>

namespace Korvane
{
/** The voice starts and releases of one audio block, each at its sample inside the block.

    Every voice engine keeps one. The playback engine plays the block first and hands the engine
    each start and release with its sample offset; the engine adds them here. Then, while it
    renders the block, renderBlock has it render up to each event's sample before the event is
    applied, so a voice's first sample is its note's sample and a release or a steal happens
    where its note ends, whatever the block size. Events at one sample keep the order in which
    they came.

    Audio thread only; nothing allocates. A full queue loses nothing and reorders nothing: what
    it holds and the new event are applied at once, at the block's start. */
template <typename Event, int capacity>
class VoiceEventQueue
{
public:
    /** Queues event for sampleOffset (below 0 counts as 0); apply (const Event&) is used only
        when the queue is full. */
    template <typename Apply>
    void add (int sampleOffset, const Event& event, Apply&& apply) noexcept
    {
        if (count == capacity)
        {
            for (int i = 0; i < count; ++i)
                apply (events[i].event);

            count = 0;
            apply (event);
            return;
        }

        const auto sample = juce::jmax (0, sampleOffset);
        auto i = count++;

        for (; i > 0 && events[i - 1].sample > sample; --i)
            events[i] = events[i - 1];

        events[i] = { sample, event };
    }

    /** Runs a block of numSamples: render (int start, int length) for each stretch between
        events, apply (const Event&) for each event at its sample; events at or beyond the
        block's end are applied after it. The queue is empty afterwards. */
    template <typename Apply, typename Render>
    void renderBlock (int numSamples, Apply&& apply, Render&& render) noexcept
    {
        int done = 0;

        for (int i = 0; i < count; ++i)
        {
            const auto at = juce::jmin (events[i].sample, numSamples);

            if (at > done)
            {
                render (done, at - done);
                done = at;
            }

            apply (events[i].event);
        }

        count = 0;

        if (numSamples > done)
            render (done, numSamples - done);
    }

    /** Applies every queued event at once, in order, for a block that is not rendered. */
    template <typename Apply>
    void applyAll (Apply&& apply) noexcept
    {
        renderBlock (0, apply, [] (int, int) {});
    }

    /** Forgets every queued event. */
    void clear() noexcept { count = 0; }

private:
    struct Timed
    {
        int sample = 0;
        Event event {};
    };

    Timed events[(size_t) capacity];
    int count = 0;
};
}
