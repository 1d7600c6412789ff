#pragma once

#include "editor/PillLookAndFeel.h"
#include "editor/SegmentedControl.h"
#include "editor/TempoBarLookAndFeel.h"

#include <array>

namespace plaxels::ui
{
/** Every piece of the HUD look on a black ground: HUD and pill buttons, pills in each state,
    tempo bars, combo boxes, section headers, corner brackets, a tile frame and segmented
    controls in both styles. Laid out for 800 × 600. */
class GalleryPage : public juce::Component
{
public:
    GalleryPage();
    ~GalleryPage() override;

    /** A pill painted directly with paintPill. */
    struct Pill
    {
        juce::Rectangle<float> area;
        bool on, hover, down;
        juce::Colour accent;
    };

    const std::array<Pill, 8>& getPills() const noexcept { return pills; }
    core::ui::SegmentedControl& getFramedSegments() noexcept { return framedSegments; }
    core::ui::SegmentedControl& getPillSegments() noexcept { return pillSegments; }
    juce::ComboBox& getHudComboBox() noexcept { return hudCombo; }
    juce::ComboBox& getPillComboBox() noexcept { return pillCombo; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    /** The same set of buttons in one look. */
    struct ButtonRow
    {
        juce::TextButton off { "OFF" }, on { "ON" }, colouredOn { "AMBER" }, colouredOff { "AMBER" },
                         stop { "STOP" }, play { "PLAY" }, twoLine { "Silent Mode" };

        std::array<juce::TextButton*, 7> all() { return { &off, &on, &colouredOn, &colouredOff, &stop, &play, &twoLine }; }
    };

    void setUpButtons (ButtonRow&, juce::LookAndFeel&);

    core::HudTheme::LookAndFeel hudLook;
    core::ui::PillLookAndFeel pillLook;
    Korvane::TempoBarLookAndFeel tempoLook;

    ButtonRow hudButtons, pillButtons;
    juce::Slider tempo { juce::Slider::LinearBar, juce::Slider::NoTextBox };
    juce::Slider syncedTempo { juce::Slider::LinearBar, juce::Slider::NoTextBox };
    juce::ComboBox hudCombo, pillCombo;
    core::ui::SegmentedControl framedSegments, pillSegments, compactSegments;
    std::array<Pill, 8> pills;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GalleryPage)
};
}
