#pragma once

#include "processor/document/SkyParameters.h"

#include <cstdint>

/** The dice ("Roll a random sound"): rolls a random spectrum, filter, life, length and touch
    into parameters. The same seed always gives the same sound; seed is advanced and handed back
    so the next roll continues the sequence. With keepSpectrum the partial levels, decays and
    pull stay as they are. */
void generateRandomTimbre (Korvane::SkyParameters& parameters, std::uint32_t& seed, bool keepSpectrum) noexcept;
