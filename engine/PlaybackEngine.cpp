#include "engine/PlaybackEngine.h"

namespace Korvane
{
void PlaybackEngine::setTransport (bool isPlaying, double newSampleRate, double newTempo, double hostPosition) noexcept
{
    playing = isPlaying;
    sampleRate = newSampleRate;
    tempo = newTempo;
    lastHostPosition = hostPosition;
    songPosition = juce::jmax (0.0, hostPosition);
}

void PlaybackEngine::processBlock (int, juce::MidiBuffer&) noexcept {}

void PlaybackEngine::resyncToHost() noexcept
{
    flushNotes();
}

void PlaybackEngine::park() noexcept
{
    if (parked != 0)
        return;

    parked = 1;
    parkedHostPosition = lastHostPosition;
    flushNotes();
}
}
