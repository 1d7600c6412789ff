#pragma once

#include "visuals/ColorSwatchButton.h"
#include "visuals/VisualizationConfig.h"

#include <array>
#include <functional>

namespace Korvane
{
class PatternModel;

/** The "Settings" page of the settings dialog: the look of the visual background, edited in the
    owner's record in place, and the document's four lane and eight scale-segment colours, set one
    by one through swatches or all at once from a theme. Every change applies at once and is
    reported through the hooks. Its controls carry their member names as component IDs.

    The page refers to the owner's record and to the document and must not outlive them. Message
    thread only. */
class SettingsTab : public juce::Component
{
public:
    SettingsTab (VisualizationConfig& config, PatternModel& model);
    ~SettingsTab() override;

    /** Called with the record after every edit of it; may be empty. */
    std::function<void (const VisualizationConfig&)> onConfigChanged;
    /** Called after the document's colours changed; may be empty. */
    std::function<void()> onColoursChanged;

    /** Reads every control into the record (glPlane stays as it is), then onConfigChanged. */
    void writeConfig();
    /** The default record (glPlane true too) into the record and the controls, then one
        writeConfig. Colours stay. */
    void resetToDefaults();
    /** Applies the theme chosen in the combo box. */
    void onThemeSelected();
    /** Sets the document's and the swatches' twelve colours from the theme; an index outside the
        theme list does nothing. */
    void applyTheme (int index);
    /** The lane's colour (lane clamped to 0..3), then onColoursChanged. */
    void setLaneColour (int lane, juce::Colour colour);
    /** Segment 0..7's colour; the theme box shows "Custom"; then onColoursChanged. */
    void setScaleColour (int segment, juce::Colour colour);
    /** The swatches take the document's colours, and the theme box the first theme that has
        all twelve of them, or "Custom". */
    void syncFromModel();

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    struct SliderField
    {
        juce::Slider* slider;
        float VisualizationConfig::* value;
    };

    struct ToggleField
    {
        juce::ToggleButton* toggle;
        bool VisualizationConfig::* value;
    };

    /** The record's fields and the controls that show them, in the record's order. */
    std::array<SliderField, 8> sliderFields();
    std::array<ToggleField, 7> toggleFields();
    /** Shows the values in the controls without notification. */
    void showValues (const VisualizationConfig& values);

    VisualizationConfig& config;
    PatternModel& model;

    juce::ToggleButton enableToggle { "Enable Background Visualization" };
    juce::Slider opacitySlider;
    juce::ToggleButton sphereToggle { "Show 3D Wireframe Sphere" };
    juce::Slider wireframeSlider, reactionSlider, bloomIntensitySlider, rotationSlider;
    juce::ToggleButton bloomToggle { "Enable Bloom" };
    juce::TextButton resetButton { "Reset to Defaults" };
    juce::Slider particleSlider, fractalSlider, waveformSlider;
    juce::ToggleButton particlesToggle { "Show Particles" }, fractalsToggle { "Show Fractals" },
        waveformsToggle { "Show Waveforms" }, connectionsToggle { "Show Connections" };
    juce::ComboBox themeCombo;
    std::array<ColorSwatchButton, 4> laneSwatches;
    std::array<ColorSwatchButton, 8> scaleSwatches;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsTab)
};
}
