#pragma once

namespace core::osc
{
/** Which route rows the OSC page builds. */
struct SourceLanes
{
    /** An X and a Y route row per source. */
    bool xy = false;
    /** A TRIG row per source. */
    bool trig = false;
    /** The LOOP POS row. */
    bool loopPos = false;
};
}
