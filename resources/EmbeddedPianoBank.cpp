/*
 * Hands the piano data linked into the program to a container as start and size; C linkage keeps
 * both symbol names unmangled.
 */
#include "resources/EmbeddedPianoBank.h"

extern "C"
{
extern const std::uint8_t plaxels_piano_bank_data[];
extern const std::uint64_t plaxels_piano_bank_size;
}

namespace Korvane
{
core::dsp::PianoContainer embeddedPianoContainer() noexcept
{
    return { plaxels_piano_bank_data, (std::size_t) plaxels_piano_bank_size };
}
}
