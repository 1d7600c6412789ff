#pragma once

#include "editor/HudLookAndFeel.h"
#include "processor/KorvaneAudioProcessor.h"
#include "sound/SampleBrowserList.h"

#include <vector>

namespace plaxels::ui
{
/** The sample browser's list bound to a processor as the kit browser binds it (slot 0, rows 30
    high in the HUD font, lane 0's colour as the accent) under a "FOLDER..." button that opens
    the root chooser. A picked file becomes the highlighted current loop. The processor reads
    browser_state.xml when the page is made. Laid out for 360 × 420. */
class SampleBrowserPage : public juce::Component
{
public:
    static constexpr int pageWidth = 360, pageHeight = 420;
    static constexpr int listTop = 40;

    SampleBrowserPage();
    ~SampleBrowserPage() override;

    KorvaneAudioProcessor& getProcessor() noexcept { return processor; }
    core::ui::SampleBrowserList& getList() noexcept { return list; }
    juce::TextButton& getFolderButton() noexcept { return folderButton; }
    /** The files picked, in order. */
    const std::vector<juce::File>& getPicks() const noexcept { return picks; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    core::HudTheme::LookAndFeel look;
    KorvaneAudioProcessor processor;
    juce::TextButton folderButton { "FOLDER..." };
    core::ui::SampleBrowserList list;
    std::vector<juce::File> picks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleBrowserPage)
};
}
