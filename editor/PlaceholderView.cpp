/*
 * Paints a one-pixel frame with the class name and, below it, the status text.
 */
#include "editor/PlaceholderView.h"

#include "editor/HudTheme.h"

namespace core::ui
{
namespace
{
constexpr int lineHeight = 14;
constexpr int textInset = 6;
}

PlaceholderView::PlaceholderView (const juce::String& name, int line) : className (name), nameLine (line) {}

PlaceholderView::~PlaceholderView() = default;

void PlaceholderView::paint (juce::Graphics& g)
{
    g.setColour (HudTheme::textFaint);
    g.drawRect (getLocalBounds(), 1);

    const auto top = textInset + nameLine * 2 * lineHeight;
    const auto width = juce::jmax (0, getWidth() - 2 * textInset);
    g.setFont (HudTheme::hudFont (10.0f, false));
    g.setColour (HudTheme::textDim);
    g.drawText (className, textInset, top, width, lineHeight, juce::Justification::centredLeft, true);
    g.drawText (statusText(), textInset, top + lineHeight, width, lineHeight, juce::Justification::centredLeft, true);
}
}
