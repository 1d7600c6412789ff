/*
 * Finds the message manager without creating one and locks it only from another thread.
 */
#include "processor/document/MessageThreadHold.h"

namespace Korvane
{
MessageThreadHold::MessageThreadHold()
{
    const auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager != nullptr && ! messageManager->isThisTheMessageThread())
        messageThread.emplace();
}
}
