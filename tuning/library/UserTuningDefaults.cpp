/*
 * Turns a parsed Scala scale into a complete record and supplies the names and modes that a tuning
 * lacks. The name is settled first because the short name is derived from it, while the default
 * modes depend only on the degrees and the period. Those modes are rows of the twelve-tone scale
 * tables laid onto the tuning by pitch, each pitch class going to the nearest degree. The
 * functions share no state, and the XML reader uses the short-name rule too.
 */
#include "tuning/library/UserTuningDefaults.h"

#include "engine/music/ScaleTables.h"
#include "engine/music/UserTuningEntry.h"

#include <algorithm>
#include <cmath>

namespace
{
constexpr int maxNameLength = 40;
constexpr int maxShortNameLength = 7;

/** Scale table rows offered as modes of an octave-based tuning, in the order they are listed. */
constexpr int defaultModeScales[] = { 1, 2, 8, 15, 3, 6, 5, 4, 9, 10, 12 };

/** How near a degree must lie to a pitch class to stand for it. */
constexpr double maxPitchClassDistanceCents = 35.0;

/** How far from 1200 cents a period may be for the tuning to count as octave-based. */
constexpr double maxOctaveDeviationCents = 50.0;

bool isAsciiLetterOrDigit (juce::juce_wchar c) noexcept
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
}

/** The degree nearest to cents among degrees 0..count - 1, closer than the limit; -1 when none
    is. The lower degree wins a tie. */
int nearestDegree (const TuningDefinition& tuning, int count, double cents) noexcept
{
    // Starting from the limit itself makes it exclusive: a degree exactly 35 cents away is
    // refused. The distance does not wrap round the period, so a degree at 1190 cents is not near
    // pitch class 0.
    auto best = -1;
    auto bestDistance = maxPitchClassDistanceCents;

    for (int d = 0; d < count; ++d)
    {
        const auto distance = std::abs (tuning.cents[(size_t) d] - cents);

        if (distance < bestDistance)
        {
            best = d;
            bestDistance = distance;
        }
    }

    return best;
}
}

UserTuningRecord buildImportedTuning (const ScalaParseResult& parsed, const juce::String& displayName)
{
    UserTuningRecord record;
    record.tuning = parsed.tuning;
    record.description = juce::String::fromUTF8 (parsed.description.data(), (int) parsed.description.size());
    record.name = cleanTuningName (record.description);

    if (record.name.isEmpty())
        record.name = cleanTuningName (displayName);

    // Reached when neither text leaves a printable ASCII character, for example when both are
    // written wholly in another script.
    if (record.name.isEmpty())
        record.name = "Imported";

    record.shortName = deriveShortName (record);
    record.modes = defaultTuningModes (record.tuning);
    return record;
}

std::vector<TuningMode> defaultTuningModes (const TuningDefinition& tuning)
{
    const auto count = usableDegreeCount (tuning);

    TuningMode all;
    all.name = "All";
    all.shortName = "All";

    for (int d = 0; d < count; ++d)
        all.flags[(size_t) d] = true;

    std::vector<TuningMode> modes { all };

    // Pitch classes recur every 1200 cents, so the tables only suit periods from 1150 to 1250
    // cents; other tunings get "All" alone.
    if (std::abs (tuning.period - 1200.0) > maxOctaveDeviationCents || tuning.degreeCount < 2)
        return modes;

    for (const auto scale : defaultModeScales)
    {
        const auto& info = scaleInfo (scale);
        TuningMode mode;
        mode.name = info.name;
        mode.shortName = info.shortName;

        // In 19 equal steps, pitch class 4 asks for 400 cents and gets degree 6 at 378.9, which is
        // 21.1 away. A pitch class with no degree near enough is left out of the mode.
        for (int pitchClass = 0; pitchClass < 12; ++pitchClass)
            if (info.semitones[(size_t) pitchClass])
                if (const auto degree = nearestDegree (tuning, count, 100.0 * pitchClass); degree >= 0)
                    mode.flags[(size_t) degree] = true;

        // The root belongs to the mode even when no degree lay close enough to pitch class 0.
        mode.flags[0] = true;

        // In a coarse tuning different scales can land on the same degrees; the first one listed
        // keeps its place.
        const auto repeats = std::any_of (modes.begin(), modes.end(),
                                          [&mode] (const TuningMode& m) { return m.flags == mode.flags; });

        if (! repeats && (int) modes.size() < UserTuningEntry::maxModes)
            modes.push_back (mode);
    }

    return modes;
}

juce::String cleanTuningName (const juce::String& text)
{
    juce::String taken;

    for (const auto c : text)
    {
        if (c < 32 || c > 126)
            continue;

        // Characters outside printable ASCII are already gone here, so spaces on both sides of a
        // dropped character also become one.
        if (c == ' ' && (taken.isEmpty() || taken.getLastCharacter() == ' '))
            continue;

        taken += c;
    }

    return taken.trim().substring (0, maxNameLength);
}

juce::String deriveShortName (const UserTuningRecord& record)
{
    juce::String letters;

    for (const auto c : record.name)
        if (isAsciiLetterOrDigit (c))
            letters += juce::CharacterFunctions::toUpperCase (c);

    // "Bohlen-Pierce" gives "BOHLENP".
    return (letters.isEmpty() ? juce::String ("USER") : letters).substring (0, maxShortNameLength);
}
