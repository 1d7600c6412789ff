#include "engine/samples/KitLoopDecoder.h"

#include "engine/samples/LoopName.h"
#include "engine/samples/SampleFileDecoder.h"

namespace core::dsp
{
DecodedKitLoop decodeKitLoop (juce::AudioFormatManager& formats, const juce::File& file, int sliceCount, float sensitivity)
{
    DecodedKitLoop result { std::make_unique<SlicedLoop>(), {} };
    auto decoded = decodeSampleFile (formats, file, maxKitLoopSeconds, maxKitLoopChannels);

    if (decoded.failure.isNotEmpty())
    {
        result.failure = decoded.failure;
        return result;
    }

    auto& loop = *result.loop;
    loop.audio = std::move (decoded.audio);
    loop.sampleRate = decoded.sampleRate;
    loop.path = file.getFullPathName();
    loop.name = Korvane::loopNameFromPath (loop.path);

    try
    {
        loop.loaded = true;

        if (sliceCount > 0)
            loop.sliceEqually (sliceCount);
        else
            loop.sliceByTransients (sensitivity);

        loop.computeOverview();
    }
    catch (const std::bad_alloc&)
    {
        loop.loaded = false;
        result.failure = "not enough memory";
    }

    return result;
}
}
