#pragma once

#include "visuals/BackgroundVisualizationComponent.h"
#include "visuals/OpenGLBackgroundComponent.h"

namespace plaxels::ui
{
/** The script steps and report lines of the visual background that the plane and editor pages
    share.

    Steps: 'visual NAME=VALUE,...' sets fields of a VisualizationConfig kept here (defaults at
    first; fields by their names, booleans as 0 or 1) and hands it to the GL background and to the
    software layer, if there is one, as the settings page does; 'count-frames' starts counting the
    frames the render thread draws.

    Report: 'glContexts N' (native contexts made so far), 'glAttached', 'glSuspended' and
    'glRepainting' (0 or 1), 'glPulses N' (the pulses waiting in the ring, which the report takes)
    and, after 'count-frames', 'glFramesPerSecond F' over the time since that step. */
class BackgroundSteps
{
public:
    /** False when the step is none of these or names a field the record has not. */
    bool perform (Korvane::OpenGLBackgroundComponent& background, Korvane::BackgroundVisualizationComponent* layer,
                  const juce::String& verb, const juce::String& argument);
    void report (Korvane::OpenGLBackgroundComponent& background, juce::StringArray& lines) const;

private:
    Korvane::VisualizationConfig config;
    int framesAtCount = -1;
    double countStartMs = 0.0;
};
}
