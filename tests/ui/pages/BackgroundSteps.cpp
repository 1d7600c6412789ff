/*
 * Carries out the visual background's script steps and writes its state out as report lines. One
 * call to perform handles one step: the verb picks a branch, which acts on the GL background, the
 * software layer or both, and a false result means the step failed. Settings, noted paths and the
 * frame count's starting point stay in the object between calls, so a step can build on earlier
 * ones and report can print what they gathered. The waiting steps run the message loop in short
 * slices against a 10 s limit, so they must be called on the message thread.
 */
#include "pages/BackgroundSteps.h"

#include <algorithm>
#include <variant>

namespace plaxels::ui
{
namespace
{
// Gives the word for a frame path, for both the 'path' step and the report, so that the two can be
// compared as text. A value other than the three tested ones comes out as "none".
juce::String pathName (Korvane::OpenGLBackgroundComponent::FramePath path)
{
    using Path = Korvane::OpenGLBackgroundComponent::FramePath;
    return path == Path::flat ? "flat" : path == Path::bloom ? "bloom" : path == Path::direct ? "direct" : "none";
}

using Korvane::VisualizationConfig;
using Field = std::variant<bool VisualizationConfig::*, float VisualizationConfig::*>;

// Ties the name a script uses to the member it sets. The pointer's type also tells setField how to
// read the value, so a further bool or float setting needs just a row here, while a setting of
// another type needs a new alternative in Field and a branch in setField.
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

// Splits at the first '=' and trims both halves: " opacity = 0.5" sets opacity to 0.5. Without an
// '=' the whole text is the name and the value is empty, which reads as 0 or false. An unknown
// name returns false and leaves the config as it was.
bool setField (VisualizationConfig& config, const juce::String& assignment)
{
    const auto name = assignment.upToFirstOccurrenceOf ("=", false, false).trim();
    const auto value = assignment.fromFirstOccurrenceOf ("=", false, false).trim();

    for (const auto& [fieldName, field] : fields)
    {
        if (name != fieldName)
            continue;

        // get_if returns a pointer to the member pointer held in the variant, hence the two stars:
        // one reaches the member pointer, the other applies it to config. Flags are read as
        // integers, so "1" is true, while a word such as "true" reads as 0 and is false.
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
    const auto values = juce::StringArray::fromTokens (argument, ",", "");

    if (verb == "visual")
    {
        // Assignments change the kept config from left to right. An unknown name ends the step
        // before anything is handed on, but the assignments ahead of it stay in config and go out
        // with the next 'visual' step that succeeds.
        for (const auto& assignment : values)
            if (! setField (config, assignment))
                return false;

        // The whole config goes out, not just the fields named in this step: after 'visual
        // opacity=0.5', a later 'visual showSphere=0' still carries the opacity of 0.5.
        background.setConfig (config);

        if (layer != nullptr)
            layer->setConfig (config);

        return true;
    }

    if (verb == "colours" && values.size() == 4)
    {
        std::array<juce::Colour, 4> colours;

        // An opaque colour such as FF336699 is larger than a signed 32-bit integer can hold, so
        // the text is read as 64 bits and then narrowed to the unsigned 32 bits of ARGB.
        for (int i = 0; i < 4; ++i)
            colours[(size_t) i] = juce::Colour ((juce::uint32) values[i].getHexValue64());

        background.setThemeColours (colours);
        return true;
    }

    if (verb == "pulse" && values.size() >= 4)
    {
        // The optional fifth value is the count: '2,0.5,0.5,1,3' pushes the same pulse three times
        // on lane 2, and '2,0.5,0.5,1' pushes it once. A count of 0 pushes nothing and the step
        // still succeeds.
        for (int i = 0; i < (values.size() > 4 ? values[4].getIntValue() : 1); ++i)
            background.pushPulse (values[0].getIntValue(), values[1].getFloatValue(), values[2].getFloatValue(), values[3].getFloatValue());

        return true;
    }

    if (verb == "gl" && (argument == "detach" || argument == "reattach"))
    {
        argument == "detach" ? background.detachGL() : background.reattachGL();
        return true;
    }

    if (verb == "frames")
        return waitForFrames (background, argument.getIntValue());

    if (verb == "contexts")
        return waitForContexts (background, argument.getIntValue());

    if (verb == "wait-waves")
    {
        if (layer == nullptr)
            return false;

        // Asks the layer afresh on each call, because the levels change while the message loop
        // runs between calls.
        const auto kicked = [layer]
        {
            const auto& waves = layer->getWaveforms();
            return (int) std::count_if (waves.begin(), waves.end(), [] (const auto& wave) { return wave.level > 0.0f; });
        };
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;

        while (kicked() < argument.getIntValue() && juce::Time::getMillisecondCounter() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

        // The loop above ends either way, on enough waves or on the deadline, so the count is
        // taken again to tell which it was.
        if (kicked() < argument.getIntValue())
            return false;

        // The kicks show from the layer's next tick on, which a busy machine may hold back past
        // the frames a script waits for next: it ticks now, so those frames paint them.
        layer->timerCallback();
        return true;
    }

    if (verb == "layer-shot")
    {
        if (layer == nullptr)
            return false;

        juce::File file (argument);
        // A FileOutputStream on an existing file starts writing at its end, so without this a
        // second shot to the same name would be appended to the first PNG.
        file.deleteFile();
        juce::FileOutputStream out (file);
        // The stream is tested first, so the layer is not painted when the file could not be
        // opened.
        return out.openedOk() && juce::PNGImageFormat().writeImageToStream (layer->createComponentSnapshot (layer->getLocalBounds()), out);
    }

    if (verb == "path")
    {
        // Each 'path' step adds one entry, repeats included, so the report's 'glPaths' line gives
        // the paths in the order the steps ran.
        notedPaths.add (pathName (background.getRenderReport().path.load()));
        return true;
    }

    // Steps that matched no branch above arrive here, including known verbs with unfit arguments,
    // such as 'colours' with three values or 'gl' with another word; they all fail. What is left
    // is 'count-frames'.
    if (verb != "count-frames")
        return false;

    // The frame number and the time are taken together as the start of the rate in the report; a
    // second 'count-frames' replaces both and starts the measurement again.
    framesAtCount = background.getFramesDrawn();
    countStartMs = juce::Time::getMillisecondCounterHiRes();
    return true;
}

// Counts from the frames drawn at the time of the call: with 10 drawn and 3 asked for, the target
// is 14.
bool BackgroundSteps::waitForFrames (const Korvane::OpenGLBackgroundComponent& background, int frames)
{
    // A frame counts as drawn before JUCE paints the children into it and swaps the buffers; it
    // is on the screen once the render thread has counted the frame after it.
    const auto target = background.getFramesDrawn() + frames + 1;
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;

    // The render thread takes the message thread's lock for the frames that paint components.
    while (background.getFramesDrawn() < target && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    return background.getFramesDrawn() >= target;
}

// Unlike waitForFrames, this compares with the total made so far: 'contexts 2' returns at once if
// two contexts already exist in the count and the surface is attached. Both conditions must hold
// together, since a context may be counted while the surface is detached.
bool BackgroundSteps::waitForContexts (const Korvane::OpenGLBackgroundComponent& background, int contexts)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;

    while ((background.getContextsCreated() < contexts || ! background.isGLAttached())
           && juce::Time::getMillisecondCounter() < deadline)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    return background.getContextsCreated() >= contexts && background.isGLAttached();
}

void BackgroundSteps::report (const Korvane::OpenGLBackgroundComponent& background,
                              const Korvane::BackgroundVisualizationComponent* layer, juce::StringArray& lines) const
{
    // The fields are loaded one by one while the render thread may go on drawing, so neighbouring
    // lines can stem from different frames.
    const auto& rendered = background.getRenderReport();

    lines.add ("glContexts " + juce::String (background.getContextsCreated()));
    lines.add ("glAttached " + juce::String ((int) background.isGLAttached()));
    lines.add ("glSuspended " + juce::String ((int) background.isSuspended()));
    lines.add ("glRepainting " + juce::String ((int) background.isRepaintingContinuously()));
    lines.add ("glFrames " + juce::String (rendered.frames.load()));
    lines.add ("glPulses " + juce::String (rendered.pulsesTaken.load()));
    lines.add ("glFirstFramePulses " + juce::String (rendered.firstFramePulses.load()));
    lines.add ("glEnvelope " + juce::String (rendered.envelope.load()));
    lines.add ("glBrightness " + juce::String (rendered.brightness.load()));
    lines.add ("glPath " + pathName (rendered.path.load()));
    lines.add ("glBlurPasses " + juce::String (rendered.blurPasses.load()));
    lines.add ("glPaths " + notedPaths.joinIntoString (" "));
    lines.add ("glObjects made " + juce::String (GLObjectLedger::objectsMade()) + " left " + juce::String (GLObjectLedger::objectsLeft())
               + " contexts " + juce::String (GLObjectLedger::contextsClosed()));

    // framesAtCount is -1 until 'count-frames' has run, and the rate line is left out until then.
    if (framesAtCount >= 0)
    {
        // The span ends at this call, so waits between the step and the report count too: 120
        // frames in 2000 ms give 60.0.
        const auto seconds = (juce::Time::getMillisecondCounterHiRes() - countStartMs) / 1000.0;
        lines.add ("glFramesPerSecond " + juce::String ((double) (background.getFramesDrawn() - framesAtCount) / seconds, 1));
    }

    if (layer != nullptr)
    {
        juce::StringArray levels;

        for (const auto& wave : layer->getWaveforms())
            levels.add (juce::String (wave.level, 3));

        lines.add ("layerParticles " + juce::String ((int) layer->getParticles().size()));
        lines.add ("layerBursts " + juce::String ((int) layer->getBursts().size()));
        lines.add ("layerLevels " + levels.joinIntoString (" "));
    }
}
}
