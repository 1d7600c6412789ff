#pragma once

#include <juce_gui_extra/juce_gui_extra.h>

#include <functional>
#include <memory>

namespace Korvane
{
/** A colour swatch of the visual settings page: a press opens a colour selector in a call-out
    box, and every colour the selector reports (made opaque) becomes the swatch's and goes to
    onColourChanged. Message thread only. */
class ColorSwatchButton : public juce::Component,
                          public juce::ChangeListener
{
public:
    ColorSwatchButton();
    /** Stops listening to an open selector and dismisses its box, so that nothing reports to
        the swatch once it is gone. */
    ~ColorSwatchButton() override;

    /** Stores the colour and repaints, without calling onColourChanged. */
    void setColour (juce::Colour newColour);
    using juce::Component::setColour;
    juce::Colour getColour() const noexcept { return colour; }

    /** The selector of the open call-out box, while it is there. */
    juce::ColourSelector* getOpenSelector() const noexcept { return selector.getComponent(); }
    juce::CallOutBox* getOpenCallOut() const noexcept { return callOut.getComponent(); }

    /** Called with each colour the selector reports; may be empty. */
    std::function<void (juce::Colour)> onColourChanged;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

private:
    void detachFromSelector();

    juce::Colour colour { 0xFFFFFFFF };
    juce::Component::SafePointer<juce::ColourSelector> selector;
    juce::Component::SafePointer<juce::CallOutBox> callOut;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ColorSwatchButton)
};

/** Shows the content in a modal call-out box pointing at the anchor and dismissed by a click
    outside it; the box owns the content. With in-window dialogs enabled the box is a child of
    the anchor's top-level component, otherwise a window of its own on the desktop. */
juce::CallOutBox& showColourCallOut (std::unique_ptr<juce::Component> content, juce::Component& anchor);
}
