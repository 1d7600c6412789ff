#pragma once

namespace core
{
/** The user's MIDI output settings: one shared channel for all lanes, or one per track. */
struct MidiOutputConfig
{
    static constexpr int numTracks = 8;

    struct Track
    {
        bool enabled = false;
        int channel = 1;
        /** -4..4 octaves added to the lane's notes. */
        int octaveOffset = 0;
    };

    bool routeAll = false;
    int sharedChannel = 1;
    Track tracks[numTracks];
};
}
