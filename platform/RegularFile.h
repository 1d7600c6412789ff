#pragma once

#include <juce_core/juce_core.h>

namespace core
{
/** True when file is a regular file: not a folder, a FIFO, a socket or a device, whose opening
    could block or never end. A link counts as what it points to. */
bool isRegularFile (const juce::File& file);
}
