#include "panels/PresetDrawer.h"

#include <cmath>

namespace core::ui
{
namespace
{
constexpr int maxWidth = 300;
constexpr double heightShare = 0.7;
}

PresetDrawer::PresetDrawer (PresetManager&, Hooks drawerHooks) : PlaceholderView ("PresetDrawer"), hooks (std::move (drawerHooks))
{
    setVisible (false);
}

PresetDrawer::~PresetDrawer() = default;

void PresetDrawer::setOpen (bool shouldBeOpen)
{
    if (shouldBeOpen == (openAmount > 0.5f) && shouldBeOpen == isVisible())
        return;

    record (juce::String ("setOpen ") + (shouldBeOpen ? "true" : "false"));
    openAmount = shouldBeOpen ? 1.0f : 0.0f;

    if (shouldBeOpen)
        placeInAnchor();

    setVisible (shouldBeOpen);

    if (hooks.onOpenChanged)
        hooks.onOpenChanged (shouldBeOpen);
}

void PresetDrawer::placeInAnchor()
{
    if (anchorArea.getWidth() <= 0 || anchorArea.getHeight() <= 0)
        return;

    const auto width = juce::jmin (anchorArea.getWidth(), maxWidth);
    // Nearest integer, ties to even.
    const auto height = juce::jmin ((int) std::nearbyint (anchorArea.getHeight() * heightShare), anchorArea.getHeight());
    setBounds (anchorArea.getX() + anchorArea.getWidth() / 2 - width / 2, anchorArea.getY(), width, height);
}
}
