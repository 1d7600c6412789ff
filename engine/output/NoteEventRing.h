#pragma once

#include "engine/output/NoteEvent.h"

#include <juce_core/juce_core.h>

namespace Korvane
{
/** Single-producer single-consumer ring of note events: the audio thread writes, the OSC timer
    reads. When it is full new events are dropped; as with any juce::AbstractFifo, one slot stays
    free, so at most capacity - 1 events are held. Neither side locks or allocates. */
struct NoteEventRing
{
    static constexpr int capacity = 128;

    juce::AbstractFifo fifo { capacity };
    NoteEvent events[capacity];

    NoteEventRing() = default;

    /** Producer: adds an event; false when the ring is full and the event was dropped. */
    bool push (const NoteEvent& event) noexcept
    {
        int start1, size1, start2, size2;
        fifo.prepareToWrite (1, start1, size1, start2, size2);

        if (size1 + size2 < 1)
            return false;

        events[size1 > 0 ? start1 : start2] = event;
        fifo.finishedWrite (1);
        return true;
    }

    /** Consumer: hands every ready event to handle (a function of const NoteEvent&), oldest
        first, then frees their slots in one step. Returns how many there were. */
    template <typename Handler>
    int drain (Handler&& handle)
    {
        int start1, size1, start2, size2;
        fifo.prepareToRead (fifo.getNumReady(), start1, size1, start2, size2);

        for (int i = 0; i < size1; ++i)
            handle (events[start1 + i]);

        for (int i = 0; i < size2; ++i)
            handle (events[start2 + i]);

        fifo.finishedRead (size1 + size2);
        return size1 + size2;
    }

    JUCE_DECLARE_NON_COPYABLE (NoteEventRing)
};
}
