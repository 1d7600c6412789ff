/*
 * Paints bar-style sliders in two steps: geometry works out every rectangle, colour and text
 * without drawing, and drawLinearSlider then paints that result from back to front. A value text
 * among the slider's properties switches the bar to an override, in which text and fill come from
 * the properties and the colours are dimmed.
 */
#include "editor/TempoBarLookAndFeel.h"

namespace Korvane
{
namespace HudTheme = core::HudTheme;

TempoBarLookAndFeel::TempoBarLookAndFeel() = default;
TempoBarLookAndFeel::~TempoBarLookAndFeel() = default;

TempoBarLookAndFeel::Geometry TempoBarLookAndFeel::geometry (int x, int y, int width, int height, float sliderPos,
                                                             const juce::NamedValueSet& properties,
                                                             const juce::String& sliderText)
{
    Geometry geo;
    // With the half-pixel offset and one pixel less in size, the track keeps half a pixel clear of
    // each edge; an empty area gives size 0, not a negative one.
    const auto left = (float) x + 0.5f, top = (float) y + 0.5f;
    const auto aw = juce::jmax (0.0f, (float) width - 1.0f), ah = juce::jmax (0.0f, (float) height - 1.0f);
    const auto r = ah / 2.0f;

    const auto* valueText = properties.getVarPointer (HudTheme::property::valueText);
    geo.text = valueText != nullptr ? valueText->toString() : sliderText;

    // An override without a fraction counts as 0. Otherwise the position becomes a share of the
    // width: x 10, width 200 and sliderPos 60 give 0.25. The range is limited only where
    // filledWidth is computed.
    const auto fraction = valueText != nullptr
                            ? (float) (double) properties.getWithDefault (HudTheme::property::valueFrac, 0.0)
                            : (sliderPos - (float) x) / (float) juce::jmax (width, 1);
    geo.strength = valueText != nullptr ? 0.62f : 1.0f;

    geo.track = { left, top, aw, ah };
    geo.trackRadius = r;

    const auto s = juce::jmin (ah, 5.0f);
    // Inset by the radius at both ends to stay clear of the rounded corners. An area of 100 by 24
    // gives ah 23 and r 11.5, so the bar is 76 wide and 2.5 high, starting 18 below the top.
    geo.bar = { left + r, top + ah - s, juce::jmax (aw - 2.0f * r, 0.0f), juce::jmax (s - 2.5f, 0.0f) };
    // At least 2.5 wide, so a mark remains visible at value 0.
    geo.filledWidth = juce::jmax (geo.bar.getWidth() * juce::jlimit (0.0f, 1.0f, fraction), 2.5f);

    geo.font = HudTheme::hudFont (height < 26 ? 9.5f : 11.0f, true);
    geo.textColour = valueText != nullptr ? HudTheme::text.withAlpha ((juce::uint8) 0xCC) : HudTheme::text;
    // Two pixels less height lifts the centred text by one, away from the bar.
    geo.textArea = { juce::roundToInt (left), juce::roundToInt (top), juce::roundToInt (aw),
                     juce::jmax (0, juce::roundToInt (ah) - 2) };
    return geo;
}

void TempoBarLookAndFeel::drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                                            float minSliderPos, float maxSliderPos,
                                            juce::Slider::SliderStyle style, juce::Slider& slider)
{
    if (style != juce::Slider::LinearBar && style != juce::Slider::LinearBarVertical)
    {
        juce::LookAndFeel_V4::drawLinearSlider (g, x, y, width, height, sliderPos, minSliderPos, maxSliderPos,
                                                style, slider);
        return;
    }

    const auto geo = geometry (x, y, width, height, sliderPos, slider.getProperties(),
                               slider.getTextFromValue (slider.getValue()));

    g.setColour (HudTheme::text.withAlpha ((juce::uint8) 0x0F));
    g.fillRoundedRectangle (geo.track, geo.trackRadius);

    constexpr float barRadius = 1.25f;
    // The whole bar goes down faintly first; the filled part then covers it from the left.
    g.setColour (HudTheme::withAlpha (HudTheme::accent, 0.16f * geo.strength));
    g.fillRoundedRectangle (geo.bar, barRadius);
    g.setColour (HudTheme::withAlpha (HudTheme::accent, 0.8f * geo.strength));
    g.fillRoundedRectangle (geo.bar.withWidth (geo.filledWidth), barRadius);

    g.setFont (geo.font);
    g.setColour (geo.textColour);
    g.drawText (geo.text, geo.textArea, juce::Justification::centred, false);
}
}
