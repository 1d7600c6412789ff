#pragma once

#include <cstdint>
#include <initializer_list>

namespace tuningtest
{
/** Built-in tuning indexes the tests play in. */
static constexpr int pythagoreanIndex = 1;
static constexpr int maqam24Index = 6;
static constexpr int makam53Index = 7;

/** A 64-bit degree mask with the given degrees set. */
inline std::uint64_t bits (std::initializer_list<int> degrees)
{
    std::uint64_t mask = 0;
    for (auto d : degrees)
        mask |= std::uint64_t { 1 } << d;
    return mask;
}
}
