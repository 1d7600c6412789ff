#pragma once

#include "processor/KorvaneAudioProcessor.h"
#include "support/LoopFixtures.h"
#include "support/TestHelpers.h"

#include <functional>

namespace plaxels::test
{
/** Runs the message loop until slot's load has ended; false when it never did (ten seconds). */
inline bool waitForKit (KorvaneAudioProcessor& processor, int slot)
{
    for (int i = 0; i < 2000 && processor.isKitLoading (slot); ++i)
        pumpMessages (5);

    return ! processor.isKitLoading (slot);
}

/** A temporary folder of generated loops. */
struct LoopFolder
{
    LoopFolder() { folder.getFile().createDirectory(); }

    /** A 16-bit WAV file at relative (its folders made), sample i of channel c being sampleAt (c, i). */
    juce::File wav (const juce::String& relative, int frames, int rate, int channels,
                    const std::function<float (int, int)>& sampleAt) const
    {
        const auto file = folder.getFile().getChildFile (relative);
        file.getParentDirectory().createDirectory();
        writeRawWav (file, (std::uint32_t) rate, channels, frames, frames, sampleAt);
        return file;
    }

    juce::TemporaryFile folder { "loops" };
};
}
