/*
 * Draws buttons, menus and combo boxes in the HUD style. The constructor fills a table of default
 * colours, which the combo box code reads back through the component, while buttons take their
 * colour, glyph and two-line layout from properties that a view attaches to them. JUCE paints a
 * button's background first and its text second; both steps read the colour property afresh, so
 * they agree and nothing has to be kept in step here. All text uses hudFont, so the font faces
 * should be loaded before the first paint.
 */
#include "editor/HudLookAndFeel.h"

#include "editor/HudDialog.h"

namespace core::HudTheme
{
LookAndFeel::LookAndFeel()
{
    const auto transparent = juce::Colour (0x00000000);

    // These are defaults: findColour asks the component first, so a colour set on a single
    // component wins over its entry here.
    const std::pair<int, juce::Colour> table[] = {
        { juce::TextButton::buttonColourId, transparent },
        { juce::TextButton::buttonOnColourId, accentGlow },
        { juce::TextButton::textColourOffId, text },
        { juce::TextButton::textColourOnId, accent },
        { juce::PopupMenu::backgroundColourId, ink },
        { juce::PopupMenu::textColourId, text },
        { juce::PopupMenu::highlightedBackgroundColourId, accentGlow },
        { juce::PopupMenu::highlightedTextColourId, accent },
        { juce::ComboBox::backgroundColourId, transparent },
        { juce::ComboBox::textColourId, text },
        { juce::ComboBox::outlineColourId, textFaint },
        { juce::ComboBox::arrowColourId, textDim },
        { juce::ComboBox::buttonColourId, transparent },
        { juce::ComboBox::focusedOutlineColourId, accent },
        { juce::ToggleButton::textColourId, text },
        { juce::ToggleButton::tickColourId, accent },
        { juce::ToggleButton::tickDisabledColourId, text.withAlpha ((juce::uint8) 0x80) },
        { juce::Label::textColourId, text },
        { juce::TextEditor::backgroundColourId, transparent },
        { juce::TextEditor::textColourId, text },
        { juce::TextEditor::outlineColourId, textFaint },
        { juce::TextEditor::focusedOutlineColourId, accent },
        { juce::TextEditor::highlightColourId, accentGlow },
        { juce::CaretComponent::caretColourId, accent },
        { juce::HyperlinkButton::textColourId, accent },
        { juce::TabbedButtonBar::tabTextColourId, text.withAlpha ((juce::uint8) 0xA6) },
        { juce::TabbedButtonBar::frontTextColourId, accent },
    };

    for (const auto& [id, colour] : table)
        setColour (id, colour);
}

LookAndFeel::~LookAndFeel() = default;

std::optional<juce::Colour> LookAndFeel::buttonColourOf (const juce::Component& button)
{
    // The value is a 32-bit ARGB number. With full alpha it exceeds the signed 32-bit range, so it
    // is read as 64 bits and then narrowed, which also restores the right bits from a negative
    // int.
    if (const auto* value = button.getProperties().getVarPointer (property::buttonColour))
        return juce::Colour ((juce::uint32) (juce::int64) *value);

    return std::nullopt;
}

// The toggle state outranks pressing and hovering. Hovering changes only the outline, and pressing
// an untoggled button changes only the fill. The background colour JUCE passes in is ignored, so a
// button is recoloured through its property.
void LookAndFeel::drawButtonBackground (juce::Graphics& g, juce::Button& button, const juce::Colour&,
                                        bool highlighted, bool down)
{
    // Half a pixel of inset centres the 1-pixel outline on the edge pixels: a width of 100 spans
    // 0.5 to 99.5. The lower limit stops a button of zero size from giving a negative rectangle.
    const auto area = juce::Rectangle<float> (0.5f, 0.5f, juce::jmax (0.0f, (float) button.getWidth() - 1.0f),
                                              juce::jmax (0.0f, (float) button.getHeight() - 1.0f));
    const auto on = button.getToggleState();
    juce::Colour fill, stroke;

    if (const auto c = buttonColourOf (button))
    {
        fill = on ? withAlpha (*c, 0.45f) : (down ? withAlpha (*c, 0.18f) : juce::Colour());
        stroke = on ? *c : withAlpha (*c, highlighted ? 0.55f : 0.40f);
    }
    else
    {
        fill = (on || down) ? accentGlow : juce::Colour();
        stroke = on ? accent : (highlighted ? textDim : textFaint);
    }

    drawChamferedPanel (g, area, fill, stroke, 7.0f, 1.0f);
}

juce::Font LookAndFeel::getTextButtonFont (juce::TextButton&, int)
{
    return hudFont (11.0f, true);
}

// Static and free of drawing, so the layout can be computed without a Graphics or a button.
LookAndFeel::TextLayout LookAndFeel::buttonTextLayout (const juce::String& buttonText, int width, int height,
                                                        bool twoLine)
{
    const auto space = buttonText.indexOfChar (' ');

    // No space gives -1 and a leading space gives 0; both would leave the upper line empty, so
    // they take the single-line layout.
    if (twoLine && space >= 1)
    {
        // For "LOOP ALL" at height 25 the split falls at index 4, the font height is 9, and the
        // boxes are 12 and 13 high, the lower one taking the odd pixel. Below a height of about 17
        // the font stays at 6, and above about 26 at 9.5. Further spaces stay in the lower line.
        const auto top = height / 2;
        return { hudFont (juce::jlimit (6.0f, 9.5f, 0.36f * (float) height), true),
                 { { buttonText.substring (0, space), { 0, 0, width, top }, juce::Justification::centredBottom },
                   { buttonText.substring (space + 1), { 0, top, width, height - top }, juce::Justification::centredTop } } };
    }

    return { hudFont (11.0f, true), { { buttonText, { 0, 0, width, height }, juce::Justification::centred } } };
}

void LookAndFeel::drawButtonText (juce::Graphics& g, juce::TextButton& button, bool, bool)
{
    const auto on = button.getToggleState();
    const auto c = buttonColourOf (button);
    // A button with its own colour shows plain text when on, because its fill already carries that
    // colour, and its colour at about half alpha when off. Other buttons switch from text to
    // accent.
    g.setColour (c ? (on ? text : c->withAlpha ((juce::uint8) 0x80)) : (on ? accent : text));

    const auto cx = (float) button.getWidth() / 2.0f, cy = (float) button.getHeight() / 2.0f;
    // A button without this property gives a string that matches neither glyph and falls through
    // to the text. A glyph replaces the button's text entirely.
    const auto glyph = button.getProperties()[property::buttonGlyph].toString();

    if (glyph == "stop")
    {
        g.fillRect (juce::Rectangle<float> (cx - 5.0f, cy - 5.0f, 10.0f, 10.0f));
        return;
    }

    if (glyph == "play")
    {
        juce::Path triangle;
        triangle.addTriangle (cx - 4.5f, cy - 5.5f, cx + 5.5f, cy, cx - 4.5f, cy + 5.5f);
        g.fillPath (triangle);
        return;
    }

    // Only the presence of the two-line property counts; a value of false still selects two lines,
    // so it must be removed to go back to one.
    const auto layout = buttonTextLayout (button.getButtonText(), button.getWidth(), button.getHeight(),
                                          button.getProperties().contains (property::buttonTwoLine));
    g.setFont (layout.font);

    // The last argument turns ellipses off: text too wide for its box is not shortened with dots.
    for (const auto& line : layout.lines)
        g.drawText (line.text, line.box, line.justification, false);
}

juce::Font LookAndFeel::getAlertWindowTitleFont()   { return hudFont (22.0f, true); }
juce::Font LookAndFeel::getAlertWindowMessageFont() { return hudFont (17.0f, false); }
juce::Font LookAndFeel::getAlertWindowFont()        { return hudFont (15.0f, false); }

void LookAndFeel::drawPopupMenuBackground (juce::Graphics& g, int width, int height)
{
    g.fillAll (ink);
    g.setColour (textFaint);
    g.drawRect (0, 0, width, height, 1);
}

juce::Font LookAndFeel::getPopupMenuFont()
{
    return hudFont (12.0f, false);
}

juce::Component* LookAndFeel::getParentComponentForMenuOptions (const juce::PopupMenu::Options& options)
{
    // A parent chosen by the caller always wins. Without a target there is no window to derive, so
    // the null parent is returned and the menu opens on the desktop.
    if (options.getParentComponent() == nullptr && ui::inWindowDialogsEnabled())
        if (auto* target = options.getTargetComponent())
            return target->getTopLevelComponent();

    return options.getParentComponent();
}

void LookAndFeel::drawComboBox (juce::Graphics& g, int width, int height, bool, int, int, int, int,
                                juce::ComboBox& box)
{
    const auto area = juce::Rectangle<float> (0.5f, 0.5f, (float) width - 1.0f, (float) height - 1.0f);
    g.setColour (box.findColour (juce::ComboBox::backgroundColourId));
    g.fillRect (area);

    juce::Path outline;
    outline.addRectangle (area);
    // The argument true also counts focus in a child, so the outline stays lit while the box's
    // text editor has the focus.
    g.setColour (box.findColour (box.hasKeyboardFocus (true) ? juce::ComboBox::focusedOutlineColourId
                                                             : juce::ComboBox::outlineColourId));
    g.strokePath (outline, juce::PathStrokeType (1.0f));

    const auto w = (float) width, mid = (float) height / 2.0f;
    juce::Path arrow;
    // The arrow points down and lies 4 to 12 pixels from the right edge: 88 to 96 in a box 100
    // wide. positionComboBoxText leaves room for it, so the two must change together.
    arrow.addTriangle (w - 12.0f, mid - 1.0f, w - 4.0f, mid - 1.0f, w - 8.0f, mid + 3.0f);
    g.setColour (box.findColour (juce::ComboBox::arrowColourId));
    g.fillPath (arrow);
}

juce::Font LookAndFeel::getComboBoxFont (juce::ComboBox&)
{
    // positionComboBoxText sets the same font on the label; keep both sizes equal.
    return hudFont (11.5f, false);
}

void LookAndFeel::positionComboBoxText (juce::ComboBox& box, juce::Label& label)
{
    // In a box 100 wide the text runs from 8 to 84, which leaves 4 pixels before the arrow.
    label.setBounds (8, 0, box.getWidth() - 24, box.getHeight());
    label.setFont (hudFont (11.5f, false));
    // Set on the label itself, so that the box's text colour takes precedence over the general
    // label colour.
    label.setColour (juce::Label::textColourId, box.findColour (juce::ComboBox::textColourId));
    label.setJustificationType (juce::Justification::centredLeft);
}

juce::Font LookAndFeel::getTabButtonFont (juce::TabBarButton&, float)
{
    return hudFont (11.5f, true);
}
}
