#pragma once

#include "editor/HudTheme.h"

#include <optional>
#include <vector>

namespace core::HudTheme
{
/** The base look of every view: chamfered buttons, HUD fonts, black menus and flat combo boxes.
    It must outlive every component that uses it. */
class LookAndFeel : public juce::LookAndFeel_V4
{
public:
    LookAndFeel();
    ~LookAndFeel() override;

    /** One line of a button's text and the box it is drawn in. */
    struct TextLine
    {
        juce::String text;
        juce::Rectangle<int> box;
        juce::Justification justification;
    };

    /** Where drawButtonText puts a button's text: one centred line, or, with twoLine and a first
        space at index 1 or later, the two parts above and below the middle. */
    struct TextLayout
    {
        juce::Font font;
        std::vector<TextLine> lines;
    };

    static TextLayout buttonTextLayout (const juce::String& buttonText, int width, int height, bool twoLine);

    /** The colour of the button's "hudButtonColour" property, when it has one. */
    static std::optional<juce::Colour> buttonColourOf (const juce::Component& button);

    void drawButtonBackground (juce::Graphics&, juce::Button&, const juce::Colour& backgroundColour,
                               bool shouldDrawButtonAsHighlighted, bool shouldDrawButtonAsDown) override;
    juce::Font getTextButtonFont (juce::TextButton&, int buttonHeight) override;
    void drawButtonText (juce::Graphics&, juce::TextButton&, bool shouldDrawButtonAsHighlighted,
                         bool shouldDrawButtonAsDown) override;

    juce::Font getAlertWindowTitleFont() override;
    juce::Font getAlertWindowMessageFont() override;
    juce::Font getAlertWindowFont() override;

    void drawPopupMenuBackground (juce::Graphics&, int width, int height) override;
    juce::Font getPopupMenuFont() override;
    /** With in-window dialogs enabled, a menu without a parent of its own opens inside its target's
        top-level component, so that it stays within the plug-in's window. */
    juce::Component* getParentComponentForMenuOptions (const juce::PopupMenu::Options&) override;

    void drawComboBox (juce::Graphics&, int width, int height, bool isButtonDown, int buttonX, int buttonY,
                       int buttonW, int buttonH, juce::ComboBox&) override;
    juce::Font getComboBoxFont (juce::ComboBox&) override;
    void positionComboBoxText (juce::ComboBox&, juce::Label&) override;

    juce::Font getTabButtonFont (juce::TabBarButton&, float height) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LookAndFeel)
};
}
