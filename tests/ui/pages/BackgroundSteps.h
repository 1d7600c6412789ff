#pragma once

#include "visuals/BackgroundVisualizationComponent.h"
#include "visuals/OpenGLBackgroundComponent.h"

namespace plaxels::ui
{
/** The script steps and report lines of the visual background that the plane and editor pages
    share.

    Steps: 'visual NAME=VALUE,...' sets fields of a VisualizationConfig kept here (defaults at
    first; fields by their names, booleans as 0 or 1) and hands it to the GL background and to the
    software layer, if there is one, as the settings page does; 'colours ARGB,ARGB,ARGB,ARGB'
    gives the GL background its lane colours; 'pulse LANE,U,V,INTENSITY[,COUNT]' pushes pulses as
    the editor's tick does; 'gl detach' and 'gl reattach' suspend and resume the GL surface as a
    popup does; 'frames N' waits (the message loop running) until the render thread has drawn N
    more frames and they are on the screen; 'contexts N' waits until N native contexts were made and the surface is attached;
    'path' notes which way the last frame drew the background; 'count-frames' starts
    counting the frames the render thread draws; 'wait-waves N' waits until N of the software
    layer's lane waves have been kicked, that is, until the editor's tick has handed it the
    played notes, and then ticks the layer, so that the next frames show them; 'layer-shot FILE'
    writes a PNG of what the software layer paints at that moment, alone, so that its shapes can
    be told from the GL frame's, which moves on between any two screenshots.

    Report: 'glContexts N' (native contexts made so far), 'glAttached', 'glSuspended' and
    'glRepainting' (0 or 1), what the render thread did ('glFrames N', 'glPulses N' taken from the
    ring, 'glFirstFramePulses N' by the first frame of the latest context, 'glEnvelope E',
    'glBrightness B', 'glPath flat|bloom|direct|none' of the last frame, 'glBlurPasses N'), the
    paths 'path' noted ('glPaths P...'), the GL objects of closed contexts where
    HX_PLAXELS_TEST_GL_CENSUS is set ('glObjects made M left L contexts C'), after
    'count-frames', 'glFramesPerSecond F' over the time since that step, and what the software
    layer holds ('layerParticles N', 'layerBursts N', 'layerLevels L0 L1 L2 L3'). */
class BackgroundSteps
{
public:
    /** False when the step is none of these, names a field the record has not, or waited in
        vain. */
    bool perform (Korvane::OpenGLBackgroundComponent& background, Korvane::BackgroundVisualizationComponent* layer,
                  const juce::String& verb, const juce::String& argument);
    void report (const Korvane::OpenGLBackgroundComponent& background, const Korvane::BackgroundVisualizationComponent* layer,
                 juce::StringArray& lines) const;

    /** Runs the message loop until the render thread has drawn that many more frames and they
        are on the screen; false when they were not within 10 s. */
    static bool waitForFrames (const Korvane::OpenGLBackgroundComponent& background, int frames);
    /** Runs the message loop until that many contexts were made and the surface is attached;
        false when that did not happen within 10 s. */
    static bool waitForContexts (const Korvane::OpenGLBackgroundComponent& background, int contexts);

private:
    Korvane::VisualizationConfig config;
    juce::StringArray notedPaths;
    int framesAtCount = -1;
    double countStartMs = 0.0;
};
}
