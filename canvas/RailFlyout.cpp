/*
 * Frames one borrowed component with a panel and header, and turns a plain Escape into a dismiss
 * call. The content is attached on construction and detached on destruction, so it must outlive
 * the flyout.
 */
#include "canvas/RailFlyout.h"

#include "editor/HudTheme.h"

namespace Korvane
{
RailView::Flyout::Flyout (juce::String titleText, juce::Component& shownContent, juce::Colour accentColour,
                          int contentWidth, int contentHeight)
    : title (std::move (titleText)), content (shownContent), accent (accentColour)
{
    setWantsKeyboardFocus (true);
    addAndMakeVisible (content);
    // Runs resized() at once, so the content is added before it. A size of 200 × 100 gives a frame
    // of 200 × 134 and content of 184 × 100.
    setSize (contentWidth, contentHeight + headerAndMargin);
}

RailView::Flyout::~Flyout()
{
    removeChildComponent (&content);
}

void RailView::Flyout::resized()
{
    content.setBounds (8, 26, juce::jmax (getWidth() - 16, 0), juce::jmax (getHeight() - headerAndMargin, 0));
}

void RailView::Flyout::paint (juce::Graphics& g)
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    g.setColour (core::HudTheme::ink);
    g.fillRoundedRectangle (0.0f, 0.0f, w, h, 6.0f);
    g.setColour (accent.withAlpha ((juce::uint8) 0x99));
    g.drawRoundedRectangle (0.5f, 0.5f, w - 1.0f, h - 1.0f, 6.0f, 1.5f);
    core::HudTheme::drawSectionHeader (g, { 8, 6, juce::jmax (getWidth() - 16, 0), 16 }, title, {}, accent);
}

bool RailView::Flyout::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    if (key.getKeyCode() != juce::KeyPress::escapeKey || mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    if (onDismiss)
        onDismiss();

    // Escape counts as handled even when no hook is set, so it goes no further.
    return true;
}
}
