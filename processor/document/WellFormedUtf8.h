#pragma once

#include <cstddef>
#include <string>

namespace Korvane
{
/** The bytes as UTF-8 that JUCE's decoder can walk safely: every byte that does not begin a
    well-formed sequence (a stray continuation, a cut-off or overlong sequence, a surrogate, a code
    point beyond U+10FFFF) becomes U+FFFD, everything else is kept byte for byte. */
std::string wellFormedUtf8 (const void* text, size_t length);
}
