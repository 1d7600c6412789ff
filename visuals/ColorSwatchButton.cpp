/*
 * Shows a colour as a rounded swatch and lets the user change it through a colour selector in a
 * call-out box. The box owns the selector; the swatch holds only safe pointers, which turn null
 * when either is deleted. A press lets go of the previous selector and opens a new one, whose
 * change messages update the swatch and then reach the owner's callback.
 */
#include "visuals/ColorSwatchButton.h"

#include "editor/HudDialog.h"

namespace Korvane
{
namespace
{
constexpr int selectorWidth = 300, selectorHeight = 400;
constexpr float inset = 2.0f, cornerSize = 4.0f, outlineThickness = 1.5f;
const juce::Colour underlay { 0xFF3A3A3A }, outline { 0x66FFFFFF };
}

ColorSwatchButton::ColorSwatchButton() = default;

ColorSwatchButton::~ColorSwatchButton()
{
    detachFromSelector();
}

void ColorSwatchButton::detachFromSelector()
{
    // dismiss only posts a message, so the selector can outlive this call; unregistering first
    // stops it from reporting here meanwhile.
    if (selector != nullptr)
        selector->removeChangeListener (this);

    if (callOut != nullptr)
        callOut->dismiss();

    selector = nullptr;
    callOut = nullptr;
}

void ColorSwatchButton::setColour (juce::Colour newColour)
{
    colour = newColour;
    repaint();
}

void ColorSwatchButton::mouseDown (const juce::MouseEvent&)
{
    detachFromSelector();

    auto content = std::make_unique<juce::ColourSelector> (juce::ColourSelector::showColourAtTop
                                                           | juce::ColourSelector::showSliders
                                                           | juce::ColourSelector::showColourspace);
    content->setCurrentColour (colour, juce::dontSendNotification);
    content->setSize (selectorWidth, selectorHeight);
    // Registered only now, so that the starting colour is not reported back.
    content->addChangeListener (this);
    // Taken before the move below, which leaves content null.
    selector = content.get();
    callOut = &showColourCallOut (std::move (content), *this);
}

void ColorSwatchButton::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    auto* from = dynamic_cast<juce::ColourSelector*> (source);

    if (from == nullptr)
        return;

    // The selector has no alpha slider: what it reports is meant opaque.
    colour = from->getCurrentColour().withAlpha ((juce::uint8) 0xFF);
    repaint();

    // Comes last, so that the callback already finds the new colour in getColour.
    if (onColourChanged)
        onColourChanged (colour);
}

void ColorSwatchButton::paint (juce::Graphics& g)
{
    // The outline is centred on this edge and reaches 0.75 pixels past it, which the inset leaves
    // room for.
    const auto area = getLocalBounds().toFloat().reduced (inset);

    if (area.isEmpty())
        return;

    // Shows through when setColour was given a translucent colour.
    g.setColour (underlay);
    g.fillRoundedRectangle (area, cornerSize);
    g.setColour (colour);
    g.fillRoundedRectangle (area, cornerSize);
    g.setColour (outline);
    g.drawRoundedRectangle (area, cornerSize, outlineThickness);
}

juce::CallOutBox& showColourCallOut (std::unique_ptr<juce::Component> content, juce::Component& anchor)
{
    if (core::ui::inWindowDialogsEnabled())
    {
        // A child box takes its target area in its parent's coordinates, a desktop box in screen
        // coordinates.
        auto* top = anchor.getTopLevelComponent();
        return juce::CallOutBox::launchAsynchronously (std::move (content), top->getLocalArea (&anchor, anchor.getLocalBounds()), top);
    }

    return juce::CallOutBox::launchAsynchronously (std::move (content), anchor.getScreenBounds(), nullptr);
}
}
