#pragma once

namespace core
{
/** What one block of song counting asks the processor to do. */
struct SongProcessResult
{
    bool landed = false;        /**< a step landed; its preset is loaded on the message thread */
    double landingBeat = 0.0;
    bool stepChange = false;    /**< the landing is a step change during playback */
    bool reposition = false;    /**< the song was placed at step 0 without a landing */
    double repositionBeat = 0.0;
};
}
