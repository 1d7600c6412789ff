#pragma once

#include "editor/PillLookAndFeel.h"

namespace Korvane
{
/** The pill look with the top bar's tempo slider: a rounded track, a thin value bar along its
    bottom and the value text centred over it. */
class TempoBarLookAndFeel : public core::ui::PillLookAndFeel
{
public:
    TempoBarLookAndFeel();
    ~TempoBarLookAndFeel() override;

    /** Everything the bar painter draws, worked out from the slider's area and properties. */
    struct Geometry
    {
        juce::Rectangle<float> track;
        float trackRadius = 0.0f;
        /** The whole value bar; its filled part starts at its left edge. */
        juce::Rectangle<float> bar;
        float filledWidth = 0.0f;
        /** 1, or 0.62 while "hudValueText" dims the bar. */
        float strength = 1.0f;
        juce::String text;
        juce::Font font;
        juce::Colour textColour;
        juce::Rectangle<int> textArea;
    };

    /** The bar of a slider at (x, y, width, height) whose value sits at sliderPos, given the
        slider's properties and its own text for the current value. */
    static Geometry geometry (int x, int y, int width, int height, float sliderPos,
                              const juce::NamedValueSet& properties, const juce::String& sliderText);

    void drawLinearSlider (juce::Graphics&, int x, int y, int width, int height, float sliderPos, float minSliderPos,
                           float maxSliderPos, juce::Slider::SliderStyle, juce::Slider&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TempoBarLookAndFeel)
};
}
