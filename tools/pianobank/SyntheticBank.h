#pragma once

#include "tools/pianobank/BankWriter.h"

#include <utility>
#include <vector>

namespace core::dsp::banktool
{
/** A bank of sine recordings whose pitches and layers a test can tell apart. */
struct SyntheticBankOptions
{
    std::uint32_t sampleRate = 48000;
    int firstRoot = 60, lastRoot = 60, rootStep = 1;
    std::vector<int> skippedRoots;
    /** Keys each zone covers on either side of its root. */
    int keySpread = 0;
    /** The velocity range of each layer, softest first. */
    std::vector<std::pair<int, int>> layers { { 1, 127 } };
    /** One frequency in Hz per layer, added to each of its recordings; empty for none. */
    std::vector<double> markerHz;
    double seconds = 1.0;
    int channels = 2;
    int tuneCents = 0;
};

/** One zone per root and layer, roots ascending. A recording holds a sine at its root's pitch
    with the zone's tuning taken out (so that playing it with the tuning gives the root's exact
    pitch), amplitude 0.5, cosine phase on the right channel, plus the layer's marker sine at
    amplitude 0.25 on both channels. */
std::vector<BankZone> makeSyntheticZones (const SyntheticBankOptions& options);
}
