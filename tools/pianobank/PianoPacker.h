#pragma once

#include "tools/pianobank/BankWriter.h"
#include "tools/pianobank/PianoZonePlan.h"

namespace core::dsp::banktool
{
/** The planned zones with their recordings: each zone's samples decoded and encoded again as
    one stream (stereo from a left and right pair). sampleRate receives the recordings' common
    rate; throws std::runtime_error when they differ or a recording cannot be decoded. */
std::vector<BankZone> packPianoZones (const Sf3File& font, const std::vector<PlannedZone>& plan,
                                      std::uint32_t& sampleRate);
}
