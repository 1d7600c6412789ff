/*
 * Drives a plug-in editor in a test host with scripts of steps, then checks the report lines, the
 * recorded audio and the MIDI for how four colours share one synth sound or one drum kit. The
 * helpers turn places from an earlier run's report into click and drag steps for a later run, so
 * the two runs must have the same layout at that moment. Two runs are cached and shared by the
 * tests as a reference. The audio tests mostly play the same notes in two set-ups and compare the
 * recordings, either sample for sample or by the loudness at one lane's note.
 */
#include <gtest/gtest.h>

#include "sound/OutFaderTile.h"
#include "sound/SoundTabLayout.h"
#include "support/PackagedLoops.h"
#include "support/SoundTabHost.h"

using namespace plaxels::uitest;
using namespace plaxels::uitest::soundtab;

namespace
{
// Runs given this start with both links off, so a click on segment 0 of a link control is a real
// change to the shared state.
const Environment perColour { { "HX_PLAXELS_UITEST_LINK", "each" }, { "HX_PLAXELS_UITEST_KITLINK", "per" } };

/** The tab shown with both links off by the start-up switches (the kit link's switch leaves it in
    kit mode), for the places of its slot chips. */
const HostRun& perColourTab()
{
    // The static makes the host run once, at the first call; later calls share the result, which
    // is const because several tests read it.
    static const HostRun shown = run ({}, perColour);
    return shown;
}

/** The plaxels of all lanes played for two bars on the synth, as a fresh document plays them. */
const AudioRun& plainPlay()
{
    // Cached like the tab above. A bar lasts 2 s, so these 512 blocks cover 4 s, while runs of 256
    // blocks cover one bar.
    static const AudioRun played = runForAudio (juce::String (plaxelsOnAllLanes) + "; play; blocks 512");
    return played;
}

// Builds the click step only. The place comes from the given layout, so the chip must lie there
// too when the step runs.
juce::String chipOf (const HostRun& layout, const char* strip, int slot)
{
    return clickAt (pointOf (layout, "slotChip " + juce::String (strip) + " " + juce::String (slot)));
}

/** The centre of a fader's track, and a point below its bottom. */
std::pair<juce::Point<int>, juce::Point<int>> trackOf (const HostRun& layout, const char* fader, int index)
{
    // The four fields are x, y, width and height; another count means that the report has no such
    // track.
    const auto f = fieldsOf (layout, "faderTrack " + juce::String (fader) + " " + juce::String (index));

    if (f.size() != 4)
    {
        // A fatal assertion can't be used in a function that returns a value, so the failure is
        // recorded and the caller goes on with two points at the origin.
        ADD_FAILURE() << "no track of " << fader;
        return {};
    }

    // The second point lies 40 pixels past the end of the track, so that a drag there reaches the
    // lowest value exactly, whatever the rounding to pixels.
    const auto track = juce::Rectangle<float> (f[0], f[1], f[2], f[3]).toNearestInt();
    return { track.getCentre(), { track.getCentreX(), track.getBottom() + 40 } };
}

/** A kit's report line: its absolute path, relative path and loaded loop. */
juce::StringArray kitOf (const HostRun& r, int kit)
{
    // Empty fields keep their place: "||none" gives two empty strings and "none". An index past
    // the end gives an empty string too, so a missing line reads as empty paths.
    return juce::StringArray::fromTokens (r.value ("soundKit " + juce::String (kit)), "|", {});
}

/** A sample root of its own with two loops copied in; removed with the test. */
struct SampleRoot
{
    // The members below are already set when this body runs. The folders have to exist before the
    // loops are copied into them.
    SampleRoot()
    {
        root.createDirectory();
        loops.createDirectory();
        plaxels::test::packagedLoop ("loop_amen.flac").copyFileTo (amen);
        plaxels::test::packagedLoop ("loop_breakbeat.flac").copyFileTo (breakbeat);
    }

    // The host reads the files during its run, so a test keeps this object alive until its last
    // run has returned.
    ~SampleRoot() { root.deleteRecursively(); }

    /** The steps that point the browser at the root and give colour 1 a loop that is gone. */
    juce::String withMissingLoopForColour1() const
    {
        // Nothing creates gone.flac, so colour 1 has a path but no loop to load. That differs from
        // a colour with no path at all.
        return "sample-root " + root.getFullPathName() + "; kit-path 0 " + root.getChildFile ("gone.flac").getFullPathName() + " gone.flac";
    }

    // Only a name that isn't in use; the constructor makes the folder. The order of these members
    // matters, as each path is built from one declared before it.
    juce::File root = juce::File::createTempFile ("root");
    juce::File loops = root.getChildFile ("loops");
    juce::File amen = loops.getChildFile ("loop_amen.flac"), breakbeat = loops.getChildFile ("loop_breakbeat.flac");
};

// The loudness of one lane's note over 0.2 s from its start. Bar 1 adds 2 s to the lane's own
// offset.
double rmsOfLane (const AudioRun& audio, int lane, double bar = 0.0)
{
    const auto start = bar * 2.0 + laneNoteSeconds[lane];
    return audio.rms (start, start + 0.2);
}
}

// The first run gives only colour 1 the piano and then links; the second gives it to the four
// colours one by one. Equal samples show that the link alone brings the other three to the piano.
TEST (SoundLinksWindow, OneSynthWhileColour1PlaysThePianoSharesColour1sSoundAndEveryColourPlaysThePiano)
{
    const auto play = juce::String ("; ") + plaxelsOnAllLanes + "; play; blocks 256";
    // The source is set before the click because linking copies colour 1's sound as it is at that
    // moment.
    const auto linked = runForAudio ("source 0 3; wait-piano; " + clickSegment ("link", 0) + play, perColour);
    const auto allPiano = runForAudio ("source 0 3; source 1 3; source 2 3; source 3 3; wait-piano" + play, perColour);

    EXPECT_EQ (linked.run.value ("soundLinks").substring (0, 1), juce::String ("1"));
    EXPECT_EQ (linked.run.value ("soundVoice 5"), linked.run.value ("soundVoice 0")) << "colour 1's voice record";
    EXPECT_EQ (linked.run.value ("soundPiano 5"), linked.run.value ("soundPiano 0")) << "source 3 and colour 1's piano pair";
    EXPECT_TRUE (linked.run.value ("soundPiano 5").startsWith ("3 "));
    // Slots 0 to 3 are the colours, 4 is the chord and 5 the sound shared by all colours.
    EXPECT_EQ (linked.run.value ("soundSlots").substring (0, 1), juce::String ("5"));

    // Every colour's notes are what they are when each colour plays the piano itself.
    ASSERT_EQ (linked.left.size(), allPiano.left.size());
    // Without this, two empty recordings would pass as equal.
    ASSERT_FALSE (linked.left.empty());
    EXPECT_EQ (linked.left, allPiano.left);
    EXPECT_EQ (linked.midi(), allPiano.midi());

    for (int lane = 0; lane < 4; ++lane)
    {
        EXPECT_GT (rmsOfLane (linked, lane), 0.01) << lane;
        // The reference run is longer, but the windows compared lie in the first bar of both.
        EXPECT_NE (rmsOfLane (linked, lane), rmsOfLane (plainPlay(), lane)) << "not the synth " << lane;
    }
}

TEST (SoundLinksWindow, OneSynthWithColour1OnTheSynthKeepsTheChordSlotAndPerColourChangesNoColourVoice)
{
    const auto& layout = perColourTab();
    EXPECT_EQ (layout.value ("soundLinks"), juce::String ("0 0")) << "both switches unlink at the first showing";

    // The chord slot is chosen before the link is switched on, to show that linking seeds slot 5
    // without taking the selection away from the chord.
    const auto chord = run (chipOf (layout, "slots", 4) + "; " + clickSegment ("link", 0), perColour);
    EXPECT_TRUE (chord.value ("soundPiano 5").startsWith ("1 ")) << "the synth";
    EXPECT_EQ (chord.value ("soundSlots").substring (0, 1), juce::String ("4")) << "the chord slot stays selected";
    EXPECT_EQ (chord.value ("soundLinks").substring (0, 1), juce::String ("1"));

    // This run has no start-up switches, so it begins linked with slot 5 selected. Unlinking
    // removes that slot from use, and the selection has to go elsewhere.
    const auto each = run ("source 1 3; " + clickSegment ("link", 1));
    EXPECT_EQ (each.value ("soundSlots").substring (0, 1), juce::String ("0")) << "slot 5 moves to colour 1";
    EXPECT_EQ (each.value ("soundLinks").substring (0, 1), juce::String ("0"));

    for (int colour = 0; colour < 4; ++colour)
        EXPECT_EQ (each.value ("soundVoice " + juce::String (colour)), shownTab().value ("soundVoice " + juce::String (colour))) << colour;
}

// Three runs: the shared kit seeded from colour 2, the same loop loaded straight into colour 1's
// kit, and no link at all. The first two must sound alike and the third must be silent, which
// shows that the sound comes from the shared kit.
TEST (SoundLinksWindow, OneKitSeedsTheSharedKitFromTheFirstColourWithALoopAndColour1PlaysItsSlices)
{
    const SampleRoot samples;
    ASSERT_TRUE (samples.amen.existsAsFile());
    // Colour 1 comes first in the search but its file is gone, so colour 2 is the first with a
    // loop. The wait lets the loading end before the link is clicked.
    const auto setUp = samples.withMissingLoopForColour1() + "; load-kit 1 " + samples.amen.getFullPathName() + "; wait-kits";
    // The synth muted, so that colour 1's kit is all that sounds.
    const auto play = "; wait-kits; " + clickOn ("synthMute") + "; " + shortNote + "; play; blocks 256";

    const auto linked = runForAudio (setUp + "; " + clickSegment ("kitLink", 0) + play, perColour);
    EXPECT_EQ (linked.run.value ("soundLinks").substring (2), juce::String ("1"));
    EXPECT_EQ (kitOf (linked.run, 4)[0], samples.amen.getFullPathName()) << "copied from colour 2";
    EXPECT_EQ (kitOf (linked.run, 4)[1], juce::String ("loops/loop_amen.flac"));
    EXPECT_EQ (kitOf (linked.run, 4)[2], juce::String ("loop_amen"));
    EXPECT_EQ (kitOf (linked.run, 0)[1], juce::String ("gone.flac")) << "colour 1 keeps its own paths";
    // The line holds the synth slot, the kit slot and a flag that is 1 in kit mode; substring (2)
    // drops the synth slot.
    EXPECT_EQ (linked.run.value ("soundSlots").substring (2), juce::String ("5 1")) << "the shared kit in kit mode";

    // The same slices as colour 1 playing the loop from its own kit.
    const auto own = runForAudio ("sample-root " + samples.root.getFullPathName() + "; load-kit 0 " + samples.amen.getFullPathName() + play,
                                  perColour);
    ASSERT_FALSE (linked.left.empty());
    EXPECT_GT (linked.rms (0.0, 0.05), 0.01) << "the kit sounds";
    // An exact comparison: the shared kit has to play the very same slices, not just similar ones.
    EXPECT_EQ (linked.left, own.left);

    const auto unlinked = runForAudio (setUp + play, perColour);
    EXPECT_LT (unlinked.rms (0.0, 0.5), 1.0e-6) << "colour 1's own loop is gone";
}

TEST (SoundLinksWindow, PerColourGivesTheSharedKitToTheColoursWithoutALoopAndTheKitSlotFollowsTheSynthSlot)
{
    const SampleRoot samples;
    // The shared kit and colour 2 hold different loops, so the report tells a copied kit from one
    // that was kept. Colours 3 and 4 have no path, and colour 1 has only a dead one.
    const auto setUp = samples.withMissingLoopForColour1() + "; load-kit 4 " + samples.breakbeat.getFullPathName() + "; load-kit 1 "
                     + samples.amen.getFullPathName() + "; wait-kits; ";

    // Without start-up switches both links are on, so this click turns off the kit link alone and
    // the report goes to "1 0".
    const auto perKit = run (setUp + clickSegment ("kitLink", 1) + "; wait-kits");
    EXPECT_EQ (perKit.value ("soundLinks"), juce::String ("1 0"));

    // Colour 1 is in this list although it has a path: what counts is whether a loop is loaded.
    for (const auto kit : { 0, 2, 3 })
    {
        EXPECT_EQ (kitOf (perKit, kit)[0], samples.breakbeat.getFullPathName()) << kit;
        EXPECT_EQ (kitOf (perKit, kit)[2], juce::String ("loop_breakbeat")) << kit;
    }

    EXPECT_EQ (kitOf (perKit, 1)[0], samples.amen.getFullPathName()) << "colour 2 keeps its loop";
    EXPECT_EQ (perKit.value ("soundSlots").substring (2), juce::String ("0 1")) << "the synth slot is 5: colour 1's kit";

    // With the voices per colour and colour 3 selected, the kit slot becomes colour 3's.
    const auto colour3 = run (chipOf (perColourTab(), "slots", 2) + "; " + setUp + clickSegment ("kitLink", 1),
                              { { "HX_PLAXELS_UITEST_LINK", "each" } });
    EXPECT_EQ (colour3.value ("soundSlots"), juce::String ("2 2 1"));
}

TEST (SoundLinksWindow, APlaysChipFlipsOnlyItsSectionsFlagAndTheChordSlotShowsNoChips)
{
    const auto& shown = shownTab();
    juce::StringArray chips;

    // Counts the chips by their report lines, since a chip that isn't shown has none.
    for (const auto& line : shown.lines)
        if (line.startsWith ("playsChip synthFader "))
            chips.add (line);

    EXPECT_EQ (chips.size(), 4) << "slot 5 covers the four colours";

    const auto synthView = runForAudio (clickAt (pointOf (shown, "playsChip synthFader 0 0")) + "; " + plaxelsOnAllLanes
                                        + "; play; blocks 512");
    ASSERT_EQ (synthView.left.size(), plainPlay().left.size());
    // The first group holds the synth flags of colours 1 to 4, the second their kit flags. Colour
    // 1 off the synth clears the first digit; colour 2 off the kit clears the sixth, giving "1111
    // 1011".
    EXPECT_EQ (synthView.run.value ("soundPlays"), juce::String ("0111 1111")) << "colour 1 leaves the synth, keeps the kit";
    EXPECT_LT (rmsOfLane (synthView, 0), 1.0e-6) << "its notes no longer sound the synth";
    EXPECT_GT (rmsOfLane (plainPlay(), 0), 0.01);
    EXPECT_NEAR (rmsOfLane (synthView, 1), rmsOfLane (plainPlay(), 1), 0.01 * rmsOfLane (plainPlay(), 1)) << "colour 2 plays on";
    EXPECT_EQ (synthView.midi(), plainPlay().midi()) << "the MIDI goes out as before";

    // The kit view, on the KIT header box: its fader's chips stand for the kits.
    using namespace Korvane::SoundTabLayout;
    // The cached run shows the synth view, so the place of the kit fader's chip is worked out from
    // the layout. The tab is 648 high in a window of 700.
    const auto f = frame (1200, 648);
    juce::Rectangle<int> kitFaderBounds;

    for (const auto& [tile, bounds] : soundArea (Section::kit, f.soundArea))
        if (tile == Tile::fader)
            kitFaderBounds = bounds.translated (0, tabTop);

    // A fader that is never shown, given the size from the layout, so that its own geometry yields
    // the chip. The result is relative to the fader, hence the added top left corner.
    Korvane::OutFaderTile kitFader;
    kitFader.setSize (kitFaderBounds.getWidth(), kitFaderBounds.getHeight());
    const auto chip = kitFaderBounds.getTopLeft() + kitFader.playsChipBounds (1, 4).getCentre().roundToInt();
    const auto kitBox = f.kitHeaderBox.translated (0, tabTop);
    // The header box has to be clicked first, as it opens the kit view that the chip belongs to;
    // the chord slot comes last because it takes the chips away.
    const auto kitView = run (clickAt ({ kitBox.getX() + 2, kitBox.getCentreY() }) + "; " + clickAt (chip) + "; "
                              + clickAt (pointOf (shown, "slotChip slots 4")));
    EXPECT_EQ (kitView.value ("soundPlays"), juce::String ("1111 1011")) << "colour 2 leaves the kit, keeps the synth";
    EXPECT_EQ (kitView.value ("soundSlots"), juce::String ("4 5 0")) << "then the chord slot";
    EXPECT_EQ (kitView.value ("playsChip synthFader 0 0"), juce::String()) << "the chord slot has no chips";
}

TEST (SoundLinksWindow, TheLevelFaderDraggedToTheBottomSilencesTheSlotsLaneAndThePianoFaderMovesOnlyThePianoPair)
{
    // Per colour, colour 1's slot is shown; its fader lies where the shared slot's does.
    const Environment eachColour { { "HX_PLAXELS_UITEST_LINK", "each" } };
    const auto [centre, below] = trackOf (shownTab(), "synthFader", 0);
    const auto silenced = runForAudio (drag (centre, below) + "; " + plaxelsOnAllLanes + "; play; blocks 256", eachColour);
    // The fields start with LEVEL and SEND. The space at the end of the prefix makes sure that
    // SEND is exactly 0.25 and not a longer number.
    EXPECT_TRUE (silenced.run.value ("soundVoice 0").startsWith ("0 0.25 ")) << "colour 1's level";
    EXPECT_EQ (silenced.run.value ("soundVoice 1"), shownTab().value ("soundVoice 1"));
    EXPECT_LT (rmsOfLane (silenced, 0), 1.0e-6) << "colour 1's lane is silent";
    EXPECT_NEAR (rmsOfLane (silenced, 1), rmsOfLane (plainPlay(), 1), 0.01 * rmsOfLane (plainPlay(), 1));

    // On the piano the piano fader takes the synth fader's place.
    const auto piano = run ("source 0 3; " + drag (centre, below), eachColour);
    EXPECT_EQ (piano.value ("component pianoFader").endsWith ("visible"), true);
    EXPECT_EQ (piano.value ("soundPiano 0"), juce::String ("3 0 0.25"));
    EXPECT_EQ (piano.value ("soundVoice 0"), shownTab().value ("soundVoice 0")) << "the voice's own level is kept";
}

TEST (SoundLinksWindow, TheLinkControlsShowTheirWordsWideAndTheirGlyphsAloneAt900WithTheSameTooltips)
{
    EXPECT_EQ (shownTab().value ("linkLabels link"), juce::String ("ONE SYNTH|PER COLOUR"));
    EXPECT_EQ (shownTab().value ("linkLabels kitLink"), juce::String ("ONE KIT|PER COLOUR"));

    const auto link = shownTab().bounds ("link");
    // Three quarters of the width lies in the second segment, PER COLOUR; a quarter, as used
    // below, lies in the first. The wait gives the tooltip time to appear.
    const auto wide = run ("hover " + point ({ link.getX() + link.getWidth() * 3 / 4, link.getCentreY() }) + "; wait 1200");
    EXPECT_EQ (wide.value ("tooltip"), juce::String ("Every colour has its own sound"));

    using namespace Korvane::SoundTabLayout;
    const auto f = frame (900, 648);
    ASSERT_FALSE (f.wide);
    const auto kitLink = slotRow (f.kitRow, f.stacked, f.longMute, linkWidth (f.wide), 135).link.translated (0, tabTop);
    // The resize comes first, because the hover point is worked out for the narrow layout. The
    // bounds check below confirms that the control really lay there.
    const auto narrow = run ("resize 900x700; hover " + point ({ kitLink.getX() + kitLink.getWidth() / 4, kitLink.getCentreY() }) + "; wait 1200");
    EXPECT_EQ (narrow.bounds ("kitLink"), kitLink);
    EXPECT_EQ (narrow.value ("linkLabels link"), juce::String ("|"));
    EXPECT_EQ (narrow.value ("linkLabels kitLink"), juce::String ("|"));
    EXPECT_EQ (narrow.value ("tooltip"), juce::String ("One sliced loop for every colour that plays the kit"));
}

TEST (SoundLinksWindow, ASymlinkLoopInTheRootAndAMissingLoopLeaveOneKitAndPerColourFinishedAndNothingCopied)
{
    const SampleRoot samples;
    const auto folder = samples.root.getChildFile ("a");
    folder.createDirectory();
    // The link a/b points back to the root, so a search that followed it would go through a/b/a/b
    // without end.
    ASSERT_TRUE (juce::File::createSymbolicLink (folder.getChildFile ("b"), "..", true));

    const auto steps = samples.withMissingLoopForColour1() + "; " + clickSegment ("kitLink", 0) + "; " + clickSegment ("kitLink", 1);
    const auto result = run (steps, perColour);
    EXPECT_EQ (result.value ("soundLinks").substring (2), juce::String ("0"));
    // The two paths are joined so that one check covers both: the sum is empty only if each is.
    EXPECT_EQ (kitOf (result, 4)[0] + kitOf (result, 4)[1], juce::String()) << "the shared kit took nothing";
    EXPECT_EQ (kitOf (result, 0)[1], juce::String ("gone.flac"));

    for (const auto kit : { 1, 2, 3 })
        EXPECT_EQ (result.value ("soundKit " + juce::String (kit)), juce::String ("||none")) << kit;
}
