#pragma once

#include "engine/NoteEvent.h"

#include <juce_core/juce_core.h>

namespace Korvane
{
/** Single-producer single-consumer ring of note events: the audio thread writes, the OSC timer
    reads. When it is full new events are dropped; as with any juce::AbstractFifo, one slot stays
    free, so at most capacity - 1 events are held. */
struct NoteEventRing
{
    static constexpr int capacity = 128;

    juce::AbstractFifo fifo { capacity };
    NoteEvent events[capacity];

    NoteEventRing() = default;
    JUCE_DECLARE_NON_COPYABLE (NoteEventRing)
};
}
