#pragma once

#include "editor/PlaceholderView.h"

namespace Korvane
{
class PatternModel;

/** Stand-in for the probability XY pad (jump and probability), shown inside the rail. */
class PlayModeXYPad : public core::ui::PlaceholderView
{
public:
    explicit PlayModeXYPad (PatternModel& model);
    ~PlayModeXYPad() override;

    /** Sets the pad from the document's jump and probability. */
    void refreshFromModel();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayModeXYPad)
};
}
