#pragma once

#include "editor/DotPad.h"
#include "support/RepaintCounter.h"

#include <string>
#include <vector>

namespace plaxels::test
{
/** A visible pad of a given size whose hooks write what they are told into one list, in order. */
struct DotPadFixture
{
    explicit DotPadFixture (int width = 300, int height = 200)
    {
        pad.setSize (width, height);
        pad.setVisible (true);
        pad.onDotGrabbed = [this] (int dot, bool down)
        {
            events.push_back ((down ? "grab " : "release ") + std::to_string (dot));
        };
        pad.onDotMoved = [this] (int dot, float x, float y)
        {
            events.push_back ("move " + std::to_string (dot) + " " + juce::String (x, 4).toStdString() + " "
                              + juce::String (y, 4).toStdString());
        };
    }

    /** Replaces the pad's cached image with a counter, which the pad then owns. Painting through
        paintEntireComponent draws nothing while it is installed. */
    RepaintCounter& countRepaints() { return plaxels::test::countRepaints (pad); }

    /** The pad's own painting into a transparent image of its size. */
    juce::Image paintPad()
    {
        juce::Image image (juce::Image::ARGB, pad.getWidth(), pad.getHeight(), true, juce::SoftwareImageType());
        juce::Graphics g (image);
        pad.paint (g);
        return image;
    }

    /** The point of the dot's move area at the value (x, y). */
    juce::Point<float> pointAt (int dot, float x, float y) const
    {
        const auto area = pad.dotArea (dot);
        return { area.getX() + area.getWidth() * x, area.getBottom() - area.getHeight() * y };
    }

    std::vector<std::string> takeEvents() { return std::exchange (events, {}); }

    core::ui::DotPad pad;
    std::vector<std::string> events;
};
}
