/*
 * Drives the editor's preset slot and preset drawer from outside: a test joins steps such as
 * clicks, typed text and marks into one script, and the host runs it against a temporary home. The
 * host's report comes back as lines, where a value read under a mark's name is the state at that
 * step and one without a name stands for the run as a whole. The row, state and plaxel helpers cut
 * those lines into comparable lists, while the fixture's folder helpers read what the run wrote to
 * disk. Disk checks therefore belong after the run they concern and before the next one, which
 * empties the home.
 */
#include <gtest/gtest.h>

#include "editor/HudTheme.h"
#include "platform/AppDataFolder.h"
#include "processor/KorvaneAudioProcessor.h"
#include "processor/PresetFilesFixture.h"
#include "support/HostShot.h"
#include "support/ScopedEnvironment.h"
#include "support/ScreenTestSupport.h"

using namespace plaxels::uitest;
using plaxels::test::ScopedEnvironment;

namespace
{
// At 1200 × 700 with the transport shown the slot lies at (740, 12, 170, 28): its name from
// x 765, its arrows from 842 and 876.
constexpr int slotY = 26, nameX = 803, previousX = 859, nextX = 893;
// The drawer below it at (450, 46, 300, 458): its list from y 130 in rows of 34, the rows'
// buttons and the confirmation's Y and N at these x.
constexpr int listTop = 130, rowHeight = 34, deleteX = 727, renameX = 703, gripX = 679, yesX = 692, noX = 724;

// Builds one step of the host's script: clickStep (nextX, slotY) gives "click 893,26". The caller
// puts the "; " between steps.
juce::String clickStep (int x, int y)
{
    return "click " + juce::String (x) + "," + juce::String (y);
}

// The vertical centre of a drawer row, counted from 0 and with the list unscrolled: row 4 is at
// 130 + 34 * 4 + 17 = 283. Folder rows count too, so a preset's row shifts when a folder above it
// opens or closes.
int rowY (int row)
{
    return listTop + rowHeight * row + rowHeight / 2;
}

// openDrawer carries its own drawer-settle, so the steps after it act on a drawer at rest. A test
// that wants to tap the name without that wait has to use clickStep (nameX, slotY) directly.
const juce::String next = clickStep (nextX, slotY), previous = clickStep (previousX, slotY), openDrawer = clickStep (nameX, slotY) + "; drawer-settle",
                   saveButton = clickStep (528, 481), pinButton = clickStep (715, 66), searchBox = clickStep (600, 108), title = clickStep (577, 66);

/** A home of its own for each run of the host, so that every run starts on the six factory
    presets with Init current. */
class PresetWindow : public ::testing::Test
{
protected:
    // createTempFile only picks an unused name and creates nothing on disk, hence the explicit
    // createDirectory.
    PresetWindow() : home (juce::File::createTempFile ("home")) { home.createDirectory(); }
    ~PresetWindow() override { home.deleteRecursively(); }

    // Runs the script on an emptied home and returns the report with any screenshots. The home and
    // the environment stay overridden until the host is done, as both scoped objects live to the
    // end of the function. A test that calls this twice carries nothing over: the second script
    // has to open the drawer and choose its preset again.
    ScriptedShots run (const juce::String& actions)
    {
        fresh();
        const plaxels::test::ScopedHome scoped (home);
        const ScopedEnvironment environment ({ { "HX_STANDALONE_TRANSPORT", "1" }, { "HX_UITEST_FREEZE", "1" } });
        return runHostWithShots ({ "--page=editor", "--size=1200x700", "--after=100" }, actions);
    }

    /** What the run left in the presets folder. */
    juce::File presetsFolder() const { return home.getChildFile (".config/Korvane/Presets"); }

    // The file names directly in the presets folder, without its subfolders. A directory search
    // promises no order, so the names are sorted by character code to make whole-list comparisons
    // possible.
    juce::StringArray presetFiles() const
    {
        juce::StringArray names;

        for (const auto& file : presetsFolder().findChildFiles (juce::File::findFiles, false))
            names.add (file.getFileName());

        names.sort (false);
        return names;
    }

    /** Every file under the home, relative to it. */
    juce::StringArray filesInHome() const
    {
        // Searches subfolders as well, which lets a test notice a file written outside the presets
        // folder.
        juce::StringArray names;

        for (const auto& file : home.findChildFiles (juce::File::findFiles, true))
            names.add (file.getRelativePathFrom (home));

        names.sort (false);
        return names;
    }

    /** The preset names _layout.xml files in a top-level folder, or at the top level for an
        empty folder name. */
    juce::StringArray filedIn (const juce::String& folder) const
    {
        // Names stay in the order of the layout, unsorted, because the tests check where a preset
        // was filed. A missing or unreadable layout and an unknown folder both give an empty list.
        juce::StringArray names;
        const auto layout = juce::parseXML (presetsFolder().getChildFile ("_layout.xml"));

        if (layout == nullptr)
            return names;

        // For the top level the search starts at the root element itself; for a named folder it
        // starts at null, so that a name without a match lists nothing rather than the top level's
        // presets.
        const auto* parent = folder.isEmpty() ? layout.get() : nullptr;

        for (auto* child : layout->getChildWithTagNameIterator ("Folder"))
            if (child->getStringAttribute ("name") == folder)
                parent = child;

        if (parent != nullptr)
            for (auto* ref : parent->getChildWithTagNameIterator ("Ref"))
                names.add (ref->getStringAttribute ("name"));

        return names;
    }

    // Keeps what the last run left until the next run or the end of the test, so a test can also
    // point a processor of its own at the same presets.
    juce::File home;

private:
    // Without the delete, a preset saved or a folder removed by one run would still be there for
    // the next run in the same test.
    void fresh()
    {
        home.deleteRecursively();
        home.createDirectory();
    }
};

/** The drawer's rows at a mark, as "KIND INSIDE OPEN LABEL". */
juce::StringArray rowsAt (const HostRun& run, const juce::String& tag)
{
    // A mark's lines begin with "open:drawerRow ", those outside a mark with plain "drawerRow ".
    // The first word after the key is then dropped, leaving for example "preset 1 0 Drifter".
    const auto key = (tag.isEmpty() ? juce::String() : tag + ":") + "drawerRow ";
    juce::StringArray rows;

    for (const auto& line : run.lines)
        if (line.startsWith (key))
            rows.add (line.substring (key.length()).fromFirstOccurrenceOf (" ", false, false));

    return rows;
}

/** The drawer's state line at a mark: target, amount, pinned, scroll, max scroll, edit mode and
    the row asking "DELETE?". */
juce::StringArray drawerAt (const HostRun& run, const juce::String& tag)
{
    // The tests index this list: 0 is the target, 1 the amount, 2 pinned, 5 the edit mode and 6
    // the asking row. An index past the end of a StringArray yields an empty string, so an absent
    // line fails the comparison instead of crashing.
    return juce::StringArray::fromTokens (run.value (tag + ":drawer"), " ", {});
}

// The whole drawer with the folder open. The list positions are the row numbers the tests click:
// the folder is row 1, its presets are rows 2 to 6, and a preset added to the folder appears as
// row 7.
const juce::StringArray labResults { "preset 0 0 Init", "folder 0 1 Lab Results", "preset 1 0 Drifter", "preset 1 0 Rising Pitches",
                                     "preset 1 0 Prime Numbers", "preset 1 0 ARp as a weapon", "preset 1 0 Adrift Synths" };
// Listed in the order presetFiles() sorts by, where case counts: "AR" comes before "Ad", and the
// underscore comes after the capitals. Another order here would fail the comparison even with the
// right files.
const juce::StringArray factoryFiles { "ARp as a weapon.xml", "Adrift Synths.xml", "Drifter.xml", "Init.xml", "Prime Numbers.xml",
                                       "Rising Pitches.xml", "_layout.xml" };

// Brightness is the largest of the red, green and blue parts, so a saturated colour counts as
// light just as white does.
bool isLight (juce::Colour c)
{
    return c.getBrightness() > 0.3f;
}

/** Whether any pixel of the columns in the row's band of the PNG is light. */
bool anyLight (const juce::Image& shot, int fromX, int toX, int row)
{
    // Leaves out four pixels at the top and bottom of the row, so row 0 is searched from y 134 to
    // 159 and a neighbouring row's edge can't count as its text. The column toX itself is not
    // searched.
    for (int x = fromX; x < toX; ++x)
        for (int y = listTop + rowHeight * row + 4; y < listTop + rowHeight * (row + 1) - 4; ++y)
            if (isLight (shot.getPixelAt (x, y)))
                return true;

    return false;
}

/** The document's plaxels without their ids, as the host reports them. */
juce::StringArray plaxelsOf (const HostRun& run)
{
    // The space in "plaxel " keeps out lines such as plaxelCount. The two cuts remove the word and
    // then the id, so plaxels loaded by two processes can be compared even if their ids differ.
    juce::StringArray plaxels;

    for (const auto& line : run.lines)
        if (line.startsWith ("plaxel "))
            plaxels.add (line.fromFirstOccurrenceOf (" ", false, false).fromFirstOccurrenceOf (" ", false, false));

    return plaxels;
}
}

TEST_F (PresetWindow, TheSlotStepsThroughThePresetsAndFollowsASongStep)
{
    // The next arrow loads Drifter into the document, whose notes the processor then plays.
    const auto stepped = run ("mark start; " + next + "; play; blocks 256").run;
    EXPECT_EQ (stepped.bounds ("presetSlot"), juce::Rectangle<int> (740, 12, 170, 28));
    EXPECT_EQ (stepped.value ("start:presetSlot"), juce::String ("001 INIT"));
    EXPECT_EQ (stepped.value ("presetSlot"), juce::String ("002 DRIFTER"));

    // The expected plaxels come from loading the same preset in this process, so the test holds no
    // copy of Drifter's contents.
    juce::StringArray drifter;
    {
        // run() has already ended its own override of the home, so it is set again before the
        // processor is made.
        const plaxels::test::ScopedHome scoped (home);
        KorvaneAudioProcessor processor;
        processor.getPresetManager().loadByName ("Drifter");

        // Nine significant digits are enough to tell any two floats apart, so comparing the text
        // is as strict as comparing the values. The format has to match the host's own plaxel
        // lines.
        for (const auto& p : processor.getModel().getPlaxels())
            drifter.add (juce::String (p.colour) + " " + juce::String::formatted ("%.9g %.9g %.9g %.9g", (double) p.x, (double) p.y,
                                                                                 (double) p.width, (double) p.height));
    }

    ASSERT_FALSE (drifter.isEmpty());
    EXPECT_EQ (plaxelsOf (stepped), drifter);
    int noteOns = 0;

    for (const auto& line : stepped.lines)
        noteOns += line.startsWith ("midi ") && line.contains (" on ") ? 1 : 0;

    EXPECT_GT (noteOns, 0) << "Drifter's notes reach the MIDI output";

    // Back from the first wraps to the last; a song step's load shows at the slot's next poll;
    // a held arrow steps at the press and at its 16th, 20th and 24th tick, until a release
    // anywhere.
    const auto held = run ("slot-ticks 0; " + previous + "; mark wrapped; song-load Drifter; slot-ticks 1; mark song; press "
                           + juce::String (nextX) + "," + juce::String (slotY) + "; mark t0; slot-ticks 15; mark t15; slot-ticks 1; "
                           "mark t16; slot-ticks 4; mark t20; slot-ticks 4; mark t24; release 300,300; slot-ticks 8; mark released")
                          .run;
    // The press at t0 steps from 002 to 003. Tick 15 changes nothing, then ticks 16, 20 and 24
    // each move one preset on, up to 006. At that pace the eight ticks after the release would
    // wrap round to 002, so staying on 006 shows that the repeat has stopped.
    const std::pair<const char*, const char*> marks[] = {
        { "wrapped", "006 ADRIFT SYNTHS" }, { "song", "002 DRIFTER" },           { "t0", "003 RISING PITCHES" },
        { "t15", "003 RISING PITCHES" },    { "t16", "004 PRIME NUMBERS" },     { "t20", "005 ARP AS A WEAPON" },
        { "t24", "006 ADRIFT SYNTHS" },     { "released", "006 ADRIFT SYNTHS" },
    };

    for (const auto& [tag, shown] : marks)
        EXPECT_EQ (held.value (juce::String (tag) + ":presetSlot"), juce::String (shown)) << tag;
}

TEST_F (PresetWindow, ATapOnTheNameOpensTheDrawerOnTheCurrentPresetsFolderAndASearchNarrowsIt)
{
    // Three steps from Init reach Prime Numbers, which is filed in Lab Results, so the drawer has
    // a reason to open that folder. With Init current, the folder starts closed.
    const auto opened = run ("mark closed; " + next + "; " + next + "; " + next + "; " + openDrawer + "; mark open; shot; " + searchBox
                             + "; type arp; mark search");
    const auto& report = opened.run;
    EXPECT_EQ (report.value ("closed:glSuspended"), juce::String ("0"));
    EXPECT_EQ (report.bounds ("presetDrawer"), juce::Rectangle<int> (450, 46, 300, 458));
    EXPECT_EQ (report.value ("open:presetSlot"), juce::String ("004 PRIME NUMBERS"));
    EXPECT_EQ (report.value ("open:glSuspended"), juce::String ("1")) << "the GL surface would cover the drawer";
    EXPECT_EQ (rowsAt (report, "open"), labResults);

    // An assertion that ends the test here, since the next line indexes the vector.
    ASSERT_EQ (opened.shots.size(), 1u);
    const auto& shot = opened.shots[0];
    ASSERT_TRUE (shot.isValid());
    // Prime Numbers, row 4, carries the current preset's bar; the folder's presets start at x + 30.
    const auto bar = shot.getPixelAt (451, rowY (4));
    EXPECT_TRUE (closeTo (bar, core::HudTheme::accent, 4)) << bar.toString();
    // Three pixels to the right of the bar's sample the row is dark again, so the accent colour is
    // a narrow bar and not a fill across the row.
    EXPECT_FALSE (isLight (shot.getPixelAt (454, rowY (4))));
    EXPECT_TRUE (anyLight (shot, 462, 480, 0)) << "Init at x + 12";

    // The drawer's left edge is x 450, so 450 + 30 = 480 is where a preset inside the folder
    // starts: nothing light before it, some of the label after it.
    for (int row = 2; row <= 6; ++row)
    {
        EXPECT_FALSE (anyLight (shot, 454, 479, row)) << row;
        EXPECT_TRUE (anyLight (shot, 480, 520, row)) << row;
    }

    // The search ignores case and lists the match without its folder, as a top-level row.
    EXPECT_EQ (rowsAt (report, "search"), juce::StringArray ("preset 0 0 ARp as a weapon"));
    EXPECT_EQ (report.value ("search:drawerSearch"), juce::String ("arp"));
}

TEST_F (PresetWindow, SavedAndRenamedPresetsReachTheDiskAndATakenOrUnusableNameKeepsTheNaming)
{
    // Row 7 is where the saved preset lands, below Init, the folder and its five presets. The
    // first tap on save starts the naming and the second one confirms it. Renaming Bass to bass
    // has to succeed although the names differ only in case, while Drifter belongs to another
    // preset and is refused.
    const auto bassRename = clickStep (renameX, rowY (7));
    const auto report = run (next + "; " + next + "; " + next + "; " + openDrawer + "; " + saveButton + "; type Bass; mark naming; "
                             + saveButton + "; mark saved; " + bassRename + "; type bass; key return; mark lower; " + bassRename
                             + "; type Drifter; key return; mark taken; type x; mark cleared; key escape; mark escaped; " + bassRename
                             + "; type ../x; key return; mark refused")
                            .run;

    EXPECT_EQ (report.value ("naming:drawerName"), juce::String ("visible Bass"));
    EXPECT_EQ (rowsAt (report, "naming")[7], juce::String ("pending 1 0 ")) << "below the open folder's presets";
    EXPECT_EQ (rowsAt (report, "saved")[7], juce::String ("preset 1 0 Bass"));
    EXPECT_EQ (report.value ("saved:presetSlot"), juce::String ("007 BASS"));
    EXPECT_EQ (rowsAt (report, "lower")[7], juce::String ("preset 1 0 bass"));

    EXPECT_EQ (report.value ("taken:drawerError"), juce::String ("NAME TAKEN"));
    EXPECT_EQ (report.value ("cleared:drawerError"), juce::String()) << "one keystroke clears it";
    // Edit mode 0 means the naming has ended; Escape also leaves the row with its earlier name.
    EXPECT_EQ (drawerAt (report, "escaped")[5], juce::String ("0"));
    EXPECT_EQ (rowsAt (report, "escaped")[7], juce::String ("preset 1 0 bass"));

    // A name with a path in it gets the same message as a taken one, and the field keeps the typed
    // text.
    EXPECT_EQ (report.value ("refused:drawerError"), juce::String ("NAME TAKEN"));
    EXPECT_EQ (drawerAt (report, "refused")[5], juce::String ("2")) << "still naming";
    EXPECT_EQ (report.value ("refused:drawerName"), juce::String ("visible ../x"));

    // Exactly one file more than the factory set, so a Bass.xml left behind or a file from a
    // refused name would show here.
    auto expected = factoryFiles;
    expected.add ("bass.xml");
    expected.sort (false);
    EXPECT_EQ (presetFiles(), expected) << "Bass.xml went with the rename";
    EXPECT_EQ (filedIn ("Lab Results").joinIntoString ("|"),
               juce::String ("Drifter|Rising Pitches|Prime Numbers|ARp as a weapon|Adrift Synths|bass"));

    // "../x" would resolve to a place beside the presets folder, where presetFiles() doesn't look,
    // so the whole home is searched.
    for (const auto& file : filesInHome())
        EXPECT_FALSE (file.endsWith ("x.xml")) << file;
}

TEST_F (PresetWindow, DeletingAFolderAsksFirstAndYesMovesItsPresetsToTheTopKeepingEveryFile)
{
    // The drawer opens with Init current and the folder closed, which puts the folder at row 1.
    // Its confirmation appears in the same row, so Y and N are tapped at that height too.
    const auto folderDelete = clickStep (deleteX, rowY (1));
    const auto report = run (openDrawer + "; " + folderDelete + "; mark asked; " + clickStep (noX, rowY (1)) + "; mark no; " + folderDelete
                             + "; " + clickStep (yesX, rowY (1)) + "; mark yes")
                            .run;

    // The last field is the number of the asking row, and -1 once no row asks.
    EXPECT_EQ (drawerAt (report, "asked")[6], juce::String ("1"));
    EXPECT_EQ (drawerAt (report, "no")[6], juce::String ("-1"));
    EXPECT_EQ (rowsAt (report, "no"), juce::StringArray ({ "preset 0 0 Init", "folder 0 0 Lab Results" }));
    EXPECT_EQ (rowsAt (report, "yes"), juce::StringArray ({ "preset 0 0 Init", "preset 0 0 Drifter", "preset 0 0 Rising Pitches",
                                                            "preset 0 0 Prime Numbers", "preset 0 0 ARp as a weapon",
                                                            "preset 0 0 Adrift Synths" }));
    // The folder exists in the layout and not as a directory, so deleting it rewrites _layout.xml
    // and leaves the list of preset files as it was.
    EXPECT_EQ (filedIn ({}).joinIntoString ("|"), juce::String ("Init|Drifter|Rising Pitches|Prime Numbers|ARp as a weapon|Adrift Synths"));
    EXPECT_TRUE (filedIn ("Lab Results").isEmpty());
    EXPECT_EQ (presetFiles(), factoryFiles);
}

TEST_F (PresetWindow, ADraggedPresetIsFiledLastInTheFolderItIsDroppedOnAndNotMovedOntoItself)
{
    // The first drag ends 3 pixels below its start, still in row 0, and must change nothing. The
    // second passes y 167, just beyond row 0's end at 164, and is released at 181 in the folder's
    // row. Both can use the same grip because Init is still in row 0 after the first.
    const auto grip = "press " + juce::String (gripX) + "," + juce::String (rowY (0));
    const auto report = run (openDrawer + "; " + grip + "; move 620," + juce::String (rowY (0) + 3) + "; release 600," + juce::String (rowY (0) + 3)
                             + "; mark itself; " + grip + "; move 600," + juce::String (rowY (0) + 20) + "; move 600," + juce::String (rowY (1))
                             + "; release 600," + juce::String (rowY (1)) + "; mark filed")
                            .run;

    EXPECT_EQ (rowsAt (report, "itself"), juce::StringArray ({ "preset 0 0 Init", "folder 0 0 Lab Results" }));
    // With Init inside the closed folder, the folder's own row is all that is left to show.
    EXPECT_EQ (rowsAt (report, "filed"), juce::StringArray ("folder 0 0 Lab Results"));
    EXPECT_EQ (filedIn ("Lab Results").joinIntoString ("|"),
               juce::String ("Drifter|Rising Pitches|Prime Numbers|ARp as a weapon|Adrift Synths|Init"));
    EXPECT_TRUE (filedIn ({}).isEmpty());
}

TEST_F (PresetWindow, PinnedItStaysOpenThroughALoadAndAnOutsideTapAndEscapeClosesIt)
{
    // The tap on row 1 opens the folder, which makes row 3 Rising Pitches. Pinning has to come
    // before that load and the outside tap, as it is what keeps the drawer open through them.
    const auto report = run (openDrawer + "; " + pinButton + "; " + clickStep (600, rowY (1)) + "; " + clickStep (600, rowY (3)) + "; mark loaded; "
                             + clickStep (300, 300) + "; mark outside; " + title + "; key escape; drawer-settle; mark escaped")
                            .run;

    EXPECT_EQ (report.value ("loaded:presetSlot"), juce::String ("003 RISING PITCHES"));
    EXPECT_EQ (drawerAt (report, "loaded")[0], juce::String ("1"));
    EXPECT_EQ (drawerAt (report, "loaded")[2], juce::String ("1")) << "pinned";
    EXPECT_EQ (drawerAt (report, "outside")[0], juce::String ("1"));
    EXPECT_EQ (drawerAt (report, "escaped")[0], juce::String ("0"));
    // Read without a mark, so this is the drawer's state at the end of the run.
    EXPECT_TRUE (report.value ("component presetDrawer").endsWith ("hidden"));
    EXPECT_EQ (report.value ("escaped:glSuspended"), juce::String ("0")) << "attached again on the PLAXELS tab";

    // Unpinned, a tap outside closes it; a tap on the slot closes it once, also mid-opening.
    const auto taps = run (openDrawer + "; " + clickStep (300, 300) + "; drawer-settle; mark outside; " + openDrawer + "; mark reopened; "
                           + clickStep (nameX, slotY) + "; drawer-settle; mark tapped; doubleclick " + juce::String (nameX) + ","
                           + juce::String (slotY) + "; drawer-settle; mark midway")
                          .run;

    // Target 0 says the drawer was told to close, amount 0 that it has finished closing. In
    // "midway" the first tap of the double click starts the opening and the second turns it back
    // before it is done.
    for (const auto* tag : { "outside", "tapped", "midway" })
    {
        EXPECT_EQ (drawerAt (taps, tag)[0], juce::String ("0")) << tag;
        EXPECT_EQ (drawerAt (taps, tag)[1], juce::String ("0")) << tag;
        EXPECT_EQ (taps.value (juce::String (tag) + ":glSuspended"), juce::String ("0")) << tag;
    }

    // Shows that the drawer was open before the tap on the slot, so "tapped" records a real
    // closing.
    EXPECT_EQ (drawerAt (taps, "reopened")[0], juce::String ("1"));
}
