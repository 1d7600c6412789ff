/*
 * Opens the settings dialog by pressing the middle of the editor's logo area, checks the tab it
 * starts on, and reads the About page's texts through the dialog, which hands out that page by
 * name.
 */
#include "EditorRig.h"
#include "panels/AboutTab.h"
#include "panels/SettingsAboutDialog.h"
#include "support/MouseEvents.h"
#include "support/ScopedEnvironment.h"

using plaxels::test::findIn;

TEST (EditorSettingsDialog, TheLogoOpensTheSettingsTabAndTheAboutPageShowsTheSystemsTexts)
{
    // Declared before the rig, so the variable is set before the editor exists and the object is
    // destroyed only after the editor is gone.
    const plaxels::test::ScopedEnvironment cards { { "HX_INWINDOW_DIALOGS", "1" } };
    plaxels::test::EditorRig rig;
    rig.editor->setSize (1200, 700);
    rig.editor->mouseDown (plaxels::test::mouseEventAt (*rig.editor, rig.editor->getLogoArea().getCentre().toFloat()));

    auto* dialog = findIn<core::SettingsAboutDialog> (*rig.editor);
    // The test stops here when no dialog is found, since the lines below dereference it.
    ASSERT_NE (dialog, nullptr);
    EXPECT_EQ (dialog->getTabs().getCurrentTabName(), juce::String ("Settings"));

    auto* about = dynamic_cast<core::AboutTab*> (dialog->getPage ("About"));
    ASSERT_NE (about, nullptr);
    const auto& info = about->getInfo();
    EXPECT_EQ (info.productName, juce::String ("PLAXELS"));
    EXPECT_EQ (info.versionText, juce::String ("1.0.67"));
    EXPECT_EQ (info.linkText, juce::String ("Visit Halvorix"));
    EXPECT_EQ (about->getLink().getButtonText(), juce::String ("Visit Halvorix"));
    EXPECT_TRUE (info.linkUrl.startsWith ("https://")) << info.linkUrl;
    EXPECT_EQ (info.quickStartItems.size(), 10);
    EXPECT_EQ (info.featureItems.size(), 8);
    EXPECT_TRUE (info.closingLine.isNotEmpty());
}
