#pragma once

namespace Korvane
{
/** The rail of per-colour lanes beside the canvas. */
class RailView
{
public:
    /** What a drag on the canvas draws; stored in the document as its curve draw flag
        (false PLAXELS, true CURVE). */
    enum class DrawMode : int
    {
        PLAXELS = 0,
        CURVE = 1
    };

    /** The frame of a flyout, and the contents of the RANGE and QUANT flyouts. */
    class Flyout;
    class RangeFlyoutContent;
    class QuantFlyoutContent;
};
}
