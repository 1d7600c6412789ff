#include "panels/PresetSlot.h"

#include "editor/HudTheme.h"

namespace core::ui
{
PresetSlot::PresetSlot (PresetManager&, Hooks slotHooks) : PlaceholderView ("PresetSlot"), hooks (std::move (slotHooks)) {}

PresetSlot::~PresetSlot() = default;

void PresetSlot::mouseDown (const juce::MouseEvent&)
{
    if (hooks.onOpenDrawer)
        hooks.onOpenDrawer();
}

void PresetSlot::paint (juce::Graphics& g)
{
    if (pillStyle)
    {
        g.setColour (HudTheme::text.withAlpha ((juce::uint8) 0x0F));
        g.fillRoundedRectangle (getLocalBounds().toFloat(), (float) getHeight() / 2.0f);
    }

    PlaceholderView::paint (g);
}
}
