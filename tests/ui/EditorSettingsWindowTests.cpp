/*
 * Opens real editors on a processor, leaves a dialog, drawer, flyout or popup open, closes the
 * editor and checks what is left behind. OpenEditor owns the editor and finds its views by
 * component ID; the tests then fire a view's hook or hand it a mouse event, as a user's click
 * would. The first test works with a native window and asks both JUCE's desktop and the X server
 * about it. The second reuses one processor for twenty editors and lends them components that
 * outlive each of them.
 */
#include <gtest/gtest.h>

#include "editor/KorvaneAudioProcessorEditor.h"
#include "canvas/RailView.h"
#include "panels/MidiTab.h"
#include "panels/PresetSlot.h"
#include "panels/SettingsAboutDialog.h"
#include "processor/KorvaneAudioProcessor.h"
#include "support/ComponentSearch.h"
#include "support/MouseEvents.h"
#include "support/ScopedEnvironment.h"
#include "support/ScreenTestSupport.h"
#include "tuning/ScaleStripView.h"
#include "visuals/SettingsTab.h"

using namespace plaxels::uitest;

using plaxels::test::findIn;

namespace
{
const juce::String settingsTitle ("PLAXELS Settings");

// Walks the desktop's top-level components, so a dialog placed inside another component is not
// found; null means that no such window exists.
juce::DialogWindow* settingsWindow()
{
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
        if (auto* window = dynamic_cast<juce::DialogWindow*> (desktop.getComponent (i)); window != nullptr && window->getName() == settingsTitle)
            return window;

    return nullptr;
}

/** Whether the X server knows a window of that title. */
bool serverListsWindow (const juce::String& title)
{
    juce::ChildProcess xwininfo;
    // xwininfo prints window names in quotes, so matching the quotes too demands the whole title.
    // The result is also false if the tool cannot start, so a wait for true must come before a
    // false can prove anything.
    return xwininfo.start ("xwininfo -root -tree") && xwininfo.readAllProcessOutput().contains ("\"" + title + "\"");
}

/** A processor's editor, closed as a host's wrapper closes it. */
struct OpenEditor
{
    explicit OpenEditor (KorvaneAudioProcessor& p)
        : processor (p), editor (dynamic_cast<KorvaneAudioProcessorEditor*> (p.createEditorIfNeeded())) {}

    ~OpenEditor() { close(); }

    void close()
    {
        // The processor has to drop its active editor before the deletion, or createEditorIfNeeded
        // would hand out the dead one. After the reset a second call, such as the destructor's,
        // does nothing.
        if (editor != nullptr)
            processor.editorBeingDeleted (editor.get());

        editor.reset();
    }

    template <typename Type = juce::Component>
    Type& view (const juce::String& memberName)
    {
        // A missing ID and a view of another type both end in the exception. The reference is good
        // only until close().
        auto* found = dynamic_cast<Type*> (editor->getContent().findChildWithID (memberName));

        if (found == nullptr)
            throw std::runtime_error (("no view " + memberName).toStdString());

        return *found;
    }

    KorvaneAudioProcessor& processor;
    std::unique_ptr<KorvaneAudioProcessorEditor> editor;
};

}

TEST (EditorSettingsWindow, ClosingTheEditorTakesTheNativeWindowAlongAndLateHooksStaySafe)
{
    ::unsetenv ("HX_INWINDOW_DIALOGS");
    KorvaneAudioProcessor processor;
    TestWindow host ({ 0, 0, 1280, 860 }, juce::Colours::black);
    // Declared last, so it is destroyed first, while the processor that close() calls still
    // exists.
    OpenEditor editor (processor);
    host.addAndMakeVisible (*editor.editor);
    editor.view<juce::Button> ("midiButton").onClick();
    ASSERT_TRUE (pumpUntil ([] { return settingsWindow() != nullptr && settingsWindow()->isShowing(); }));
    ASSERT_TRUE (pumpUntil ([] { return serverListsWindow (settingsTitle); }));

    auto* dialog = findIn<core::SettingsAboutDialog> (*settingsWindow());
    ASSERT_NE (dialog, nullptr);
    auto* page = dynamic_cast<Korvane::SettingsTab*> (dialog->getPage ("Settings"));
    auto* midiPage = dynamic_cast<core::MidiTab*> (dialog->getPage ("MIDI"));
    ASSERT_TRUE (page != nullptr && midiPage != nullptr);
    // Copies of the hooks, because the pages go with the dialog and could not be read after the
    // close.
    const auto repaintHook = page->onColoursChanged;
    const auto configHook = page->onConfigChanged;
    const auto midiHook = midiPage->onChange;
    ASSERT_TRUE (repaintHook != nullptr && configHook != nullptr && midiHook != nullptr);

    editor.close();
    EXPECT_EQ (settingsWindow(), nullptr);
    EXPECT_TRUE (pumpUntil ([] { return ! serverListsWindow (settingsTitle); }));

    // The editor is gone: its page hooks do nothing, the processor's still apply the change.
    repaintHook();
    configHook (Korvane::VisualizationConfig {});

    auto& midi = processor.getGlobalSettings().midiOutput;
    midi.routeAll = false;
    midi.tracks[1].channel = 11;
    midiHook();
    // The mask compares the low five bits only; 11 fits in them, whatever the higher bits hold.
    EXPECT_EQ (processor.getEngine().getMidiRoute (1) & 31, 11);
}

TEST (EditorSettingsWindow, TheEditorClosesCleanlyWithTheDrawerAFlyoutAPopupOrACardOpen)
{
    const plaxels::test::ScopedEnvironment cards { { "HX_INWINDOW_DIALOGS", "1" } };
    KorvaneAudioProcessor processor;
    // Lent to the editors by pointer, so both must outlive every round.
    juce::Component flyout, popup;
    flyout.setSize (200, 100);
    popup.setSize (200, 100);
    int flyoutCloses = 0;

    const std::function<void (OpenEditor&)> openers[] = {
        [] (OpenEditor& e)
        {
            auto& slot = e.view<core::ui::PresetSlot> ("presetSlot");
            slot.mouseDown (plaxels::test::mouseEventAt (slot, core::ui::PresetSlot::layoutZones (slot.getLocalBounds()).name.getCentre().toFloat()));
        },
        [&] (OpenEditor& e)
        {
            auto& rail = e.view<Korvane::RailView> ("rail");
            rail.onShowFlyout (&flyout, &rail, { 10, 140, 20, 20 }, [&] { ++flyoutCloses; });
        },
        [&] (OpenEditor& e) { e.view<Korvane::ScaleStripView> ("scaleStrip").callbacks.showPopup (&popup, { 100, 20, 40, 30 }); },
        [] (OpenEditor& e) { e.view<juce::Button> ("midiButton").onClick(); },
    };

    // Twenty rounds over four openers give each five turns; the flyout's are rounds 1, 5, 9, 13
    // and 17, hence the five closes expected below.
    for (int round = 0; round < 20; ++round)
    {
        {
            // The inner scope closes the editor with the item still open, before the parents are
            // checked.
            OpenEditor editor (processor);
            openers[(size_t) round % std::size (openers)] (editor);
        }

        EXPECT_EQ (flyout.getParentComponent(), nullptr) << round;
        EXPECT_EQ (popup.getParentComponent(), nullptr) << round;
    }

    EXPECT_EQ (flyoutCloses, 5) << "each flyout's close hook ran once";

    // A press goes to the desktop's global listeners: an open drawer's must have left with it.
    TestWindow window ({ 0, 0, 200, 200 }, juce::Colours::black);
    click (100, 100);
}
