#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace Korvane
{
class PatternModel;

/** A holder in the editor's content that keeps a mode 0..3 and a list of listeners. It has no
    children, draws nothing, and none of its operations notifies the listeners. */
class ControlButtons : public juce::Component
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void controlButtonsChanged (bool) = 0;
    };

    explicit ControlButtons (PatternModel& model);
    ~ControlButtons() override;

    /** Appends the listener (null is ignored; the same listener may be added twice). */
    void addListener (Listener* listener);
    /** Removes every entry equal to the listener; the others keep their order. */
    void removeListener (Listener* listener);
    const std::vector<Listener*>& getListeners() const noexcept { return listeners; }

    /** Stores a mode 0..3; any other value is ignored. */
    void setMode (int newMode);
    int getMode() const noexcept { return mode; }

    void paint (juce::Graphics&) override {}
    void resized() override {}

private:
    // Given by the owner and kept; the holder reads nothing of it.
    PatternModel& model;
    int mode = 0;
    std::vector<Listener*> listeners;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ControlButtons)
};
}
