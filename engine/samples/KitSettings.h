#pragma once

namespace Korvane
{
/** The kit player's copy of one kit's settings, in the units the voices use. */
struct KitSettings
{
    float attackMs = 0.0f;
    float decayMs = 600.0f;
    /** Gain 0..2; 0 while the kits are muted. */
    float level = 1.0f;
    float send = 0.2f;
    /** A gated slice stops with its note; otherwise it plays to its end. */
    bool gate = true;
    /** A new slice on a lane fades that lane's sounding slices. */
    bool choke = true;
    /** The loop's tempo in BPM, 0 when none is known. */
    float loopTempo = 0.0f;
    /** Slices follow the host tempo. */
    bool stretch = true;
    /** FOLD 0..1 with its input drive and output makeup gains. */
    float fold = 0.0f;
    float foldDrive = 1.0f;
    float foldMakeup = 1.0f;
    /** PUMP depth 0..0.95 and how long the kit takes to swell back. */
    float pump = 0.0f;
    float pumpReleaseMs = 120.0f;
};
}
