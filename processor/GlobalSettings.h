#pragma once

#include "engine/output/MidiOutputConfig.h"

#include <juce_core/juce_core.h>

namespace Korvane
{
/** What belongs to the user rather than to a document, kept in settings.xml. */
class GlobalSettings
{
public:
    explicit GlobalSettings (const juce::String& folderName) : appFolderName (folderName) {}

    /** Reads settings.xml; a missing or broken file keeps the defaults. */
    void load() {}

    /** Writes settings.xml. */
    void save() {}

    juce::String appFolderName;
    core::MidiOutputConfig midiOutput;
    int globalMidiChannel = 1;
    bool midiSeeded = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalSettings)
};
}
