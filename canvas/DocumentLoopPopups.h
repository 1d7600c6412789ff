#pragma once

#include "canvas/LoopLengthPopup.h"

#include <memory>

namespace Korvane
{
class PatternModel;

/** Loop-length popups bound to the document. Their hooks hold only the document and a lane
    index, so the popup may outlive whoever opened it (its owner may delete it after the rail). */

/** The global loop's popup: every pick becomes the document's global loop. */
std::unique_ptr<LoopLengthPopup> createGlobalLoopPopup (PatternModel& model);

/** A lane's plaxel or curve loop popup (lane clamped to 0..3). A lane without its own length
    opens on the global loop's values, faded; every pick is stored as the lane's own, and GLOBAL
    clears it back to 0 so that the lane follows the global loop. */
std::unique_ptr<LoopLengthPopup> createLaneLoopPopup (PatternModel& model, int lane, bool curve);
}
