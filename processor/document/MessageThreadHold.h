#pragma once

#include <juce_events/juce_events.h>

#include <optional>

namespace Korvane
{
/** Keeps the message thread between two messages for as long as it lives, when it is made on
    another thread: no view, setter, timer or change callback runs meanwhile, so whatever the
    holder reads or writes of the document never meets them half-way. On the message thread
    itself, or where no message thread exists, it holds nothing.

    It waits for the message thread to finish the message it is running; the message thread must
    therefore never wait for the holder's thread. It does not keep the audio thread out: a holder
    that changes what the audio thread reads also takes the document's spin lock, after this. */
class MessageThreadHold
{
public:
    MessageThreadHold();

private:
    std::optional<juce::MessageManagerLock> messageThread;

    JUCE_DECLARE_NON_COPYABLE (MessageThreadHold)
};
}
