/*
 * Turns the bytes of scale and keyboard-map files into a TuningDefinition. tuningFileText makes
 * the text that both parsers take; parseScalaFile builds a tuning from it, and parseKeyboardMap
 * can then move that tuning's reference. Both cut the text with splitTextLines and address the
 * lines by fixed position, reading the first word of each. Neither hands over a half-changed
 * tuning: one fills a local first, the other assigns its two fields after the last check. The
 * lines are views into the caller's text, which must outlive the parse.
 */
#include "tuning/library/ScalaFile.h"

#include "processor/document/WellFormedUtf8.h"
#include "tuning/library/NumberWords.h"

#include <cmath>
#include <cstdint>
#include <vector>

namespace
{
using Line = std::string_view;

// Also removes the carriage return that a CRLF file leaves at the end of a line, since lines are
// cut at line feeds alone.
Line trimLine (Line line) noexcept
{
    while (! line.empty() && isWhiteSpaceByte (line.front()))
        line.remove_prefix (1);

    while (! line.empty() && isWhiteSpaceByte (line.back()))
        line.remove_suffix (1);

    return line;
}

/** The lines between line feeds, comment lines left out; blank lines stay, so a text that ends
    with a line feed has an empty last line. */
std::vector<Line> splitTextLines (std::string_view text)
{
    std::vector<Line> lines;

    for (size_t start = 0;;)
    {
        const auto end = text.find ('\n', start);
        const auto line = text.substr (start, end == std::string_view::npos ? std::string_view::npos : end - start);
        const auto trimmed = trimLine (line);

        // A "!" behind leading white space marks a comment too. Dropped lines take no index, so
        // comments between the values don't shift the positions the parsers rely on.
        if (trimmed.empty() || trimmed.front() != '!')
            lines.push_back (line);

        if (end == std::string_view::npos)
            return lines;

        start = end + 1;
    }
}

Line firstWordOfLine (Line line) noexcept
{
    const auto trimmed = trimLine (line);
    size_t length = 0;

    while (length < trimmed.size() && ! isWhiteSpaceByte (trimmed[length]))
        ++length;

    return trimmed.substr (0, length);
}

// Text from the file passes through here before it enters the description or an error message.
std::string quotable (Line line)
{
    return Korvane::wellFormedUtf8 (line.data(), line.size());
}

/** Cents of a pitch word: cents when it holds ".", else a ratio of positive integers (or one
    integer over 1). */
bool parseScalaPitch (Line word, double& cents) noexcept
{
    if (word.empty())
        return false;

    // Negative cents such as "-5.0" get through here; the range checks in parseScalaFile turn them
    // down.
    if (word.find ('.') != std::string_view::npos)
        return readFiniteDecimal (word, cents);

    std::int64_t numerator = 0;
    std::int64_t denominator = 1;

    // readInteger stops at the slash, so the whole word can be passed: "3/2" gives 3, then 2 from
    // behind the slash, and 1200 * log2 (1.5) is about 701.955 cents. A plain "2" keeps
    // denominator 1 and gives 1200.
    if (! readInteger (word, numerator))
        return false;

    if (const auto slash = word.find ('/'); slash != std::string_view::npos)
        if (! readInteger (word.substr (slash + 1), denominator))
            return false;

    // Zero or a negative number has no usable logarithm. A ratio below 1, such as 1/2, passes and
    // yields negative cents, which parseScalaFile rejects.
    if (numerator < 1 || denominator < 1)
        return false;

    cents = 1200.0 * std::log2 ((double) numerator / (double) denominator);
    return true;
}

bool parseIntWord (Line word, int& value) noexcept
{
    std::int32_t read = 0;

    if (! readInteger (word, read))
        return false;

    value = read;
    return true;
}

// Takes the result by value and hands it back, so that a description already read survives the
// failure; ok is still false at that point.
ScalaParseResult failed (ScalaParseResult result, std::string message)
{
    result.error = std::move (message);
    return result;
}

/** floor (a / b) for b > 0. */
std::int64_t floorDivide (std::int64_t a, std::int64_t b) noexcept
{
    // Division in C++ truncates towards zero: -3 / 12 is 0 with remainder -3, which is corrected
    // to -1 here.
    const auto q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}
}

ScalaParseResult parseScalaFile (std::string_view text)
{
    ScalaParseResult result;
    const auto lines = splitTextLines (text);

    if (lines.size() < 2)
        return failed (std::move (result), "Not a Scala file: missing description / count");

    // A blank first line counts as an empty description; it is not skipped, or the count would be
    // sought on the wrong line.
    result.description = quotable (trimLine (lines[0]));

    int count = 0;

    if (! parseIntWord (firstWordOfLine (lines[1]), count) || count < 0)
        return failed (std::move (result), "Bad degree count");

    if (count == 0)
        return failed (std::move (result), "Scale has no pitches");

    // An oversized count saturates in readInteger, so 99999999999 arrives as 2147483647 and is
    // caught here, before the vector is sized by it.
    if (count > TuningDefinition::maxDegrees)
        return failed (std::move (result), "Too many degrees (" + std::to_string (count) + "); the limit is "
                                               + std::to_string (TuningDefinition::maxDegrees));

    if (lines.size() < (size_t) count + 2)
        return failed (std::move (result), "File lists fewer pitches than its count (" + std::to_string (count) + ")");

    std::vector<double> pitches ((size_t) count);

    for (int i = 1; i <= count; ++i)
    {
        const auto line = lines[(size_t) i + 1];

        if (! parseScalaPitch (firstWordOfLine (line), pitches[(size_t) i - 1]))
            return failed (std::move (result), "Bad pitch on line " + std::to_string (i) + ": '"
                                                   + quotable (trimLine (line)) + "'");
    }

    // The last pitch is the period and not a degree. Degree 0 is the implied 0 cents, so pitches
    // 400.0, 700.0 and 1200.0 give three degrees at 0, 400 and 700 with a period of 1200.
    const auto period = pitches.back();

    if (! (period > 0.0))
        return failed (std::move (result), "Period must be above 0 cents");

    auto tuning = makeTwelveTetDefinition();
    // Clears the twelve-tone steps, so that none remain behind the new degrees; the reference key
    // and frequency are kept.
    tuning.cents = {};
    tuning.degreeCount = count;
    tuning.period = period;

    for (int i = 1; i < count; ++i)
    {
        const auto pitch = pitches[(size_t) i - 1];

        if (pitch < 0.0 || pitch >= period)
            return failed (std::move (result), "Pitch " + std::to_string (i) + " lies outside the period");

        // Equal neighbours are allowed. The first pitch is compared with the 0 of degree 0.
        if (pitch < tuning.cents[(size_t) i - 1])
            return failed (std::move (result), "Pitches must ascend (pitch " + std::to_string (i) + ")");

        tuning.cents[(size_t) i] = pitch;
    }

    result.tuning = tuning;
    result.ok = true;
    return result;
}

bool parseKeyboardMap (std::string_view text, TuningDefinition& tuning, std::string& error)
{
    const auto fail = [&error] (std::string message)
    {
        error = std::move (message);
        return false;
    };

    const auto lines = splitTextLines (text);
    static constexpr size_t headerLines = 7;

    if (lines.size() < headerLines)
        return fail ("Not a .kbm file: fewer than 7 header values");

    int mapSize = 0, firstNote = 0, lastNote = 0, middleNote = 0, referenceNote = 0, octaveDegree = 0;
    double frequency = 0.0;

    // The first and last notes to retune are read for form only: the map covers every key.
    if (! (parseIntWord (firstWordOfLine (lines[0]), mapSize)
           && parseIntWord (firstWordOfLine (lines[1]), firstNote)
           && parseIntWord (firstWordOfLine (lines[2]), lastNote)
           && parseIntWord (firstWordOfLine (lines[3]), middleNote)
           && parseIntWord (firstWordOfLine (lines[4]), referenceNote)
           && readFiniteDecimal (firstWordOfLine (lines[5]), frequency)
           && parseIntWord (firstWordOfLine (lines[6]), octaveDegree)))
        return fail ("Bad .kbm header");

    constexpr auto frequencyMessage = "Reference frequency must be above 0 Hz";

    if (! (frequency > 0.0))
        return fail (frequencyMessage);

    // n divides the key difference further down and so must be at least 1; parseScalaFile accepts
    // no smaller count.
    const auto n = usableDegreeCount (tuning);

    // Size 0 lists no entries and stands for the linear map. Any other size must spell out 0, 1, 2
    // and so on up to n - 1.
    if (mapSize != 0)
    {
        if (mapSize != n)
            return fail ("Keyboard map size (" + std::to_string (mapSize) + ") differs from the tuning ("
                         + std::to_string (n) + ") - only linear maps are supported");

        if (lines.size() < (size_t) mapSize + headerLines)
            return fail ("Keyboard map is shorter than its size");

        for (int i = 0; i < mapSize; ++i)
        {
            int entry = 0;

            // An "x" entry, an unmapped key, holds no digits and fails like a wrong degree.
            if (! parseIntWord (firstWordOfLine (lines[headerLines + (size_t) i]), entry) || entry != i)
                return fail ("Non-linear keyboard map (key " + std::to_string (i) + ") - not supported");
        }
    }

    if (octaveDegree != 0 && octaveDegree != n)
        return fail ("Formal octave degree must be 0 or the degree count");

    // In 64 bits: the key difference of two saturated notes does not fit in 32.
    const auto k = (std::int64_t) referenceNote - middleNote;
    // Splits the distance into whole periods q and a degree r from 0 to n - 1, also below the
    // middle note. In twelve-tone, middle 60 and reference 69 give q = 0, r = 9; reference 57
    // gives q = -1, r = 9, which is -300 cents.
    const auto q = floorDivide (k, n);
    const auto r = k - q * n;
    const auto ratio = std::exp2 (((double) q * tuning.period + tuning.cents[(size_t) r]) / 1200.0);
    // The given frequency belongs to the reference note, so dividing by its ratio leads back to
    // degree 0: 440 Hz at 900 cents gives about 261.63 Hz.
    const auto referenceHz = frequency / ratio;

    // Reference and middle notes far apart can push the middle note's frequency out of range.
    if (! (std::isfinite (referenceHz) && referenceHz > 0.0))
        return fail (frequencyMessage);

    tuning.referenceKey = middleNote;
    tuning.referenceHz = referenceHz;
    return true;
}

std::string tuningFileText (const juce::MemoryBlock& bytes)
{
    const auto* data = static_cast<const std::uint8_t*> (bytes.getData());
    const auto size = bytes.getSize();
    const auto bigEndian = size >= 2 && data[0] == 0xFE && data[1] == 0xFF;
    const auto littleEndian = size >= 2 && data[0] == 0xFF && data[1] == 0xFE;

    if (bigEndian || littleEndian)
    {
        std::vector<juce::CharPointer_UTF16::CharType> units;
        units.reserve (size / 2);

        // Starts behind the byte-order mark; an odd last byte has no partner and is dropped.
        for (size_t i = 2; i + 1 < size; i += 2)
        {
            const auto high = bigEndian ? data[i] : data[i + 1];
            const auto low = bigEndian ? data[i + 1] : data[i];
            units.push_back ((juce::CharPointer_UTF16::CharType) ((high << 8) | low));
        }

        // CharPointer_UTF16 carries no length and reads up to a zero unit.
        units.push_back (0);
        return juce::String (juce::CharPointer_UTF16 (units.data())).toStdString();
    }

    const auto skip = size >= 3 && data[0] == 0xEF && data[1] == 0xBB && data[2] == 0xBF ? (size_t) 3 : 0;
    return std::string (reinterpret_cast<const char*> (data) + skip, size - skip);
}
