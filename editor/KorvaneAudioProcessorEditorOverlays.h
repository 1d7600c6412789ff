#pragma once

#include "editor/KorvaneAudioProcessorEditor.h"

// The editor's nested components, shared by its source files.

/** Dims the whole content while a popup of the rail or the scale strip is open; a press on it,
    outside the popup, closes the popup. */
class KorvaneAudioProcessorEditor::SequencerOverlay : public juce::Component
{
public:
    static constexpr juce::uint32 dimColour = 0x40000000;

    explicit SequencerOverlay (KorvaneAudioProcessorEditor& owner) : editor (owner) {}

    void paint (juce::Graphics& g) override { g.fillAll (juce::Colour (dimColour)); }
    void mouseDown (const juce::MouseEvent&) override { editor.closeSequencerPopup(); }

private:
    KorvaneAudioProcessorEditor& editor;
};

/** The software HUD over the canvas, shown only while the GPU does not draw the plane: corner
    brackets and the four status lines. */
class KorvaneAudioProcessorEditor::HudCanvasOverlay : public juce::Component
{
public:
    explicit HudCanvasOverlay (KorvaneAudioProcessorEditor& owner) : editor (owner)
    {
        setInterceptsMouseClicks (false, false);
        setOpaque (false);
    }

    void paint (juce::Graphics&) override;

private:
    KorvaneAudioProcessorEditor& editor;
};

/** The invisible backdrop under an open rail flyout: a press anywhere on it runs the tap hook. */
class KorvaneAudioProcessorEditor::RailFlyoutBackdrop : public juce::Component
{
public:
    RailFlyoutBackdrop()
    {
        setOpaque (false);
        setWantsKeyboardFocus (false);
    }

    std::function<void()> onTap;

    void mouseDown (const juce::MouseEvent&) override
    {
        if (onTap)
            onTap();
    }
};
