#include "pages/BackgroundSteps.h"

#include <variant>

namespace plaxels::ui
{
namespace
{
using Korvane::VisualizationConfig;
using Field = std::variant<bool VisualizationConfig::*, float VisualizationConfig::*>;

const std::pair<const char*, Field> fields[] = {
    { "enabled", &VisualizationConfig::enabled },
    { "opacity", &VisualizationConfig::opacity },
    { "showSphere", &VisualizationConfig::showSphere },
    { "wireframeBrightness", &VisualizationConfig::wireframeBrightness },
    { "reactionIntensity", &VisualizationConfig::reactionIntensity },
    { "bloomIntensity", &VisualizationConfig::bloomIntensity },
    { "bloomEnabled", &VisualizationConfig::bloomEnabled },
    { "rotationSpeed", &VisualizationConfig::rotationSpeed },
    { "particleIntensity", &VisualizationConfig::particleIntensity },
    { "fractalComplexity", &VisualizationConfig::fractalComplexity },
    { "waveformIntensity", &VisualizationConfig::waveformIntensity },
    { "showParticles", &VisualizationConfig::showParticles },
    { "showFractals", &VisualizationConfig::showFractals },
    { "showWaveforms", &VisualizationConfig::showWaveforms },
    { "showConnections", &VisualizationConfig::showConnections },
    { "glPlane", &VisualizationConfig::glPlane },
};

bool setField (VisualizationConfig& config, const juce::String& assignment)
{
    const auto name = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto value = assignment.fromFirstOccurrenceOf ("=", false, false).trim();

    for (const auto& [fieldName, field] : fields)
    {
        if (name != fieldName)
            continue;

        if (const auto* flag = std::get_if<bool VisualizationConfig::*> (&field))
            config.**flag = value.getIntValue() != 0;
        else
            config.*std::get<float VisualizationConfig::*> (field) = value.getFloatValue();

        return true;
    }

    return false;
}
}

bool BackgroundSteps::perform (Korvane::OpenGLBackgroundComponent& background, Korvane::BackgroundVisualizationComponent* layer,
                               const juce::String& verb, const juce::String& argument)
{
    if (verb == "visual")
    {
        for (const auto& assignment : juce::StringArray::fromTokens (argument, ",", ""))
            if (! setField (config, assignment))
                return false;

        background.setConfig (config);

        if (layer != nullptr)
            layer->setConfig (config);

        return true;
    }

    if (verb != "count-frames")
        return false;

    framesAtCount = background.getFramesDrawn();
    countStartMs = juce::Time::getMillisecondCounterHiRes();
    return true;
}

void BackgroundSteps::report (Korvane::OpenGLBackgroundComponent& background, juce::StringArray& lines) const
{
    lines.add ("glContexts " + juce::String (background.getContextsCreated()));
    lines.add ("glAttached " + juce::String ((int) background.isGLAttached()));
    lines.add ("glSuspended " + juce::String ((int) background.isSuspended()));
    lines.add ("glRepainting " + juce::String ((int) background.isRepaintingContinuously()));

    // Nothing on the render thread reads the pulses yet: they wait in the ring.
    int pulses = 0;
    Korvane::PulseEvent pulse;

    while (background.getPulseRing().pop (pulse))
        ++pulses;

    lines.add ("glPulses " + juce::String (pulses));

    if (framesAtCount >= 0)
    {
        const auto seconds = (juce::Time::getMillisecondCounterHiRes() - countStartMs) / 1000.0;
        lines.add ("glFramesPerSecond " + juce::String ((double) (background.getFramesDrawn() - framesAtCount) / seconds, 1));
    }
}
}
