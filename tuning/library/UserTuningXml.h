#pragma once

#include "tuning/library/UserTuningRecord.h"

#include <cstdint>
#include <memory>
#include <string>

/** The "UserTuning" element of a user tuning: its names, description, period, reference key and
    frequency and degrees as attributes, then one "Mode" child per mode. */
std::unique_ptr<juce::XmlElement> writeUserTuningXml (const UserTuningRecord& record);

/** Reads a "UserTuning" element (element names in any letter case). Missing values take their
    defaults (period 1200, reference key 69 at 440 Hz, name "Untitled", a derived short name).
    False, with record untouched, for another element, for a degree list of no or more than 64
    items, for a period or reference frequency not above 0, and for any number that reads as
    infinite or NaN. */
bool readUserTuningXml (const juce::XmlElement& element, UserTuningRecord& record);

/** The offsets of degrees 0..count - 1 with four decimals, joined by ",". */
std::string joinCents (const TuningDefinition& tuning, int count);

/** 64-bit FNV-1a over the degree count, offsets, period, reference key and reference frequency as
    the file prints them: two tunings are the same when those print the same. Names, description
    and modes take no part. */
std::uint64_t tuningContentHash (const UserTuningRecord& record);
