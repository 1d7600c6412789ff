#pragma once

#include "editor/PillLookAndFeel.h"
#include "processor/document/SkyParameters.h"
#include "support/MouseEvents.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace plaxels::test
{
/** A voice tile of the SOUND tab at a size, editing one voice that its hooks keep, as the tab
    keeps the slot's voice in the document; pointer events go straight to its handlers. */
template <typename Tile>
struct TileFixture
{
    TileFixture (int width, int height)
    {
        tile.source = [this]() -> const Korvane::SkyParameters& { return voice; };
        tile.onChange = [this] (const Korvane::SkyParameters& edited)
        {
            voice = edited;
            ++changes;
        };
        tile.setSize (width, height);
    }

    void press (juce::Point<float> p) { tile.mouseDown (mouseEventAt (tile, p)); }
    void drag (juce::Point<float> p) { tile.mouseDrag (mouseEventAt (tile, p)); }
    void release (juce::Point<float> p) { tile.mouseUp (mouseEventAt (tile, p)); }

    void click (juce::Point<float> p)
    {
        press (p);
        release (p);
    }

    /** The texts of the lit shape buttons. */
    juce::StringArray lit()
    {
        juce::StringArray names;

        for (int i = 0; i < Tile::numShapes; ++i)
            if (tile.getShapeButton (i).getToggleState())
                names.add (tile.getShapeButton (i).getButtonText());

        return names;
    }

    /** The tile's own painting into a transparent image of its size. */
    juce::Image paintTile()
    {
        juce::Image image (juce::Image::ARGB, tile.getWidth(), tile.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        tile.paint (g);
        return image;
    }

    core::ui::PillLookAndFeel lookAndFeel;
    Tile tile { lookAndFeel };
    Korvane::SkyParameters voice;
    int changes = 0;
};
}
