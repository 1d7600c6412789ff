#pragma once

#include "editor/PlaceholderView.h"

#include <functional>

namespace core
{
class PresetManager;
}

namespace core::ui
{
/** Stand-in for the preset drawer under the preset slot: it opens and closes at once, without
    its animation, and places itself in the area its owner grants. */
class PresetDrawer : public PlaceholderView
{
public:
    struct Hooks
    {
        /** A preset was loaded from the drawer. */
        std::function<void()> onPresetChanged;
        /** True when the drawer starts to open, false when it has closed. */
        std::function<void (bool open)> onOpenChanged;
        std::function<void (const juce::String& oldName, const juce::String& newName)> onPresetRenamed;
    };

    PresetDrawer (PresetManager& manager, Hooks hooks);
    ~PresetDrawer() override;

    /** Opens (placed, shown, then onOpenChanged (true)) or closes (hidden, then
        onOpenChanged (false)). */
    void setOpen (bool shouldBeOpen);
    /** 0 hidden .. 1 fully open; the owner counts the drawer as open above 0.5. */
    float getOpenAmount() const noexcept { return openAmount; }

    /** The area the owner grants, in the parent's coordinates. */
    juce::Rectangle<int> anchorArea;
    /** The control that toggles the drawer; a press on it does not close the drawer. */
    juce::Rectangle<int> anchorTriggerBounds;
    /** Width min (area width, 300) centred in the area, top at its top, height 0.7 of it. */
    void placeInAnchor();

    /** The hooks it was built with, so that a test can play the real view's part. */
    const Hooks& getHooks() const noexcept { return hooks; }

private:
    Hooks hooks;
    float openAmount = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetDrawer)
};
}
