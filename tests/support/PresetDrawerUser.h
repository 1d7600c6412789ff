#pragma once

#include "panels/PresetDrawer.h"
#include "support/MouseEvents.h"

#include <stdexcept>

namespace plaxels::test
{
/** Plays a user's part on a preset drawer that is not on the screen: the pointer's events at
    points of the drawer, as JUCE hands them over (a move before each press), and keys into the
    focused field. Its clock is the drawer's, stepped by hand. */
class PresetDrawerUser
{
public:
    explicit PresetDrawerUser (core::ui::PresetDrawer& d) : drawer (d)
    {
        drawer.clock = [this] { return nowMs; };
    }

    void hover (juce::Point<int> p) { drawer.mouseMove (at (p)); }
    void press (juce::Point<int> p) { hover (p); drawer.mouseDown (at (p)); }
    void drag (juce::Point<int> p) { drawer.mouseDrag (at (p)); }
    void release (juce::Point<int> p) { drawer.mouseUp (at (p)); }
    void tap (juce::Point<int> p) { press (p); release (p); }

    /** Types into a field as the keyboard does, then lets its notices arrive. */
    void type (juce::TextEditor& field, const juce::String& text)
    {
        for (auto c : text)
            field.keyPressed (juce::KeyPress ((int) c, {}, c));

        deliverNotices();
    }

    void key (juce::TextEditor& field, int keyCode)
    {
        field.keyPressed (juce::KeyPress (keyCode));
        deliverNotices();
    }

    /** The text fields tell of changes, Return and Escape through posted messages. */
    static void deliverNotices()
    {
        auto delivered = std::make_shared<bool> (false);
        juce::MessageManager::callAsync ([delivered] { *delivered = true; });
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;

        while (! *delivered)
        {
            if (juce::Time::getMillisecondCounter() > deadline)
                throw std::runtime_error ("posted messages never arrived");

            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
        }
    }

    /** Runs the drawer's timer until its animation, fling and auto-scroll rest. */
    void settle()
    {
        for (int i = 0; i < 1000 && drawer.isTimerRunning(); ++i)
            drawer.timerCallback();
    }

    juce::Point<int> rowPoint (int row, int x = 100) const
    {
        const auto list = drawer.layoutGeometry().list;
        return { x, list.getY() + core::ui::PresetDrawer::rowHeight * row - drawer.getScroll() + core::ui::PresetDrawer::rowHeight / 2 };
    }

    /** The centre of a row's delete (3), rename (2) or grip (1) button. */
    juce::Point<int> buttonPoint (int row, int part) const
    {
        const auto right = drawer.layoutGeometry().list.getRight();
        return rowPoint (row, right - 22 - 24 * (part == 3 ? 0 : part == 2 ? 1 : 2));
    }

    /** The index of the first row with that label, or -1. */
    int rowLabelled (const juce::String& label) const
    {
        const auto& rows = drawer.getRows();

        for (size_t i = 0; i < rows.size(); ++i)
            if (rows[i].label == label)
                return (int) i;

        return -1;
    }

    juce::StringArray labels() const
    {
        juce::StringArray result;

        for (const auto& row : drawer.getRows())
            result.add (row.label);

        return result;
    }

    double nowMs = 1000.0;

private:
    juce::MouseEvent at (juce::Point<int> p) { return mouseEventAt (drawer, p.toFloat()); }

    core::ui::PresetDrawer& drawer;
};
}
