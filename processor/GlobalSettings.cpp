/*
 * Keeps the user's settings as one XML element in a per-user file. The constructor takes the
 * colours from the first theme, load replaces the defaults with what the file holds, and save
 * writes the whole element again. The two share a flag: load raises it when the file does not
 * parse or has another root tag, and save then moves that file away before it writes. An
 * environment switch turns both into no-ops.
 */
#include "processor/GlobalSettings.h"

#include "platform/EnvironmentSwitch.h"
#include "platform/PerUserFile.h"
#include "processor/document/ColourThemes.h"

namespace Korvane
{
namespace
{
constexpr const char* settingsFileName = "settings.xml";
constexpr const char* rootTag = "GlobalSettings";
constexpr int maxMidiChannel = 16;

bool frozenForUiTests()
{
    return core::environmentValue ("HX_UITEST_FREEZE").isNotEmpty();
}

int integerAttribute (const juce::XmlElement& element, const char* name, int fallback)
{
    return element.hasAttribute (name) ? core::parseLeadingInteger (element.getStringAttribute (name)) : fallback;
}

template <size_t count>
void readColours (const juce::XmlElement& element, const char* prefix, std::array<std::uint32_t, count>& colours)
{
    // The colour already in the array is the fallback, so one missing from the file keeps its
    // theme value.
    for (size_t i = 0; i < count; ++i)
        colours[i] = (std::uint32_t) integerAttribute (element, (prefix + juce::String (i)).toRawUTF8(), (int) colours[i]);
}

template <size_t count>
void writeColours (juce::XmlElement& element, const char* prefix, const std::array<std::uint32_t, count>& colours)
{
    // The cast to int makes a colour with its top bit set negative: 0xffffffff is stored as -1.
    // The cast in readColours brings the same bits back.
    for (size_t i = 0; i < count; ++i)
        element.setAttribute (prefix + juce::String (i), (int) colours[i]);
}
}

GlobalSettings::GlobalSettings (const juce::String& folderName) : appFolderName (folderName)
{
    // copy_n checks no lengths, so the first theme must hold at least 4 lane and 8 segment
    // colours.
    const auto& theme = colourThemes()[0];
    std::copy_n (theme.laneColours.begin(), laneColourCount, laneColours.begin());
    std::copy_n (theme.segmentColours.begin(), segmentColourCount, segmentColours.begin());
}

juce::File GlobalSettings::settingsFile() const
{
    return core::perUserFile (appFolderName, settingsFileName);
}

void GlobalSettings::load()
{
    const auto file = settingsFile();

    if (frozenForUiTests() || ! file.existsAsFile())
        return;

    const auto root = juce::parseXML (file);
    unreadableOnDisk = root == nullptr || ! root->hasTagName (rootTag);

    if (! unreadableOnDisk)
        read (*root);
}

void GlobalSettings::read (const juce::XmlElement& root)
{
    surfaceTheme = integerAttribute (root, "surfaceTheme", 0);
    colorPreset = integerAttribute (root, "colorPreset", 0);
    uiScale = (float) root.getDoubleAttribute ("uiScale", 1.0);
    // A channel out of range is pulled to the nearest end: 0 becomes 1 and 20 becomes 16.
    globalMidiChannel = juce::jlimit (1, maxMidiChannel, integerAttribute (root, "globalMidiChannel", 1));
    midiSeeded = root.getBoolAttribute ("midiSeeded", false);
    readColours (root, "ch", laneColours);
    readColours (root, "scale", segmentColours);

    if (const auto* midi = root.getChildByName ("MidiOutput"))
        core::MidiOutputConfig::fromXml (midiOutput, *midi);
}

std::unique_ptr<juce::XmlElement> GlobalSettings::toXml() const
{
    auto root = std::make_unique<juce::XmlElement> (rootTag);
    root->setAttribute ("surfaceTheme", surfaceTheme);
    root->setAttribute ("colorPreset", colorPreset);
    root->setAttribute ("uiScale", (double) uiScale);
    root->setAttribute ("globalMidiChannel", globalMidiChannel);

    // Written only when true, because read takes a missing attribute as false.
    if (midiSeeded)
        root->setAttribute ("midiSeeded", 1);

    writeColours (*root, "ch", laneColours);
    writeColours (*root, "scale", segmentColours);
    // The parent element takes ownership of the child, hence the release.
    root->addChildElement (core::MidiOutputConfig::toXml (midiOutput).release());
    return root;
}

void GlobalSettings::save()
{
    const auto file = settingsFile();

    if (frozenForUiTests() || file == juce::File())
        return;

    // The flag falls only when the old file was really moved. If that fails, nothing is written
    // below and the next save tries again.
    if (unreadableOnDisk)
        unreadableOnDisk = ! core::setAsideUnreadable (file);

    if (! unreadableOnDisk && file.getParentDirectory().createDirectory())
        toXml()->writeTo (file);
}
}
