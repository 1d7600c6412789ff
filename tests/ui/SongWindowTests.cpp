#include <gtest/gtest.h>

#include "editor/HudTheme.h"
#include "processor/KorvaneAudioProcessor.h"
#include "processor/PluginState.h"
#include "processor/PresetFilesFixture.h"
#include "processor/document/ColourLanes.h"
#include "support/BlobContent.h"
#include "support/HostShot.h"
#include "support/ScopedEnvironment.h"
#include "support/ScreenTestSupport.h"
#include "support/TuningRecords.h"
#include "tuning/library/TuningLibrary.h"
#include "tuning/library/UserTuningXml.h"

#include <map>
#include <set>

using namespace plaxels::uitest;
using plaxels::test::ScopedEnvironment;

namespace
{
// At 1200 × 700 with the transport shown: the SONG tab's button in the top bar, the preset
// slot's name (which opens the drawer, whose first row lies at y 147) and its next arrow; the pane below the top bar from y 52, its PLAY SONG and CLEAR buttons, the preset grid
// from (12, 142) in cells of 138 × 108, four to a row, 8 apart, and the step grid from
// (605, 142) in cells of 109 × 94, five to a row.
constexpr int tabsY = 26, songTabX = 689, slotNameX = 803, nextX = 893;
const juce::Point<int> playButton { 71, 82 }, clearButton { 175, 82 };

juce::Rectangle<int> presetCell (int i)
{
    return { 12 + 146 * (i % 4), 142 + 116 * (i / 4), 138, 108 };
}

juce::Rectangle<int> stepCell (int i)
{
    return { 605 + 117 * (i % 5), 142 + 102 * (i / 5), 109, 94 };
}

/** The plane a thumbnail maps its plaxels onto: inside its frame, above the cell's name (and, in
    a step cell, below the step's label row). */
juce::Rectangle<int> thumbnailPlane (juce::Rectangle<int> cell, bool stepCellArea)
{
    const auto inner = cell.reduced (7, 6);
    const auto top = stepCellArea ? 14 : 0;
    const auto height = inner.getHeight() - top - 13 - 3;
    return { inner.getX() + 1, inner.getY() + top + 1, inner.getWidth() - 2, height - 2 };
}

juce::String at (juce::Point<int> p)
{
    return juce::String (p.x) + "," + juce::String (p.y);
}

juce::String click (juce::Point<int> p)
{
    return "click " + at (p);
}

juce::String tapPreset (int i)
{
    return click (presetCell (i).getCentre());
}

const juce::String openSong = "click " + juce::String (songTabX) + "," + juce::String (tabsY);

const juce::StringArray factoryOrder { "Init", "Drifter", "Rising Pitches", "Prime Numbers", "ARp as a weapon", "Adrift Synths" };

/** One plaxel of a preset as the document holds it. */
struct Rect
{
    float x, y, width, height;
    int colour;
};

using Lanes = std::array<juce::Colour, Korvane::numColourLanes>;

/** What the six factory presets and the lanes look like in a fresh home. */
struct FactoryLook
{
    Lanes lanes;
    std::map<juce::String, std::vector<Rect>> plaxels;
};

/** A pixel centre inside the plaxel's picture on the plane that no other plaxel's picture comes
    within a pixel of, off the plane's quarter lines; none when there is no such point. */
std::optional<juce::Point<int>> pointOnlyOf (const std::vector<Rect>& plaxels, size_t k, juce::Rectangle<int> plane)
{
    const auto picture = [&plane] (const Rect& r)
    {
        return juce::Rectangle<float> ((float) plane.getX() + (float) plane.getWidth() * r.x, (float) plane.getY() + (float) plane.getHeight() * r.y,
                                       juce::jmax ((float) plane.getWidth() * r.width, 1.5f), juce::jmax ((float) plane.getHeight() * r.height, 1.5f))
            .getIntersection (plane.toFloat());
    };

    const auto own = picture (plaxels[k]).reduced (1.0f);

    for (auto y = (int) std::ceil (own.getY()); (float) y + 1.0f <= own.getBottom(); ++y)
    {
        for (auto x = (int) std::ceil (own.getX()); (float) x + 1.0f <= own.getRight(); ++x)
        {
            const juce::Rectangle<float> pixel ((float) x, (float) y, 1.0f, 1.0f);
            auto alone = true;

            for (size_t j = 0; j < plaxels.size() && alone; ++j)
                alone = j == k || ! picture (plaxels[j]).expanded (1.0f).intersects (pixel);

            for (int q = 1; q <= 3 && alone; ++q)
                alone = std::abs ((float) x - ((float) plane.getX() - 1.0f + (float) (plane.getWidth() + 2) * 0.25f * (float) q)) > 2.0f;

            if (alone)
                return juce::Point<int> (x, y);
        }
    }

    return std::nullopt;
}

/** Every plaxel that has a point of its own shows there in its lane's colour at that alpha over
    the thumbnail's dark ground; returns how many were checked. */
int expectThumbnail (const juce::Image& shot, const std::vector<Rect>& plaxels, juce::Rectangle<int> plane,
                     const Lanes& lanes, float alpha, const juce::String& what)
{
    int checked = 0;

    for (size_t k = 0; k < plaxels.size(); ++k)
    {
        const auto point = pointOnlyOf (plaxels, k, plane);

        if (! point.has_value())
            continue;

        const auto lane = lanes[(size_t) plaxels[k].colour];
        const auto expected = juce::Colour::fromFloatRGBA (lane.getFloatRed() * alpha, lane.getFloatGreen() * alpha,
                                                           lane.getFloatBlue() * alpha, 1.0f);
        const auto actual = shot.getPixelAt (point->x, point->y);
        EXPECT_TRUE (closeTo (actual, expected, 12)) << what << " plaxel " << (int) k << " at " << point->toString() << ": "
                                                     << actual.toString() << " for " << expected.toString();
        ++checked;
    }

    return checked;
}

/** True when some pixel of the area is coloured (its channels far apart), as no text or frame is. */
bool anyColoured (const juce::Image& shot, juce::Rectangle<int> area)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = shot.getPixelAt (x, y);
            const auto high = juce::jmax (c.getRed(), c.getGreen(), c.getBlue());
            const auto low = juce::jmin (c.getRed(), c.getGreen(), c.getBlue());

            if (high - low > 40)
                return true;
        }

    return false;
}

/** The values of the report's lines under a key at a mark (or at the end for an empty tag). */
juce::StringArray linesAt (const HostRun& run, const juce::String& tag, const juce::String& key)
{
    const auto prefix = (tag.isEmpty() ? juce::String() : tag + ":") + key + " ";
    juce::StringArray values;

    for (const auto& line : run.lines)
        if (line.startsWith (prefix))
            values.add (line.substring (prefix.length()));

    return values;
}

juce::String valueAt (const HostRun& run, const juce::String& tag, const juce::String& key)
{
    return linesAt (run, tag, key)[0];
}

/** The note-ons of the report's MIDI lines from a block on, as "CHANNEL NOTE". */
std::set<juce::String> notesFrom (const HostRun& run, int fromBlock, int toBlock)
{
    std::set<juce::String> notes;

    for (const auto& line : linesAt (run, {}, "midi"))
    {
        const auto fields = juce::StringArray::fromTokens (line, " ", "");

        if (fields[2] == "on" && fields[0].getIntValue() >= fromBlock && fields[0].getIntValue() < toBlock)
            notes.insert (fields[3] + " " + fields[4]);
    }

    return notes;
}

/** A home of its own for each test: a run in a fresh home starts on the six factory presets
    with Init current; what a test saves there first (which makes the next start read the files
    in name order) is all it adds. */
class SongWindow : public ::testing::Test
{
protected:
    SongWindow() : home (juce::File::createTempFile ("home")) { freshHome(); }
    ~SongWindow() override { home.deleteRecursively(); }

    void freshHome()
    {
        home.deleteRecursively();
        home.createDirectory();
    }

    ScriptedShots run (const juce::String& actions)
    {
        const plaxels::test::ScopedHome scoped (home);
        const ScopedEnvironment environment ({ { "HX_STANDALONE_TRANSPORT", "1" }, { "HX_UITEST_FREEZE", "1" } });
        return runHostWithShots ({ "--page=editor", "--size=1200x700", "--after=100" }, actions);
    }

    /** The lanes' colours and each factory preset's plaxels, as a processor in this home reads them. */
    FactoryLook factoryLook()
    {
        const plaxels::test::ScopedHome scoped (home);
        KorvaneAudioProcessor processor;
        FactoryLook look;

        for (int lane = 0; lane < Korvane::numColourLanes; ++lane)
            look.lanes[(size_t) lane] = juce::Colour (processor.getModel().getColourConfig (lane).colour);

        for (const auto& name : factoryOrder)
        {
            processor.getPresetManager().loadByName (name);

            for (const auto& p : processor.getModel().getPlaxels())
                look.plaxels[name].push_back ({ p.x, p.y, p.width, p.height, p.colour });
        }

        return look;
    }

    /** Saves the fresh document (no plaxels) under each name, filed in the folder at path. */
    void saveEmptyPresets (const juce::StringArray& names, const core::PresetManager::FolderPath& path)
    {
        const plaxels::test::ScopedHome scoped (home);
        KorvaneAudioProcessor processor;

        for (const auto& name : names)
            ASSERT_TRUE (processor.getPresetManager().saveCurrentAs (name, path)) << name;
    }

    juce::File tuningsFolder() const { return home.getChildFile (".config/Halvorix/tunings"); }

    /** Each file of the tunings folder with its bytes. */
    std::map<juce::String, juce::MemoryBlock> tuningFiles() const
    {
        std::map<juce::String, juce::MemoryBlock> files;

        for (const auto& file : tuningsFolder().findChildFiles (juce::File::findFiles, false))
            file.loadFileAsData (files[file.getFileName()]);

        return files;
    }

    juce::File home;
};
}

TEST_F (SongWindow, TheTabShowsThePresetsInFolderOrderWithThumbnailsInTheLaneColoursThatFollowTheLanesWithoutARead)
{
    const auto look = factoryLook();
    saveEmptyPresets ({ "Blank" }, { 0 });

    const auto result = run (openSong + "; mark shown; shot; lane-colour 0 FF30C050; shot; mark recoloured; save-preset Extra; shot; "
                             "song-ticks 15; shot; mark saved");
    const auto& report = result.run;
    ASSERT_EQ (result.shots.size(), 4u);
    EXPECT_EQ (report.value ("component songTab"), juce::String ("0 52 1200 648 visible"));

    // Init at the top level, then Lab Results' five and the preset saved there.
    auto order = factoryOrder;
    order.add ("Blank");
    const auto presets = linesAt (report, "shown", "songPreset");
    ASSERT_EQ (presets.size(), order.size());

    for (int i = 0; i < order.size(); ++i)
    {
        const auto expected = order[i] == "Blank" ? 0 : (int) look.plaxels.at (order[i]).size();
        EXPECT_EQ (presets[i], juce::String (i) + " " + order[i] + " " + juce::String (expected));
    }

    EXPECT_EQ (valueAt (report, "shown", "songCounts"), juce::String ("7 PRESETS|0 STEPS  0 BARS"));
    EXPECT_EQ (valueAt (report, "shown", "songBuilds"), juce::String ("1"));

    // The current preset is painted brighter than the rest.
    const auto current = juce::StringArray::fromTokens (valueAt (report, "shown", "songHeader"), "|", "")[1];
    const auto alphaOf = [&current] (const juce::String& name) { return name.toUpperCase() == current ? 0xF2 / 255.0f : 0xBF / 255.0f; };
    ASSERT_TRUE (factoryOrder.contains (current, true)) << current;
    const auto& shown = result.shots[0];
    int checked = 0;

    for (int i = 0; i < factoryOrder.size(); ++i)
        checked += expectThumbnail (shown, look.plaxels.at (factoryOrder[i]), thumbnailPlane (presetCell (i), false), look.lanes,
                                    alphaOf (factoryOrder[i]), factoryOrder[i]);

    EXPECT_GT (checked, 30);
    EXPECT_FALSE (anyColoured (shown, thumbnailPlane (presetCell (6), false))) << "Blank shows no plaxels";

    // Lane 0 takes a new colour: every thumbnail shows it at the next paint from the same read.
    auto recoloured = look.lanes;
    recoloured[0] = juce::Colour (0xFF30C050);

    for (int i = 0; i < factoryOrder.size(); ++i)
        expectThumbnail (result.shots[1], look.plaxels.at (factoryOrder[i]), thumbnailPlane (presetCell (i), false), recoloured,
                         alphaOf (factoryOrder[i]), "recoloured " + factoryOrder[i]);

    EXPECT_EQ (valueAt (report, "recoloured", "songBuilds"), juce::String ("1"));

    // A new preset is read once, whatever the paints that follow.
    EXPECT_EQ (valueAt (report, "saved", "songBuilds"), juce::String ("2"));
    EXPECT_TRUE (linesAt (report, "saved", "songPreset").contains ("1 Extra 0")) << "filed after Init at the top level";
}

TEST_F (SongWindow, TappedPresetsMakeASongThatStartsOnTheNextBarAndLoadsEachStepsPresetOnItsBar)
{
    // The first block runs the transport, so that the song waits for the bar line at beat 4
    // (block 256); Drifter's two bars end at beat 12 (block 768), where Prime Numbers lands.
    const auto song = run (openSong + "; " + click (playButton) + "; mark empty; " + tapPreset (1) + "; " + tapPreset (1) + "; "
                           + tapPreset (3) + "; mark added; play; blocks 1; " + click (playButton) + "; mark pending; blocks 255; "
                           "mark beforeBar; blocks 1; mark begun; blocks 256; mark secondBar; blocks 256; mark landed; blocks 255")
                          .run;

    EXPECT_EQ (valueAt (song, "empty", "songHeader"), juce::String ("PLAY SONG|INIT|-|-")) << "an empty song does not start";
    EXPECT_EQ (valueAt (song, "empty", "songPlaying"), juce::String ("0 0"));

    EXPECT_EQ (valueAt (song, "added", "songSteps"), juce::String ("Drifter:2,Prime Numbers:1"));
    EXPECT_EQ (valueAt (song, "added", "songCounts"), juce::String ("6 PRESETS|2 STEPS  3 BARS"));

    const std::pair<const char*, const char*> headers[] = {
        { "pending", "STOP SONG|INIT|NEXT BAR|-" },       { "beforeBar", "STOP SONG|INIT|NEXT BAR|-" },
        { "begun", "STOP SONG|DRIFTER|1 / 2|1 / 2" },     { "secondBar", "STOP SONG|DRIFTER|1 / 2|2 / 2" },
        { "landed", "STOP SONG|PRIME NUMBERS|2 / 2|1 / 1" },
    };

    for (const auto& [tag, header] : headers)
        EXPECT_EQ (valueAt (song, tag, "songHeader"), juce::String (header)) << tag;

    // Prime Numbers loaded by hand, from a fresh start on Init, for what it plays.
    freshHome();
    const auto next = "click " + juce::String (nextX) + "," + juce::String (tabsY);
    const auto byHand = run (next + "; " + next + "; " + next + "; play; blocks 255").run;
    EXPECT_EQ (byHand.value ("presetSlot"), juce::String ("004 PRIME NUMBERS"));

    // The document holds Prime Numbers' plaxels, and the MIDI output plays its notes.
    const auto look = factoryLook();
    const auto& prime = look.plaxels.at ("Prime Numbers");
    const auto plaxels = linesAt (song, {}, "plaxel");
    ASSERT_EQ (plaxels.size(), (int) prime.size());

    for (size_t i = 0; i < prime.size(); ++i)
    {
        const auto fields = juce::StringArray::fromTokens (plaxels[(int) i], " ", "");
        EXPECT_EQ (fields[1].getIntValue(), prime[i].colour) << i;
        EXPECT_EQ (fields[2].getFloatValue(), prime[i].x) << i;
        EXPECT_EQ (fields[3].getFloatValue(), prime[i].y) << i;
    }

    const auto primeNotes = notesFrom (byHand, 0, 255);
    ASSERT_FALSE (primeNotes.empty());
    EXPECT_EQ (notesFrom (song, 768, 1024), primeNotes);
    EXPECT_NE (notesFrom (song, 256, 768), primeNotes) << "Drifter's bars play Drifter";
}

TEST_F (SongWindow, AStepTakesABarPerTapAndGoesWhenHeldAndTheOnlyStepOfAPlayingSongStopsIt)
{
    const auto press = [] (int step) { return "press " + at (stepCell (step).getCentre()); };
    const auto release = [] (int step) { return "release " + at (stepCell (step).getCentre()); };
    // The clock stands at 2300 ms from the holds when the song's last step is pressed.
    const auto result = run (openSong + "; " + tapPreset (1) + "; " + tapPreset (3) + "; song-ticks 0; song-clock 1000; " + press (0)
                             + "; song-clock 1600; song-ticks 1; " + release (0) + "; mark held600; " + press (0)
                             + "; song-clock 2300; song-ticks 1; mark held700; " + release (0) + "; mark released; "
                             + click (stepCell (0).getCentre()) + "; " + click (stepCell (0).getCentre()) + "; mark tapped; " + press (0)
                             + "; song-clear; " + release (0) + "; mark cleared; " + tapPreset (2) + "; clickgrid "
                             + at (stepCell (0).getCentre()) + ",0,0,16,1; mark wrapped; play; blocks 1; " + click (playButton)
                             + "; blocks 256; mark playing; shot; " + press (0) + "; song-clock 2951; song-ticks 1; mark removed; "
                             + release (0) + "; shot");
    const auto& report = result.run;

    EXPECT_EQ (valueAt (report, "held600", "songSteps"), juce::String ("Drifter:2,Prime Numbers:1")) << "a tap";
    EXPECT_EQ (valueAt (report, "held700", "songSteps"), juce::String ("Prime Numbers:1")) << "removed while held";
    EXPECT_EQ (valueAt (report, "released", "songSteps"), juce::String ("Prime Numbers:1")) << "the release does nothing";
    EXPECT_EQ (valueAt (report, "tapped", "songSteps"), juce::String ("Prime Numbers:3"));
    EXPECT_EQ (valueAt (report, "cleared", "songSteps"), juce::String());
    EXPECT_EQ (valueAt (report, "cleared", "songCounts"), juce::String ("6 PRESETS|0 STEPS  0 BARS"));

    EXPECT_EQ (valueAt (report, "wrapped", "songSteps"), juce::String ("Rising Pitches:1")) << "sixteen bars wrap to one";

    // The only step of the playing song, held 651 ms.
    EXPECT_EQ (valueAt (report, "playing", "songHeader"), juce::String ("STOP SONG|RISING PITCHES|1 / 1|1 / 1"));
    EXPECT_EQ (valueAt (report, "removed", "songSteps"), juce::String());
    EXPECT_EQ (valueAt (report, "removed", "songPlaying"), juce::String ("0 0"));
    EXPECT_EQ (valueAt (report, "removed", "songHeader"), juce::String ("PLAY SONG|RISING PITCHES|-|-"));

    // The button is lit in the accent while the song plays and plain again at the next paint.
    ASSERT_EQ (result.shots.size(), 2u);
    const auto inButton = playButton + juce::Point<int> (-40, 0);
    const auto lit = juce::Colours::black.overlaidWith (core::HudTheme::withAlpha (core::HudTheme::accent, 0.4f));
    const auto plain = juce::Colours::black.overlaidWith (core::HudTheme::withAlpha (core::HudTheme::text, 0.055f));

    for (const auto& [shot, expected] : { std::pair { 0, lit }, std::pair { 1, plain } })
    {
        const auto actual = result.shots[(size_t) shot].getPixelAt (inButton.x, inButton.y);
        EXPECT_TRUE (closeTo (actual, expected, 3)) << shot << ": " << actual.toString();
    }
}

TEST_F (SongWindow, TwentyTapsMakeOneStepOfSixteenBarsAndSixtyFourStepsTakeNoMore)
{
    // 65 presets of the user's at the top level, after Init: 71 in 18 rows, four rows to a page
    // of the grid. The first of them is tapped twenty times, the song cleared; then each page
    // is tapped through and dragged 464 px (four rows) on; the last drag stops at the end of
    // the grid (1530 px), where row 16 starts 326 px into the body.
    juce::StringArray names;

    for (int i = 1; i <= 65; ++i)
        names.add (juce::String::formatted ("P%02d", i));

    saveEmptyPresets (names, {});
    const auto page = "clickgrid " + at (presetCell (0).getCentre()) + ",146,116,4,4";
    const juce::String dragOn = "press 300,650; move 300,400; move 300,186; release 300,186";
    const auto pastTheEnd = juce::Point<int> (presetCell (0).getCentreX(), 142 + 326 + 54);
    const auto result = run (openSong + "; clickgrid " + at (presetCell (1).getCentre()) + ",0,0,20,1; mark twenty; " + click (clearButton)
                             + "; " + page + "; " + dragOn + "; mark page2; " + page + "; " + dragOn + "; " + page + "; " + dragOn + "; "
                             + page + "; mark full; " + dragOn + "; " + click (pastTheEnd) + "; mark more; song-ticks 0; song-clock 1000; press "
                             + at (stepCell (5).getCentre()) + "; move " + at (stepCell (5).getCentre() - juce::Point<int> (0, 9)) + "; move "
                             + at (stepCell (5).getCentre() - juce::Point<int> (0, 40)) + "; song-clock 1700; song-ticks 1; release "
                             + at (stepCell (5).getCentre() - juce::Point<int> (0, 40)) + "; mark dragged");
    const auto& report = result.run;

    EXPECT_EQ (valueAt (report, "twenty", "songSteps"), juce::String ("P01:16"));

    juce::StringArray expected { "Init:1" };

    for (int i = 1; i <= 63; ++i)
        expected.add (names[i - 1] + ":1");

    EXPECT_EQ (valueAt (report, "page2", "songScroll"), juce::String ("464 0"));
    EXPECT_EQ (valueAt (report, "full", "songSteps"), expected.joinIntoString (","));
    EXPECT_EQ (valueAt (report, "full", "songCounts"), juce::String ("71 PRESETS|64 STEPS  64 BARS"));
    EXPECT_EQ (valueAt (report, "more", "songScroll"), juce::String ("1530 0"));
    EXPECT_EQ (valueAt (report, "more", "songSteps"), expected.joinIntoString (",")) << "P64 makes no 65th step";

    // A press that moves more than 8 px scrolls the steps: held past the hold time and released,
    // it neither removes nor adds.
    EXPECT_EQ (valueAt (report, "dragged", "songScroll"), juce::String ("1530 40"));
    EXPECT_EQ (valueAt (report, "dragged", "songSteps"), expected.joinIntoString (","));
}

TEST_F (SongWindow, AStepWhosePresetWasDeletedShowsMissingWithoutAThumbnailAndStillCounts)
{
    const auto result = run (openSong + "; " + tapPreset (1) + "; " + tapPreset (1) + "; " + tapPreset (3)
                             + "; delete-preset Drifter; song-ticks 15; shot");
    const auto& report = result.run;
    EXPECT_EQ (linesAt (report, {}, "songStepCell"), juce::StringArray ({ "0 (MISSING)", "1 Prime Numbers" }));
    EXPECT_EQ (report.value ("songCounts"), juce::String ("5 PRESETS|2 STEPS  3 BARS"));
    EXPECT_EQ (report.value ("songSteps"), juce::String ("Drifter:2,Prime Numbers:1"));

    ASSERT_EQ (result.shots.size(), 1u);
    EXPECT_FALSE (anyColoured (result.shots[0], thumbnailPlane (stepCell (0), true)));
    EXPECT_TRUE (anyColoured (result.shots[0], thumbnailPlane (stepCell (1), true)));
}

TEST_F (SongWindow, ThumbnailsLeaveTheTuningsFolderAsItWasAndLoadingThePresetByHandWritesItsTuning)
{
    // A preset whose document plays a 19-tone tuning that is no longer in the tunings folder,
    // beside a tuning file of the user's that must keep its bytes.
    UserTuningRecord nineteen;
    nineteen.name = "19-EDO";
    nineteen.shortName = "19E";
    nineteen.tuning = plaxels::test::equalTuning (19);
    UserTuningRecord seven = nineteen;
    seven.name = "7-EDO";
    seven.shortName = "7E";
    seven.tuning = plaxels::test::equalTuning (7);
    // With a mode of its own, so that the library has no reason to write it again.
    seven.modes = { plaxels::test::modeOf ("All", { 0, 1, 2, 3, 4, 5, 6 }) };

    plaxels::test::BlobContent content;
    content.plaxels = { { 0.1f, 0.3f, 0.2f, 0.1f, 1, 1 } };
    content.tuningText = writeUserTuningXml (nineteen)->toString (juce::XmlElement::TextFormat().singleLine()).toStdString();
    const auto composed = plaxels::test::composeBlob (47, content);
    const juce::MemoryBlock blob (composed.bytes.bytes(), (size_t) composed.bytes.size());
    const auto presets = home.getChildFile (".config/Korvane/Presets");
    ASSERT_TRUE (presets.createDirectory());
    ASSERT_TRUE (Korvane::PluginState::createPresetElement (blob)->writeTo (presets.getChildFile ("Nineteen.xml")));
    ASSERT_TRUE (tuningsFolder().createDirectory());
    ASSERT_TRUE (writeUserTuningXml (seven)->writeTo (tuningsFolder().getChildFile ("7-EDO.tuning.xml")));
    const auto before = tuningFiles();

    const auto painted = run (openSong + "; shot").run;
    EXPECT_EQ (painted.value ("songPreset 0 Nineteen"), juce::String ("1")) << "its thumbnail was read";
    EXPECT_TRUE (tuningFiles() == before);

    // Chosen in the drawer, where it is the first row.
    const auto loaded = run ("click " + juce::String (slotNameX) + "," + juce::String (tabsY) + "; drawer-settle; click 600,147").run;
    EXPECT_EQ (loaded.value ("presetSlot"), juce::String ("001 NINETEEN"));
    const auto after = tuningFiles();
    ASSERT_EQ (after.size(), 2u);
    EXPECT_TRUE (after.at ("7-EDO.tuning.xml") == before.at ("7-EDO.tuning.xml"));
    ASSERT_EQ (after.count ("19-EDO.tuning.xml"), 1u);

    UserTuningRecord written;
    const auto xml = juce::parseXML (tuningsFolder().getChildFile ("19-EDO.tuning.xml"));
    ASSERT_NE (xml, nullptr);
    ASSERT_TRUE (readUserTuningXml (*xml, written));
    EXPECT_EQ (written.name, juce::String ("19-EDO"));
    EXPECT_EQ (written.tuning.degreeCount, 19);
}
