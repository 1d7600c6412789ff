/*
 * Loads and saves the OSC settings as an XML file, leaving the conversion to OscOutputConfig.
 */
#include "engine/output/OscSettingsFile.h"

namespace core::osc
{
void loadOscSettings (const juce::File& file, OscOutputConfig& config)
{
    if (! file.existsAsFile())
        return;

    if (const auto root = juce::parseXML (file))
        config.fromXml (*root);
}

// The conditions run in order and stop at the first that fails, so no write is tried unless the
// parent folder exists or could be created.
bool saveOscSettings (const juce::File& file, const OscOutputConfig& config)
{
    // A folder in the file's place is left alone rather than replaced.
    const bool written = file != juce::File() && ! file.isDirectory()
                      && file.getParentDirectory().createDirectory().wasOk()
                      && config.toXml()->writeTo (file);

    if (! written)
        juce::Logger::writeToLog ("OSC settings not saved: cannot write " + file.getFullPathName());

    return written;
}
}
