#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Korvane
{
/** A labelled pill with a value line on the rail; a tap opens its flyout or popup. Passive: the
    rail writes its texts and state. */
class RailChip : public juce::Component
{
public:
    explicit RailChip (juce::String label);
    ~RailChip() override;

    /** Run on mouse down. */
    std::function<void()> onTap;

    /** Each stores and repaints only when the value differs. */
    void setLabel (const juce::String& newLabel);
    void setValueText (const juce::String& newValue);
    void setActive (bool isActive);
    void setAccent (juce::Colour newAccent);

    const juce::String& getLabel() const noexcept { return label; }
    const juce::String& getValueText() const noexcept { return value; }
    bool isActive() const noexcept { return active; }
    juce::Colour getAccent() const noexcept { return accent; }

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    juce::String label, value;
    bool active = false;
    juce::Colour accent;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RailChip)
};
}
