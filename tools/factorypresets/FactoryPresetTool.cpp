// Writes the factory presets into a folder as the preset files the program embeds:
//     plaxels_factorypresets <folder>
// Each document is composed by its recipe on a fresh document, then saved as a preset is saved.

#include "processor/PluginState.h"
#include "processor/StateManager.h"
#include "tools/factorypresets/FactoryPresetRecipes.h"

#include <iostream>

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: plaxels_factorypresets <folder>" << std::endl;
        return 2;
    }

    const juce::ScopedJuceInitialiser_GUI juce;
    const auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));

    if (! folder.createDirectory())
    {
        std::cerr << "cannot create " << folder.getFullPathName() << std::endl;
        return 1;
    }

    for (const auto& recipe : factorypresets::recipes())
    {
        Korvane::PatternModel model;
        recipe.compose (model);

        juce::MemoryBlock blob;
        Korvane::StateManager::serialize (model, blob);
        const auto file = folder.getChildFile (juce::String (recipe.name) + ".xml");

        if (! Korvane::PluginState::createPresetElement (blob)->writeTo (file))
        {
            std::cerr << "cannot write " << file.getFullPathName() << std::endl;
            return 1;
        }

        std::cout << file.getFullPathName() << std::endl;
    }

    return 0;
}
