/*
 * Edits one route through three text fields and a button, writing into the caller's record. The
 * constructor fills the controls from the route; after that, data flows the other way. Return or
 * focus loss runs commit, which reads the three fields together, stores them if a value differs,
 * puts the stored form back on screen and calls changed. The type button goes round commit: it
 * flips its flag and reports at once.
 */
#include "panels/OscRouteRow.h"

#include "editor/HudTheme.h"
#include "panels/OscTextField.h"

namespace core
{
namespace
{
constexpr int labelWidth = 90, typeWidth = 36, numberWidth = 46;
const juce::String numberCharacters { "0123456789.-" };
constexpr int maxNumberLength = 9;

// Blank text gives whenEmpty, while text without a digit, such as "-", parses as 0.
float readNumber (const juce::String& text, float whenEmpty)
{
    const auto trimmed = text.trim();
    return trimmed.isEmpty() ? whenEmpty : trimmed.getFloatValue();
}

juce::String typeText (bool isInt)
{
    return isInt ? "INT" : "FLT";
}
}

juce::String formatRouteNumber (float value)
{
    // Three decimals always write a point, which stops the zeros' removal: "10.000" keeps its ten.
    return juce::String (value, 3).trimCharactersAtEnd ("0").trimCharactersAtEnd (".");
}

OscRouteRow::OscRouteRow (const juce::String& rowLabel, osc::Route& routeToEdit) : label (rowLabel), route (routeToEdit)
{
    styleEditor (addressField, route.address, "(default /hx address)");
    styleEditor (minField, formatRouteNumber (route.min), "min");
    styleEditor (maxField, formatRouteNumber (route.max), "max");

    for (auto* field : { &minField, &maxField })
        field->setInputRestrictions (maxNumberLength, numberCharacters);

    typeButton.setButtonText (typeText (route.isInt));
    typeButton.setLookAndFeel (&look);
    typeButton.onClick = [this]
    {
        route.isInt = ! route.isInt;
        typeButton.setButtonText (typeText (route.isInt));
        changed();
    };

    for (auto* control : std::initializer_list<juce::Component*> { &addressField, &minField, &maxField, &typeButton })
        addAndMakeVisible (*control);
}

OscRouteRow::~OscRouteRow()
{
    // look is declared after typeButton and so is destroyed first; the button has to let go of it
    // before that.
    typeButton.setLookAndFeel (nullptr);
}

void OscRouteRow::styleEditor (juce::TextEditor& field, const juce::String& text, const juce::String& placeholder)
{
    styleOscTextField (field, 11.5f, 0.28f, text, [this] { commit(); });
    field.setTextToShowWhenEmpty (placeholder, HudTheme::withAlpha (HudTheme::text, 0.35f));
}

void OscRouteRow::commit()
{
    const auto address = addressField.getText().trim();
    const auto lo = readNumber (minField.getText(), 0.0f);
    const auto hi = readNumber (maxField.getText(), 1.0f);

    // A NaN never compares equal, so it counts as a change.
    if (address == route.address && lo == route.min && hi == route.max)
        return;

    route.address = address;
    route.min = lo;
    route.max = hi;
    // The fields then show what was stored: a typed "1.50" becomes "1.5", a blanked MAX becomes
    // "1".
    addressField.setText (address, juce::dontSendNotification);
    minField.setText (formatRouteNumber (lo), juce::dontSendNotification);
    maxField.setText (formatRouteNumber (hi), juce::dontSendNotification);
    // The label's brightness depends on whether the address is blank.
    repaint();
    changed();
}

void OscRouteRow::changed()
{
    if (onChange)
        onChange();
}

void OscRouteRow::paint (juce::Graphics& g)
{
    g.setColour (route.address.isNotEmpty() ? HudTheme::text : HudTheme::withAlpha (HudTheme::text, 0.65f));
    g.setFont (HudTheme::hudFont (10.5f, true));
    g.drawText (label, 0, 0, 86, getHeight(), juce::Justification::centredLeft, true);
}

void OscRouteRow::resized()
{
    auto area = getLocalBounds();
    area.removeFromLeft (juce::jmin (labelWidth, area.getWidth()));
    // Carves from the right edge inwards, so the address field gets the rest: a row 400 wide
    // leaves 310 after the label and 171 after the button, numbers and gaps.
    const auto take = [&area] (int width) { return area.removeFromRight (juce::jmin (width, area.getWidth())); };

    typeButton.setBounds (take (typeWidth));
    take (4);
    maxField.setBounds (take (numberWidth));
    take (3);
    minField.setBounds (take (numberWidth));
    take (4);
    addressField.setBounds (area);
}
}
