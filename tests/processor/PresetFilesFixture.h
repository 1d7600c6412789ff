#pragma once

#include <gtest/gtest.h>

#include "platform/AppDataFolder.h"
#include "processor/PresetManager.h"

#include <cstdlib>
#include <memory>
#include <vector>

namespace plaxels::test
{
/** The text of a preset file as the manager writes one: the element in the XML library's
    default form. */
inline juce::String presetText (const juce::String& data)
{
    juce::XmlElement element ("KorvaneState");
    element.setAttribute ("stateData", data);
    return element.toString();
}

/** Six entries shaped like the shipped ones, each with a text of its own. */
struct FakeFactoryPresets
{
    FakeFactoryPresets()
    {
        const char* names[] = { "Init", "Drifter", "Rising Pitches", "Prime Numbers", "ARp as a weapon", "Adrift Synths" };

        for (const auto* name : names)
            texts.push_back (presetText (juce::String ("4.") + name).toStdString());

        for (size_t i = 0; i < texts.size(); ++i)
            entries.push_back ({ names[i], texts[i].c_str(), (int) texts[i].size(), i == 0 ? nullptr : "Lab Results" });
    }

    std::vector<std::string> texts;
    std::vector<core::FactoryPreset> entries;
};

/** Points HOME elsewhere for its lifetime, then back. */
class ScopedHome
{
public:
    explicit ScopedHome (const juce::File& home) : previous (juce::String::fromUTF8 (std::getenv ("HOME")))
    {
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    ~ScopedHome() { ::setenv ("HOME", previous.toRawUTF8(), 1); }

private:
    juce::String previous;
};

/** Each test starts and ends with no Korvane folder in the test home. */
class PresetFiles : public ::testing::Test
{
protected:
    void SetUp() override { appFolder().deleteRecursively(); }
    void TearDown() override { appFolder().deleteRecursively(); }

    static juce::File appFolder() { return juce::File (core::appDataFolder()).getChildFile ("Korvane"); }
    static juce::File presets() { return appFolder().getChildFile ("Presets"); }
    static juce::File presetFile (const juce::String& name) { return presets().getChildFile (name + ".xml"); }
    static juce::File layoutFile() { return presets().getChildFile ("_layout.xml"); }

    static juce::MemoryBlock bytesOf (const juce::File& file)
    {
        juce::MemoryBlock bytes;
        file.loadFileAsData (bytes);
        return bytes;
    }

    /** A manager started as the processor starts one: initialise, hooks, factory presets. */
    std::unique_ptr<core::PresetManager> start()
    {
        auto manager = std::make_unique<core::PresetManager> ("Korvane", "KorvaneState");
        manager->initialise();
        manager->setHooks ([this] { return juce::parseXML (presetText (captured)); },
                           [this] (const juce::XmlElement& element) { applied.add (element.getStringAttribute ("stateData")); });
        manager->seedFactoryPresets (factory.entries);
        return manager;
    }

    /** Every file in the test home, relative to it, sorted. */
    static juce::StringArray filesInHome()
    {
        const auto home = juce::File (core::appDataFolder()).getParentDirectory();
        juce::StringArray names;

        for (const auto& file : home.findChildFiles (juce::File::findFilesAndDirectories, true, "*"))
            names.add (file.getRelativePathFrom (home));

        names.sort (false);
        return names;
    }

    FakeFactoryPresets factory;
    /** What the capture hook captures next. */
    juce::String captured { "1.a" };
    juce::StringArray applied;
};
}
