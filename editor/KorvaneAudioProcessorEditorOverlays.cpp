/*
 * Opens and closes popups over the dimming overlay and draws the software HUD. sequencerOverlay
 * doubles as the flag for an open popup: resized() and the drawer hook read it before they bring
 * the GPU surface back. Opening therefore detaches the surface and creates the overlay, and
 * closing removes the overlay before it considers reattaching.
 */
#include "editor/KorvaneAudioProcessorEditor.h"

#include "editor/HudCornerTexts.h"
#include "editor/HudTheme.h"
#include "editor/KorvaneAudioProcessorEditorOverlays.h"
#include "panels/PresetDrawer.h"
#include "processor/KorvaneAudioProcessor.h"
#include "tuning/ScaleStripView.h"
#include "visuals/OpenGLBackgroundComponent.h"

namespace texts = Korvane::HudCornerTexts;

namespace
{
constexpr int popupMargin = 10, popupGap = 5;
}

void KorvaneAudioProcessorEditor::showPopupAt (juce::Component* popup, juce::Rectangle<int> anchor)
{
    if (popup == nullptr)
        return;

    closeRailFlyout();

    // The popup is drawn by JUCE over the overlay: the GPU surface would cover both.
    sequencerOverlay.reset();
    glBackground->detachGL();

    sequencerOverlay = std::make_unique<SequencerOverlay> (*this);
    sequencerOverlay->setBounds (content.getLocalBounds());
    content.addAndMakeVisible (*sequencerOverlay);
    sequencerOverlay->toFront (false);

    const auto w = popup->getWidth(), h = popup->getHeight();
    const auto cw = content.getWidth(), ch = content.getHeight();
    // Centred on the anchor, then kept 10 units inside the content. In 1200 × 700, a 300 × 200
    // popup for an anchor at (1000, 300) sized 100 × 40 wants x 900 and gets 890; its y is 300 -
    // 200 - 5 = 95. With the anchor at y 150 there is no room above, so it goes below, at 195.
    const auto x = juce::jlimit (popupMargin, juce::jmax (cw - w - popupMargin, popupMargin), anchor.getCentreX() - w / 2);
    const auto above = anchor.getY() - h - popupGap;
    const auto y = above >= popupMargin ? above : anchor.getBottom() + popupGap;
    popup->setTopLeftPosition (x, juce::jlimit (popupMargin, juce::jmax (ch - h - popupMargin, popupMargin), y));
    content.addAndMakeVisible (*popup);
    popup->toFront (false);
}

void KorvaneAudioProcessorEditor::closeSequencerPopup()
{
    if (sequencerOverlay == nullptr)
        return;

    // Cleared first, so that a call arriving here again while the popups close returns at the
    // check above.
    sequencerOverlay.reset();
    scaleStrip->getStrip().closePopups();
    sequencerPopup.reset();

    if (activeTab == 0 && ! isPresetDrawerOpen())
        glBackground->reattachGL();
}

bool KorvaneAudioProcessorEditor::isPresetDrawerOpen() const
{
    // The null test lets resized() ask before the drawer exists.
    return presetDrawer != nullptr && presetDrawer->getOpenTarget() > 0.5f;
}

void KorvaneAudioProcessorEditor::HudCanvasOverlay::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    core::HudTheme::drawCornerBrackets (g, { 8, 8, juce::jmax (0, w - 16), juce::jmax (0, h - 16) }, core::HudTheme::textDim, 1.0f);

    auto& model = editor.processor.getModel();
    const auto centredLeft = juce::Justification::centredLeft, centredRight = juce::Justification::centredRight;
    g.setFont (core::HudTheme::hudFont (10.0f, false));
    g.setColour (core::HudTheme::text.withAlpha ((juce::uint8) 0x80));
    // The right-hand boxes end at w - 40, mirroring the left inset of 40.
    g.drawText (texts::grid(), 40, 16, 240, 14, centredLeft, false);
    g.drawText (texts::position (editor.processor.getEngine().songPositionBars()), w - 280, 16, 240, 14, centredRight, false);
    g.drawText (texts::plaxelCount ((int) model.getPlaxels().size()), w - 280, h - 24, 240, 14, centredRight, false);
    g.drawText (texts::scale (model.getScaleSequence().enabled), 40, h - 24, 240, 14, centredLeft, false);
}
