#pragma once

#include "processor/StateManager.h"

#include <vector>

namespace plaxels::test
{
/** The document's blob as bytes. */
inline std::vector<char> blobOf (const Korvane::PatternModel& model)
{
    juce::MemoryBlock block;
    Korvane::StateManager::serialize (model, block);
    const auto* bytes = static_cast<const char*> (block.getData());
    return { bytes, bytes + block.getSize() };
}

/** Loads a blob the way the state loader does, holding the document's lock for the whole read. */
inline bool loadBlob (Korvane::PatternModel& model, const char* data, int size)
{
    const Korvane::ScopedSpinLock hold (model.getSpinLock());
    return Korvane::StateManager::deserialize (model, data, size);
}

inline bool loadBlob (Korvane::PatternModel& model, const std::vector<char>& blob)
{
    return loadBlob (model, blob.data(), (int) blob.size());
}
}
