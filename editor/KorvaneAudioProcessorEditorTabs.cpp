/*
 * Switches the editor between its plaxel, sound and song tabs, and holds a few separate actions:
 * clearing the lanes, the full-screen keys, the one-time setup of the window and a test filling of
 * the song. The window parts act only when the editor has a juce::DocumentWindow above it.
 */
#include "editor/KorvaneAudioProcessorEditor.h"

#include "canvas/RailView.h"
#include "panels/PresetDrawer.h"
#include "panels/SongTabView.h"
#include "processor/KorvaneAudioProcessor.h"
#include "sound/SoundTabView.h"
#include "visuals/OpenGLBackgroundComponent.h"

void KorvaneAudioProcessorEditor::setActiveTab (int tab)
{
    if (tab == activeTab)
        return;

    activeTab = tab;
    closeRailFlyout();
    closeSequencerPopup();
    // The tab bar's onChange calls setActiveTab, so the bar is brought in line here without a
    // notification.
    viewTabs.setSelectedIndex (tab, false);

    // The GPU surface would cover the tab drawn over it.
    if (tab == 1 || tab == 2)
        glBackground->detachGL();

    if (tab == 1)
    {
        soundTab->applyUiTestOverrides (colourSelector->getSelectedColour());
        soundTab->refreshFromModel();
        soundTab->setVisible (true);
        soundTab->toFront (false);
    }
    else
    {
        soundTab->setVisible (false);
    }

    songTab->setVisible (tab == 2);
    songTab->toFront (false);

    if (tab == 0 && ! isPresetDrawerOpen())
        glBackground->reattachGL();

    // Raised last, because the toFront calls above would otherwise leave a tab lying over the open
    // drawer.
    if (isPresetDrawerOpen())
        presetDrawer->toFront (false);

    resized();
    repaint();
}

void KorvaneAudioProcessorEditor::clearAllLanes()
{
    auto& model = processor.getModel();

    for (int colour = 0; colour < Korvane::PatternModel::numColours; ++colour)
    {
        model.removePlaxelsOfColour (colour);
        processor.getEngine().stopColour (colour);

        // The config is edited as a copy and written back whole, so fields not touched here, such
        // as the lane's colour, keep their values.
        auto config = model.getColourConfig (colour);
        std::fill (config.pitchCurve.begin(), config.pitchCurve.end(), 0.0f);
        config.plaxelLoopSteps = config.plaxelLoopBars = 0;
        config.curveLoopSteps = config.curveLoopBars = 0;
        model.setColourConfig (colour, config);
    }

    model.setLoopLength (16, 1);
    rail->setDrawMode (Korvane::RailView::DrawMode::Plaxels);
    model.markDirty (Korvane::PatternModel::plaxelsChanged | Korvane::PatternModel::soundChanged
                     | Korvane::PatternModel::loopLengthChanged);
}

bool KorvaneAudioProcessorEditor::keyPressed (const juce::KeyPress& key)
{
    const auto modifiers = key.getModifiers();
    // F11 counts only without Shift, Ctrl or Alt, while Ctrl+F is also taken with further
    // modifiers held.
    const auto f11 = key.getKeyCode() == juce::KeyPress::F11Key
                  && ! (modifiers.isShiftDown() || modifiers.isCtrlDown() || modifiers.isAltDown());
    const auto ctrlF = modifiers.isCtrlDown() && (key.getKeyCode() == 'F' || key.getKeyCode() == 'f');
    auto* window = findParentComponentOfClass<juce::DocumentWindow>();

    // False lets JUCE offer the key to other handlers.
    if (! (f11 || ctrlF) || window == nullptr)
        return false;

    window->setFullScreen (! window->isFullScreen());
    return true;
}

void KorvaneAudioProcessorEditor::parentHierarchyChanged()
{
    // The parent hierarchy can change many times. The flag stays clear until a DocumentWindow
    // turns up, then keeps the listener and the setup from being added twice.
    if (windowConfigured)
        return;

    auto* window = findParentComponentOfClass<juce::DocumentWindow>();

    if (window == nullptr)
        return;

    windowConfigured = true;
    configuredWindow = window;
    window->addKeyListener (&windowKeys);

    // The standalone window is still taking its content here: a change of its title bar now
    // would shrink the editor to its smallest size, and the window places itself afterwards,
    // which would undo a full screen.
    juce::MessageManager::callAsync ([window = configuredWindow]
    {
        if (window == nullptr)
            return;

        window->setTitleBarButtonsRequired (juce::DocumentWindow::allButtons, false);
        window->setResizable (true, false);
        window->setFullScreen (true);
    });
}

void KorvaneAudioProcessorEditor::mouseDown (const juce::MouseEvent& event)
{
    // logoArea is tested in the content's coordinates, so the click is converted from the editor's
    // first.
    if (logoArea.contains (content.getLocalPoint (this, event.getPosition())))
        openSettings ({});
}

void KorvaneAudioProcessorEditor::fillSongForUiTest()
{
    auto& song = processor.getSongEngine();
    const auto& presets = processor.getPresetManager().presets;

    // Preset i is added i + 1 times: four presets give 1 + 2 + 3 + 4 = 10 steps, two give 3. Steps
    // already in the song are not cleared.
    for (size_t i = 0; i < juce::jmin ((size_t) 4, presets.size()); ++i)
        for (size_t bar = 0; bar <= i; ++bar)
            song.addPresetStep (presets[i].name);
}
