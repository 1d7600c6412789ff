/*
 * Places the settings controls at fixed heights and paints the captions, labels and theme panel
 * around them. Only widths and right-aligned positions follow the page width, through rowWidth.
 * resized and paint work from the same row and step constants, which keeps each label level with
 * its slider; the theme panel's positions are partly literals repeated in both methods, so a move
 * there means changing both.
 */
#include "visuals/SettingsTab.h"

#include "editor/HudTheme.h"

// Where the page's controls sit and what it paints around them.

namespace Korvane
{
namespace
{
// Labels span x 20 to 180, which leaves 5 pixels before the sliders start at 185.
constexpr int margin = 20, sliderX = 185, labelWidth = 160, rowHeight = 20;
constexpr int laneSwatchStep = 44, laneSwatchSize = 36, segmentSwatchStep = 28, segmentSwatchSize = 24;
// Entry i serves both the slider and the label at index i, so the lists in resized and paint must
// keep this order and length. The jump from 103 to 163 makes room for sphereToggle at 133.
constexpr int sliderRows[] = { 103, 163, 193, 223, 253 };
constexpr int effectRows[] = { 413, 443, 473 };
const juce::Colour ground { 0xFF2A2A2A }, caption { 0xFFAAAAAA }, panelFill { 0xFF222222 }, panelOutline { 0xFF444444 };

/** The width that the page's rows share: the page less its margins, never negative. */
int rowWidth (int pageWidth)
{
    // A page 500 wide gives 460; one 30 wide would give -10 and gets 0.
    return juce::jmax (0, pageWidth - 2 * margin);
}

void drawLeft (juce::Graphics& g, const juce::String& text, float height, bool bold, juce::Colour colour,
               juce::Rectangle<float> box)
{
    g.setColour (colour);
    g.setFont (core::HudTheme::sansFont (height, bold ? juce::Font::bold : juce::Font::plain));
    g.drawText (text, box, juce::Justification::centredLeft, true);
}
}

void SettingsTab::resized()
{
    // The 165 is sliderX less margin, so sliders end at the right margin: on a 500 page they are
    // 295 wide and run from 185 to 480.
    const auto b = rowWidth (getWidth()), half = b / 2, sliderWidth = juce::jmax (0, b - 165);

    enableToggle.setBounds (margin, 73, b, 25);
    sphereToggle.setBounds (margin, 133, b, 25);
    bloomToggle.setBounds (margin, 318, b, 25);
    // Half the row less 40, plus half the button's 120, is half + 20: the middle of the page.
    resetButton.setBounds (half - 40, 348, 120, 30);

    juce::Slider* const sphereSliders[] = { &opacitySlider, &wireframeSlider, &reactionSlider, &bloomIntensitySlider, &rotationSlider };
    juce::Slider* const effectSliders[] = { &particleSlider, &fractalSlider, &waveformSlider };

    for (size_t i = 0; i < std::size (sphereSliders); ++i)
        sphereSliders[i]->setBounds (sliderX, sliderRows[i], sliderWidth, rowHeight);

    for (size_t i = 0; i < std::size (effectSliders); ++i)
        effectSliders[i]->setBounds (sliderX, effectRows[i], sliderWidth, rowHeight);

    particlesToggle.setBounds (margin, 503, half, rowHeight);
    fractalsToggle.setBounds (half + margin, 503, half, rowHeight);
    waveformsToggle.setBounds (margin, 528, half, rowHeight);
    connectionsToggle.setBounds (half + margin, 528, half, rowHeight);

    themeCombo.setBounds (32, 597, 160, 28);

    // The last lane swatch ends at b - 160 + 132 + 36 = b + 8, and the last scale swatch at b -
    // 212 + 196 + 24, the same edge. Both lie 12 pixels inside the panel's right side, matching
    // the combo box's inset on the left.
    for (int k = 0; k < (int) laneSwatches.size(); ++k)
        laneSwatches[(size_t) k].setBounds (b - 160 + laneSwatchStep * k, 591, laneSwatchSize, laneSwatchSize);

    for (int k = 0; k < (int) scaleSwatches.size(); ++k)
        scaleSwatches[(size_t) k].setBounds (b - 212 + segmentSwatchStep * k, 651, segmentSwatchSize, segmentSwatchSize);
}

void SettingsTab::paint (juce::Graphics& g)
{
    const auto b = (float) rowWidth (getWidth());
    const auto white = juce::Colours::white;
    const auto left = (float) margin;

    g.fillAll (ground);
    drawLeft (g, "Background Visualization", 18.0f, true, white, { left, 15.0f, b, 25.0f });
    drawLeft (g, "GPU-accelerated geodesic wireframe that reacts to your patterns.", 12.0f, false, caption, { left, 43.0f, b, 20.0f });

    const char* const sphereLabels[] = { "Opacity:", "Wireframe Brightness:", "Reaction Intensity:", "Bloom Intensity:", "Rotation Speed:" };

    for (size_t i = 0; i < std::size (sphereLabels); ++i)
        drawLeft (g, sphereLabels[i], 13.0f, false, white, { left, (float) sliderRows[i], (float) labelWidth, (float) rowHeight });

    drawLeft (g, "Options", 14.0f, true, white, { left, 293.0f, b, 20.0f });
    drawLeft (g, "2D Effects", 14.0f, true, white, { left, 388.0f, b, 20.0f });

    const char* const effectLabels[] = { "Particle Intensity:", "Fractal Complexity:", "Waveform Intensity:" };

    for (size_t i = 0; i < std::size (effectLabels); ++i)
        drawLeft (g, effectLabels[i], 13.0f, false, white, { left, (float) effectRows[i], (float) labelWidth, (float) rowHeight });

    const juce::Rectangle<float> panel (left, 613.0f, b, 140.0f);
    g.setColour (panelFill);
    g.fillRoundedRectangle (panel, 6.0f);
    g.setColour (panelOutline);
    g.drawRoundedRectangle (panel, 6.0f, 1.0f);

    drawLeft (g, "Colour Theme", 14.0f, true, white, { 32.0f, 621.0f, 120.0f, 20.0f });
    // drawLeft leaves its own font and colour set in the graphics context, so both are set again
    // before the swatch numbers.
    g.setFont (core::HudTheme::sansFont (10.0f));
    g.setColour (caption);

    // The numbers count from 1, while the component IDs count from 0: laneSwatch0 is captioned 1.
    for (int k = 0; k < (int) laneSwatches.size(); ++k)
        g.drawText (juce::String (k + 1), juce::Rectangle<float> (b - 160.0f + (float) (laneSwatchStep * k), 623.0f, (float) laneSwatchSize, 14.0f),
                    juce::Justification::centred, true);

    drawLeft (g, "Scale Segments", 12.0f, true, white, { 32.0f, 685.0f, 130.0f, 20.0f });
    g.setFont (core::HudTheme::sansFont (9.0f));
    g.setColour (caption);

    for (int k = 0; k < (int) scaleSwatches.size(); ++k)
        g.drawText (juce::String (k + 1), juce::Rectangle<float> (b - 212.0f + (float) (segmentSwatchStep * k), 687.0f, (float) segmentSwatchSize, 12.0f),
                    juce::Justification::centred, true);
}
}
