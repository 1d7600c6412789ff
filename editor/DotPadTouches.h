#pragma once

#include <map>

namespace core::ui
{
/** Which pointer holds which dot of a dot pad. Pointers are named by their source index (the
    mouse is one of them), so several fingers can hold several dots; a dot has at most one
    holder and a pointer holds at most one dot. */
class DotPadTouches
{
public:
    /** The dot the pointer holds, or -1. */
    int dotHeldBy (int source) const;

    bool isHeld (int dot) const;

    /** The dot held by the pointer with the lowest source index, or -1 when none is held. */
    int firstHeldDot() const;

    /** The pointer takes the dot. The caller makes sure that neither is taken already. */
    void grab (int source, int dot);

    /** Lets go of the pointer's dot and returns it, or -1 when the pointer held none. */
    int release (int source);

private:
    std::map<int, int> dotBySource;
};
}
