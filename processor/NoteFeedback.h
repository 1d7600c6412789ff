#pragma once

#include <juce_core/juce_core.h>

namespace Korvane
{
/** Lock-free record of the last hits and notes per lane, written by the audio thread and read
    by the views. */
class NoteFeedback
{
public:
    NoteFeedback() = default;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoteFeedback)
};
}
