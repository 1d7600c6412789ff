/*
 * Drives the MIDI settings page with simulated clicks and checks that the engine's route for lane
 * 0 follows. The MIDI button opens the dialog inside the editor, the click helper finds a button
 * by its position on the page, and each wait ends once the processor's settings show the new
 * value.
 */
#include "EditorRig.h"
#include "panels/SettingsAboutDialog.h"
#include "support/ComponentSearch.h"
#include "support/ScopedEnvironment.h"
#include "support/TestHelpers.h"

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

    // A fresh install routes everything on channel 1; the page edits the processor's settings in
    // place, and each click applies them.
    auto& config = rig.processor.getGlobalSettings().midiOutput;
    ASSERT_TRUE (config.routeAll);
    auto& page = *dialog->getPage ("MIDI");
    const auto click = [&page] (int x, int y, int times, const std::function<bool()>& done)
    {
        auto* button = dynamic_cast<juce::Button*> (page.getComponentAt (x, y));
        ASSERT_NE (button, nullptr) << x << ", " << y;

        // triggerClick posts its click to the message queue, so the settings change only while the
        // messages are pumped below.
        for (int i = 0; i < times; ++i)
            button->triggerClick();

        EXPECT_TRUE (plaxels::test::pumpMessagesUntil (done)) << x << ", " << y;
    };

    click (30, 50, 1, [&] { return ! config.routeAll; });
    click (270, 130, 5, [&] { return config.tracks[0].channel == 6; });
    click (340, 130, 1, [&] { return config.tracks[0].octaveOffset == -1; });
    // The channel sits in the low five bits and the octave above them, where -1 is carried as 3: 6
    // | 96 = 102.
    EXPECT_EQ (rig.processor.getEngine().getMidiRoute (0), 6 | (3 << 5));
}
