#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace core
{
/** One preset in memory: its name and its parsed preset element. */
struct PresetEntry
{
    juce::String name;
    std::unique_ptr<juce::XmlElement> xml;
    /** True while <name>.xml holds this element: the next synchronisation need not write it. */
    bool stored = false;
};
}
