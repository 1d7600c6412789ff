/*
 * Binds sliders, toggles and colour swatches to a settings record and to the document's colours.
 * Two tables pair the sliders and toggles with record fields and drive setup, display and
 * write-back alike. An edit goes from control through writeConfig to the record and
 * onConfigChanged; colours bypass the record and go from swatch or theme to the model, then
 * onColoursChanged. Sliders, toggles and the theme box are refreshed without notification, so
 * showing a state does not count as an edit. The constructor fills the theme list before its
 * closing syncFromModel, which selects from it.
 */
#include "visuals/SettingsTab.h"

#include "processor/document/PatternModel.h"
#include "visuals/LaneThemes.h"

namespace Korvane
{
namespace
{
constexpr int valueBoxWidth = 60, valueBoxHeight = 20;
constexpr double sliderStep = 0.01, maxRotationSpeed = 2.0;

void setUpSlider (juce::Slider& slider, double maximum)
{
    slider.setSliderStyle (juce::Slider::LinearHorizontal);
    slider.setTextBoxStyle (juce::Slider::TextBoxRight, false, valueBoxWidth, valueBoxHeight);
    slider.setRange (0.0, maximum, sliderStep);
}
}

SettingsTab::SettingsTab (VisualizationConfig& c, PatternModel& m) : config (c), model (m)
{
    // Ranges come before showValues because a slider constrains a value to its current range and
    // step. Comparing member pointers picks out rotationSpeed as the one field with the wider
    // range.
    for (auto& [slider, value] : sliderFields())
        setUpSlider (*slider, value == &VisualizationConfig::rotationSpeed ? maxRotationSpeed : 1.0);

    showValues (config);

    for (auto& [toggle, value] : toggleFields())
        toggle->onClick = [this] { writeConfig(); };

    for (auto& [slider, value] : sliderFields())
        slider->onValueChange = [this] { writeConfig(); };

    resetButton.onClick = [this] { resetToDefaults(); };

    const auto& themes = laneThemes();

    // A juce::ComboBox keeps ID 0 for no selection, so theme 0 gets ID 1 and onThemeSelected
    // subtracts 1 again.
    for (size_t i = 0; i < themes.size(); ++i)
        themeCombo.addItem (themes[i].name, (int) i + 1);

    themeCombo.setTextWhenNothingSelected ("Custom");
    themeCombo.onChange = [this] { onThemeSelected(); };

    // The index is captured by value because the callback outlives the loop. setLaneColour leaves
    // the theme box alone, so it is cleared here, which brings up "Custom"; setScaleColour clears
    // it itself.
    for (size_t i = 0; i < laneSwatches.size(); ++i)
        laneSwatches[i].onColourChanged = [this, i] (juce::Colour colour)
        {
            setLaneColour ((int) i, colour);
            themeCombo.setSelectedId (0, juce::dontSendNotification);
        };

    for (size_t j = 0; j < scaleSwatches.size(); ++j)
        scaleSwatches[j].onColourChanged = [this, j] (juce::Colour colour) { setScaleColour ((int) j, colour); };

    const std::pair<juce::Component*, const char*> controls[] = {
        { &enableToggle, "enableToggle" },         { &opacitySlider, "opacitySlider" },
        { &sphereToggle, "sphereToggle" },         { &wireframeSlider, "wireframeSlider" },
        { &reactionSlider, "reactionSlider" },     { &bloomIntensitySlider, "bloomIntensitySlider" },
        { &rotationSlider, "rotationSlider" },     { &bloomToggle, "bloomToggle" },
        { &resetButton, "resetButton" },           { &particleSlider, "particleSlider" },
        { &fractalSlider, "fractalSlider" },       { &waveformSlider, "waveformSlider" },
        { &particlesToggle, "particlesToggle" },   { &fractalsToggle, "fractalsToggle" },
        { &waveformsToggle, "waveformsToggle" },   { &connectionsToggle, "connectionsToggle" },
        { &themeCombo, "themeCombo" },
    };

    for (const auto& [control, id] : controls)
    {
        control->setComponentID (id);
        addAndMakeVisible (*control);
    }

    for (size_t i = 0; i < laneSwatches.size(); ++i)
    {
        laneSwatches[i].setComponentID ("laneSwatch" + juce::String ((int) i));
        addAndMakeVisible (laneSwatches[i]);
    }

    for (size_t j = 0; j < scaleSwatches.size(); ++j)
    {
        scaleSwatches[j].setComponentID ("scaleSwatch" + juce::String ((int) j));
        addAndMakeVisible (scaleSwatches[j]);
    }

    syncFromModel();
}

SettingsTab::~SettingsTab() = default;

// The array size must match the rows: a spare element would hold a null slider, which the loops
// dereference unchecked. A row added here is set up, shown and written back without further code.
std::array<SettingsTab::SliderField, 8> SettingsTab::sliderFields()
{
    using V = VisualizationConfig;
    return { { { &opacitySlider, &V::opacity },
               { &wireframeSlider, &V::wireframeBrightness },
               { &reactionSlider, &V::reactionIntensity },
               { &bloomIntensitySlider, &V::bloomIntensity },
               { &rotationSlider, &V::rotationSpeed },
               { &particleSlider, &V::particleIntensity },
               { &fractalSlider, &V::fractalComplexity },
               { &waveformSlider, &V::waveformIntensity } } };
}

std::array<SettingsTab::ToggleField, 7> SettingsTab::toggleFields()
{
    using V = VisualizationConfig;
    return { { { &enableToggle, &V::enabled },
               { &sphereToggle, &V::showSphere },
               { &bloomToggle, &V::bloomEnabled },
               { &particlesToggle, &V::showParticles },
               { &fractalsToggle, &V::showFractals },
               { &waveformsToggle, &V::showWaveforms },
               { &connectionsToggle, &V::showConnections } } };
}

void SettingsTab::showValues (const VisualizationConfig& values)
{
    // Notifying synchronously here would run writeConfig after the first changed slider and copy
    // controls not yet updated over the record being shown.
    for (auto& [slider, value] : sliderFields())
        slider->setValue (values.*value, juce::dontSendNotification);

    for (auto& [toggle, value] : toggleFields())
        toggle->setToggleState (values.*value, juce::dontSendNotification);
}

// An edit of one control writes back all the others as they stand. An opacity of 1.5 in the record
// would show as 1.0, the slider's maximum, and be stored as 1.0 at the next edit of anything.
void SettingsTab::writeConfig()
{
    for (auto& [slider, value] : sliderFields())
        config.*value = (float) slider->getValue();

    for (auto& [toggle, value] : toggleFields())
        config.*value = toggle->getToggleState();

    if (onConfigChanged)
        onConfigChanged (config);
}

void SettingsTab::resetToDefaults()
{
    // Assigning a whole record is what resets glPlane, as no control carries it. showValues must
    // precede writeConfig, or the old control positions would overwrite the defaults.
    config = VisualizationConfig {};
    showValues (config);
    writeConfig();
}

void SettingsTab::onThemeSelected()
{
    if (const auto id = themeCombo.getSelectedId(); id >= 1)
        applyTheme (id - 1);
}

void SettingsTab::applyTheme (int index)
{
    const auto& themes = laneThemes();

    if (index < 0 || index >= (int) themes.size())
        return;

    const auto& theme = themes[(size_t) index];

    for (int i = 0; i < LaneTheme::numLaneColours; ++i)
    {
        // The entry is read, changed and written back so that its other contents survive the new
        // colour.
        auto lane = model.getColourConfig (i);
        lane.colour = theme.laneColours[(size_t) i];
        model.setColourConfig (i, lane);
        laneSwatches[(size_t) i].setColour (juce::Colour (lane.colour));
    }

    for (int j = 0; j < LaneTheme::numSegmentColours; ++j)
    {
        model.setSegmentColour (j, theme.segmentColours[(size_t) j]);
        scaleSwatches[(size_t) j].setColour (juce::Colour (theme.segmentColours[(size_t) j]));
    }

    if (onColoursChanged)
        onColoursChanged();
}

void SettingsTab::setLaneColour (int lane, juce::Colour colour)
{
    const auto index = juce::jlimit (0, PatternModel::numColours - 1, lane);
    auto updated = model.getColourConfig (index);
    updated.colour = colour.getARGB();
    model.setColourConfig (index, updated);

    if (onColoursChanged)
        onColoursChanged();
}

void SettingsTab::setScaleColour (int segment, juce::Colour colour)
{
    model.setSegmentColour (segment, colour.getARGB());
    themeCombo.setSelectedId (0, juce::dontSendNotification);

    if (onColoursChanged)
        onColoursChanged();
}

void SettingsTab::syncFromModel()
{
    const auto& segments = model.getScaleSequence().segmentColours;

    for (int i = 0; i < LaneTheme::numLaneColours; ++i)
        laneSwatches[(size_t) i].setColour (juce::Colour (model.getColourConfig (i).colour));

    for (int j = 0; j < LaneTheme::numSegmentColours; ++j)
        scaleSwatches[(size_t) j].setColour (juce::Colour (segments[j]));

    const auto& themes = laneThemes();
    const auto matches = [&] (const LaneTheme& theme)
    {
        for (int i = 0; i < LaneTheme::numLaneColours; ++i)
            if (model.getColourConfig (i).colour != theme.laneColours[(size_t) i])
                return false;

        return std::equal (theme.segmentColours.begin(), theme.segmentColours.end(), segments);
    };

    const auto found = std::find_if (themes.begin(), themes.end(), matches);
    // A match at index 2 selects ID 3, and no match selects 0. A notification would lead through
    // onThemeSelected to applyTheme, rewriting the model and reporting a colour change nobody
    // made.
    themeCombo.setSelectedId (found == themes.end() ? 0 : (int) (found - themes.begin()) + 1, juce::dontSendNotification);
}
}
