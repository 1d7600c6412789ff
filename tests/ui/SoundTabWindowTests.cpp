/*
 * Checks the sound tab as a user sees and hears it: colours in a screenshot, places of components,
 * values stored by real drags, and the audio that follows from them. Expected places come from the
 * tab's own layout functions, moved from the tab's coordinates into the window's. Drag steps are
 * computed from a shared run of the fresh tab, so they hold only while the dots are at their
 * starting values. The audio tests compare two recordings, or two moments of one, rather than
 * fixed levels.
 */
#include <gtest/gtest.h>

#include "editor/HudTheme.h"
#include "sound/SoundTabLayout.h"
#include "support/ScopedEnvironment.h"
#include "support/ScreenTestSupport.h"
#include "support/SoundTabHost.h"

using namespace plaxels::uitest;
using plaxels::test::ScopedEnvironment;
using Bounds = juce::Rectangle<int>;

namespace
{
using namespace soundtab;

/** Where a value pair of a pad's dot lies on the screen, from the report's dot area. */
juce::Point<int> dotPoint (const HostRun& run, const juce::String& pad, int dot, float x, float y)
{
    // The fields are x, y, width and height of the area in which the dot moves.
    const auto f = juce::StringArray::fromTokens (run.value ("dotArea " + pad + " " + juce::String (dot)), " ", {});
    const auto area = juce::Rectangle<float> (f[0].getFloatValue(), f[1].getFloatValue(), f[2].getFloatValue(), f[3].getFloatValue());
    // A value of 0 lies at the bottom, so y is flipped. In an area at 10, 20 of 100 by 100, the
    // pair 0.5, 0.4 gives the point 60, 80. Values above 1 give a point outside the area.
    return { juce::roundToInt (area.getX() + x * area.getWidth()), juce::roundToInt (area.getBottom() - y * area.getHeight()) };
}

/** A real drag of a pad's dot from where it is to the values given. */
juce::String dragDot (const juce::String& pad, int dot, juce::Point<float> from, juce::Point<float> to)
{
    // The start must be the dot's value in a fresh document, or the press misses the dot; the
    // shared run knows only that state.
    const auto& run = shownTab();
    return drag (dotPoint (run, pad, dot, from.x, from.y), dotPoint (run, pad, dot, to.x, to.y));
}

/** The brightest red channel in an area of the shot. */
int brightest (const juce::Image& shot, Bounds area)
{
    // An empty area gives 0, so the checks for bright text fail on it.
    int most = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            most = juce::jmax (most, (int) shot.getPixelAt (x, y).getRed());

    return most;
}

Bounds inWindow (Bounds contentOfTab)
{
    // Only y changes: the tab starts at the window's left edge, 52 pixels down.
    return contentOfTab.translated (0, tabTop);
}
}

TEST (SoundTabWindow, TheActiveHeaderBoxIsFilledInTheSlotColourAndTheChordHeaderShowsOffAndMute)
{
    const auto& run = shownTab();
    ASSERT_TRUE (run.shot.isValid());
    EXPECT_EQ (run.value ("component soundTab"), juce::String ("0 52 1200 648 visible"));

    using namespace Korvane::SoundTabLayout;
    const auto f = frame (1200, 648);
    const auto synthBox = inWindow (f.synthHeaderBox), kitBox = inWindow (f.kitHeaderBox);
    const auto midY = synthBox.getCentreY();
    const auto text = core::HudTheme::text;
    // The colour expected on the black ground for a given opacity: 0x1A is 26 of 255, about a
    // tenth of the full colour, and 140 is about 0.55.
    const auto over = [] (juce::Colour c, int alpha) { return juce::Colours::black.overlaidWith (c.withAlpha ((juce::uint8) alpha)); };

    // ALL COLOURS is selected: its slot colour is the text colour.
    EXPECT_TRUE (closeTo (run.shot.getPixelAt (synthBox.getX() + 2, midY), over (text, 0x1A), 3)) << "filled";
    EXPECT_NEAR (run.shot.getPixelAt (synthBox.getX(), midY).getRed(), over (text, 0xD9).getRed(), 20) << "outlined";
    EXPECT_TRUE (closeTo (run.shot.getPixelAt (kitBox.getX() + 2, midY), juce::Colours::black, 2)) << "the inactive box is empty";
    EXPECT_TRUE (closeTo (run.shot.getPixelAt (kitBox.getX(), midY), over (text, 0x29), 3)) << "and faintly outlined";

    const auto link = linkWidth (f.wide);
    const auto synthTitle = inWindow (slotRow (f.synthRow, f.stacked, f.longMute, link, 0).title).reduced (8, 0);
    const auto kitTitle = inWindow (slotRow (f.kitRow, f.stacked, f.longMute, link, 0).title).reduced (8, 0);
    EXPECT_GT (brightest (run.shot, synthTitle), over (text, 0xF2).getRed() - 12) << "SYNTH, bright";
    // Checked on both sides, unlike the bright title: a title lit by mistake would have to fail
    // too.
    EXPECT_NEAR (brightest (run.shot, kitTitle), over (text, 0x6B).getRed(), 12) << "KIT, dim";

    const auto chordTitle = inWindow (f.chordTitleArea);
    // The first 44 pixels of the area hold CHORD and the rest holds OFF, so the bright word
    // doesn't hide the dim one.
    EXPECT_GT (brightest (run.shot, chordTitle.withWidth (44)), over (text, 0xF2).getRed() - 12) << "CHORD";
    EXPECT_NEAR (brightest (run.shot, chordTitle.withTrimmedLeft (44)), over (text, 140).getRed(), 12) << "OFF at 0.55";
    EXPECT_EQ (run.bounds ("chordMute"), inWindow (f.chordMute));
    EXPECT_GT (brightest (run.shot, run.bounds ("chordMute").reduced (12, 8)), 100) << "MUTE";
}

TEST (SoundTabWindow, TheSynthMuteSilencesTheSynthFromTheNextBlockAndLeavesTheMidiAlone)
{
    const auto mute = clickOn ("synthMute");
    const juce::String before = juce::String (plaxelsOnAllLanes) + "; play; blocks 128";
    // The same 640 blocks as the muted run, in the same portions, so that the two can be compared
    // sample by sample.
    const auto plain = runForAudio (before + "; blocks 256; blocks 256");
    // The second click on the mute turns it off again, so the synth is muted from block 128 to
    // block 384. The chord MUTE is clicked after the last block and can't affect the audio.
    const auto muted = runForAudio (before + "; " + mute + "; blocks 256; " + mute + "; blocks 256; " + clickOn ("chordMute"));

    ASSERT_EQ (plain.left.size(), (size_t) (640 * 512));
    ASSERT_EQ (muted.left.size(), plain.left.size());
    EXPECT_EQ (muted.midi(), plain.midi()) << "the notes go out as before";
    EXPECT_FALSE (plain.midi().isEmpty());

    // 128 blocks of 512 samples, 65536 in all, come before the click.
    EXPECT_TRUE (std::equal (plain.left.begin(), plain.left.begin() + 128 * 512, muted.left.begin())) << "the same until the click";

    // From the first muted block only the effects' tails of earlier notes are left: the notes
    // at 1.04 and 2.04 s bring nothing new.
    for (const auto note : { 1.04, 2.04 })
    {
        EXPECT_LT (muted.rms (note, note + 0.1), 0.05 * plain.rms (note, note + 0.1)) << note;
        // A new note would raise the level over that of the tenth of a second before it; a
        // decaying tail can't, and 1 per cent is left for ripple.
        EXPECT_LE (muted.rms (note, note + 0.1), muted.rms (note - 0.1, note) * 1.01) << "no onset at " << note;
    }

    // Muted again, the synth sounds again from the next block on.
    EXPECT_GT (muted.rms (3.04, 3.2), 0.8 * plain.rms (3.04, 3.2));
    EXPECT_EQ (muted.run.value ("soundMutes"), juce::String ("0 0 1")) << "the chord MUTE sets only the chord flag";
}

TEST (SoundTabWindow, ASpaceDragStoresSizeAndDampAndALargerRoomRingsLonger)
{
    const auto play = juce::String ("; ") + shortNote + "; play; blocks 256";
    // Both drags end at DAMP 0.7, so the two runs differ in SIZE alone, 0.5 against 0.9.
    const auto small = runForAudio (dragDot ("spacePad", 1, { 0.5f, 0.4f }, { 0.5f, 0.7f }) + play);
    const auto large = runForAudio (dragDot ("spacePad", 1, { 0.5f, 0.4f }, { 0.9f, 0.7f }) + play);

    // SIZE is the first field and DAMP the fourth; PRE and MIX keep their values.
    const auto stored = fieldsOf (large.run, "soundSpace");
    ASSERT_EQ (stored.size(), (size_t) 4);
    // The dragged values are only near their targets because the mouse moves in whole pixels; the
    // two that weren't dragged must match exactly.
    EXPECT_NEAR (stored[0], 0.9f, 0.01f);
    EXPECT_FLOAT_EQ (stored[1], 0.25f);
    EXPECT_FLOAT_EQ (stored[2], 0.1f);
    EXPECT_NEAR (stored[3], 0.7f, 0.01f);
    EXPECT_NEAR (fieldsOf (small.run, "soundSpace")[0], 0.5f, 0.01f);

    // The same note, its tail well after it ended.
    EXPECT_NEAR (small.rms (0.0, 0.05), large.rms (0.0, 0.05), 0.2 * small.rms (0.0, 0.05));
    EXPECT_GT (large.rms (0.8, 1.6), 2.0 * small.rms (0.8, 1.6));
}

TEST (SoundTabWindow, ADelayDotDraggedToTheTopRightStoresTimeAndMixOneAndEchoesOneAndAHalfSecondsLater)
{
    // The drag ends a fifth beyond the top right corner, so both values are held at exactly 1,
    // which a drag to the corner might miss by a pixel.
    const auto run = runForAudio (dragDot ("delayPad", 0, { 0.45f, 0.0f }, { 1.2f, 1.2f }) + "; " + shortNote
                                          + "; play; blocks 256");
    const auto stored = fieldsOf (run.run, "soundDelay");
    ASSERT_EQ (stored.size(), (size_t) 4);
    EXPECT_EQ (stored[0], 1.0f);
    EXPECT_EQ (stored[1], 1.0f);
    EXPECT_FLOAT_EQ (stored[2], 0.35f) << "FB kept";

    // The note's first echo lifts the signal out of the decayed tail 1.5 s after the note.
    const auto tail = run.rms (1.3, 1.45);
    EXPECT_GT (run.rms (1.5, 1.55), 100.0 * tail);

    // The time of the first sample above a tenth of the range's own peak. As the threshold follows
    // the peak, a quieter echo is timed at the same point of its onset as the note.
    const auto firstAbove = [&run] (double from, double to)
    {
        const auto begin = run.left.begin() + (long) (from * hostAudioRate), end = run.left.begin() + (long) (to * hostAudioRate);
        const auto peak = std::abs (*std::max_element (begin, end, [] (float a, float b) { return std::abs (a) < std::abs (b); }));
        const auto at = std::find_if (begin, end, [peak] (float v) { return std::abs (v) > 0.1f * peak; });
        return (double) (at - run.left.begin()) / hostAudioRate;
    };

    // The difference of the two onsets cancels the delay with which the note itself begins.
    EXPECT_NEAR (firstAbove (1.3, 1.7) - firstAbove (0.0, 0.2), 1.5, 0.005);
}

TEST (SoundTabWindow, TwentyOpensAndClosesOfTheEditorOnTheSoundTab)
{
    // Has to live until the host run below has returned, as the variable is set only for the
    // lifetime of this object.
    const ScopedEnvironment tab ({ { "HX_PLAXELS_UITEST_TAB", "sound" } });
    const auto run = runHost ({ "--page=editor", "--size=1200x700", "--after=100", "--actions=reopen 20" });
    EXPECT_EQ (run.value ("component soundTab"), juce::String ("0 52 1200 648 visible"));
    EXPECT_EQ (run.value ("component spacePad").endsWith ("visible"), true);
}

TEST (SoundTabWindow, TheTabsChildrenLieWhereItsLayoutPutsThemAndANarrowWindowGivesAGrid)
{
    using namespace Korvane::SoundTabLayout;
    const auto& run = shownTab();
    const auto f = frame (1200, 648);
    const std::pair<const char*, Tile> voiceTiles[] = { { "skyline", Tile::skyline }, { "life", Tile::life }, { "synthFader", Tile::fader },
                                                        { "spacePad", Tile::space }, { "delayPad", Tile::delay } };

    // The layout names its tiles by kind and the report by component id; the table above joins the
    // two.
    for (const auto& [tile, bounds] : soundArea (Section::synth, f.soundArea))
    {
        for (const auto& [id, kind] : voiceTiles)
        {
            if (kind == tile)
            {
                EXPECT_EQ (run.bounds (id), inWindow (bounds)) << id;
            }
        }
    }

    // Fixed numbers, because the other checks take their expected places from the layout functions
    // and would follow a change in them.
    EXPECT_EQ (run.bounds ("skyline"), Bounds (10, 138, 457, 306));
    EXPECT_EQ (run.bounds ("whenTile").getUnion (run.bounds ("shapeTile")), inWindow (f.chordTiles));
    EXPECT_EQ (run.bounds ("chordMute"), inWindow (f.chordMute));

    const auto link = linkWidth (f.wide);
    EXPECT_EQ (run.bounds ("link"), inWindow (slotRow (f.synthRow, f.stacked, f.longMute, link, 0).link));
    EXPECT_EQ (run.bounds ("kitLink"), inWindow (slotRow (f.kitRow, f.stacked, f.longMute, link, 0).link));
    EXPECT_EQ (run.bounds ("synthMute"), inWindow (slotRow (f.synthRow, f.stacked, f.longMute, link, 0).mute));
    EXPECT_EQ (run.bounds ("kitSlots"), inWindow (slotRow (f.kitRow, f.stacked, f.longMute, link, 135).strip));

    // The window made narrow: the sound area's tiles in a grid, none over another.
    const auto narrow = soundtab::run ("resize 700x500");
    const auto tab = narrow.bounds ("soundTab");
    ASSERT_EQ (tab.getWidth(), 700);

    for (size_t i = 0; i < std::size (voiceTiles); ++i)
    {
        const auto a = narrow.bounds (voiceTiles[i].first);
        // An empty rectangle intersects nothing, so a tile that vanished would pass the overlap
        // check below.
        EXPECT_FALSE (a.isEmpty()) << voiceTiles[i].first;
        EXPECT_TRUE (tab.contains (a)) << voiceTiles[i].first;

        // Starting at i + 1 compares each pair once: ten pairs for the five tiles.
        for (size_t j = i + 1; j < std::size (voiceTiles); ++j)
            EXPECT_FALSE (a.intersects (narrow.bounds (voiceTiles[j].first))) << voiceTiles[i].first << " " << voiceTiles[j].first;
    }

    // Asks the layout about the size the tab really got, to show that the grid was the arrangement
    // tested.
    EXPECT_TRUE (usesGrid (frame (tab.getWidth(), tab.getHeight()).soundArea));
}
