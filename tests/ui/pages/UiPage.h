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

    /** A page that has this property shows its tooltips itself: the host adds no tooltip window. */
    static inline const juce::Identifier ownsTooltipWindow { "ownsTooltipWindow" };

    /** What a page may add to the host's script (--actions) and print for it (--report). */
    struct Scripted
    {
        virtual ~Scripted() = default;

        /** Carries out a script step that is no pointer action; false when the page has no such
            step. */
        virtual bool perform (const juce::String& verb, const juce::String& argument) = 0;

        /** The lines --report prints, once the script has run. */
        virtual juce::StringArray report() = 0;
    };
};
}
