#include <gtest/gtest.h>

#include "engine/piano/PianoBank.h"
#include "support/CapturedLog.h"
#include "support/PianoTestBanks.h"

#include <random>

using namespace plaxels::test;
namespace banktool = core::dsp::banktool;

// Debian's libvorbisfile 1.3.7 loses the list of stream serial numbers it collected when
// ov_open_callbacks fails on a damaged header (a few bytes per failed open); the reader cannot
// reach that memory, so the leak checker is told to pass over it.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:libvorbisfile.so\n";
}

namespace
{
constexpr int iterations = 3000;

/** Three short zones, one stereo, at the container's lowest rate. */
std::vector<std::uint8_t> seedContainer()
{
    auto options = shortRecordings (59, 61, 0.03);
    auto zones = banktool::makeSyntheticZones (options);
    options.channels = 2;
    zones[1].payload = banktool::makeSyntheticZones (options)[1].payload;
    return banktool::containerBytes (options.sampleRate, zones);
}

constexpr std::uint32_t edgeWords[] = { 0, 1, 11, 12, 13, 4095, 4096, 4097, 7999, 8000, 0x7FFFFFFFu, 0x80000000u, 0xFFFFFFF0u, 0xFFFFFFFFu };

std::vector<std::uint8_t> mutate (std::vector<std::uint8_t> bytes, std::mt19937& random)
{
    const auto pick = [&random] (std::size_t n) { return n == 0 ? (std::size_t) 0 : (std::size_t) (random() % n); };

    for (auto mutations = 1 + pick (3); mutations > 0 && ! bytes.empty(); --mutations)
    {
        // Half of the changes land in the container's and the first zone's headers.
        const auto at = pick (2) == 0 ? pick (std::min<std::size_t> (28, bytes.size())) : pick (bytes.size());

        switch (pick (4))
        {
            case 0:
                bytes[at] ^= (std::uint8_t) (1u << pick (8));
                break;
            case 1:
                bytes[at] = (std::uint8_t) random();
                break;
            case 2:
                if (at + 4 <= bytes.size())
                {
                    const auto word = edgeWords[pick (std::size (edgeWords))];
                    for (int i = 0; i < 4; ++i)
                        bytes[at + (std::size_t) i] = (std::uint8_t) (word >> (8 * i));
                }
                break;
            default:
                bytes.resize (pick (bytes.size()));
                break;
        }
    }

    return bytes;
}
}

TEST (PianoBankFuzz, MutatedContainersLoadWholeOrNotAtAll)
{
    const auto seed = seedContainer();
    std::mt19937 random (20240611);
    CapturedLog log;
    int loaded = 0;

    for (int i = 0; i < iterations; ++i)
    {
        const auto bytes = mutate (seed, random);
        const auto bank = loadBytes (bytes, 1 + i % 3);
        log.take();

        if (bank == nullptr)
            continue;

        ++loaded;
        ASSERT_FALSE (bank->zones.empty());
        ASSERT_FALSE (bank->keyGroups.empty());

        for (const auto& zone : bank->zones)
        {
            ASSERT_GT (zone.frameCount, 0);
            ASSERT_EQ (zone.samples.size(), 2u * ((std::size_t) zone.frameCount + 2u * core::dsp::PianoZone::paddingFrames));
        }

        for (const auto& group : bank->keyGroups)
            ASSERT_TRUE (group.zoneCount >= 1 && group.zoneCount <= core::dsp::PianoKeyGroup::maxZones);

        for (auto index : bank->keyToGroup)
            ASSERT_LT (index, bank->keyGroups.size());
    }

    // Some mutations leave a loadable container (a changed key or velocity, a dropped trailer).
    EXPECT_GT (loaded, 0);
}
