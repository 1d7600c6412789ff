/*
 * Registers the scale parameters with an audio processor and turns their values into a scale for
 * the pattern model. addScaleParameters fills the pointer array that applyHostScale reads, so
 * registration comes first. The follow parameter then decides between the host's scale and the
 * user's own.
 */
#include "processor/ScaleParameters.h"

#include "engine/music/ScaleTables.h"
#include "processor/document/PatternModel.h"

namespace Korvane
{
namespace
{
constexpr int parameterVersionHint = 1;
constexpr int segmentBars = 4;

struct IntParameterRange
{
    const char* id;
    int minimum;
    int maximum;
    int defaultValue;
};

// In the order of ScaleParameterIndex, after follow.
constexpr IntParameterRange intParameters[] = {
    { "gblScaleRoot", 0, 11, 0 },
    { "gblScaleType", 0, numScales - 1, 1 },
    { "gblScaleSystem", 0, maxHostScaleSystem, 0 },
    { "gblScaleMask", 0, maxHostScaleMask, 0 },
};

// Hosts must not record these: a scale imposed by the host is a setting, not a performance.
juce::AudioParameterBoolAttributes makeBoolParameterAttributes()
{
    return juce::AudioParameterBoolAttributes().withAutomatable (false).withMeta (true);
}

juce::AudioParameterIntAttributes makeIntParameterAttributes()
{
    return juce::AudioParameterIntAttributes().withAutomatable (false).withMeta (true);
}

// The index must be scaleRootIndex or higher, as it also selects the table row. Rounding matters
// because the value is stored as a fraction: 7 in the range 0 to 11 is about 0.636 and may convert
// back to slightly under 7.
int currentValue (const juce::AudioProcessorParameter* parameter, int index)
{
    if (auto* ranged = dynamic_cast<const juce::RangedAudioParameter*> (parameter))
        return juce::roundToInt (ranged->convertFrom0to1 (ranged->getValue()));

    // A null pointer also fails the cast, so a missing parameter yields its table default.
    return intParameters[index - scaleRootIndex].defaultValue;
}
}

void addScaleParameters (ScaleParameterPointers& parameters, juce::AudioProcessor& processor)
{
    const auto add = [&] (int index, std::unique_ptr<juce::AudioProcessorParameter> parameter)
    {
        // The raw pointer is kept before release hands ownership to the processor; the array only
        // observes, so its pointers must not be used after the processor is gone.
        parameters[index] = parameter.get();
        processor.addParameter (parameter.release());
    };

    add (scaleFollowIndex, std::make_unique<juce::AudioParameterBool> (juce::ParameterID { "gblScaleFollow", parameterVersionHint },
                                                                       "gblScaleFollow", false, makeBoolParameterAttributes()));

    for (int index = scaleRootIndex; index < numScaleParameters; ++index)
    {
        const auto& range = intParameters[index - scaleRootIndex];
        add (index, std::make_unique<juce::AudioParameterInt> (juce::ParameterID { range.id, parameterVersionHint }, range.id,
                                                               range.minimum, range.maximum, range.defaultValue,
                                                               makeIntParameterAttributes()));
    }
}

void applyHostScale (const ScaleParameterPointers& parameters, PatternModel& model)
{
    const auto* follow = parameters[scaleFollowIndex];

    if (follow == nullptr)
        return;

    // A bool parameter reads as 0 or 1, so the midpoint separates off from on.
    if (follow->getValue() < 0.5f)
    {
        model.restoreUserScale();
        return;
    }

    const auto system = currentValue (parameters[scaleSystemIndex], scaleSystemIndex);
    // The parameter holds the mask plus one, leaving 0 to mean no mask. In system 0, a value of 0
    // gives -1, 1 gives the empty mask 0, and 146 gives 145, which is bits 0, 4 and 7. In another
    // system 146 gives -1 too.
    const auto mask = currentValue (parameters[scaleMaskIndex], scaleMaskIndex);

    ScaleSegment segment;
    segment.root = currentValue (parameters[scaleRootIndex], scaleRootIndex);
    segment.scaleType = hostScaleNumberToScaleType (currentValue (parameters[scaleTypeIndex], scaleTypeIndex));
    segment.bars = segmentBars;
    // Pitch-class masks are twelve-tone: in any other tuning the mask is ignored.
    segment.pitchClassMask = system == 0 && mask > 0 ? mask - 1 : -1;

    core::ScaleSequencerConfig config;
    config.segments = { segment };
    model.setHostScale (config, system);
}
}
