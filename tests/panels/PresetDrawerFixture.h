#pragma once

#include "panels/PresetDrawer.h"
#include "processor/PresetFilesFixture.h"
#include "support/PresetDrawerUser.h"

#include <memory>

namespace plaxels::test
{
/** A drawer of 300 × 500 on a library of six presets (Init at the top level, five in "Lab
    Results"), opened with the animation run to its end, and a user to work it. */
class PresetDrawerTest : public PresetFiles
{
protected:
    using Drawer = core::ui::PresetDrawer;

    void SetUp() override
    {
        PresetFiles::SetUp();
        manager = start();
        drawer = std::make_unique<Drawer> (*manager, Drawer::Hooks {
            [this] { ++presetChanges; },
            [this] (bool open) { openChanges.add (open ? "open" : "closed"); },
            [this] (const juce::String& from, const juce::String& to) { renames.add (from + ">" + to); } });
        drawer->setBounds (0, 0, 300, 500);
        user = std::make_unique<PresetDrawerUser> (*drawer);
    }

    void TearDown() override
    {
        user.reset();
        drawer.reset();
        manager.reset();
        PresetFiles::TearDown();
    }

    void open()
    {
        drawer->setOpen (true);
        user->settle();
    }

    /** Saves the current document under each name at the top level. */
    void addPresets (int count)
    {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE (manager->saveCurrentAs ("Extra " + juce::String (i + 1), {}));
    }

    /** Presets in folder-tree order. */
    std::vector<juce::String> treeOrder() const
    {
        std::vector<juce::String> names;
        manager->root.collectNames (names);
        return names;
    }

    juce::String currentName() const { return manager->entryAt (manager->currentIndex).name; }

    std::unique_ptr<core::PresetManager> manager;
    std::unique_ptr<Drawer> drawer;
    std::unique_ptr<PresetDrawerUser> user;
    int presetChanges = 0;
    juce::StringArray openChanges, renames;
};
}
