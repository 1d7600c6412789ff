#pragma once

#include <gtest/gtest.h>

#include "processor/StateManager.h"
#include "support/BlobContent.h"
#include "support/CapturedLog.h"
#include "support/ModelBlobIO.h"

#include <limits>
#include <vector>

namespace plaxels::test
{
constexpr float notANumber = std::numeric_limits<float>::quiet_NaN();
constexpr float infinity = std::numeric_limits<float>::infinity();

/** A document to load blobs into, with the reader's log lines captured. */
struct StateReading : ::testing::Test
{
    bool load (const std::vector<char>& blob) { return loadBlob (model, blob); }
    bool load (int version, const BlobContent& content) { return load (composeBlob (version, content).bytes.contents()); }

    /** True when one of the lines logged since the last call is exactly this one. */
    bool logged (const juce::String& line) { return log.take().contains (line); }

    Korvane::PatternModel model;
    CapturedLog log;
};

/** Overwrites four bytes of a blob with a little-endian value. */
inline void putI32 (std::vector<char>& blob, int offset, std::int32_t value)
{
    for (int i = 0; i < 4; ++i)
        blob[(size_t) (offset + i)] = (char) (((std::uint32_t) value >> (8 * i)) & 0xFF);
}
}
