#include <gtest/gtest.h>

#include "support/PackagedLoops.h"
#include "support/SoundTabHost.h"

using namespace plaxels::uitest;
using namespace plaxels::uitest::soundtab;

namespace
{
// The kits per colour, the tab in kit mode.
const Environment perKit { { "HX_PLAXELS_UITEST_KITLINK", "per" } };
// Colour 2's plaxel: 200 ms from the loop's start; the synth muted so that only its kit sounds.
constexpr const char* colour2Note = "add-plaxel 0,0.3,0.1,0.2,1";

/** A sample root holding one packaged loop; removed with the test. */
struct AmenRoot
{
    AmenRoot()
    {
        root.createDirectory();
        plaxels::test::packagedLoop ("loop_amen.flac").copyFileTo (amen);
    }

    ~AmenRoot() { root.deleteRecursively(); }

    juce::File root = juce::File::createTempFile ("kit-root");
    juce::File amen = root.getChildFile ("loop_amen.flac");
};

/** The tab in kit mode on colour 1's kit, whose stored loop is not on this machine; for the
    places of the kit chips and LOAD too. */
const HostRun& kitTab()
{
    static const HostRun shown = run ("kit-path 0 /nowhere/loops/loop_amen.flac loops/loop_amen.flac", perKit);
    return shown;
}

/** Colour 2's kit chip, then LOAD: the browser opens on the root's one file. */
juce::String openBrowserOnColour2()
{
    return clickAt (pointOf (kitTab(), "slotChip kitSlots 1")) + "; " + clickAt (kitTab().bounds ("kitLoad").getCentre());
}

/** One sample root for every test here, removed at exit. */
const AmenRoot& samples()
{
    static const AmenRoot root;
    return root;
}

juce::String rootStep()
{
    return "sample-root " + samples().root.getFullPathName() + "; ";
}

/** The browser open on colour 2's kit. */
const HostRun& openBrowser()
{
    static const HostRun open = run (rootStep() + openBrowserOnColour2(), perKit);
    return open;
}

/** The browser's first row, in the list's place over the sound area: on its name, or on its
    play button. */
juce::Point<int> firstRow (const HostRun& open, bool playButton)
{
    const auto list = open.bounds ("kitBrowser");
    return { list.getX() + (playButton ? 24 : list.getWidth() / 2), list.getY() + 18 + 16 };
}

/** Pixels of a colour, not grey, in the kit loop tile below its button row, in a grid of 3 px;
    with amber only those of the HUD's amber hue. */
int tintedBelowTheButtons (const HostRun& r, bool amber = false)
{
    const auto tile = r.bounds ("kitLoopTile");
    int tinted = 0;

    for (int x = tile.getX() + 10; x < tile.getRight() - 10; x += 3)
    {
        for (int y = tile.getY() + 52; y < tile.getBottom() - 6; y += 3)
        {
            const auto p = r.shot.getPixelAt (x, y);
            const auto hueOfAmber = std::abs (p.getHue() - juce::Colour (0xFFE8B86F).getHue()) < 0.03f;
            tinted += p.getSaturation() > 0.3f && p.getBrightness() > 0.2f && (hueOfAmber || ! amber) ? 1 : 0;
        }
    }

    return tinted;
}
}

TEST (KitViewWindow, LoadOpensTheBrowserAndATapOnALoopLoadsItIntoColour2sKit)
{
    ASSERT_TRUE (samples().amen.existsAsFile()) << "sonic-pi-samples is missing";
    const auto& open = openBrowser();
    const auto list = open.bounds ("kitBrowser");
    ASSERT_FALSE (list.isEmpty()) << "the browser is open";
    EXPECT_TRUE (open.value ("component kitBrowser").endsWith ("visible"));
    EXPECT_TRUE (open.value ("component folderButton").contains (" visible"));
    EXPECT_TRUE (open.value ("component closeButton").contains (" visible"));

    for (const auto* id : { "kitLoopTile", "chopTile", "kitFader", "crushPad", "spacePad", "delayPad" })
        EXPECT_TRUE (open.value ("component " + juce::String (id)).endsWith ("hidden")) << id;

    // The pick through the list, then colour 2's note: the same audio as the loop loaded directly.
    const auto play = juce::String ("; wait-kits; ") + clickOn ("synthMute") + "; " + colour2Note + "; play; blocks 256";
    const auto picked = runForAudio (rootStep() + openBrowserOnColour2() + "; " + clickAt (firstRow (open, false)) + play, perKit);
    const auto direct = runForAudio (rootStep() + "load-kit 1 " + samples().amen.getFullPathName() + play, perKit);

    EXPECT_EQ (picked.run.value ("soundKit 1"), samples().amen.getFullPathName() + "|loop_amen.flac|loop_amen");
    EXPECT_TRUE (picked.run.value ("component kitLoopTile").endsWith ("visible")) << "the browser closed";
    EXPECT_TRUE (picked.run.bounds ("kitBrowser").isEmpty());
    ASSERT_FALSE (picked.left.empty());
    EXPECT_GT (picked.rms (0.0, 0.2), 0.01) << "colour 2's kit sounds";
    EXPECT_EQ (picked.left, direct.left);

    // Below its buttons the tile draws the loop and the lane's slices in the colour.
    EXPECT_GT (tintedBelowTheButtons (picked.run), 20);
    EXPECT_EQ (tintedBelowTheButtons (picked.run, true), 0);
}

TEST (KitViewWindow, AStoredLoopThatIsNotHereIsNamedInAmber)
{
    EXPECT_EQ (kitTab().value ("soundKit 0"), juce::String ("/nowhere/loops/loop_amen.flac|loops/loop_amen.flac|none"));
    EXPECT_GT (tintedBelowTheButtons (kitTab(), true), 10) << "LOOP NOT ON THIS DEVICE: LOOP_AMEN";
}

TEST (KitViewWindow, ClosingTheEditorWithTheBrowserOpenAndAnAuditionPlayingIsClean)
{
    ASSERT_TRUE (samples().amen.existsAsFile()) << "sonic-pi-samples is missing";
    const auto& open = openBrowser();
    ASSERT_FALSE (open.bounds ("kitBrowser").isEmpty());

    // The host quits right after the tap on the play button: the audition plays, the list is open.
    const auto quit = run (rootStep() + openBrowserOnColour2() + "; " + clickAt (firstRow (open, true)), perKit);
    EXPECT_FALSE (quit.bounds ("kitBrowser").isEmpty());
}
