#pragma once

namespace Korvane
{
/** The document's voice slots as the synth channels play them: slots 0..3 are the colour
    voices, 4 the chord voice and 5 the shared voice; channels 0..3 are the colour lanes and 4
    the chord lane. */
struct VoiceSlot
{
    static constexpr int chord = 4;
    static constexpr int shared = 5;
    static constexpr int chordChannel = 4;

    /** The slot whose voice a synth channel plays: with the voices linked the colour lanes
        share one voice, and the chord lane joins them only while it is linked too. */
    static constexpr int ofSynthChannel (int channel, bool voiceLinked, bool chordLinked) noexcept
    {
        if (channel == chordChannel)
            return voiceLinked && chordLinked ? shared : chord;

        return voiceLinked ? shared : channel;
    }
};
}
