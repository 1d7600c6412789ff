/*
 * Checks that sharedPianoBank decodes a container once and hands the same bank to every caller
 * that holds it, from several threads at once, and that a failure is not remembered.
 */
#include <gtest/gtest.h>

#include "engine/piano/PianoBank.h"
#include "support/CapturedLog.h"
#include "support/PianoTestBanks.h"

#include <thread>

using core::dsp::PianoBank;
using core::dsp::PianoContainer;
using namespace plaxels::test;

TEST (SharedPianoBank, ConcurrentCallersShareTheOneDecodeOfAContainer)
{
    const auto bytes = readPianoTestBank ("layout");
    const PianoContainer container { bytes.data(), bytes.size() };
    std::shared_ptr<const PianoBank> banks[4];

    {
        std::thread callers[3];
        // Each thread writes its own element of banks, so the array needs no lock, and the joins
        // come before the first read.
        for (int i = 0; i < 3; ++i)
            callers[i] = std::thread ([&, i] { banks[i] = core::dsp::sharedPianoBank (container); });

        banks[3] = core::dsp::sharedPianoBank (container);

        for (auto& caller : callers)
            caller.join();
    }

    ASSERT_NE (banks[0], nullptr);
    for (const auto& bank : banks)
        EXPECT_EQ (bank, banks[0]);

    // Another container, even one with the same bytes, has a bank of its own.
    const auto copy = bytes;
    // The copy has equal bytes at another address, so sharing goes by where the container lies and
    // not by its contents.
    const auto other = core::dsp::sharedPianoBank ({ copy.data(), copy.size() });
    ASSERT_NE (other, nullptr);
    EXPECT_NE (other, banks[0]);
}

TEST (SharedPianoBank, AFailedDecodeIsTriedAgainOnTheNextCall)
{
    auto bytes = readPianoTestBank ("mono");
    bytes[0] = 'X';
    const PianoContainer container { bytes.data(), bytes.size() };

    CapturedLog log;
    EXPECT_EQ (core::dsp::sharedPianoBank (container), nullptr);
    // Taking the log also empties it, so the second take sees only what the successful decode
    // wrote.
    EXPECT_EQ (log.take().size(), 1);

    // Mended in place, the same container decodes on the next call.
    bytes[0] = 'H';
    EXPECT_NE (core::dsp::sharedPianoBank (container), nullptr);
    EXPECT_TRUE (log.take().isEmpty());
}
