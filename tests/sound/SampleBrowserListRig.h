#pragma once

#include "sound/SampleBrowserFixtures.h"
#include "sound/SampleBrowserList.h"
#include "support/MouseEvents.h"

#include <memory>
#include <vector>

namespace plaxels::test
{
/** A list of rows 30 high in 300 × 400 (rows from y 18), bound to a browser state, the basic
    formats and a preview player of its own, recording its picks. Pointer events go straight to
    the list's handlers, with times the test gives. */
struct ListRig
{
    static constexpr int rowHeight = 30;

    explicit ListRig (const juce::File& root = {}, const juce::String& remembered = {}, bool withPreview = true)
        : previewGiven (withPreview)
    {
        formats.registerBasicFormats();
        state.root = root;
        state.slotFolders[0] = remembered;
        open();
    }

    /** A new list on the same state, as the kit browser opens one. */
    void open()
    {
        core::ui::SampleBrowserList::Style style;
        style.rowHeight = rowHeight;
        list = std::make_unique<core::ui::SampleBrowserList> (state, formats, previewGiven ? &preview : nullptr, 0, style);
        list->setBounds (0, 0, 300, 400);
        list->onPick = [this] (const juce::File& f) { picks.push_back (f); };
    }

    /** Waits for the outstanding scan's listing. */
    bool settle() { return pumpMessagesUntil ([this] { return ! list->isScanning(); }); }

    juce::Point<float> nameOf (int row) const { return { 200.0f, list->rowBounds (row).getCentreY() }; }
    juce::Point<float> playZoneOf (int row) const { return list->playZone (row).getCentre(); }

    void down (juce::Point<float> p) { list->mouseDown (event (p)); }
    void moveTo (juce::Point<float> p, int afterMs = 10) { nowMs += afterMs; list->mouseDrag (event (p)); }
    void up (juce::Point<float> p) { list->mouseUp (event (p)); }

    void tap (juce::Point<float> p)
    {
        down (p);
        up (p);
    }

    /** A tap on a row that then waits for the listing it asked for. */
    bool enter (int row)
    {
        tap (nameOf (row));
        return settle();
    }

    juce::MouseEvent event (juce::Point<float> p) const
    {
        return mouseEventAt (*list, p, juce::Time (nowMs));
    }

    juce::StringArray names() const { return itemNames (list->getItems()); }

    /** Renders blocks of 512 at 44.1 kHz until the audition ends or limit samples have passed;
        channel 0. */
    std::vector<float> render (int limit)
    {
        std::vector<float> out;
        juce::AudioBuffer<float> block (2, 512);

        while ((int) out.size() < limit && preview.isPlaying())
        {
            block.clear();
            preview.render (block, 512);
            out.insert (out.end(), block.getReadPointer (0), block.getReadPointer (0) + 512);
        }

        return out;
    }

    Korvane::SampleBrowserState state { "Korvane" };
    juce::AudioFormatManager formats;
    Korvane::PreviewPlayer preview;
    const bool previewGiven;
    juce::int64 nowMs = 1000000;
    std::vector<juce::File> picks;
    std::unique_ptr<core::ui::SampleBrowserList> list;
};
}
