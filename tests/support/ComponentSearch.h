#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace plaxels::test
{
/** The first component of that type below the parent, depth first, or nullptr. */
template <typename Type>
Type* findIn (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<Type*> (child))
            return found;

        if (auto* deeper = findIn<Type> (*child))
            return deeper;
    }

    return nullptr;
}

/** The first component with that component ID below the parent, depth first, or nullptr. */
inline juce::Component* findWithId (juce::Component& parent, const juce::String& id)
{
    for (auto* child : parent.getChildren())
    {
        if (child->getComponentID() == id)
            return child;

        if (auto* deeper = findWithId (*child, id))
            return deeper;
    }

    return nullptr;
}

/** The first button below the parent, depth first, whose text is exactly that, or nullptr. */
inline juce::Button* findButtonWithText (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->getButtonText() == text)
            return button;

        if (auto* deeper = findButtonWithText (*child, text))
            return deeper;
    }

    return nullptr;
}
}
