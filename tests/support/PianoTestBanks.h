#pragma once

#include "engine/piano/PianoBank.h"
#include "tools/pianobank/SyntheticBank.h"

#include <cstdint>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace plaxels::test
{
/** The bytes of a synthetic bank that the build wrote (tests/PianoTestBanks.cmake). */
inline std::vector<std::uint8_t> readPianoTestBank (const std::string& name)
{
    std::ifstream in (std::string (PLAXELS_PIANO_TEST_BANKS) + "/" + name + ".hxpiano", std::ios::binary);
    return { std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>() };
}

/** Short mono sine recordings at the container's lowest rate, one zone per root, for containers
    that the tests put together themselves. */
inline core::dsp::banktool::SyntheticBankOptions shortRecordings (int firstRoot, int lastRoot, double seconds)
{
    core::dsp::banktool::SyntheticBankOptions options;
    options.sampleRate = 8000;
    options.firstRoot = firstRoot;
    options.lastRoot = lastRoot;
    options.channels = 1;
    options.seconds = seconds;
    return options;
}

/** Loads container bytes as the program does, with the given number of workers. */
inline std::shared_ptr<const core::dsp::PianoBank> loadBytes (const std::vector<std::uint8_t>& bytes, int workers = 1)
{
    return core::dsp::loadPianoBank (bytes.data(), bytes.size(), workers);
}
}
