#pragma once

#include "engine/output/OscOutputConfig.h"

namespace core::osc
{
/** Reads osc.xml into config when it is a file that parses to an element; anything else (no
    file, a folder of that name, broken XML) leaves config unchanged. */
void loadOscSettings (const juce::File& file, OscOutputConfig& config);

/** Writes config to osc.xml in the XML library's default text form through a temporary file
    beside it, so that a failed write leaves the old file whole; creates the folder. False,
    with one line in the log, when the file could not be written. */
bool saveOscSettings (const juce::File& file, const OscOutputConfig& config);
}
