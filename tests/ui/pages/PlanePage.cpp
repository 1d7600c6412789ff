#include "pages/BackgroundSteps.h"
#include "pages/UiPage.h"

#include "visuals/OpenGLBackgroundComponent.h"

namespace plaxels::ui
{
namespace
{
/** The GL background alone at the canvas's size (920 x 523). Step "publish PHASE,RATE" hands it
    one snapshot built now, with colour 0's playhead at the phase moving at the rate in loops per
    second; nothing publishes again, so that the frames after it show what the render thread
    makes of one snapshot. BackgroundSteps adds its steps and report lines. */
class PlanePage : public juce::Component,
                  public UiPage::Scripted
{
public:
    PlanePage()
    {
        addAndMakeVisible (background);
        setSize (920, 523);
    }

    void resized() override { background.setBounds (getLocalBounds()); }

    bool perform (const juce::String& verb, const juce::String& argument) override
    {
        if (verb != "publish")
            return steps.perform (background, nullptr, verb, argument);

        PlaneSnapshot snapshot;
        snapshot.planeEnabled = true;
        snapshot.playheadPhase[0] = argument.upToFirstOccurrenceOf (",", false, false).getFloatValue();
        snapshot.playheadRate[0] = argument.fromFirstOccurrenceOf (",", false, false).getFloatValue();
        snapshot.timestampMs = juce::Time::getMillisecondCounterHiRes();
        background.setPlaneSnapshot (snapshot);
        return true;
    }

    juce::StringArray report() override
    {
        juce::StringArray lines;
        steps.report (background, lines);
        return lines;
    }

private:
    Korvane::OpenGLBackgroundComponent background;
    BackgroundSteps steps;
};

const UiPage::Registration registration ("plane", [] { return std::make_unique<PlanePage>(); });
}
}
