#pragma once

#include "engine/output/MidiOutputConfig.h"

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace Korvane
{
/** What belongs to the user rather than to a document, kept in <application data>/<folder>/
    settings.xml: the MIDI output routing, the global MIDI channel that seeds it, and the look
    settings, which are read and written back unchanged. Message thread only. */
class GlobalSettings
{
public:
    static constexpr int laneColourCount = 4;
    static constexpr int segmentColourCount = 8;

    /** The defaults, with the colours of the first colour theme. */
    explicit GlobalSettings (const juce::String& folderName);

    /** settings.xml; none without an application-data folder. */
    juce::File settingsFile() const;

    /** Reads settings.xml; a missing or unreadable file keeps the defaults, and under the
        HX_UITEST_FREEZE switch nothing is read. */
    void load();

    /** Writes settings.xml, first setting aside a file that was there but could not be read.
        Under the HX_UITEST_FREEZE switch nothing is written; a failed write keeps the settings
        in memory. */
    void save();

    /** The settings as the settings.xml element: the attributes in their file order, then the
        MIDI output routing. */
    std::unique_ptr<juce::XmlElement> toXml() const;

    juce::String appFolderName;
    int surfaceTheme = 0;
    int colorPreset = 0;
    float uiScale = 1.0f;
    std::array<std::uint32_t, laneColourCount> laneColours {};
    std::array<std::uint32_t, segmentColourCount> segmentColours {};
    core::MidiOutputConfig midiOutput;
    /** 1..16. */
    int globalMidiChannel = 1;
    bool midiSeeded = false;

private:
    void read (const juce::XmlElement& root);

    /** The file found at load could not be read; it is set aside before the first save. */
    bool unreadableOnDisk = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GlobalSettings)
};
}
