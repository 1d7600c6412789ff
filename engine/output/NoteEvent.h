#pragma once

#include <cstdint>

namespace Korvane
{
/** One played note, handed from the audio thread to the OSC output. */
struct NoteEvent
{
    std::int32_t colour = 0;   /**< lane 0..3 */
    std::int32_t note = 0;     /**< MIDI note number that was played */
    std::int32_t velocity = 0; /**< 1..127 */
    std::int32_t plaxelId = 0; /**< id of the plaxel that sounded */
};
}
