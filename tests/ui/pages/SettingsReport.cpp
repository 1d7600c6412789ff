/*
 * Turns the visible settings controls and menu items into text lines by walking the component
 * tree. Each control's bounds are converted to the window's coordinates, and the walk goes on into
 * its children, so nesting depth does not matter. An open menu is looked for separately among the
 * window's own children.
 */
#include "pages/SettingsReport.h"

#include <typeinfo>

namespace plaxels::ui
{
namespace
{
void addBounds (const juce::String& key, juce::Component& window, juce::Component& c, juce::StringArray& lines)
{
    const auto r = window.getLocalArea (&c, c.getLocalBounds());
    lines.add (key + " " + juce::String (r.getX()) + " " + juce::String (r.getY()) + " " + juce::String (r.getWidth()) + " "
               + juce::String (r.getHeight()));
}

void describeControls (juce::Component& window, juce::Component& parent, juce::StringArray& lines)
{
    for (auto* child : parent.getChildren())
    {
        // Skipping a hidden component skips its whole subtree, so the controls of a tab page that
        // is not showing are left out.
        if (! child->isShowing())
            continue;

        // An ID takes precedence: a tab or Close button that has one is reported under that ID and
        // not by its special name.
        if (child->getComponentID().isNotEmpty())
        {
            addBounds ("settingsControl " + child->getComponentID(), window, *child, lines);

            if (auto* box = dynamic_cast<juce::ComboBox*> (child))
                lines.add ("settingsText " + child->getComponentID() + " " + box->getText());
            else if (auto* slider = dynamic_cast<juce::Slider*> (child))
                lines.add ("settingsText " + child->getComponentID() + " " + slider->getTextFromValue (slider->getValue()));
            else if (auto* toggle = dynamic_cast<juce::ToggleButton*> (child))
                lines.add ("settingsText " + child->getComponentID() + (toggle->getToggleState() ? " on" : " off"));
        }
        else if (auto* tab = dynamic_cast<juce::TabBarButton*> (child))
            addBounds ("settingsControl tab:" + tab->getButtonText(), window, *tab, lines);
        else if (auto* button = dynamic_cast<juce::TextButton*> (child); button != nullptr && button->getButtonText() == "Close")
            addBounds ("settingsControl close", window, *button, lines);

        describeControls (window, *child, lines);
    }
}
}

// A null dialog leaves out the control lines, but menus are still reported. The menu window is
// recognised by its type name, and each item's number is its index among that window's children.
void reportSettings (juce::Component& window, juce::Component* dialog, juce::StringArray& lines)
{
    if (dialog != nullptr)
        describeControls (window, *dialog, lines);

    // Inside the window a menu is one of its children; its items are the menu window's children.
    for (auto* child : window.getChildren())
        if (juce::String (typeid (*child).name()).contains ("MenuWindow") && child->isShowing())
            for (int i = 0; i < child->getNumChildComponents(); ++i)
                addBounds ("menuItem " + juce::String (i), window, *child->getChildComponent (i), lines);
}
}
