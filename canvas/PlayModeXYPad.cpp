/*
 * Frames an XY pad with labels and connects it to the pattern document. A pad change goes straight
 * to the model, while the model's values reach the pad only through refreshFromModel. The
 * constructor creates the pad before that first refresh, because refreshing and layout both
 * dereference it.
 */
#include "canvas/PlayModeXYPad.h"

#include "editor/HudTheme.h"
#include "processor/document/PatternModel.h"

namespace Korvane
{
namespace
{
void setUpLabel (juce::Label& label, const juce::String& text, const juce::Font& font)
{
    label.setText (text, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    label.setFont (font);
}
}

PlayModeXYPad::PlayModeXYPad (PatternModel& modelToEdit) : model (modelToEdit)
{
    setupComponents();
    refreshFromModel();
}

PlayModeXYPad::~PlayModeXYPad() = default;

void PlayModeXYPad::setupComponents()
{
    pad = std::make_unique<XYPadComponent>();
    // The pad's x is the jump and its y the probability; refreshFromModel passes them in the same
    // order, so the two must change together.
    pad->onChange = [this] (float x, float y) { model.setJumpAndProbability (x, y); };
    addAndMakeVisible (*pad);

    setUpLabel (titleLabel, "PROBABILITY XY PAD", core::HudTheme::sansFont (12.0f, juce::Font::bold));
    setUpLabel (jumpLabel, "Step Jump Size", core::HudTheme::sansFont (10.0f, juce::Font::plain));
    setUpLabel (probabilityLabel, "Prob%", core::HudTheme::sansFont (9.0f, juce::Font::plain));
    // Its strip is 20 pixels wide: a label's usual side borders would leave no room for the text.
    probabilityLabel.setBorderSize ({});

    for (auto* label : { &titleLabel, &jumpLabel, &probabilityLabel })
        addAndMakeVisible (*label);
}

void PlayModeXYPad::refreshFromModel()
{
    const auto& modes = model.getPlayModes();
    pad->setValues (modes.jump, modes.probability);
}

void PlayModeXYPad::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void PlayModeXYPad::resized()
{
    // Inside a 5 pixel border, each band takes at most what is left, so no height goes negative.
    // At a height of 200, h is 190, the title 20, the gap 2, the bottom label 16 and the body 150.
    const auto w = juce::jmax (getWidth() - 10, 0), h = juce::jmax (getHeight() - 10, 0);

    const auto title = juce::jmin (h, 20);
    titleLabel.setBounds (5, 5, w, title);

    const auto gap = juce::jmin (h - title, 2);
    const auto bodyTop = 5 + title + gap;
    const auto rest = h - title - gap;

    const auto bottom = juce::jmin (rest, 16);
    const auto body = rest - bottom - juce::jmin (rest - bottom, 2);

    const auto strip = juce::jmin (w, 20);
    probabilityLabel.setBounds (5, bodyTop, strip, body);
    // The pad sits 2 pixels inside its cell on each side; a cell under 5 pixels gives it size 0.
    pad->setBounds (strip + 7, bodyTop + 2, w - strip >= 5 ? w - strip - 4 : 0, body >= 5 ? body - 4 : 0);
    jumpLabel.setBounds (25, bodyTop + rest - bottom, juce::jmax (w - 20, 0), bottom);
}
}
