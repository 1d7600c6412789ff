#pragma once

#include <benchmark/benchmark.h>

#include <string>
#include <vector>

namespace plaxels::bench
{
/** Initialises Google Benchmark with the repetitions of all cases run in a shuffled order, so
    that a spell of other work on the machine slows down some repetitions of many cases rather
    than all of one; a later argument can turn it off. False when an argument was not understood. */
inline bool initialiseShuffled (int argc, char** argv)
{
    std::vector<char*> arguments (argv, argv + argc);
    std::string interleaving = "--benchmark_enable_random_interleaving=true";
    arguments.insert (arguments.begin() + 1, interleaving.data());
    auto count = (int) arguments.size();

    benchmark::Initialize (&count, arguments.data());
    return ! benchmark::ReportUnrecognizedArguments (count, arguments.data());
}
}
