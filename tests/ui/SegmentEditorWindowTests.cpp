#include <gtest/gtest.h>

#include "engine/music/TunedPitch.h"
#include "support/TuningHome.h"

#include <set>

using namespace plaxels::uitest;

namespace
{
// At 1200 × 700 the strip lies at (0, 580); its TUNING button is centred at (795, 592). A tap on
// the one tile of the fresh document opens its editor at (315, 265), 290 wide, above the strip.
// A tap on the strip within 300 ms of a popup closing is ignored, so the scripts wait after one.
const juce::String tuningButton = "click 795,592", firstTile = "click 300,640";
const juce::Point<int> editorOfOneTile { 315, 265 };

/** A click at a point of a segment editor whose top left is at origin. */
juce::String tap (juce::Point<int> origin, int x, int y)
{
    return "click " + juce::String (origin.x + x) + "," + juce::String (origin.y + y);
}

/** The centre of a cell: column c of row r of the grid whose first row starts at y top. */
juce::String cell (juce::Point<int> origin, int top, int c, int r)
{
    return tap (origin, 8 + 68 * c + 34, top + 24 * r + 12);
}

constexpr int scaleTop = 24, rootTop = 142, barsTop = 236;

/** The key of degree d of an n-degree equal tuning on the 274-wide degree keyboard. */
juce::String degreeKey (juce::Point<int> origin, int degree, int n)
{
    return tap (origin, 8 + (int) (274.0f * ((float) degree + 0.5f) / (float) n), 310);
}

struct Note
{
    int block, note;
};

std::vector<Note> noteOns (const HostRun& run)
{
    std::vector<Note> ons;

    for (const auto& line : run.lines)
    {
        const auto f = juce::StringArray::fromTokens (line, " ", {});

        if (f.size() == 6 && f[0] == "midi" && f[3] == "on" && f[4] == "1")
            ons.push_back ({ f[1].getIntValue(), f[5].getIntValue() });
    }

    return ons;
}

/** The notes lane 0 played in a bar of 256 blocks. */
std::vector<int> notesOfBar (const HostRun& run, int bar)
{
    std::vector<int> notes;

    for (const auto& n : noteOns (run))
        if (n.block / 256 == bar)
            notes.push_back (n.note);

    return notes;
}

/** A 19-tone equal user tuning with four modes, as its file holds it. */
void writeNineteen (const FreshHome& home)
{
    juce::XmlElement tuning ("UserTuning");
    tuning.setAttribute ("name", "Nineteen");
    tuning.setAttribute ("shortName", "NINETEEN");
    tuning.setAttribute ("description", "");
    tuning.setAttribute ("period", "1200.0000");
    tuning.setAttribute ("refKey", 69);
    tuning.setAttribute ("refHz", "440.0000");
    juce::StringArray cents;

    for (int d = 0; d < 19; ++d)
        cents.add (juce::String (d * 1200.0 / 19.0, 4));

    tuning.setAttribute ("degrees", cents.joinIntoString (","));

    for (const auto& [name, degrees] : { std::pair { "All", "0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18" },
                                         { "Seven", "0,3,6,8,11,14,17" }, { "Five", "0,3,8,11,14" }, { "Three", "0,6,11" } })
    {
        auto* mode = tuning.createNewChildElement ("Mode");
        mode->setAttribute ("name", name);
        mode->setAttribute ("shortName", juce::String (name).substring (0, 3));
        mode->setAttribute ("degrees", degrees);
    }

    home.tunings().createDirectory();
    EXPECT_TRUE (tuning.writeTo (home.tunings().getChildFile ("Nineteen.tuning.xml")));
}

juce::StringArray modesInFile (const FreshHome& home)
{
    juce::StringArray names;

    if (const auto xml = juce::parseXML (home.tunings().getChildFile ("Nineteen.tuning.xml")))
        for (auto* mode : xml->getChildWithTagNameIterator ("Mode"))
            names.add (mode->getStringAttribute ("name") + "/" + mode->getStringAttribute ("shortName") + "/"
                       + mode->getStringAttribute ("degrees"));

    return names;
}
}

TEST (SegmentEditorWindow, KeysScaleAndRootEditTheSegmentAndTheLanePlaysWhatTheyLetThrough)
{
    // Lane 0 rises C, D, E, F, G over the bar; E is white key 2 of the editor's keyboard.
    const FreshHome home;
    const auto& e = editorOfOneTile;
    const auto run = home.run ("add-plaxel 0.0,0.6167,0.05,0.1,0; add-plaxel 0.2,0.5611,0.05,0.1,0; add-plaxel 0.4,0.5056,0.05,0.1,0; "
                               "add-plaxel 0.6,0.4778,0.05,0.1,0; add-plaxel 0.8,0.4222,0.05,0.1,0; "
                               + firstTile + "; wait 200; strip-state; " + tap (e, 8 + 98, 310) + "; wait 100; strip-state; "
                               "play; blocks 256; " + cell (e, scaleTop, 1, 0) + "; wait 100; strip-state; "
                               + cell (e, rootTop, 2, 0) + "; wait 100; strip-state; blocks 256; "
                               + firstTile + "; wait 100; strip-state");

    EXPECT_EQ (run.value ("at0 segmentEditor"), juce::String ("315 265 290 340 segment 0 scale 1 root 0 bars 4 cells 16"))
        << "above the tile";
    EXPECT_EQ (run.value ("at1 stripSegments"), juce::String ("4:1:0:2725")) << "0xAA5: C major without E";
    EXPECT_EQ (notesOfBar (run, 0), (std::vector<int> { 60, 62, 65, 65, 67 })) << "E is skipped";

    EXPECT_EQ (run.value ("at2 stripSegments"), juce::String ("4:1:0:-1")) << "a SCALE tap drops the mask";
    EXPECT_EQ (run.value ("at3 stripSegments"), juce::String ("4:1:2:-1"));
    EXPECT_EQ (notesOfBar (run, 1), (std::vector<int> { 59, 62, 64, 64, 67 })) << "snapped to D major";

    // The first tap on the strip only closes the editor.
    EXPECT_EQ (run.value ("at4 segmentEditor"), juce::String());
    EXPECT_EQ (run.value ("at4 stripSegments"), juce::String ("4:1:2:-1"));
}

TEST (SegmentEditorWindow, ALengthThatIsNoChoiceIsStoredAsTheNearestBelowAndDelRemovesOneOfTwoSegments)
{
    const FreshHome home;
    const auto& e = editorOfOneTile;
    // The second of two 2-bar tiles is centred at x 688: its editor opens at (543, 265).
    const auto run = home.run ("segments 5; wait 100; " + firstTile + "; wait 200; strip-state; " + cell (e, rootTop, 0, 1) + "; wait 100; "
                               "strip-state; " + tap (e, 262, 15) + "; wait 100; strip-state; click 100,100; segments 2,2:2; wait 350; "
                               "click 700,640; wait 200; strip-state; " + tap ({ 543, 265 }, 262, 15) + "; wait 100");

    EXPECT_TRUE (run.value ("at0 segmentEditor").contains (" bars 4 ")) << run.value ("at0 segmentEditor");
    EXPECT_EQ (run.value ("at1 stripSegments"), juce::String ("4:1:4:-1")) << "E as root, and 4 bars";

    EXPECT_EQ (run.value ("at2 stripSegments"), juce::String ("4:1:4:-1")) << "DEL leaves the only segment";
    EXPECT_NE (run.value ("at2 segmentEditor"), juce::String()) << "and the editor open";

    EXPECT_TRUE (run.value ("at3 segmentEditor").startsWith ("543 265 290 340 segment 1 ")) << run.value ("at3 segmentEditor");
    EXPECT_EQ (run.value ("stripSegments"), juce::String ("2:1:0:-1"));
    EXPECT_EQ (run.value ("segmentEditor"), juce::String());
}

TEST (SegmentEditorWindow, InA53ToneTuningTheKeyboardsMiddleTogglesTheDegreeAtOrBelow600CentsFromTheModesDegrees)
{
    // "Turkish makam (53)", built-in 7, is row 7 of the card, centred at (878, 417).
    const FreshHome home;
    const auto run = home.run (tuningButton + "; wait 200; click 878,417; wait 350; " + firstTile + "; wait 200; strip-state; "
                               + tap (editorOfOneTile, 145, 310) + "; wait 100");

    EXPECT_EQ (run.value ("tuning"), juce::String ("7 Turkish makam (53)"));
    const auto mode = run.value ("at0 segmentEditor").fromFirstOccurrenceOf (" scale ", false, false).getIntValue();
    const auto expected = tuningDegreeMask (7, 0, mode) ^ (std::uint64_t { 1 } << 26);
    EXPECT_EQ (run.value ("stripDegreeMasks"), "1:" + juce::String::toHexString ((juce::int64) expected));
}

TEST (SegmentEditorWindow, SaveAsModeAndDelModeEditTheUserTuningsFileAndMoveTheSegments)
{
    // The one user tuning is the row at (710, 509) of the 362-high card; in it the editor is 370
    // high and opens at (315, 235) over the one tile. The segment starts on mode 1, "Seven".
    FreshHome home;
    writeNineteen (home);
    const juce::Point<int> e { 315, 235 };
    const auto saveAsMode = tap (e, 75, 348);
    const auto saved = home.run (tuningButton + "; wait 200; click 710,509; wait 350; " + firstTile + "; wait 200; strip-state; "
                                 + degreeKey (e, 17, 19) + "; " + degreeKey (e, 16, 19) + "; " + saveAsMode + "; wait 100; strip-state; "
                                 + degreeKey (e, 16, 19) + "; " + degreeKey (e, 15, 19) + "; " + saveAsMode + "; wait 100; strip-state; "
                                 // Segments on mode 2 ("Five", type 2) and 3 ("Three", type 8); the first tile's editor at (87, 235).
                                 "click 100,100; segments 4:2,4:8; wait 350; click 200,640; wait 200; strip-state; "
                                 + tap ({ 87, 235 }, 215, 348) + "; wait 100");

    EXPECT_TRUE (saved.value ("tuning").startsWith ("11 Nineteen"));
    EXPECT_EQ (saved.value ("at0 segmentEditor"), juce::String ("315 235 290 370 segment 0 scale 1 root 0 bars 4 cells 4"));
    EXPECT_EQ (saved.value ("at1 stripSegments"), juce::String ("4:9:0:-1")) << "mode 4, stored as type 9";
    EXPECT_EQ (saved.value ("at1 stripDegreeMasks"), juce::String ("0:0"));
    EXPECT_TRUE (saved.value ("at1 segmentEditor").endsWith (" scale 4 root 0 bars 4 cells 5")) << saved.value ("at1 segmentEditor");
    EXPECT_TRUE (saved.value ("at2 segmentEditor").endsWith (" scale 5 root 0 bars 4 cells 6")) << saved.value ("at2 segmentEditor");

    EXPECT_TRUE (saved.value ("at3 segmentEditor").contains (" scale 2 ")) << saved.value ("at3 segmentEditor");
    EXPECT_EQ (saved.value ("stripSegments"), juce::String ("4:0:0:-1 4:2:0:-1")) << "DEL MODE on 2: 2 goes to 0, 3 to 2";
    EXPECT_EQ (saved.value ("segmentEditor"), juce::String()) << "the editor closes";
    EXPECT_EQ (modesInFile (home), juce::StringArray ({ "All/All/0,1,2,3,4,5,6,7,8,9,10,11,12,13,14,15,16,17,18",
                                                        "Seven/Sev/0,3,6,8,11,14,17", "Three/Thr/0,6,11",
                                                        "7 notes (a)/7a/0,3,6,8,11,14,16", "7 notes (b)/7b/0,3,6,8,11,14,15" }));
}

//==============================================================================
namespace
{
// On the "strip" page (920 × 500, the strip at y 380) the chord summary is centred at (365, 392)
// and the chord popup opens at (145, 36): row i at y 82 + 36i, chips from x 215.
const juce::String chordSummary = "click 365,392";
constexpr int popupX = 145, popupY = 36;

juce::String chordTap (const char* verb, int x, int row)
{
    return juce::String (verb) + " " + juce::String (popupX + x) + "," + juce::String (popupY + 46 + 36 * row + 15);
}

/** Chip k of a row whose chips are w wide. */
juce::String chip (int row, int k, int w)
{
    return chordTap ("click", 70 + k * (w + 4) + w / 2, row);
}
}

TEST (SegmentEditorWindow, OnAPageWithoutChordHookTheSummaryOpensTheChordPopupWhoseEveryRowPlaysEveryThirdBar)
{
    const FreshHome home;
    const auto run = home.run (chordSummary + "; wait 200; strip-state; " + chip (1, 2, 41) + "; wait 100; strip-state; bars 7", "strip");

    EXPECT_EQ (run.value ("chordPopup"), juce::String ("145 36 440 342"));
    EXPECT_TRUE (run.value ("at0 chordSettings").startsWith ("0 1 ")) << "MODE OFF";
    EXPECT_TRUE (run.value ("at1 chordSettings").startsWith ("1 3 ")) << run.value ("at1 chordSettings");
    EXPECT_EQ (run.value ("chordStores"), juce::String ("1")) << "mode and bars in one change";

    std::set<int> bars;

    for (const auto& line : run.lines)
        if (line.startsWith ("chordNote "))
            bars.insert (juce::StringArray::fromTokens (line, " ", {})[1].getIntValue());

    EXPECT_EQ (bars, (std::set<int> { 0, 3, 6 }));
}

TEST (SegmentEditorWindow, ChordChipsAndSlidersStoreTheirValuesAndGapsAndStrayDragsDoNothing)
{
    const FreshHome home;
    const auto strumChip = chip (3, 3, 41);
    const auto run = home.run ("chord-ticks 12; " + chordSummary + "; wait 200; " + strumChip + "; wait 100; strip-state; "
                               "click 100,100; chord-ticks 12; wait 350; " + chordSummary + "; wait 200; " + strumChip + "; wait 100; strip-state; "
                               + chordTap ("click", 60, 6) + "; wait 100; strip-state; " + chordTap ("click", 248, 6) + "; wait 100; strip-state; "
                               + chordTap ("press", 300, 7) + "; " + chordTap ("move", 700, 7) + "; " + chordTap ("release", 700, 7)
                               + "; wait 100; strip-state; " + chordTap ("click", 188, 0) + "; "
                               + "press 345,295; move 500,313; release 500,313; wait 100", "strip");

    EXPECT_EQ (run.value ("at0 chordSettings"), juce::String ("0 1 0 3 -1 0 0 0.70 0.82")) << "a STRUM chip resets the ticks";
    EXPECT_EQ (run.value ("at1 chordSettings"), juce::String ("0 1 0 3 -1 0 0 0.70 0.82")) << "also tapped again";
    EXPECT_TRUE (run.value ("at2 chordSettings").endsWith (" 0.00 0.82")) << "LEVEL left of its track";
    EXPECT_TRUE (run.value ("at3 chordSettings").endsWith (" 0.50 0.82")) << "LEVEL at x 248";
    EXPECT_TRUE (run.value ("at4 chordSettings").endsWith (" 0.50 1.00")) << "SUSTAIN dragged past its end";
    EXPECT_EQ (run.value ("chordSettings"), run.value ("at4 chordSettings")) << "a gap and a drag from between rows do nothing";
    EXPECT_EQ (run.value ("chordStores"), juce::String ("6"));
}
