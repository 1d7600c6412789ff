#pragma once

#include "processor/KorvaneAudioProcessor.h"
#include "sound/SoundTabView.h"
#include "support/ComponentSearch.h"
#include "support/MouseEvents.h"

#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

namespace plaxels::test
{
/** A processor and its SOUND tab at the size the editor gives it at 1200 × 700. */
struct SoundTabRig
{
    SoundTabRig() { open(); }

    /** A fresh tab on the same processor. */
    void open()
    {
        tab.reset();
        tab = std::make_unique<Korvane::SoundTabView> (processor);
        tab->setSize (1200, 648);
    }

    /** A child of the tab by its component ID. */
    template <typename Type = juce::Component>
    Type& child (const juce::String& id)
    {
        auto* found = dynamic_cast<Type*> (findWithId (*tab, id));

        if (found == nullptr)
            throw std::runtime_error (("no child " + id).toStdString());

        return *found;
    }

    /** A press on the chip of that slot in the strip with that ID; false when it shows none. */
    bool tapChip (const char* stripId, int slot)
    {
        auto& strip = child<Korvane::SlotStrip> (stripId);
        const auto chips = strip.chips();

        for (int i = 0; i < (int) chips.size(); ++i)
        {
            if (chips[(size_t) i].slot == slot)
            {
                strip.mouseDown (mouseEventAt (strip, strip.chipBounds (i).getCentre().toFloat()));
                return true;
            }
        }

        return false;
    }

    KorvaneAudioProcessor processor;
    Korvane::PatternModel& model = processor.getModel();
    std::unique_ptr<Korvane::SoundTabView> tab;
};
}
