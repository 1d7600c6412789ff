/*
 * Turns mouse and timer events into taps, drags and flings. A press records where it began,
 * movement beyond the slop turns it into a drag, and the release starts a fling if the drag was
 * fast enough, or acts as a tap if there was no drag. One timer serves both the fling and the
 * slower watch of the player, so its interval is switched as flings start and end.
 */
#include "sound/SampleBrowserList.h"

namespace core::ui
{
namespace
{
/** The fling's step in milliseconds, as a display of 60 frames a second would take it. */
constexpr float flingStepMs = 16.666666f;
/** The share of the latest drag event in the fling's speed. */
constexpr float latestSpeedWeight = 0.7f;
}

void SampleBrowserList::stopFling() noexcept
{
    flinging = false;
    velocity = 0.0f;
}

// Leaves the timer alone during a touch; mouseUp calls this again once the touch is over.
void SampleBrowserList::updateTimer()
{
    if (flinging || touchDown)
        return;

    if (preview != nullptr)
        startTimer (previewTimerMs);
    else
        stopTimer();
}

void SampleBrowserList::mouseDown (const juce::MouseEvent& e)
{
    if (! hasRoot() || scanning)
        return;

    // A touch that stops a fling only stops it.
    tapBlocked = flinging;
    stopFling();
    touchDown = true;
    dragging = false;
    downPosition = e.position;
    scrollAtDown = scroll;
    lastDragMs = e.eventTime.toMilliseconds();
}

void SampleBrowserList::mouseDrag (const juce::MouseEvent& e)
{
    if (! touchDown)
        return;

    if (! dragging && std::abs (e.position.y - downPosition.y) <= tapSlopPx)
        return;

    dragging = true;
    // Measured from the start of the touch, so steps do not add up errors: a finger 50 px up from
    // scroll 100 gives 150.
    const auto newScroll = clampScroll (scrollAtDown - (e.position.y - downPosition.y));
    const auto now = e.eventTime.toMilliseconds();
    const auto dt = now - lastDragMs;

    // Two events with the same time stamp would divide by zero, so the speed is kept. At 1.0
    // px/ms, a move of 12 px in 10 ms gives 1.2 * 0.7 + 1.0 * 0.3 = 1.14.
    if (dt > 0)
        velocity = (newScroll - scroll) / (float) dt * latestSpeedWeight + velocity * (1.0f - latestSpeedWeight);

    scroll = newScroll;
    lastDragMs = now;
    repaint();
}

void SampleBrowserList::mouseUp (const juce::MouseEvent&)
{
    if (! touchDown)
        return;

    touchDown = false;

    if (dragging)
    {
        dragging = false;

        if (std::abs (velocity) > minFlingSpeed && maxScroll() > 0.0f)
        {
            flinging = true;
            startTimer (flingTimerMs);
        }
        else
        {
            updateTimer();
        }

        return;
    }

    if (! flinging)
        updateTimer();

    // The tap counts where the touch began, even if the finger slid a few pixels since.
    if (! tapBlocked)
        handleTap (downPosition);
}

void SampleBrowserList::mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails& wheel)
{
    stopFling();
    updateTimer();
    scroll = clampScroll (scroll - (float) style.rowHeight * wheel.deltaY * (float) wheelRowsPerUnit);
    repaint();
}

void SampleBrowserList::stepFling()
{
    // At an end the clamp returns the current scroll, so an exact comparison finds it, and the
    // zero speed ends the fling in this same step.
    const auto next = clampScroll (scroll + velocity * flingStepMs);

    // An end was hit.
    if (next == scroll)
        velocity = 0.0f;

    scroll = next;
    // From 1 px/ms the speed falls below 0.02 after 38 steps, having scrolled about 164 px.
    velocity *= flingFriction;

    if (std::abs (velocity) < minFlingSpeed)
    {
        stopFling();
        updateTimer();
    }

    repaint();
}

void SampleBrowserList::timerCallback()
{
    if (flinging)
        stepFling();

    // Redraws the play buttons when an audition starts, ends or fades out.
    if (preview != nullptr)
    {
        const auto playing = preview->playingFile();

        if (playing != lastPlayingFile)
        {
            lastPlayingFile = playing;
            repaint();
        }
    }
}
}
