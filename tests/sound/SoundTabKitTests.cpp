/*
 * Exercises the kit half of the SOUND tab: its pads, chop rows and fader, and the loading of a
 * sample through the browser. Tile callbacks are called directly, and the results are read from
 * the processor's kit parameters or from the colour records in the model. A pick in the browser
 * finishes later, so those tests pump messages until the browser is gone and the kit has stopped
 * loading. Kits 0 to 3 belong to the colours, and the shared kit is number 4 although its slot on
 * the strip is 5.
 */
#include "SoundTabFixture.h"
#include "support/LoopFixtures.h"
#include "support/SampleRoot.h"
#include "support/TestHelpers.h"

#include <sys/stat.h>

namespace
{
using plaxels::test::SoundTabRig;
using Korvane::ChordTile;
using Korvane::KitLoopTile;

/** The tab on colour 2's kit (kits unlinked), with a fixture loop of 8 slices in kit 2. */
struct KitTabRig : SoundTabRig
{
    // The order matters: the kits are unlinked and the tab refreshed before the tap, since a
    // linked section would return to slot 5. The loop goes straight into the player, behind the
    // tab's back, so a second refresh follows.
    KitTabRig()
    {
        model.setKitLink (false);
        tab->refreshFromModel();
        tapChip ("kitSlots", 2);

        auto loop = plaxels::test::makeLoop (1, 9600, 48000.0, [] (int, int) { return 0.5f; });
        loop->name = "old";
        loop->sliceEqually (8);
        loop->computeOverview();
        // The pointer is taken before the move, after which loop no longer holds the object.
        oldLoop = loop.get();
        processor.getKitPlayer().installLoop (2, std::move (loop));
        tab->refreshFromModel();
    }

    ChordTile& chop() { return child<ChordTile> ("chopTile"); }
    core::ui::DotPad& crush() { return child<core::ui::DotPad> ("crushPad"); }
    KitLoopTile& loopTile() { return child<KitLoopTile> ("kitLoopTile"); }
    // Gives nullptr while no browser is open, because the cast passes a null result through; the
    // tests use this to tell whether it has closed.
    core::ui::SampleBrowserList* browser() { return dynamic_cast<core::ui::SampleBrowserList*> (plaxels::test::findWithId (*tab, "kitBrowser")); }
    void tapLoad() { loopTile().getLoadButton().onClick(); }

    // Not owned: the player has the loop. It serves only for comparing addresses, to see whether a
    // failed load left the loop in place.
    const core::dsp::SlicedLoop* oldLoop = nullptr;
};

TEST (SoundTabKit, PadDotsEditTheKitAndReadOut)
{
    struct Case
    {
        float x, y;
        const char* readout;
    };

    // The attack readout is linear in x, 200 ms times 0.5 being 100 ms. The decay readings fit 10
    // ms x 400^y: 10 ms at 0, 200 ms at 0.5 and 4 s at 1.
    const Case cases[] = { { 0.0f, 0.0f, "ATK 0.0ms  DEC 10ms" }, { 1.0f, 1.0f, "ATK 200ms  DEC 4.00s" }, { 0.5f, 0.5f, "ATK 100ms  DEC 200ms" } };
    KitTabRig rig;
    auto& pad = rig.chop().pad;

    for (const auto& c : cases)
    {
        // Takes the bits left by the setup or the previous case, so that the check at the end of
        // the loop sees this edit's own.
        rig.model.takeDirtyBits();
        pad.onDotMoved (0, c.x, c.y);
        EXPECT_EQ (pad.readoutText (0), c.readout);
        EXPECT_FLOAT_EQ (rig.processor.kitParametersAt (2).attack, c.x);
        EXPECT_FLOAT_EQ (rig.processor.kitParametersAt (2).decay, c.y);
        EXPECT_NE (rig.model.takeDirtyBits() & Korvane::PatternModel::soundChanged, 0u);
    }

    rig.crush().onDotMoved (0, 0.5f, 0.0f);
    EXPECT_EQ (rig.crush().readoutText (0), "FOLD 50%  PUMP 0%");
    EXPECT_FLOAT_EQ (rig.processor.kitParametersAt (2).fold, 0.5f);

    auto& fader = rig.child<Korvane::OutFaderTile> ("kitFader");
    fader.onChange (0.25f, 0.75f);
    EXPECT_FLOAT_EQ (rig.processor.kitParametersAt (2).level, 0.25f);
    EXPECT_FLOAT_EQ (rig.processor.kitParametersAt (2).send, 0.75f);
    EXPECT_EQ (fader.accent, juce::Colour (rig.model.getColourConfig (2).colour));
    EXPECT_EQ (fader.meter(), 0.0f) << "no note yet";

    // The other kits stay as they were.
    EXPECT_FLOAT_EQ (rig.processor.kitParametersAt (1).level, Korvane::KitParameters().level);
}

TEST (SoundTabKit, ChopRowsSetTheKitOrEveryColourOfTheSlot)
{
    KitTabRig rig;
    auto& chop = rig.chop();
    ASSERT_EQ (chop.getNumRows(), 4);

    // Rows 2 and 3 write to the kit's parameters, while rows 0 and 1 write modes into the colour
    // records. That is why only the latter have to be spread over four colours when the kit is
    // shared.
    chop.getRow (2).action (0);
    chop.getRow (3).action (0);
    EXPECT_FALSE (rig.processor.kitParametersAt (2).gatePlaxel);
    EXPECT_FALSE (rig.processor.kitParametersAt (2).choke);
    EXPECT_EQ (rig.loopTile().statusText(), "SL 1   ONE-SHOT");

    chop.getRow (0).action (1);
    EXPECT_EQ (rig.model.getColourConfig (2).kitHeightMode, 1);
    EXPECT_EQ (rig.model.getColourConfig (1).kitHeightMode, 0) << "a colour slot's own colour only";

    // The shared kit's rows write all four colours and light colour 0's mode.
    rig.model.setKitLink (true);
    rig.tab->refreshFromModel();
    chop.getRow (0).action (1);
    chop.getRow (1).action (1);

    for (int c = 0; c < 4; ++c)
    {
        EXPECT_EQ (rig.model.getColourConfig (c).kitHeightMode, 1) << c;
        EXPECT_EQ (rig.model.getColourConfig (c).kitCurveMode, 1) << c;
    }

    // Makes the colours disagree, 0 for colour 0 and 1 for the others. The row then lights 0, so
    // it reads colour 0 and not a majority or the last colour written.
    auto first = rig.model.getColourConfig (0);
    first.kitHeightMode = 0;
    rig.model.setColourConfig (0, first);
    rig.tab->refreshFromModel();
    EXPECT_EQ (chop.selectedInGroup (0), 0);
    EXPECT_EQ (chop.selectedInGroup (1), 1);
    EXPECT_EQ (rig.loopTile().kitIndex, 4);
    EXPECT_EQ (rig.loopTile().lanes, (std::vector<int> { 0, 1, 2, 3 }));
}

TEST (SoundTabKit, LoadOpensTheBrowserOverTheSoundAreaOnce)
{
    KitTabRig rig;
    rig.tapLoad();
    auto* browser = rig.browser();
    ASSERT_NE (browser, nullptr);
    EXPECT_TRUE (browser->isVisible());
    EXPECT_EQ (rig.child<juce::TextButton> ("folderButton").getButtonText(), "FOLDER...");
    EXPECT_TRUE (rig.child ("folderButton").isVisible());
    EXPECT_TRUE (rig.child ("closeButton").isVisible());

    for (const auto* id : { "kitLoopTile", "chopTile", "kitFader", "crushPad", "spacePad", "delayPad" })
        EXPECT_FALSE (rig.child (id).isVisible()) << id;

    // The pointer from the first LOAD is compared, so replacing the open browser with a new one
    // would fail as well.
    rig.tapLoad();
    EXPECT_EQ (rig.browser(), browser) << "a second LOAD does nothing";

    rig.child<juce::TextButton> ("closeButton").onClick();
    EXPECT_EQ (rig.browser(), nullptr);
    EXPECT_FALSE (rig.child ("folderButton").isVisible());

    for (const auto* id : { "kitLoopTile", "chopTile", "kitFader", "crushPad", "spacePad", "delayPad" })
        EXPECT_TRUE (rig.child (id).isVisible()) << id;
}

TEST (SoundTabKit, ABadPickKeepsTheOldLoopClosesAndSaysWhy)
{
    plaxels::test::SampleRoot samples;
    const auto fifo = samples.at ("fifo.wav");
    // Opening a FIFO for reading blocks until a writer appears, and none ever does here, so a
    // loader that simply opened the file would hang.
    ASSERT_EQ (::mkfifo (fifo.getFullPathName().toRawUTF8(), 0600), 0);
    const juce::File picks[] = { samples.text ("x.wav", "not audio at all"), samples.text ("empty.wav", ""), fifo };

    // One rig serves all the picks, which also shows that LOAD opens the browser again after a
    // failure.
    KitTabRig rig;

    for (const auto& pick : picks)
    {
        rig.tapLoad();
        ASSERT_NE (rig.browser(), nullptr);
        rig.browser()->onPick (pick);
        // onPick is the browser's own callback, so the browser must outlive the call; it goes when
        // messages are pumped.
        EXPECT_NE (rig.browser(), nullptr) << "closed one message later";
        ASSERT_TRUE (plaxels::test::pumpMessagesUntil ([&] { return rig.browser() == nullptr && ! rig.processor.isKitLoading (2); }))
            << pick.getFileName();

        EXPECT_EQ (rig.processor.getKitPlayer().getLoop (2), rig.oldLoop) << pick.getFileName();
        EXPECT_TRUE (rig.loopTile().headerText().startsWith ("NOT LOADED: ")) << rig.loopTile().headerText();
        EXPECT_TRUE (rig.loopTile().isVisible());
    }
}

TEST (SoundTabKit, ThePickGoesToTheSlotsKitAndTheSharedKitIsKit4)
{
    plaxels::test::SampleRoot samples;
    const auto wav = samples.wav ("loop.wav");
    KitTabRig rig;

    rig.tapLoad();
    rig.browser()->onPick (wav);
    // The loading state is checked before the first pump, while the result is still pending.
    EXPECT_TRUE (rig.processor.isKitLoading (2));
    EXPECT_EQ (rig.loopTile().headerText(), "LOADING...");
    ASSERT_TRUE (plaxels::test::pumpMessagesUntil ([&] { return rig.browser() == nullptr && ! rig.processor.isKitLoading (2); }));
    EXPECT_EQ (rig.processor.kitParametersAt (2).folder, wav.getFullPathName());
    EXPECT_TRUE (rig.loopTile().headerText().startsWith ("LOOP   ")) << rig.loopTile().headerText();

    // Linking moves the selection to slot 5 at the refresh, so the same pick now loads kit 4 and
    // kit 2 is not involved.
    rig.model.setKitLink (true);
    rig.tab->refreshFromModel();
    rig.tapLoad();
    rig.browser()->onPick (wav);
    EXPECT_TRUE (rig.processor.isKitLoading (4));
    ASSERT_TRUE (plaxels::test::pumpMessagesUntil ([&] { return rig.browser() == nullptr && ! rig.processor.isKitLoading (4); }));
    EXPECT_EQ (rig.processor.kitParametersAt (4).folder, wav.getFullPathName());
}

TEST (SoundTabKit, APickWhoseTabIsGoneClosesNothing)
{
    plaxels::test::SampleRoot samples;
    KitTabRig rig;
    rig.tapLoad();
    rig.browser()->onPick (samples.text ("x.wav"));
    // The tab goes while the pick's closing message is still pending. The pump then delivers it,
    // and the test passes if nothing touches the deleted view.
    rig.tab.reset();
    plaxels::test::pumpMessages (50);
    SUCCEED();
}
}
