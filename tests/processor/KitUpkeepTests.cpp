/*
 * Checks that the kit slots stay in step with the parameters stored in the document. Storing a
 * path writes the document, while refreshKits compares it with the loop a slot holds and then
 * keeps, reslices, decodes or empties that slot. Loading a state or a preset brings the kits in as
 * well, with the work left to the message thread when the call comes from another one. The last
 * tests cover a diagnostic kit that is switched on by an environment variable and described by a
 * comma-separated text.
 */
#include <gtest/gtest.h>

#include "KitTestSupport.h"
#include "ProcessorTestSupport.h"
#include "processor/TestKitScenario.h"
#include "processor/document/MessageThreadHold.h"
#include "support/CapturedLog.h"
#include "support/TestHelpers.h"

#include <functional>

using plaxels::test::waitForKit;

namespace
{
/** Two clicks a quarter of a second apart in a second of 44.1 kHz. */
float clicks (int, int i)
{
    // Each click is 192 samples alternating between -0.8 on even and 0.8 on odd indices, starting
    // at 11008 and 22016; the rest is a constant 0.001. That gives the slicer two clear onsets,
    // and the refresh test below expects three slices from it.
    return (i >= 11008 && i < 11200) || (i >= 22016 && i < 22208) ? 0.8f * ((i % 2) * 2 - 1) : 0.001f;
}

/** A folder of one-second loops of two clicks. */
struct Loops : plaxels::test::LoopFolder
{
    juce::File wav (const juce::String& name) const { return LoopFolder::wav (name, 44100, 44100, 1, clicks); }
};

void storeLoop (KorvaneAudioProcessor& processor, int slot, const juce::String& path, int slices = 0)
{
    // Changes a copy of the slot's settings, so the others stay as they were. Clearing file leaves
    // folder, the full path, as the one name for the loop; slices 0 stands for slicing by
    // transients. Tests that want the slot to follow call refreshKits or resliceKitLoop next.
    auto kit = processor.kitParametersAt (slot);
    kit.folder = path;
    kit.file = {};
    kit.slices = slices;
    processor.storeKitParameters (slot, kit);
}
}

TEST (KitUpkeep, SlotsOutsideTheKitsTakeTheNearestColoursSettings)
{
    KorvaneAudioProcessor processor;

    for (int slot = 0; slot <= 4; ++slot)
    {
        Korvane::KitParameters kit;
        kit.attack = 0.1f * (float) (slot + 1);
        processor.storeKitParameters (slot, kit);
    }

    EXPECT_FLOAT_EQ (processor.kitParametersAt (-1).attack, 0.1f);
    EXPECT_FLOAT_EQ (processor.kitParametersAt (2).attack, 0.3f);
    // Slot 7 falls back to colour 3 with 0.4, not to slot 4, the shared kit, with 0.5.
    EXPECT_FLOAT_EQ (processor.kitParametersAt (7).attack, 0.4f);
    EXPECT_FLOAT_EQ (processor.kitParametersAt (4).attack, 0.5f);
    EXPECT_FLOAT_EQ (processor.getModel().getSharedKit().attack, 0.5f);
    EXPECT_FLOAT_EQ (processor.getModel().getColourConfig (3).kit.attack, 0.4f);
}

TEST (KitUpkeep, RefreshKeepsAndReslicesTheSameFileLoadsAnotherAndEmptiesAMissingOne)
{
    Loops loops;
    const auto first = loops.wav ("first.wav");
    const auto second = loops.wav ("second.wav");
    KorvaneAudioProcessor processor;
    auto& kits = processor.getKitPlayer();

    processor.loadKitLoop (2, first);
    ASSERT_TRUE (waitForKit (processor, 2));
    const auto* loaded = kits.getLoop (2);
    ASSERT_NE (loaded, nullptr);
    EXPECT_EQ (kits.getSliceCount (2), 3) << "by transients";

    // The same file with 16 slices: no decode, the loop stays and is sliced again.
    storeLoop (processor, 2, first.getFullPathName(), 16);
    processor.refreshKits();
    EXPECT_FALSE (processor.isKitLoading (2));
    EXPECT_EQ (kits.getLoop (2), loaded);
    EXPECT_EQ (kits.getSliceCount (2), 16);

    storeLoop (processor, 2, second.getFullPathName());
    processor.refreshKits();
    EXPECT_TRUE (processor.isKitLoading (2));
    ASSERT_TRUE (waitForKit (processor, 2));
    ASSERT_NE (kits.getLoop (2), nullptr);
    EXPECT_EQ (kits.getLoop (2)->path, second.getFullPathName());

    // A file that is gone empties the slot, and a decode still running for it is dropped.
    storeLoop (processor, 2, first.getFullPathName());
    processor.refreshKits();
    ASSERT_TRUE (processor.isKitLoading (2));
    // The decode of first.wav is still marked as running when the stored path turns to a file that
    // does not exist, so this refresh must both empty the slot and cancel the load.
    storeLoop (processor, 2, loops.folder.getFile().getChildFile ("gone.wav").getFullPathName());
    processor.refreshKits();
    EXPECT_FALSE (processor.isKitLoading (2));
    EXPECT_EQ (kits.getLoop (2), nullptr);
    EXPECT_EQ (kits.getSliceCount (2), 0);
    // Gives the dropped decode time to finish; its result must not fill the slot again.
    plaxels::test::pumpMessages (300);
    EXPECT_EQ (kits.getLoop (2), nullptr);
    EXPECT_EQ (processor.kitParametersAt (2).folder, loops.folder.getFile().getChildFile ("gone.wav").getFullPathName())
        << "the stored path stays";

    for (int slot = 0; slot < 5; ++slot)
        EXPECT_FALSE (processor.isKitLoading (slot)) << slot;
}

TEST (KitUpkeep, ASlotsLastLoadFailureEndsWithTheSlotAndWithARefreshThatKeepsItsLoop)
{
    Loops loops;
    const auto good = loops.wav ("good.wav");
    const auto broken = loops.folder.getFile().getChildFile ("broken.wav");
    ASSERT_TRUE (broken.replaceWithText ("not audio"));

    struct Case
    {
        const char* name;
        std::function<void (KorvaneAudioProcessor&)> after;
        bool keepsLoop;
    };

    // Both cases start from a slot that holds good.wav and also carries the failure of broken.wav.
    // Clearing drops the loop with the reason; a refresh drops the reason alone.
    const Case cases[] = {
        { "cleared", [] (KorvaneAudioProcessor& p) { p.clearKitSlot (3); }, false },
        // The document still names the loop the slot holds.
        { "refreshed", [] (KorvaneAudioProcessor& p) { p.refreshKits(); }, true },
    };

    for (const auto& c : cases)
    {
        KorvaneAudioProcessor processor;
        plaxels::test::CapturedLog log;
        processor.loadKitLoop (3, good);
        ASSERT_TRUE (waitForKit (processor, 3)) << c.name;
        processor.loadKitLoop (3, broken);
        ASSERT_TRUE (waitForKit (processor, 3)) << c.name;
        ASSERT_EQ (processor.getKitLoadFailure (3), "not an audio file") << c.name;

        c.after (processor);
        EXPECT_EQ (processor.getKitLoadFailure (3), "") << c.name;
        EXPECT_FALSE (processor.isKitLoading (3)) << c.name;
        EXPECT_EQ (processor.getKitPlayer().getLoop (3) != nullptr, c.keepsLoop) << c.name;
    }
}

TEST (KitUpkeep, AStoredPathThatStepsOutOfTheRootOpensNothing)
{
    Loops loops;
    const auto outside = loops.wav ("x.wav");
    // x.wav lies beside the root, not in it, so ../x.wav leads to a file that exists. The empty
    // slot therefore comes from the path rule and not from a missing file.
    const auto root = loops.folder.getFile().getChildFile ("root");
    ASSERT_TRUE (root.createDirectory());

    KorvaneAudioProcessor processor;
    processor.getBrowserState().root = root;
    auto kit = processor.kitParametersAt (1);
    kit.file = "../x.wav";
    processor.storeKitParameters (1, kit);
    processor.refreshKits();

    EXPECT_FALSE (processor.isKitLoading (1));
    EXPECT_EQ (processor.getKitPlayer().getLoop (1), nullptr);
    EXPECT_EQ (processor.kitParametersAt (1).file, "../x.wav");
    EXPECT_TRUE (outside.existsAsFile());
}

TEST (KitUpkeep, AReslicedLoopKeepsItsSlicesWhenTheSlicingFindsNoneAndClearingASlotBeyondTheKitsDoesNothing)
{
    Loops loops;
    KorvaneAudioProcessor processor;
    processor.loadKitLoop (0, loops.wav ("a.wav"));
    ASSERT_TRUE (waitForKit (processor, 0));

    // 128 is the most slices a loop can have; 44100 samples give 128 of 344.
    storeLoop (processor, 0, processor.kitParametersAt (0).folder, 128);
    processor.resliceKitLoop (0);
    EXPECT_EQ (processor.getKitPlayer().getSliceCount (0), 128);

    processor.resliceKitLoop (7);
    processor.clearKitSlot (9);
    // Unlike kitParametersAt, which takes -1 as colour 0, clearing must not move to the nearest
    // slot, or slot 0 would lose its loop here.
    processor.clearKitSlot (-1);
    EXPECT_NE (processor.getKitPlayer().getLoop (0), nullptr);
}

TEST (KitUpkeep, ALoadedStateBringsItsKitsInOnTheMessageThreadFromWhateverThreadItCame)
{
    Loops loops;
    const auto file = loops.wav ("state.wav");
    juce::MemoryBlock state;

    {
        KorvaneAudioProcessor source;
        storeLoop (source, 4, file.getFullPathName());
        source.getStateInformation (state);
    }

    KorvaneAudioProcessor here;
    here.setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_TRUE (here.isKitLoading (4));
    ASSERT_TRUE (waitForKit (here, 4));
    ASSERT_NE (here.getKitPlayer().getLoop (4), nullptr);

    KorvaneAudioProcessor there;
    // Starts as true, so the check fails unless the host thread has stored false.
    auto loadedAtReturn = true;
    plaxels::test::callFromHostThread ([&]
    {
        // Held past the call's return, so that the message thread cannot have brought it in yet.
        const Korvane::MessageThreadHold viewsHeld;
        there.setStateInformation (state.getData(), (int) state.getSize());
        loadedAtReturn = there.getKitPlayer().getLoop (4) != nullptr;
    });
    EXPECT_FALSE (loadedAtReturn) << "nothing loads off the message thread";

    // Waits for the loop itself: the load may not have begun yet, and waitForKit would then return
    // at once. 2000 rounds of 5 ms allow ten seconds.
    for (int i = 0; i < 2000 && there.getKitPlayer().getLoop (4) == nullptr; ++i)
        plaxels::test::pumpMessages (5);

    ASSERT_NE (there.getKitPlayer().getLoop (4), nullptr);
    EXPECT_EQ (there.getKitPlayer().getLoop (4)->path, file.getFullPathName());

    // A preset applies its kits the same way.
    KorvaneAudioProcessor presetTarget;
    presetTarget.applyPresetXml (*here.capturePresetXml());
    EXPECT_TRUE (presetTarget.isKitLoading (4));
    ASSERT_TRUE (waitForKit (presetTarget, 4));
    EXPECT_NE (presetTarget.getKitPlayer().getLoop (4), nullptr);
}

TEST (KitUpkeepDeathTest, TheDiagnosticKitWithOnlyAPathPlaysTheLoopOnEveryColour)
{
    // In this style the child runs the test binary again from the start of this test, instead of
    // carrying on from a fork of a process that may have threads. The lines before EXPECT_EXIT
    // therefore run in the child too, with a loop file of its own.
    GTEST_FLAG_SET (death_test_style, "threadsafe");
    Loops loops;
    const auto file = loops.wav ("diagnostic.wav");

    // A fresh process, so that the switch is read with this value.
    const auto runsTheDiagnosticKit = [&]
    {
        ::setenv ("HX_PLAXELS_TEST_KIT", (" " + file.getFullPathName() + " ").toRawUTF8(), 1);

        auto processor = plaxels::test::makeProcessor (juce::AudioProcessor::wrapperType_VST3);
        processor->setNonRealtime (true);
        plaxels::test::prepare (*processor, 44100.0, 512);
        plaxels::test::TestBlock block (512);
        processor->processBlock (block.audio, block.midi);

        const auto& model = processor->getModel();
        // One second is no whole number of 4/4 bars at 50 to 220 BPM: the loop has no tempo.
        const auto& kit = model.getSharedKit();
        const auto* loop = processor->getKitPlayer().getLoop (4);
        // One bar in one second is 240 BPM and two bars are 480, both above 220, so the tempo
        // stays 0. The slices are compared with those found at a sensitivity of 0.5.
        bool ok = loop != nullptr && loop->slices == loop->findTransientSlices (0.5f) && loop->path == file.getFullPathName()
                  && kit.folder == file.getFullPathName() && kit.slices == 0 && kit.gatePlaxel && kit.fold == 0.0f
                  && kit.pump == 0.0f && kit.loopTempo == 0.0f && model.isKitLinked();

        // Each of the four lanes plays the kit in place of the synth, with its own index as slice
        // offset.
        for (int colour = 0; colour < 4; ++colour)
        {
            const auto& lane = model.getColourConfig (colour);
            ok = ok && ! model.colourPlaysSynth (colour) && model.colourPlaysKit (colour) && lane.kitHeightMode == 0
                 && lane.kitCurveMode == 0 && lane.kitSliceOffset == colour;
        }

        return ok;
    };

    // The child reports through its exit code, so the checks are folded into one bool. The
    // environment variable is set in the child alone and does not reach later tests.
    EXPECT_EXIT (std::exit (runsTheDiagnosticKit() ? 0 : 1), ::testing::ExitedWithCode (0), "");
}

TEST (KitUpkeep, TheDiagnosticKitsItemsAreReadAsKeysAndValues)
{
    // Spaces around items, keys and values are dropped and their case does not matter, so PLANE =
    // Slice counts as plane=slice and KIT is read as kit. The item without an equals sign at the
    // start is the path, while the later odd is ignored.
    const auto s = Korvane::TestKitScenario::parse (" /a/b.wav , PLANE = Slice, gate=slice, curve=pitch, grid=8, fold=0.25, pump=2, layer=1, mute=KIT, odd ");
    EXPECT_EQ (s.path, "/a/b.wav");
    EXPECT_TRUE (s.planeSlices);
    EXPECT_TRUE (s.gateSlices);
    EXPECT_FALSE (s.curveSlices);
    EXPECT_EQ (s.grid, 8);
    EXPECT_FLOAT_EQ (s.fold, 0.25f);
    EXPECT_FLOAT_EQ (s.pump, 2.0f);
    EXPECT_TRUE (s.layered);
    EXPECT_EQ (s.mute, "kit");
    EXPECT_TRUE (s.muteGiven);

    const auto bare = Korvane::TestKitScenario::parse ("/only/path.wav");
    EXPECT_EQ (bare.path, "/only/path.wav");
    EXPECT_FALSE (bare.muteGiven);
    EXPECT_EQ (bare.grid, 0);
}
