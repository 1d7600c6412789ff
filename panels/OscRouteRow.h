#pragma once

#include "editor/HudLookAndFeel.h"
#include "engine/output/OscRoute.h"

#include <functional>

namespace core
{
/** One line of the OSC page's address map: the label of the value it routes, the address
    template, MIN, MAX and a FLT/INT switch, editing one route in place. A blank address leaves
    the output on its own address. The fields commit on Return or focus loss, and only a value
    that changed reaches onChange. Message thread only. */
class OscRouteRow : public juce::Component
{
public:
    /** Edits route, which must outlive the row. */
    OscRouteRow (const juce::String& label, osc::Route& route);
    ~OscRouteRow() override;

    /** Called after the route changed; may be empty. */
    std::function<void()> onChange;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void commit();
    void styleEditor (juce::TextEditor& field, const juce::String& text, const juce::String& placeholder);
    void changed();

    juce::String label;
    osc::Route& route;
    juce::TextEditor addressField, minField, maxField;
    juce::TextButton typeButton;
    HudTheme::LookAndFeel look;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscRouteRow)
};

/** A MIN or MAX value as the row shows it: three decimals at most, without trailing zeros or
    point ("0.5", "-0.25", "10", "0"). */
juce::String formatRouteNumber (float value);
}
