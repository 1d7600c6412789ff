/*
 * Shows rail flyouts inside glBackground and hands owned popups to showPopupAt(). A flyout belongs
 * to its opener, so closing one here removes the backdrop and runs the stored callback, without
 * touching the flyout itself. A sequencer popup is owned by the editor instead.
 */
#include "editor/KorvaneAudioProcessorEditor.h"

#include "editor/KorvaneAudioProcessorEditorOverlays.h"
#include "visuals/OpenGLBackgroundComponent.h"

#include <utility>

namespace
{
constexpr int flyoutMargin = 4, flyoutGap = 6;
}

void KorvaneAudioProcessorEditor::showRailFlyout (juce::Component* flyout, juce::Rectangle<int> anchor,
                                                  std::function<void()> onClose)
{
    // Runs the previous flyout's callback before the new one is stored; a null flyout stops after
    // this, and its own onClose is dropped.
    closeRailFlyout();

    if (flyout == nullptr || glBackground == nullptr)
        return;

    flyoutOnClose = std::move (onClose);
    const auto local = glBackground->getLocalArea (&content, anchor);

    // Closed from the message loop, so that the backdrop is never deleted in its own handler.
    flyoutBackdrop = std::make_unique<RailFlyoutBackdrop>();
    flyoutBackdrop->onTap = [self = SafePointer<KorvaneAudioProcessorEditor> (this)]
    {
        // The editor may be gone when the message arrives; the SafePointer is then null.
        juce::MessageManager::callAsync ([self]
        {
            if (self != nullptr)
                self->closeRailFlyout();
        });
    };
    flyoutBackdrop->setBounds (glBackground->getLocalBounds());
    glBackground->addAndMakeVisible (*flyoutBackdrop);
    flyoutBackdrop->toFront (false);

    const auto w = flyout->getWidth(), h = flyout->getHeight();
    // The limits never fall below the margin, so a flyout larger than the canvas sits at 4 instead
    // of off its left or top edge.
    const auto maxX = juce::jmax (glBackground->getWidth() - w - flyoutMargin, flyoutMargin);
    const auto maxY = juce::jmax (glBackground->getHeight() - h - flyoutMargin, flyoutMargin);
    flyout->setTopLeftPosition (juce::jlimit (flyoutMargin, maxX, local.getX() - w - flyoutGap),
                                juce::jlimit (flyoutMargin, maxY, local.getY() + local.getHeight() / 2 - h / 2));
    glBackground->addAndMakeVisible (*flyout);
    flyout->toFront (false);

    if (flyout->isShowing())
        flyout->grabKeyboardFocus();
}

void KorvaneAudioProcessorEditor::closeRailFlyout()
{
    flyoutBackdrop.reset();

    // Moved out before it runs, so that it runs once.
    if (auto onClose = std::exchange (flyoutOnClose, nullptr))
        onClose();
}

void KorvaneAudioProcessorEditor::showSequencerPopup (std::unique_ptr<juce::Component> popup, juce::Component& anchor)
{
    if (popup == nullptr)
        return;

    // Measured first: the anchor may lie on the popup this one replaces.
    const auto area = content.getLocalArea (&anchor, anchor.getLocalBounds());
    // Deletes the popup held before; showPopupAt() only borrows the pointer.
    sequencerPopup = std::move (popup);
    showPopupAt (sequencerPopup.get(), area);
}
