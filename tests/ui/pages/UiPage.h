#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace plaxels::ui
{
/** The pages the UI test host can show, by name. A page lives in a file of its own and
    registers itself there with one static Registration. */
struct UiPage
{
    using Factory = std::function<std::unique_ptr<juce::Component>()>;

    struct Registration
    {
        Registration (const char* name, Factory factory);
    };

    /** A new page of that name, or null when there is none. */
    static std::unique_ptr<juce::Component> create (const juce::String& name);
    static juce::StringArray names();
};
}
