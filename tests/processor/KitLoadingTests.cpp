/*
 * Loads audio files into the processor's kit slots and checks what ends up in the player, in the
 * stored parameters and in the failure text. A load runs in the background: loadKitLoop marks the
 * slot as loading at once, and waitForKit pumps the message loop until that mark is gone, whether
 * the load succeeded or not, so the tests wait before they read a result. The files are generated
 * in temporary folders, apart from one packaged drum loop.
 */
#include <gtest/gtest.h>

#include "KitTestSupport.h"
#include "ProcessorTestSupport.h"
#include "support/CapturedLog.h"
#include "support/PackagedLoops.h"

#include <sys/stat.h>

using plaxels::test::waitForKit;
using plaxels::test::writeRawWav;

namespace
{
float tone (int channel, int i)
{
    return 0.3f * (float) std::sin (0.01 * i * (channel + 1)) + 0.05f;
}

/** A folder of loops of a steady tone, a tenth of a second of stereo at 44.1 kHz unless told. */
struct LoopFolder : plaxels::test::LoopFolder
{
    juce::File wav (const juce::String& name, int frames = 4410, int rate = 44100, int channels = 2) const
    {
        return plaxels::test::LoopFolder::wav (name, frames, rate, channels, tone);
    }
};
}

TEST (KitLoading, TheAmenBreakLoadsSlicedByItsTransientsWithTheTempoOfItsLength)
{
    const auto amen = plaxels::test::packagedLoop ("loop_amen.flac");
    ASSERT_TRUE (amen.existsAsFile()) << "tools/setup-debian.sh installs sonic-pi-samples";

    KorvaneAudioProcessor processor;
    // Set before the load so that the slicing uses it; slot 4 takes its settings from the shared
    // kit.
    auto sensitive = processor.getModel().getSharedKit();
    sensitive.sensitivity = 0.0f;
    processor.getModel().setSharedKit (sensitive);
    processor.loadKitLoop (4, amen);
    EXPECT_TRUE (processor.isKitLoading (4));
    ASSERT_TRUE (waitForKit (processor, 4));

    const auto* loop = processor.getKitPlayer().getLoop (4);
    ASSERT_NE (loop, nullptr);
    EXPECT_TRUE (loop->loaded);
    EXPECT_EQ (loop->getNumSamples(), 77321);
    EXPECT_EQ (loop->audio.getNumChannels(), 2);
    EXPECT_EQ (loop->sampleRate, 44100.0);
    EXPECT_EQ (loop->name, "loop_amen");
    EXPECT_EQ (loop->slices.size(), 10u) << "its hits at the most sensitive setting";
    EXPECT_EQ (loop->slices, loop->findTransientSlices (0.0f));
    EXPECT_EQ (processor.getKitPlayer().getSliceCount (4), (int) loop->slices.size());

    const auto& kit = processor.getModel().getSharedKit();
    // 77321 samples at 44.1 kHz last 1.7533 s, and four beats in that time make 240 / 1.7533 =
    // 136.88 BPM.
    EXPECT_NEAR (kit.loopTempo, 240.0 * 44100.0 / 77321.0, 1.0e-3) << "one bar at reference 120: 136.88 BPM";
    EXPECT_EQ (kit.folder, amen.getFullPathName());
    EXPECT_EQ (kit.file, "") << "no browser root";
    EXPECT_EQ (processor.getKitLoadFailure (4), "");
}

TEST (KitLoading, ALoopInsideTheRootStoresItsRelativePathAndOneOutsideStoresNone)
{
    LoopFolder root, elsewhere;
    const auto inside = root.wav ("Drums/Break 1/loop.wav");
    const auto outside = elsewhere.wav ("loop.wav");

    KorvaneAudioProcessor processor;
    processor.getBrowserState().root = root.folder.getFile();

    processor.loadKitLoop (1, inside);
    ASSERT_TRUE (waitForKit (processor, 1));
    EXPECT_EQ (processor.kitParametersAt (1).file, "Drums/Break 1/loop.wav");
    EXPECT_EQ (processor.kitParametersAt (1).folder, inside.getFullPathName());

    // The same slot again, so a relative path left from the first load would show.
    processor.loadKitLoop (1, outside);
    ASSERT_TRUE (waitForKit (processor, 1));
    EXPECT_EQ (processor.kitParametersAt (1).file, "");
    EXPECT_EQ (processor.kitParametersAt (1).folder, outside.getFullPathName());
}

TEST (KitLoading, TwoQuickLoadsOfOneSlotInstallOnlyTheSecond)
{
    LoopFolder loops;
    // Twenty seconds against a tenth of a second: the second decode can finish first, and the
    // first one's late result must then be dropped.
    const auto first = loops.wav ("first.wav", 44100 * 20);
    const auto second = loops.wav ("second.wav", 4410);

    KorvaneAudioProcessor processor;
    processor.loadKitLoop (2, first);
    processor.loadKitLoop (2, second);
    ASSERT_TRUE (waitForKit (processor, 2));
    // The slot no longer counts as loading here; the extra time lets a late result of the first
    // load arrive if it was not dropped.
    plaxels::test::pumpMessages (200);

    ASSERT_NE (processor.getKitPlayer().getLoop (2), nullptr);
    EXPECT_EQ (processor.getKitPlayer().getLoop (2)->path, second.getFullPathName());
    EXPECT_EQ (processor.kitParametersAt (2).folder, second.getFullPathName());
}

TEST (KitLoading, AFileThatDoesNotLoadKeepsTheOldLoopAndItsPathsAndTellsWhy)
{
    LoopFolder loops;
    const auto good = loops.wav ("good.wav");
    const auto dir = loops.folder.getFile();
    dir.getChildFile ("x.wav").replaceWithText ("not audio");
    dir.getChildFile ("empty.wav").create();
    // A plain open of a FIFO for reading waits for a writer, and none comes here, so the loader
    // has to turn it away without blocking.
    ASSERT_EQ (::mkfifo (dir.getChildFile ("loop.wav").getFullPathName().toRawUTF8(), 0600), 0);
    writeRawWav (dir.getChildFile ("fast.wav"), 10000000, 1, 1000, 1000, tone);
    // An ordinary loop gets the same number for the fourth and fifth arguments; here they are 0
    // and a million million, and the load must end with "no audio data".
    writeRawWav (dir.getChildFile ("hollow.wav"), 44100, 2, 0, 1000000000000, tone);

    KorvaneAudioProcessor processor;
    processor.loadKitLoop (0, good);
    ASSERT_TRUE (waitForKit (processor, 0));
    const auto* oldLoop = processor.getKitPlayer().getLoop (0);
    ASSERT_NE (oldLoop, nullptr);

    struct Case
    {
        const char* name;
        const char* reason;
    };

    for (const auto& c : { Case { "x.wav", "not an audio file" }, Case { "empty.wav", "not an audio file" },
                           Case { "loop.wav", "not a regular file" }, Case { "fast.wav", "unsupported sample rate" },
                           Case { "hollow.wav", "no audio data" }, Case { "gone.wav", "file not found" } })
    {
        plaxels::test::CapturedLog log;
        processor.loadKitLoop (0, dir.getChildFile (c.name));
        ASSERT_TRUE (waitForKit (processor, 0)) << c.name;

        EXPECT_EQ (processor.getKitLoadFailure (0), c.reason) << c.name;
        // The same pointer, not just an equal loop: a failed load must not replace or rebuild what
        // the slot holds.
        EXPECT_EQ (processor.getKitPlayer().getLoop (0), oldLoop) << c.name;
        EXPECT_EQ (processor.kitParametersAt (0).folder, good.getFullPathName()) << c.name;

        const auto lines = log.take();
        ASSERT_EQ (lines.size(), 1) << c.name;
        EXPECT_TRUE (lines[0].contains (c.name) && lines[0].contains (c.reason)) << lines[0];
    }

    processor.loadKitLoop (0, good);
    ASSERT_TRUE (waitForKit (processor, 0));
    EXPECT_EQ (processor.getKitLoadFailure (0), "") << "a load that succeeds clears the reason";
}

TEST (KitLoading, ALongFileLoadsItsFirstTwoMinutes)
{
    LoopFolder loops;
    // 180 s at 8 kHz is 1440000 frames, of which the first 120 s, or 960000, are kept.
    const auto longFile = loops.wav ("long.wav", 180 * 8000, 8000, 3);

    KorvaneAudioProcessor processor;
    // A fixed 16 slices, stored before the load, makes the slice count independent of the tone's
    // transients.
    processor.getModel().setColourKit (3, [] { Korvane::KitParameters kit; kit.slices = 16; return kit; }());
    processor.loadKitLoop (3, longFile);
    ASSERT_TRUE (waitForKit (processor, 3));

    const auto* loop = processor.getKitPlayer().getLoop (3);
    ASSERT_NE (loop, nullptr);
    EXPECT_EQ (loop->getNumSamples(), 120 * 8000);
    EXPECT_EQ (loop->audio.getNumChannels(), 2) << "channels beyond two are left out";
    EXPECT_EQ (processor.getKitPlayer().getSliceCount (3), 16);
}

TEST (KitLoading, ALoadThatEndsAfterTheProcessorIsGoneChangesNothing)
{
    LoopFolder loops;
    const auto file = loops.wav ("late.wav", 44100 * 10);

    {
        KorvaneAudioProcessor processor;
        processor.loadKitLoop (0, file);
    }

    // Anything the load queued for the destroyed processor would run here; the test passes by not
    // crashing.
    plaxels::test::pumpMessages (100);
    SUCCEED();
}

TEST (KitLoading, SlotsAboveFourAndEmptyPathsStartNothing)
{
    LoopFolder loops;
    KorvaneAudioProcessor processor;

    processor.loadKitLoop (5, loops.wav ("a.wav"));
    processor.loadKitLoop (-1, loops.wav ("a.wav"));
    processor.loadKitLoop (0, juce::File());

    // A started load shows at once, so no pumping is needed; -1 and 5 are asked as well, so the
    // query must accept slots that do not exist.
    for (int slot = -1; slot <= 5; ++slot)
        EXPECT_FALSE (processor.isKitLoading (slot)) << slot;

    EXPECT_EQ (processor.getKitLoadFailure (0), "");
}
