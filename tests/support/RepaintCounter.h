#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace plaxels::test
{
/** Counts a component's repaint requests: JUCE hands each one to the component's cached image.
    A visible component without a window counts too. Install it with setCachedComponentImage
    (which repaints once) and paint through the component's own paint while it is installed. */
struct RepaintCounter : juce::CachedComponentImage
{
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++count; ++whole; return false; }
    bool invalidate (const juce::Rectangle<int>& area) override { ++count; areas.push_back (area); return false; }
    void releaseResources() override {}

    int count = 0;
    /** Requests for the whole component, and the areas of the others in order. */
    int whole = 0;
    std::vector<juce::Rectangle<int>> areas;
};

/** Installs a counter on the component, which then owns it, with its count at 0. */
inline RepaintCounter& countRepaints (juce::Component& component)
{
    auto* counter = new RepaintCounter;
    component.setCachedComponentImage (counter);
    counter->count = counter->whole = 0; // installing it repaints
    return *counter;
}
}
