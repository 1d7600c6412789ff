/*
 * Converts a user tuning to and from its XML element and computes the hash that tells whether two
 * tunings are the same. The writer and the hash print their decimals with the same helpers, so a
 * difference too small to show in the file does not show in the hash either. The reader checks the
 * numbers of the tuning itself strictly but is lenient about modes, and hands its result over only
 * at the end.
 */
#include "tuning/library/UserTuningXml.h"

#include "engine/music/UserTuningEntry.h"
#include "tuning/library/NumberWords.h"
#include "tuning/library/UserTuningDefaults.h"

#include <algorithm>
#include <cmath>

namespace
{
const juce::Identifier nameAttribute ("name");
const juce::Identifier shortNameAttribute ("shortName");
const juce::Identifier descriptionAttribute ("description");
const juce::Identifier periodAttribute ("period");
const juce::Identifier refKeyAttribute ("refKey");
const juce::Identifier refHzAttribute ("refHz");
// Used on both elements with different meanings: offsets in cents on the tuning, degree numbers on
// a mode.
const juce::Identifier degreesAttribute ("degrees");

/** The items of a ","-separated list, trimmed; with skipBlank, empty and blank items are left out. */
juce::StringArray listItems (const juce::String& text, bool skipBlank)
{
    juce::StringArray items;
    items.addTokens (text, ",", "");
    items.trim();

    if (skipBlank)
        items.removeEmptyStrings();

    return items;
}

/** An attribute read as a decimal: fallback when it is missing, 0 when its text does not read. */
double decimalAttribute (const juce::XmlElement& element, const juce::Identifier& name, double fallback)
{
    if (! element.hasAttribute (name.toString()))
        return fallback;

    // A missing value takes the fallback, but an unreadable one stays 0, which readUserTuningXml
    // then refuses as a period or reference frequency.
    auto value = 0.0;
    readDecimal (element.getStringAttribute (name).trim().toStdString(), value);
    return value;
}

int integerText (const juce::String& text)
{
    std::int32_t value = 0;
    readInteger (text.toStdString(), value);
    return value;
}

TuningMode readMode (const juce::XmlElement& element)
{
    TuningMode mode;
    mode.name = element.getStringAttribute (nameAttribute);
    mode.shortName = element.getStringAttribute (shortNameAttribute);

    // The range test keeps the index inside the flags; numbers outside it are skipped without
    // failing the file. Degrees beyond the tuning's own count are accepted here, but modeDegrees
    // leaves them out when the tuning is written.
    for (const auto& item : listItems (element.getStringAttribute (degreesAttribute), false))
        if (const auto degree = integerText (item); degree >= 0 && degree < TuningDefinition::maxDegrees)
            mode.flags[(size_t) degree] = true;

    return mode;
}

// Lists the set flags below count, so a mode on degrees 0, 2 and 4 becomes "0,2,4".
juce::String modeDegrees (const TuningMode& mode, int count)
{
    juce::StringArray degrees;

    for (int d = 0; d < count; ++d)
        if (mode.flags[(size_t) d])
            degrees.add (juce::String (d));

    return degrees.joinIntoString (",");
}
}

std::unique_ptr<juce::XmlElement> writeUserTuningXml (const UserTuningRecord& record)
{
    const auto& tuning = record.tuning;
    // One count limits both the offsets and the modes, so no mode in the file names a degree that
    // the file does not list.
    const auto count = usableDegreeCount (tuning);

    auto element = std::make_unique<juce::XmlElement> ("UserTuning");
    element->setAttribute (nameAttribute, record.name);
    element->setAttribute (shortNameAttribute, record.shortName);
    element->setAttribute (descriptionAttribute, record.description);
    element->setAttribute (periodAttribute, juce::String (fourDecimals (tuning.period)));
    element->setAttribute (refKeyAttribute, tuning.referenceKey);
    element->setAttribute (refHzAttribute, juce::String (fourDecimals (tuning.referenceHz)));
    element->setAttribute (degreesAttribute, juce::String (joinCents (tuning, count)));

    for (const auto& mode : record.modes)
    {
        // The parent element owns the child, so the pointer must not be deleted here.
        auto* child = element->createNewChildElement ("Mode");
        child->setAttribute (nameAttribute, mode.name);
        child->setAttribute (shortNameAttribute, mode.shortName);
        child->setAttribute (degreesAttribute, modeDegrees (mode, count));
    }

    return element;
}

bool readUserTuningXml (const juce::XmlElement& element, UserTuningRecord& record)
{
    if (! element.getTagName().equalsIgnoreCase ("UserTuning"))
        return false;

    // Everything is read into a separate record, so a failure at any later check leaves the
    // caller's record as it was.
    UserTuningRecord read;
    read.name = element.getStringAttribute (nameAttribute);
    read.shortName = element.getStringAttribute (shortNameAttribute);
    read.description = element.getStringAttribute (descriptionAttribute);

    // Blank items are dropped before counting: "0,,100" has two degrees, and a list of nothing but
    // commas is refused as empty.
    const auto degrees = listItems (element.getStringAttribute (degreesAttribute), true);

    if (degrees.isEmpty() || degrees.size() > TuningDefinition::maxDegrees)
        return false;

    auto& tuning = read.tuning;
    // A new record starts as a twelve-tone tuning; clearing it keeps those offsets from surviving
    // behind a shorter list.
    tuning.cents = {};
    tuning.degreeCount = degrees.size();

    for (int d = 0; d < degrees.size(); ++d)
    {
        auto cents = 0.0;
        readDecimal (degrees[d].toStdString(), cents);

        if (! std::isfinite (cents))
            return false;

        tuning.cents[(size_t) d] = cents;
    }

    tuning.period = decimalAttribute (element, periodAttribute, 1200.0);
    tuning.referenceHz = decimalAttribute (element, refHzAttribute, 440.0);
    tuning.referenceKey = element.hasAttribute (refKeyAttribute.toString())
                              ? integerText (element.getStringAttribute (refKeyAttribute)) : 69;

    // Infinity is above 0 too, and no frequency may be derived from it.
    if (! (std::isfinite (tuning.period) && tuning.period > 0.0 && std::isfinite (tuning.referenceHz) && tuning.referenceHz > 0.0))
        return false;

    // Modes past the limit are ignored rather than refused. An element without modes is valid and
    // leaves the list empty for the caller to fill.
    for (const auto* child : element.getChildIterator())
        if (child->getTagName().equalsIgnoreCase ("Mode") && (int) read.modes.size() < UserTuningEntry::maxModes)
            read.modes.push_back (readMode (*child));

    if (read.name.isEmpty())
        read.name = "Untitled";

    // Must follow the name's own default, since it is derived from the name: "Untitled" gives
    // "UNTITLE".
    if (read.shortName.isEmpty())
        read.shortName = deriveShortName (read);

    record = std::move (read);
    return true;
}

std::string joinCents (const TuningDefinition& tuning, int count)
{
    std::string text;

    // The clamp keeps the index inside the offsets whatever count the caller passes, and a
    // negative count gives an empty text.
    for (int d = 0; d < std::clamp (count, 0, TuningDefinition::maxDegrees); ++d)
    {
        if (d > 0)
            text += ',';

        text += fourDecimals (tuning.cents[(size_t) d]);
    }

    return text;
}

std::uint64_t tuningContentHash (const UserTuningRecord& record)
{
    // A control character that no printed number contains keeps the fields apart; without it, a
    // count of 1 before an offset of 2.0000 would read like 12.0000.
    static constexpr char separator = '\x1F';
    const auto& tuning = record.tuning;
    const auto count = usableDegreeCount (tuning);

    // Offsets of 100.00001 and 100.00002 cents both print as 100.0000 and so count as equal.
    // Changing the order, the separator or the number format changes every hash.
    const auto text = std::to_string (count) + separator + joinCents (tuning, count) + separator
                    + fourDecimals (tuning.period) + separator + std::to_string (tuning.referenceKey) + separator
                    + fourDecimals (tuning.referenceHz) + separator;

    std::uint64_t hash = 0xcbf29ce484222325ull;

    // The order, xor before multiply, is what makes this the FNV-1a variant. The product is meant
    // to wrap at 64 bits, and the cast stops a signed char from spreading its sign into the upper
    // bits.
    for (const auto byte : text)
        hash = (hash ^ (std::uint8_t) byte) * 0x100000001b3ull;

    return hash;
}
