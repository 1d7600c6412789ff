/*
 * Drives the tuning card of the plaxel editor from outside: each test builds a fresh home folder,
 * sends one script of clicks, keys and waits to a host run, then checks the text report that comes
 * back, in places along with screenshot pixels or the tuning files on disk. A strip-state step
 * keeps the state at that moment under the prefix "at0 ", the next under "at1 ", while a key
 * without prefix gives the state at the script's end. Positions are fixed window pixels, so a
 * change to the card's layout moves both the expected rectangles and the places the scripts click.
 */
#include <gtest/gtest.h>

#include "editor/HudTheme.h"
#include "support/HostShot.h"
#include "support/ScreenTestSupport.h"
#include "support/TuningHome.h"

using namespace plaxels::uitest;

namespace
{
// At 1200 × 700 the strip's TUNING button is centred at (795, 592); the card opens centred above
// it, its first row at (629, y + 42).
const juce::String tuningButton = "click 795,592";
const auto surface = juce::Colour (0xFF252830);

// Gives one step without a separator; callers join steps with "; " themselves. The full path is
// needed because the file lies in the test's own folder.
juce::String importStep (const juce::File& file)
{
    return "import " + file.getFullPathName();
}

juce::String click (juce::Point<int> p)
{
    return "click " + juce::String (p.x) + "," + juce::String (p.y);
}

/** The rows the report lists, each "INDEX[u] X Y W H". */
juce::StringArray rowsOf (const HostRun& run, const juce::String& prefix = {})
{
    // With the prefix "at0 " this reads the first snapshot, without one the final state. A closed
    // card reports an empty value, which gives no rows, so callers assert the size before they
    // index.
    auto rows = juce::StringArray::fromTokens (run.value (prefix + "tuningRows"), "|", {});
    rows.trim();
    return rows;
}

/** The delete cross of a user row as the report gives it. */
juce::Point<int> crossOfRow (const juce::String& row)
{
    // The cross is taken 12 px in from the row's right end, at half its height. "11u 629 494 163
    // 30" gives x = 629 + 163 - 12 = 780 and y = 494 + 15 = 509.
    const auto f = juce::StringArray::fromTokens (row, " ", {});
    return { f[1].getIntValue() + f[3].getIntValue() - 12, f[2].getIntValue() + f[4].getIntValue() / 2 };
}
}

TEST (TuningPopupWindow, TuningOpensTheCardWithTheCurrentRowInTheAccentAndOnlyAPlainEscapeClosesIt)
{
    const FreshHome home;
    const auto shot = home.home.getChildFile ("card.png");
    // The click at (640, 262) lands inside the card, whose top is at 252, but above the first row
    // at 294, so it chooses no tuning before the keys are sent.
    const auto run = home.run (tuningButton + "; wait 200; strip-state; shot " + shot.getFullPathName()
                               + "; click 640,262; key shift + escape; wait 100; strip-state; key escape; wait 100");

    EXPECT_EQ (run.value ("at0 tuningPopup"), juce::String ("615 252 360 326 current 0")) << "11 built-ins and no user tuning";
    const auto rows = rowsOf (run, "at0 ");
    ASSERT_EQ (rows.size(), 11);
    // Rows fill two columns, 36 px from one line to the next. Index 10 is back in the left column
    // on the sixth line: 294 + 5 × 36 = 474.
    EXPECT_EQ (rows[0], juce::String ("0 629 294 163 30"));
    EXPECT_EQ (rows[10], juce::String ("10 629 474 163 30"));
    EXPECT_EQ (run.value ("at0 tuningHeader"), juce::String ("629 510 332 20")) << "just above the import row";
    EXPECT_EQ (run.value ("at0 tuningImportRow"), juce::String ("629 530 332 30"));

    // The current row filled with the accent, the others and the import row with the surface.
    const auto card = juce::ImageFileFormat::loadFrom (shot);
    ASSERT_TRUE (card.isValid());
    // Row 0 spans x 629 to 792, so x 780 samples its right end; x 950 falls in the second column,
    // on row 1. Both points lie 5 px below the rows' top.
    EXPECT_TRUE (closeTo (card.getPixelAt (780, 299), core::HudTheme::accent)) << card.getPixelAt (780, 299).toString();
    EXPECT_TRUE (closeTo (card.getPixelAt (950, 299), surface)) << card.getPixelAt (950, 299).toString();
    EXPECT_TRUE (closeTo (card.getPixelAt (950, 545), surface)) << "the import row " << card.getPixelAt (950, 545).toString();

    EXPECT_TRUE (run.value ("at1 tuningPopup").isNotEmpty()) << "Shift+Escape does not close it";
    EXPECT_TRUE (run.value ("keysPassedOn").contains ("shift + escape")) << run.value ("keysPassedOn");
    EXPECT_EQ (run.value ("tuningPopup"), juce::String()) << "Escape does";
}

TEST (TuningPopupWindow, TheImportRowClosesTheCardAndOpensTheSystemsDialogWhichClosedChangesNothing)
{
    const FreshHome home;
    // (795, 545) is the centre of the import row. The search with --sync waits for the dialog's
    // window to exist, so the x-windows step after it cannot run too early.
    const auto run = home.run ("segments 4:1:3; " + tuningButton + "; wait 200; click 795,545; wait 200; strip-state; "
                               "xdotool search --sync --name Import.Scala.tuning; x-windows; strip-state; "
                               "xdotool search --name Import.Scala.tuning windowclose; wait 1000; x-windows");

    EXPECT_EQ (run.value ("at0 tuningPopup"), juce::String()) << "the card is gone";
    EXPECT_TRUE (run.value ("at1 xWindows").contains ("Import Scala tuning")) << run.value ("at1 xWindows");
    EXPECT_FALSE (run.value ("xWindows").contains ("Import Scala tuning")) << "closed";

    // Closed, the dialog chose nothing: the import reports -1 and the document stays as it was.
    EXPECT_EQ (run.value ("chooserResults"), juce::String ("0"));
    EXPECT_TRUE (run.value ("tuning").startsWith ("0 "));
    // The mask 3 set by the segments step is still there, whereas an import or a tap on a row
    // would have cleared it to 0:0.
    EXPECT_EQ (run.value ("stripDegreeMasks"), juce::String ("1:3"));
    EXPECT_EQ (run.value ("stripStores"), juce::String ("0"));
}

TEST (TuningPopupWindow, AnImportedScaleBecomesTheTuningClearsTheDegreeMasksAndPlaysItsBends)
{
    const FreshHome home;
    const auto scale = home.choose ("Microtonal Tuning Demo.scl");
    // The file is imported twice: the first time before both snapshots, the second after the
    // playing, so the keys without prefix show what the repeat left behind.
    const auto run = home.run ("segments 4:1:1f,2:1:3; " + importStep (scale) + "; wait 100; strip-state; " + tuningButton
                               + "; wait 200; strip-state; click 100,100; add-plaxel 0.0,0.5056,0.05,0.1,0; play; blocks 64; "
                               + importStep (scale) + "; wait 100");

    const auto tuning = run.value ("at0 tuning");
    EXPECT_EQ (tuning, juce::String ("11 1/4-comma meantone scale. Pietro Aaron's")) << "the first user index";
    EXPECT_EQ (run.value ("at0 stripDegreeMasks"), juce::String ("0:0 0:0"));
    // One store, although the import changed the tuning and cleared the masks of two segments.
    EXPECT_EQ (run.value ("at0 stripStores"), juce::String ("1"));
    EXPECT_EQ (run.value ("at0 tuningReference"), juce::String ("69 440.0000")) << "the demo's map has another name";

    // One more line of rows makes the card 36 px higher, 362 instead of 326. It grows upwards: the
    // top goes from 252 to 216 and the bottom stays at 578.
    EXPECT_EQ (run.value ("at1 tuningPopup"), juce::String ("615 216 360 362 current 11"));
    const auto rows = rowsOf (run, "at1 ");
    ASSERT_EQ (rows.size(), 12);
    EXPECT_EQ (rows[11], juce::String ("11u 629 494 163 30")) << "under YOUR TUNINGS";
    EXPECT_EQ (run.value ("at1 tuningHeader"), juce::String ("629 474 332 20"));

    // The lane plays in the tuning: its notes carry pitch bends away from the centre.
    int bent = 0;

    // The fifth field is the bend value; 8192 is the centre of MIDI's 14-bit range, where a note
    // sounds unbent.
    for (const auto& line : run.lines)
        if (line.startsWith ("bend ") && juce::StringArray::fromTokens (line, " ", {})[4].getIntValue() != 8192)
            ++bent;

    EXPECT_GT (bent, 0);

    // The same file again: the same tuning, no new file, the first copy kept.
    EXPECT_EQ (run.value ("tuning"), tuning);
    // The slash of "1/4-comma" cannot stand in a file name, so the copy is called "14-comma". A
    // repeat that made a second copy would lengthen this list.
    EXPECT_EQ (home.tuningFiles(), juce::StringArray ({ "14-comma meantone scale. Pietro Aaron's.scl",
                                                         "14-comma meantone scale. Pietro Aaron's.tuning.xml" }));

    // Read as raw bytes because loadFileAsString drops a byte order mark, which would hide one in
    // the copy. The comparison expects the chosen file to have bare LF line ends.
    juce::MemoryBlock copy;
    ASSERT_TRUE (home.tunings().getChildFile ("14-comma meantone scale. Pietro Aaron's.scl").loadFileAsData (copy));
    EXPECT_EQ (copy.toString(), scale.loadFileAsString().replace ("\n", "\r\n")) << "the chosen text with CRLF, no BOM";
}

TEST (TuningPopupWindow, AMapBesideTheScaleThatTheImportRejectsShowsItsMessageAndKeepsNothing)
{
    const FreshHome home;
    const auto scale = home.choose ("Microtonal Tuning Demo.scl");
    // Stored under the scale's own name with .kbm, which is what makes the import pick it up;
    // under its original name the map is ignored, as the test before shows.
    home.choose ("Microtonal Keymap Demo.kbm", "Microtonal Tuning Demo.kbm");
    const auto run = home.run (importStep (scale) + "; wait 200");

    EXPECT_EQ (run.value ("alert"), juce::String ("Tuning import failed | Tuning import failed. Non-linear keyboard map (key 4) - not supported"));
    EXPECT_TRUE (run.value ("tuning").startsWith ("0 "));
    EXPECT_TRUE (home.tuningFiles().isEmpty());
}

TEST (TuningPopupWindow, TheCrossDeletesAUserTuningWithItsFilesAndOnTheCurrentOneTheFirstBuiltInTakesOver)
{
    const FreshHome home;
    const auto demo = home.choose ("Microtonal Tuning Demo.scl");
    const auto seven = home.chosen.getChildFile ("seven.scl");
    // A Scala file: description, number of notes, then the pitches in cents, the last as the ratio
    // 2/1. Seven equal steps of 1200 / 7 ≈ 171.4 cents.
    seven.replaceWithText ("Seven steps\n7\n171.4\n342.9\n514.3\n685.7\n857.1\n1028.6\n2/1\n");

    // Two user tunings, the second current: the first's cross at (780, 509) of the 362-high card.
    const auto run = home.run (importStep (demo) + "; " + importStep (seven) + "; wait 100; " + tuningButton + "; wait 200; "
                               "strip-state; click 780,509; wait 100; strip-state; click 780,509; wait 200");

    EXPECT_EQ (run.value ("at0 tuningPopup"), juce::String ("615 216 360 362 current 12"));
    const auto before = rowsOf (run, "at0 ");
    ASSERT_EQ (before.size(), 13);
    // Ties the fixed click in the script to the reported row, so a moved layout fails here and not
    // as a deletion that did not happen.
    EXPECT_EQ (crossOfRow (before[11]), juce::Point<int> (780, 509));

    // Indices 11 and 12 shared one line of two columns, so the one left still needs that line. The
    // same click position therefore hits its cross next.
    EXPECT_EQ (run.value ("at1 tuningPopup"), juce::String ("615 216 360 362 current 12")) << "the card keeps its height";
    const auto after = rowsOf (run, "at1 ");
    ASSERT_EQ (after.size(), 12);
    // The remaining tuning keeps index 12 though it is now the twelfth row: a deletion does not
    // renumber the others.
    EXPECT_EQ (after[11], juce::String ("12u 629 494 163 30")) << "the other moves up";

    EXPECT_EQ (run.value ("tuningPopup"), juce::String()) << "deleting the current one closes the card";
    EXPECT_EQ (run.value ("tuning"), juce::String ("0 Western 12-TET"));
    EXPECT_TRUE (home.tuningFiles().isEmpty()) << home.tuningFiles().joinIntoString (", ");
}

TEST (TuningPopupWindow, TappingTheCurrentRowClosesTheCardClearsTheDegreeMasksAndTheStripWaits300Ms)
{
    // On the stepped clock: a tap on the tile 299 ms after the card closed selects nothing, at 300 ms it does.
    const FreshHome home;
    // The clock is frozen before the card opens, so the waits let the window work without using up
    // the 300 ms; just the clock steps count, 299 and then 1.
    const auto run = home.run ("segments 4:1:1f; clock freeze; " + tuningButton + "; wait 200; " + click ({ 700, 309 }) + "; wait 100; "
                               "strip-state; clock +299; click 300,640; wait 100; strip-state; clock +1; click 300,640; wait 100");
    EXPECT_EQ (run.value ("at0 tuningPopup"), juce::String());
    EXPECT_TRUE (run.value ("at0 tuning").startsWith ("0 "));
    // Tapping the tuning already in use still counts as a choice: index 0 stays, yet the mask 1f
    // is cleared and one store is made.
    EXPECT_EQ (run.value ("at0 stripDegreeMasks"), juce::String ("0:0"));
    EXPECT_EQ (run.value ("at0 stripStores"), juce::String ("1"));
    EXPECT_EQ (run.value ("at1 stripSelected"), juce::String ("-1"));
    EXPECT_EQ (run.value ("stripSelected"), juce::String ("0"));
}

TEST (TuningPopupWindow, HostFollowWithTheCardOpenTakesCardAndOverlayAway)
{
    const FreshHome home;
    const auto run = home.run (tuningButton + "; wait 200; strip-state; follow on; wait 1000");
    // Proves the card was open before follow was switched on; otherwise the empty value at the end
    // would also pass if it had never opened.
    EXPECT_TRUE (run.value ("at0 tuningPopup").isNotEmpty());
    EXPECT_EQ (run.value ("tuningPopup"), juce::String());
    EXPECT_TRUE (closeTo (run.shot.getPixelAt (462, 26), core::HudTheme::accent)) << "no overlay over the top bar "
                                                                                 << run.shot.getPixelAt (462, 26).toString();
    EXPECT_EQ (run.value ("glAttached"), juce::String ("1"));
}
