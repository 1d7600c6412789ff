#pragma once

#include "editor/KorvaneAudioProcessorEditor.h"
#include "pages/BackgroundSteps.h"
#include "pages/EditorCanvasSteps.h"
#include "pages/EditorSoundSteps.h"
#include "pages/EditorPresetSteps.h"
#include "pages/EditorSongSteps.h"
#include "pages/EditorVoiceSteps.h"
#include "pages/EditorStripSteps.h"
#include "pages/RealTimeHost.h"
#include "pages/UiPage.h"
#include "processor/KorvaneAudioProcessor.h"

namespace plaxels::ui
{
/** A processor and its editor, as a host shows them: the editor takes the page's size within its
    own limits. Script step "reopen N" closes the editor and opens a new one N times, "resize WxH"
    resizes the window. Its report gives the editor's size and scale and every view's bounds in
    content units,
    with the state of the top bar, the processor's transport and Silent Mode, the tooltip shown and
    the open dialog, the lanes in the document and on the rail, the buttons of the rail's open
    flyout and the steppers of an open loop popup.

    Playing (page "editor-playing"), each colour has a plaxel a quarter of the loop after the one
    before, and a host thread plays the processor at the pace of a device, so that the playheads,
    the MIDI lamp and the flashes move with no audio device.

    EditorCanvasSteps adds the steps and report lines of the canvas and the document,
    EditorPresetSteps those of the preset slot and drawer, EditorSongSteps those of the SONG tab
    (a 'mark' keeps the lines of both), EditorStripSteps those of the scale strip,
    BackgroundSteps those of the visual background, EditorSoundSteps those of the SOUND tab and
    the document's sounds, and EditorVoiceSteps those of the voices and the voice tiles. */
class EditorPage : public juce::Component,
                   public UiPage::Scripted
{
public:
    explicit EditorPage (bool playing = false);
    ~EditorPage() override;

    KorvaneAudioProcessor& getProcessor() noexcept { return processor; }
    KorvaneAudioProcessorEditor& getEditor() noexcept { return *editor; }

    /** Closes the editor and opens a new one on the same processor. */
    void reopen();

    bool perform (const juce::String& verb, const juce::String& argument) override;
    juce::StringArray report() override;

    void resized() override;
    /** Keys reach the page when no view used them. */
    bool keyPressed (const juce::KeyPress&) override;

private:
    void open();
    void close();

    KorvaneAudioProcessor processor;
    EditorCanvasSteps canvasSteps { processor };
    EditorPresetSteps presetSteps { processor };
    EditorSongSteps songSteps { processor };
    BackgroundSteps backgroundSteps;
    EditorStripSteps stripSteps { processor };
    EditorSoundSteps soundSteps { processor };
    EditorVoiceSteps voiceSteps { processor };
    std::unique_ptr<KorvaneAudioProcessorEditor> editor;
    std::unique_ptr<RealTimeHost> host;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorPage)
};
}
