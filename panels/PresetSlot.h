#pragma once

#include "editor/PlaceholderView.h"

#include <functional>

namespace core
{
class PresetManager;
}

namespace core::ui
{
/** Stand-in for the preset stepper of the top bar. */
class PresetSlot : public PlaceholderView
{
public:
    struct Hooks
    {
        /** A tap on the slot's centre. */
        std::function<void()> onOpenDrawer;
        /** After an arrow step changed the preset. */
        std::function<void()> onStepped;
    };

    PresetSlot (PresetManager& manager, Hooks hooks);
    ~PresetSlot() override;

    /** On: painted as a rounded pill; off: a chamfered panel. The owner repaints after a change. */
    bool pillStyle = false;

    void mouseDown (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

    /** The hooks it was built with, so that a test can play the real view's part. */
    const Hooks& getHooks() const noexcept { return hooks; }

private:
    Hooks hooks;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetSlot)
};
}
