#pragma once

#include "engine/music/TuningDefinition.h"

#include <juce_core/juce_core.h>

#include <string>
#include <string_view>

/** What parseScalaFile read from a Scala scale file. */
struct ScalaParseResult
{
    /** False until the whole file has been accepted. */
    bool ok = false;

    /** The message of the first failure (UTF-8, shown to the user as it stands); empty when ok. */
    std::string error;

    /** The first non-comment line, trimmed (well-formed UTF-8); set once the file has two
        non-comment lines, so also on most failures. */
    std::string description;

    /** The scale's degrees and period with A4 at 440 Hz; twelve-tone equal temperament unless ok. */
    TuningDefinition tuning = makeTwelveTetDefinition();
};

/** Reads the text of a .scl file: at most TuningDefinition::maxDegrees pitches, in cents (a word
    with ".") or as ratios, ascending inside the period, which is the last pitch. Lines end at line
    feeds, a carriage return before one is ignored, lines starting with "!" are comments, and only
    the first word of a line counts. Never throws. */
ScalaParseResult parseScalaFile (std::string_view text);

/** Applies the text of a linear .kbm keyboard map to a tuning from parseScalaFile: the map's
    middle note becomes the key of degree 0 and its reference note sounds at the given frequency.
    On failure error receives the message and the tuning stays as it was; on success error is left
    as it was. Never throws. */
bool parseKeyboardMap (std::string_view text, TuningDefinition& tuning, std::string& error);

/** A tuning file's bytes as the UTF-8 text the readers take: a UTF-16 byte-order mark (either
    order) gives UTF-16, a UTF-8 one is skipped, anything else is taken as UTF-8 byte for byte. */
std::string tuningFileText (const juce::MemoryBlock& bytes);
