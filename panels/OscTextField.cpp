/*
 * Sets up a single-line field and hangs one commit callback on both Return and focus loss.
 */
#include "panels/OscTextField.h"

#include "editor/HudTheme.h"

namespace core
{
void styleOscTextField (juce::TextEditor& field, float fontHeight, float outlineAlpha, const juce::String& text,
                        std::function<void()> commit)
{
    field.setMultiLine (false);
    field.setFont (HudTheme::hudFont (fontHeight, false));
    field.setColour (juce::TextEditor::backgroundColourId, HudTheme::ink);
    field.setColour (juce::TextEditor::textColourId, HudTheme::text);
    field.setColour (juce::TextEditor::outlineColourId, HudTheme::withAlpha (HudTheme::text, outlineAlpha));
    field.setColour (juce::TextEditor::focusedOutlineColourId, HudTheme::accent);
    // Comes after the font and text colour, which a TextEditor applies to text added later.
    field.setText (text, juce::dontSendNotification);
    // Copied here, then moved below; swapped, Return would get an emptied callback.
    field.onReturnKey = commit;
    field.onFocusLost = std::move (commit);
}
}
