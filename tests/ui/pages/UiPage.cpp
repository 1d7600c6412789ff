/*
 * Keeps the pages' factories in one map by name, which Registration fills and create() and names()
 * read; a second registration under the same name replaces the first.
 */
#include "pages/UiPage.h"

#include <map>

namespace plaxels::ui
{
namespace
{
std::map<juce::String, UiPage::Factory>& registry()
{
    // Built on first use, so Registrations in other files can run in whatever order static
    // initialisation takes.
    static std::map<juce::String, UiPage::Factory> pages;
    return pages;
}
}

UiPage::Registration::Registration (const char* name, Factory factory)
{
    registry()[name] = std::move (factory);
}

std::unique_ptr<juce::Component> UiPage::create (const juce::String& name)
{
    const auto page = registry().find (name);
    return page != registry().end() ? page->second() : nullptr;
}

juce::StringArray UiPage::names()
{
    juce::StringArray result;

    for (const auto& page : registry())
        result.add (page.first);

    return result;
}
}
