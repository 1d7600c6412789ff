#pragma once

#include "tuning/library/ScalaFile.h"
#include "tuning/library/UserTuningRecord.h"

/** The record of a successfully parsed scale file: named after its description, else after
    displayName (the file's name), else "Imported", with a derived short name and default modes. */
UserTuningRecord buildImportedTuning (const ScalaParseResult& parsed, const juce::String& displayName);

/** "All", then, for a tuning whose period lies within 50 cents of an octave and that has two
    degrees or more, the common scales on the degrees nearest to their pitch classes (closer than
    35 cents), each scale only once; at most UserTuningEntry::maxModes. */
std::vector<TuningMode> defaultTuningModes (const TuningDefinition& tuning);

/** The printable ASCII characters of text with runs of spaces made one, trimmed, at most 40
    characters. */
juce::String cleanTuningName (const juce::String& text);

/** The ASCII letters and digits of the record's name in upper case, "USER" when there are none;
    at most 7 characters. */
juce::String deriveShortName (const UserTuningRecord& record);
