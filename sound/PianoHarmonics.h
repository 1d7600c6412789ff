#pragma once

#include "engine/piano/PianoBank.h"
#include "processor/document/SkyParameters.h"

#include <map>

namespace Korvane
{
/** The sampled piano's own partials for one zone, in the voice's terms: levels and decays in the
    order of a voice's first fields, so that a record is copied over them unchanged. */
struct PianoHarmonics
{
    /** Partial n at index n - 1: 0.95 for the loudest, 0 at 54 dB below it or more. */
    float levels[SkyParameters::numPartials] {};
    /** 0.04..0.95 (the voice's ring time 0.04 s × 100^decay), 0 for a partial not found. */
    float decays[SkyParameters::numPartials] {};

    /** Copies the levels and decays over the voice's partials. */
    void copyInto (SkyParameters& voice) const noexcept;
};

/** The measured zones of a bank by root key, kept for the life of the view that owns it. */
struct PianoHarmonicsCache
{
    std::map<int, PianoHarmonics> byRootKey;
    /** All zero: what a bank without zones, or a zone without recordings, shows. */
    PianoHarmonics emptyHarmonics;
    /** How many zones were measured, each once. */
    int measurements = 0;
};

/** The harmonics of the zone that plays a MIDI key (clamped to 0..127), measured on first use
    and then read from the cache; keys of one zone share one measurement. */
const PianoHarmonics& pianoHarmonicsForKey (PianoHarmonicsCache& cache, const core::dsp::PianoBank& bank, int key);

/** Measures a zone's recording of the upper-middle velocity: each partial's level early in the
    note, and how fast it fades between an early and a late quarter-second window. Recordings too
    short for the early window give all zeros; without room for the late one every partial rings
    for 0.6 s. */
PianoHarmonics analysePianoKey (const core::dsp::PianoBank& bank, const core::dsp::PianoKeyGroup& zone);

/** The level of one frequency in frameCount frames of a recording from firstFrame: a Hann-windowed
    single-frequency Fourier sum over both channels, divided by the frame count. The frames must
    lie inside the recording and frameCount be at least 2. */
float pianoPartialLevel (const core::dsp::PianoZone& layer, double sampleRate, int firstFrame, int frameCount, double frequencyHz);
}
