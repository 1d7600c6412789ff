#include "EditorRig.h"
#include "panels/SettingsAboutDialog.h"
#include "support/ComponentSearch.h"
#include "support/ScopedEnvironment.h"

using plaxels::test::findIn;

TEST (EditorMidiSettings, AChangeOnTheMidiPageRoutesTheLanesAgain)
{
    const plaxels::test::ScopedEnvironment cards { { "HX_INWINDOW_DIALOGS", "1" } };
    plaxels::test::EditorRig rig;

    auto& midiButton = rig.view<juce::Button> ("midiButton");
    ASSERT_TRUE (midiButton.onClick != nullptr);
    midiButton.onClick();

    auto* dialog = findIn<core::SettingsAboutDialog> (*rig.editor);
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getTabs().getCurrentTabName(), juce::String ("MIDI"));

    // The page edits the processor's settings in place, then reports the change.
    auto& config = rig.processor.getGlobalSettings().midiOutput;
    config.routeAll = false;
    config.tracks[0].channel = 6;
    config.tracks[0].octaveOffset = -1;
    EXPECT_EQ (rig.processor.getEngine().getMidiRoute (0), 1 | (4 << 5)) << "nothing applied before the report";

    auto* changed = plaxels::test::findButtonWithText (*dialog->getPage ("MIDI"), "MIDI CHANGED");
    ASSERT_NE (changed, nullptr);
    changed->onClick();
    EXPECT_EQ (rig.processor.getEngine().getMidiRoute (0), 6 | (3 << 5));
}
