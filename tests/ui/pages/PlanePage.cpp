#include "pages/BackgroundSteps.h"
#include "pages/UiPage.h"

#include "visuals/OpenGLBackgroundComponent.h"

#include <atomic>

namespace plaxels::ui
{
namespace
{
/** The GL background alone at the canvas's size (920 x 523), its render thread on a clock that
    stands still until stepped, so that its frames repeat their pixels between steps. Step
    "publish PHASE,RATE" hands it one snapshot built now, with colour 0's playhead at the phase
    moving at the rate in loops per second; nothing publishes again, so that the frames after it
    show what the render thread makes of one snapshot (the plane moves by the real time). Step
    "advance MS[,N]" moves the clock on by MS milliseconds N times, each time waiting for a frame
    that reads it; "resize WxH" resizes the window. BackgroundSteps adds its steps and report
    lines. */
class PlanePage : public juce::Component,
                  public UiPage::Scripted
{
public:
    PlanePage()
    {
        background.setClock ([this] { return std::chrono::steady_clock::time_point (std::chrono::nanoseconds (clockNs.load())); });
        addAndMakeVisible (background);
        setSize (920, 523);
    }

    void resized() override { background.setBounds (getLocalBounds()); }

    bool perform (const juce::String& verb, const juce::String& argument) override
    {
        const auto values = juce::StringArray::fromTokens (argument, ",x", "");

        if (verb == "advance")
        {
            for (int i = 0; i < (values.size() > 1 ? values[1].getIntValue() : 1); ++i)
            {
                clockNs += (std::int64_t) (values[0].getDoubleValue() * 1.0e6);

                // The frame under way may have read the clock before the step; the next one read
                // it, and is on the screen once both are.
                if (! BackgroundSteps::waitForFrames (background, 2))
                    return false;
            }

            return true;
        }

        if (verb == "resize" && values.size() == 2)
        {
            getTopLevelComponent()->setSize (values[0].getIntValue(), values[1].getIntValue());
            return true;
        }

        if (verb != "publish")
            return steps.perform (background, nullptr, verb, argument);

        PlaneSnapshot snapshot;
        snapshot.planeEnabled = true;
        snapshot.playheadPhase[0] = values[0].getFloatValue();
        snapshot.playheadRate[0] = values[1].getFloatValue();
        snapshot.timestampMs = juce::Time::getMillisecondCounterHiRes();
        background.setPlaneSnapshot (snapshot);
        return true;
    }

    juce::StringArray report() override
    {
        juce::StringArray lines;
        steps.report (background, nullptr, lines);
        return lines;
    }

private:
    std::atomic<std::int64_t> clockNs { std::chrono::steady_clock::now().time_since_epoch().count() };
    Korvane::OpenGLBackgroundComponent background;
    BackgroundSteps steps;
};

const UiPage::Registration registration ("plane", [] { return std::make_unique<PlanePage>(); });
}
}
