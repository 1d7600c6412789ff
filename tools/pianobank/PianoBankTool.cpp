// Writes the piano container "HXPIANO1" at build time.
//
//   plaxels_pianobank pack FONT.sf3 OUT
//       the grand piano (bank 0, program 0) of an SF3 sound font
//   plaxels_pianobank synthetic OUT [--rate HZ] [--roots LOW-HIGH[/STEP]] [--skip KEY,...]
//                     [--spread KEYS] [--layers LOW-HIGH,...] [--markers HZ,...] [--seconds S]
//                     [--channels 1|2] [--tune CENTS]
//       sine recordings for tests (see SyntheticBank.h)

#include "tools/pianobank/PianoPacker.h"
#include "tools/pianobank/SyntheticBank.h"

#include <cstdio>
#include <cstdlib>
#include <set>
#include <sstream>
#include <string>

using namespace core::dsp::banktool;

namespace
{
constexpr int pianoBank = 0, pianoProgram = 0;

/** The comma-separated items of a list option. */
std::vector<std::string> items (const std::string& list)
{
    // An empty item between two commas is kept, so "21,,23" gives three items and the number
    // parser rejects the middle one. A trailing comma adds nothing, and an empty list gives no
    // items.
    std::vector<std::string> result;
    std::stringstream in (list);

    for (std::string item; std::getline (in, item, ',');)
        result.push_back (item);

    return result;
}

// Parses the whole text or throws std::invalid_argument carrying that text, which main prints as
// the bad argument.
double number (const std::string& text)
{
    std::size_t used = 0;
    double value = 0.0;

    try
    {
        value = std::stod (text, &used);
    }
    catch (const std::logic_error&)
    {
    }

    // stod stops at the first character it cannot use: "12x" sets used to 2 of 3 characters and is
    // refused.
    if (used == 0 || used != text.size())
        throw std::invalid_argument (text);

    return value;
}

int integer (const std::string& text)
{
    const auto value = number (text);

    // Refuses fractions but not other spellings of a whole number: "1.5" throws, while "48e3"
    // gives 48000.
    if (value != (int) value)
        throw std::invalid_argument (text);

    return (int) value;
}

/** "LOW-HIGH" as a pair. */
std::pair<int, int> range (const std::string& text)
{
    // The search starts at the second character so that a leading minus belongs to the low number:
    // "-5-10" gives -5 and 10.
    const auto dash = text.find ('-', 1);

    if (dash == std::string::npos)
        throw std::invalid_argument (text);

    return { integer (text.substr (0, dash)), integer (text.substr (dash + 1)) };
}

SyntheticBankOptions syntheticOptions (int argc, char** argv)
{
    SyntheticBankOptions options;

    // Options come as name and value pairs after the program, the mode and the output path, so the
    // first name is argv[3].
    for (int i = 3; i + 1 < argc; i += 2)
    {
        const std::string name = argv[i], value = argv[i + 1];

        if (name == "--rate")
            options.sampleRate = (std::uint32_t) integer (value);
        else if (name == "--roots")
        {
            // Without a slash, substr takes the whole value and the step is 1; "21-108/3" gives
            // roots 21 to 108 in steps of 3.
            const auto slash = value.find ('/');
            const auto roots = range (value.substr (0, slash));
            options.firstRoot = roots.first;
            options.lastRoot = roots.second;
            options.rootStep = slash == std::string::npos ? 1 : integer (value.substr (slash + 1));
        }
        else if (name == "--skip")
            for (const auto& key : items (value))
                options.skippedRoots.push_back (integer (key));
        else if (name == "--spread")
            options.keySpread = integer (value);
        else if (name == "--layers")
        {
            // Given layers replace the ones already in the options, including those of an earlier
            // --layers, whereas --skip and --markers add to their lists.
            options.layers.clear();
            for (const auto& layer : items (value))
                options.layers.push_back (range (layer));
        }
        else if (name == "--markers")
            for (const auto& hz : items (value))
                options.markerHz.push_back (number (hz));
        else if (name == "--seconds")
            options.seconds = number (value);
        else if (name == "--channels")
            options.channels = integer (value);
        else if (name == "--tune")
            options.tuneCents = integer (value);
        else
            throw std::invalid_argument (name);
    }

    // Three leading arguments plus pairs make an odd argc. An even one leaves a last name without
    // a value, which the loop passed over; with argc 6 that is argv[5].
    if (argc % 2 != 1)
        throw std::invalid_argument (argv[argc - 1]);

    return options;
}

// Needs at least one zone, since it reads the first and last root of the set. Sets count each root
// and layer once however many zones share it, and a megabyte here is a million bytes.
void printSummary (std::uint32_t sampleRate, const std::vector<BankZone>& zones)
{
    std::set<int> roots, layers;
    std::size_t bytes = 0;

    for (const auto& zone : zones)
    {
        roots.insert (zone.rootKey);
        layers.insert (zone.layer);
        bytes += zone.payload.size();
    }

    std::printf ("piano bank: %zu zones, %zu roots %d..%d, %zu layers, %u Hz, %.1f MB of streams\n", zones.size(),
                 roots.size(), *roots.begin(), *roots.rbegin(), layers.size(), sampleRate, (double) bytes / 1.0e6);
}

// Returns the failure code so that callers can print the help and leave in one statement.
int usage()
{
    std::fputs ("usage: plaxels_pianobank pack FONT.sf3 OUT\n"
                "       plaxels_pianobank synthetic OUT [--rate HZ] [--roots LOW-HIGH[/STEP]] [--skip KEY,...]\n"
                "                         [--spread KEYS] [--layers LOW-HIGH,...] [--markers HZ,...]\n"
                "                         [--seconds S] [--channels 1|2] [--tune CENTS]\n",
                stderr);
    return EXIT_FAILURE;
}
}

int main (int argc, char** argv)
{
    if (argc < 3)
        return usage();

    const std::string mode = argv[1];

    try
    {
        // A pack call with any other number of arguments matches neither mode and ends at the
        // usage text.
        if (mode == "pack" && argc == 4)
        {
            const Sf3File font (argv[2]);
            std::uint32_t sampleRate = 0;
            // The packing call receives sampleRate by reference, so it has to come before the rate
            // is written and printed.
            const auto zones = packPianoZones (font, planPianoZones (font, pianoBank, pianoProgram), sampleRate);
            // Writing before the summary also guards it: containerBytes throws on an empty list of
            // zones.
            writeContainer (argv[3], sampleRate, zones);
            printSummary (sampleRate, zones);
            return EXIT_SUCCESS;
        }

        if (mode == "synthetic")
        {
            const auto options = syntheticOptions (argc, argv);
            writeContainer (argv[2], options.sampleRate, makeSyntheticZones (options));
            return EXIT_SUCCESS;
        }
    }
    catch (const std::invalid_argument& e)
    {
        std::fprintf (stderr, "plaxels_pianobank: bad argument %s\n", e.what());
        return usage();
    }
    catch (const std::exception& e)
    {
        std::fprintf (stderr, "plaxels_pianobank: %s\n", e.what());
        return EXIT_FAILURE;
    }

    return usage();
}
