/*
 * Derives a loop's name from its stored path and estimates its tempo. A plausible number in the
 * name settles the tempo at once. Without one the length is tried against bar counts that double
 * from 1 to 64, and the tempo nearest the reference wins.
 */
#include "engine/samples/LoopName.h"

#include <cmath>

namespace Korvane
{
namespace
{
constexpr int lowestNamedTempo = 60, highestNamedTempo = 220;
constexpr double lowestGuess = 50.0, highestGuess = 220.0;
constexpr double defaultReference = 120.0;
}

juce::String loopNameFromPath (const juce::String& path)
{
    // lastIndexOfChar gives -1 when a separator is absent, so a bare file name starts at 0 and
    // stays whole.
    const auto fileName = path.substring (juce::jmax (path.lastIndexOfChar ('\\'), path.lastIndexOfChar ('/')) + 1);
    const auto dot = fileName.lastIndexOfChar ('.');
    return dot >= 0 ? fileName.substring (0, dot) : fileName;
}

float tempoFromLoopName (double lengthSeconds, double referenceTempo, const juce::String& name)
{
    const auto words = juce::StringArray::fromTokens (name.replaceCharacters ("-_.", "   "), " ", "");

    for (const auto& word : words)
    {
        if (word.isEmpty() || ! word.containsOnly ("0123456789"))
            continue;

        // More than three digits after the leading zeros lie beyond 220 and could overflow.
        const auto digits = word.trimCharactersAtStart ("0");
        const auto value = digits.length() <= 3 ? digits.getIntValue() : 0;

        if (value >= lowestNamedTempo && value <= highestNamedTempo)
            return (float) value;
    }

    // Negated so that a NaN length gives 0 as well.
    if (! (lengthSeconds > 0.0))
        return 0.0f;

    const auto reference = referenceTempo > 0.0 ? referenceTempo : defaultReference;
    double best = 0.0;

    for (int bars = 1; bars <= 64; bars *= 2)
    {
        const auto tempo = 4.0 * bars * 60.0 / lengthSeconds;

        // The logarithm compares ratios, so half and double the reference are equally far. A 4 s
        // loop gives 60 for one bar and 120 for two; 240 is out of range, so a reference of 120
        // picks 120.
        if (tempo >= lowestGuess && tempo <= highestGuess
            && (best == 0.0 || std::abs (std::log (tempo / reference)) < std::abs (std::log (best / reference))))
            best = tempo;
    }

    return (float) best;
}
}
