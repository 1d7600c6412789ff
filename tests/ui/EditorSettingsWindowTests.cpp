#include <gtest/gtest.h>

#include "editor/KorvaneAudioProcessorEditor.h"
#include "panels/SettingsAboutDialog.h"
#include "processor/KorvaneAudioProcessor.h"
#include "support/ScreenTestSupport.h"
#include "visuals/SettingsTab.h"

using namespace plaxels::uitest;

namespace
{
const juce::String settingsTitle ("PLAXELS Settings");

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
    return xwininfo.start ("xwininfo -root -tree") && xwininfo.readAllProcessOutput().contains ("\"" + title + "\"");
}

template <typename Type>
Type* findIn (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Type*> (child))
            return found;

        if (auto* deeper = findIn<Type> (*child))
            return deeper;
    }

    return nullptr;
}
}

TEST (EditorSettingsWindow, ClosingTheEditorTakesTheNativeWindowAlongAndLateHooksStaySafe)
{
    ::unsetenv ("HX_INWINDOW_DIALOGS");
    KorvaneAudioProcessor processor;
    TestWindow host ({ 0, 0, 1280, 860 }, juce::Colours::black);
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
    ASSERT_NE (editor, nullptr);
    host.addAndMakeVisible (*editor);

    auto* midiButton = dynamic_cast<juce::Button*> (
        static_cast<KorvaneAudioProcessorEditor&> (*editor).getContent().findChildWithID ("midiButton"));
    ASSERT_NE (midiButton, nullptr);
    midiButton->onClick();
    ASSERT_TRUE (pumpUntil ([] { return settingsWindow() != nullptr && settingsWindow()->isShowing(); }));
    ASSERT_TRUE (pumpUntil ([] { return serverListsWindow (settingsTitle); }));

    auto* dialog = findIn<core::SettingsAboutDialog> (*settingsWindow());
    ASSERT_NE (dialog, nullptr);
    auto* page = dynamic_cast<Korvane::SettingsTab*> (dialog->getSettingsPage());
    ASSERT_NE (page, nullptr);
    const auto repaintHook = page->onColoursChanged;
    const auto configHook = page->onConfigChanged;
    const auto midiHook = dialog->getMidiChangedHook();
    ASSERT_TRUE (repaintHook != nullptr && configHook != nullptr && midiHook != nullptr);

    processor.editorBeingDeleted (editor.get());
    editor.reset();
    EXPECT_EQ (settingsWindow(), nullptr);
    EXPECT_TRUE (pumpUntil ([] { return ! serverListsWindow (settingsTitle); }));

    // The editor is gone: its page hooks do nothing, the processor's still apply the change.
    repaintHook();
    configHook (Korvane::VisualizationConfig {});

    auto& midi = processor.getGlobalSettings().midiOutput;
    midi.routeAll = false;
    midi.tracks[1].channel = 11;
    midiHook();
    EXPECT_EQ (processor.getEngine().getMidiRoute (1) & 31, 11);
}
