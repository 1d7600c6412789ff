/*
 * Drives a scale strip without a window or a running host: the tests set the document, transport
 * and chord state that the strip reads through its callbacks, then call tick(), paint() or the
 * mouse handlers and check what the strip shows and stores. tick() is the step that pulls outside
 * state in, so a change to `stored`, `chord`, `playing` or `positionBars` is visible in the strip
 * after the next tick. Edits travel the other way through setConfig, which the rig counts.
 * Expected pixels follow from a tile area that starts at x 4 and is 8 px narrower than the strip.
 */
#include <gtest/gtest.h>

#include "support/MouseEvents.h"
#include "support/RepaintCounter.h"
#include "support/TestHelpers.h"
#include "tuning/ScaleSequencerStrip.h"
#include "tuning/ScaleStripTexts.h"

#include <cmath>

using namespace plaxels::test;
using Strip = core::ScaleSequencerStrip;
using Bounds = juce::Rectangle<float>;

namespace
{
// Leaves both masks at their defaults, so a test that needs a masked segment sets the mask itself.
// Scale 1 on root 0 is labelled "C MAJ".
ScaleSegment segmentOf (int bars, int scale = 1, int root = 0)
{
    ScaleSegment s;
    s.bars = bars;
    s.scaleType = scale;
    s.root = root;
    return s;
}

/** A strip bound to a sequence of its own, as an owner binds it: the document is `stored`, in
    the strip's numbering. */
struct StripRig
{
    // The callbacks capture `this`, so a rig has to stay where it was built and must not be copied
    // or moved. The closing tick() makes the strip read the document, so tests can query tiles at
    // once.
    StripRig (int width, int height, std::vector<ScaleSegment> segments)
    {
        stored.segments = std::move (segments);
        Strip::Callbacks callbacks;
        // Hands out a copy, so what the strip does during a drag cannot reach `stored` until it
        // calls setConfig.
        callbacks.getConfig = [this] { return stored; };
        // Counting the calls lets tests tell "stored once" from "stored with the same values",
        // which comparing the document alone could not show.
        callbacks.setConfig = [this] (const core::ScaleSequencerConfig& c) { stored = c; ++stores; };
        callbacks.playheadBars = [this] { return positionBars; };
        callbacks.isPlaying = [this] { return playing; };
        callbacks.getTuningIndex = [] { return 0; };
        callbacks.setTuningIndex = [] (int) {};
        callbacks.getChordSettings = [this] { return chord; };
        callbacks.setChordSettings = [this] (const core::ChordSettings& c) { chord = c; };
        strip.setCallbacks (callbacks);
        strip.setSize (width, height);
        strip.setVisible (true);
        strip.tick();
    }

    // These three call the handlers directly and synchronously, so no message loop has to run
    // between a press and the check that follows it.
    void press (float x, float y) { strip.mouseDown (mouseEventAt (strip, { x, y })); }
    void dragTo (float x, float y) { strip.mouseDrag (mouseEventAt (strip, { x, y })); }
    void release (float x, float y) { strip.mouseUp (mouseEventAt (strip, { x, y })); }

    /** Paints the strip, which lays out its header. */
    juce::Image paint() { return strip.createComponentSnapshot (strip.getLocalBounds()); }

    std::vector<int> storedBars() const
    {
        std::vector<int> bars;

        for (const auto& s : stored.segments)
            bars.push_back (s.bars);

        return bars;
    }

    core::ScaleSequencerConfig stored;
    core::ChordSettings chord;
    double positionBars = 0.0;
    bool playing = false;
    int stores = 0;
    // Declared last, so it is destroyed first, while the state its callbacks refer to still
    // exists.
    Strip strip;
};
}

TEST (ScaleSequencerStrip, TilesTakeTheirShareOfTheAreaAndEdgesAreHitWithinEightPixels)
{
    StripRig rig (800, 80, { segmentOf (2), segmentOf (6) });
    auto& strip = rig.strip;

    // The area is 792 px wide for 8 bars, which is 99 px a bar: 2 bars take 198 px and 6 bars take
    // 594 px. An index out of range, on either side, gives an empty rectangle.
    EXPECT_EQ (strip.segmentBounds (0), Bounds (4, 30, 198, 45));
    EXPECT_EQ (strip.segmentBounds (1), Bounds (202, 30, 594, 45));
    EXPECT_TRUE (strip.segmentBounds (2).isEmpty());
    EXPECT_TRUE (strip.segmentBounds (-1).isEmpty());
    EXPECT_EQ (strip.getAddButton().getBounds(), juce::Rectangle<int> (771, 2, 26, 21)) << "26 x 21 at the top right";

    struct Hit
    {
        float x, y;
        // Both are segment indices, and -1 stands for no hit.
        int tile, edge;
    };

    // The boundary between the tiles is at x 202. An edge reaches less than 8 px to either side,
    // so 195 and 209 hit it while 194 and 210 do not. A tile excludes its right and bottom
    // borders, but an edge still counts at y 75, which is why that point has an edge and no tile.
    const Hit hits[] = {
        { 4.0f, 30.0f, 0, -1 },     { 201.9f, 74.9f, 0, 0 },  { 195.0f, 50.0f, 0, 0 }, { 209.0f, 50.0f, 1, 0 },
        { 202.0f, 50.0f, 1, 0 },    // the boundary: the left tile's edge wins
        { 194.0f, 50.0f, 0, -1 },   { 210.0f, 50.0f, 1, -1 }, { 202.0f, 75.0f, -1, 0 }, { 202.0f, 76.0f, -1, -1 },
        { 202.0f, 29.0f, -1, -1 },  { 790.0f, 50.0f, 1, 1 },  { 796.0f, 50.0f, -1, 1 }, // the last tile's edge counts
        { 100.0f, 10.0f, -1, -1 },
    };

    for (const auto& h : hits)
    {
        EXPECT_EQ (strip.segmentAt ({ h.x, h.y }), h.tile) << h.x << "," << h.y;
        EXPECT_EQ (strip.segmentEdgeAt ({ h.x, h.y }), h.edge) << h.x << "," << h.y;
    }
}

TEST (ScaleSequencerStrip, ARightEdgeDragSetsTheBarsAndStoresThemOnceOnRelease)
{
    StripRig rig (800, 80, { segmentOf (2), segmentOf (6) });

    // x 202 lies inside tile 1, yet the drag belongs to segment 0, because the edge wins over the
    // tile and moves the segment to its left.
    rig.press (202.0f, 50.0f);
    EXPECT_EQ (rig.strip.getDragSegment(), 0);
    rig.dragTo (301.0f, 50.0f);
    EXPECT_EQ (rig.strip.getSegments()[0].bars, 3) << "+99 px, one bar";
    // This tick reads a document that still says 2 bars. If the strip took it over in mid-drag,
    // the tile would jump back under the mouse.
    rig.strip.tick();
    EXPECT_EQ (rig.strip.getSegments()[0].bars, 3) << "the document does not overwrite a running drag";
    EXPECT_EQ (rig.stores, 0) << "nothing is stored while dragging";

    // At 99 px a bar, 702 px left of the press is about seven bars down from 2 and is held at 1.
    // The move to 5000 below is about 48 bars up and is held at 16.
    rig.dragTo (-500.0f, 50.0f);
    EXPECT_EQ (rig.strip.getSegments()[0].bars, 1);
    rig.dragTo (5000.0f, 50.0f);
    EXPECT_EQ (rig.strip.getSegments()[0].bars, 16);
    rig.release (5000.0f, 50.0f);
    EXPECT_EQ (rig.stores, 1);
    EXPECT_EQ (rig.storedBars(), (std::vector<int> { 16, 6 }));
    EXPECT_EQ (rig.strip.getDragSegment(), -1);

    // Released where it was pressed, the unchanged list is still stored once.
    const auto right = rig.strip.segmentBounds (1).getRight();
    // The sequence now has 22 bars, so the inner boundary has moved, but the last right edge is
    // still at x 796. A press exactly there is outside the tile and still grabs the edge.
    rig.press (right, 50.0f);
    rig.release (right, 50.0f);
    EXPECT_EQ (rig.stores, 2);
    EXPECT_EQ (rig.storedBars(), (std::vector<int> { 16, 6 }));
}

TEST (ScaleSequencerStrip, AStripWithoutASegmentAreaDragsToFiniteBars)
{
    // 6 px wide: every tile has no width, and all edges lie at x 4.
    StripRig rig (6, 80, { segmentOf (2), segmentOf (6) });
    // Both right edges are within reach here, and the first one wins.
    rig.press (4.0f, 40.0f);
    ASSERT_EQ (rig.strip.getDragSegment(), 0);
    // With no width to divide by the bar count, a bar counts as one pixel instead of zero, so 6 px
    // add 6 bars to the 2. Without that floor the division would give no finite result.
    rig.dragTo (10.0f, 40.0f);
    rig.release (10.0f, 40.0f);
    EXPECT_EQ (rig.storedBars(), (std::vector<int> { 8, 6 })) << "a pixel a bar";
    EXPECT_TRUE (rig.paint().isValid());
}

TEST (ScaleSequencerStrip, HeaderTextsNameTheCountTheChordModeAndTheChordSummary)
{
    namespace texts = core::ScaleStripTexts;
    EXPECT_EQ (texts::segmentCount (1), juce::String ("1 SEGMENT"));
    EXPECT_EQ (texts::segmentCount (2), juce::String ("2 SEGMENTS"));
    EXPECT_EQ (texts::bars (1), juce::String ("1 BAR"));
    EXPECT_EQ (texts::bars (16), juce::String ("16 BARS"));

    struct Case
    {
        int mode, everyBars;
        const char* text;
    };

    // Mode 1 is the one whose text depends on everyBars, and 12 shows as 8BAR. Mode 3 is outside
    // the known modes and reads as OFF.
    for (const auto& c : { Case { 0, 4, "OFF" }, Case { 1, 1, "BAR" }, Case { 1, 2, "2BAR" }, Case { 1, 12, "8BAR" },
                           Case { 2, 2, "SEG" }, Case { 3, 1, "OFF" } })
    {
        core::ChordSettings settings;
        settings.triggerMode = (std::uint8_t) c.mode;
        settings.everyBars = c.everyBars;
        EXPECT_EQ (texts::chordMode (settings), juce::String (c.text)) << c.mode << " " << c.everyBars;
    }

    core::ChordSettings settings;
    settings.shape = 1;
    settings.strumRate = 2;
    settings.strumDirection = 1;
    settings.octave = 1;
    EXPECT_EQ (texts::chordSummary (settings), juce::String ("7TH  1/32  DOWN  +1OCT"));

    // Starts again from the defaults, so the shape, rate and direction set above do not leak into
    // the second summary.
    settings = {};
    settings.strumTicks = 30;
    settings.octave = -1;
    EXPECT_EQ (texts::chordSummary (settings), juce::String ("TRIAD  1/8  UP  -1OCT")) << "ticks above 24 are 24";
}

TEST (ScaleSequencerStrip, ATileNamesItsNoteAndScaleAndItsBarsAsItsWidthAllows)
{
    struct Case
    {
        int stripWidth;
        ScaleSegment segment;
        const char* name;
        const char* bars;
        bool noteOnly;
    };

    // A pitch class mask adds the asterisk to the scale name, because the notes then differ from
    // the named scale.
    auto masked = segmentOf (4, 1, 1);
    masked.pitchClassMask = 0x5;

    // With a single segment the tile is 8 px narrower than the strip. The rows sit on both sides
    // of two limits: from 60 px the scale joins the note, and from 110 px the bars appear too.
    const Case cases[] = {
        { 67, segmentOf (4), "C", "", true },             // 59 px
        { 68, segmentOf (4), "C MAJ", "", false },        // 60 px
        { 117, segmentOf (4, 3, 9), "A DOR", "", false }, // 109 px
        { 118, segmentOf (1, 16, 11), "B ARP", "1 BAR", false },
        { 400, masked, "C# MAJ*", "4 BARS", false },
        { 400, segmentOf (4, 40), "C ARP", "4 BARS", false }, // a scale past the table is clamped
    };

    for (const auto& c : cases)
    {
        StripRig rig (c.stripWidth, 80, { c.segment });
        const auto label = rig.strip.tileLabel (0);
        EXPECT_EQ (label.name, juce::String (c.name)) << c.stripWidth;
        EXPECT_EQ (label.bars, juce::String (c.bars)) << c.stripWidth;
        EXPECT_EQ (label.noteOnly, c.noteOnly) << c.stripWidth;
    }
}

TEST (ScaleSequencerStrip, ThePlayheadWrapsOverTheSequenceAndASegmentChangeFlashesOnlyWhilePlaying)
{
    StripRig rig (800, 80, { segmentOf (2), segmentOf (6) });
    auto& strip = rig.strip;
    // While stopped, segment 0 counts as current although there is no playhead, which is reported
    // as -1.
    EXPECT_EQ (strip.getCurrentSegment(), 0);
    EXPECT_EQ (strip.getPlayheadPos(), -1.0f);

    rig.playing = true;
    rig.positionBars = 1.0;
    strip.tick();
    EXPECT_EQ (strip.getCurrentSegment(), 0);
    EXPECT_EQ (strip.getFlashLevel(), 0.0f);

    // 2.5 of 8 bars is 0.3125, and segment 1 starts at bar 2. The tick that finds the change also
    // applies the first decay, so the level reads 0.85 and not 1.
    rig.positionBars = 2.5; // 10 beats of 4/4
    strip.tick();
    EXPECT_EQ (strip.getPlayheadPos(), 0.3125f);
    EXPECT_EQ (strip.getCurrentSegment(), 1);
    EXPECT_FLOAT_EQ (strip.getFlashLevel(), 0.85f);
    strip.tick();
    EXPECT_FLOAT_EQ (strip.getFlashLevel(), 0.85f * 0.85f) << "decays per tick";

    int ticks = 0;

    // The limit of 100 ends the loop should the level never reach 0. Two decays have already run,
    // so 27 more make 29: 0.85 to the 28th is about 0.0106 and still lit, the 29th gives about
    // 0.0090 and is cut to 0.
    while (strip.getFlashLevel() > 0.0f && ticks < 100)
    {
        strip.tick();
        ++ticks;
    }

    EXPECT_EQ (ticks, 27) << "cut to 0 below 0.01";

    // The position wraps, also below 0.
    rig.positionBars = 8.0 * 3 + 1.0;
    strip.tick();
    EXPECT_EQ (strip.getPlayheadPos(), 0.125f);
    EXPECT_EQ (strip.getCurrentSegment(), 0);
    rig.positionBars = -1.0;
    strip.tick();
    EXPECT_EQ (strip.getPlayheadPos(), 0.875f);
    EXPECT_EQ (strip.getCurrentSegment(), 1);

    // Stopping makes segment 0 current without a flash.
    for (int i = 0; i < 40; ++i)
        strip.tick();

    // The flash was left to fade first, so a level above 0 after this tick could come from nothing
    // but the stop.
    rig.playing = false;
    strip.tick();
    EXPECT_EQ (strip.getCurrentSegment(), 0);
    EXPECT_EQ (strip.getFlashLevel(), 0.0f);
    EXPECT_EQ (strip.getPlayheadPos(), -1.0f);
}

TEST (ScaleSequencerStrip, AnEmptyStripHasNoCurrentSegmentAndPlusStartsATwoBarMajorSegment)
{
    StripRig rig (800, 80, {});
    rig.playing = true;
    rig.positionBars = 3.0;
    rig.strip.tick();
    EXPECT_EQ (rig.strip.getCurrentSegment(), -1);
    EXPECT_EQ (rig.strip.getPlayheadPos(), -1.0f);
    EXPECT_EQ (rig.strip.getFlashLevel(), 0.0f);

    // triggerClick() posts the click as a message, so the loop has to run before the document can
    // have changed.
    rig.strip.getAddButton().triggerClick();
    pumpMessages();
    ASSERT_EQ (rig.stored.segments.size(), 1u);
    const auto& added = rig.stored.segments[0];
    // A pitch class mask of -1 means that no mask is set.
    EXPECT_EQ (std::tuple (added.root, added.scaleType, added.bars, added.pitchClassMask, added.useDegreeMask),
               std::tuple (0, 1, 2, -1, false));
}

TEST (ScaleSequencerStrip, PlusAppendsACopyOfTheLastSegmentWithItsPitchClassMaskClearedUpToSixteen)
{
    auto last = segmentOf (3, 5, 7);
    last.pitchClassMask = 0x81;
    last.useDegreeMask = true;
    last.degreeMask = 0x1F;
    StripRig rig (800, 80, { segmentOf (2), last });

    rig.strip.getAddButton().triggerClick();
    pumpMessages();
    ASSERT_EQ (rig.stored.segments.size(), 3u);
    // Refers to an element of the vector, so it must not be used after the resize further down,
    // which may move the elements.
    const auto& copy = rig.stored.segments[2];
    EXPECT_EQ (std::tuple (copy.root, copy.scaleType, copy.bars, copy.pitchClassMask, copy.useDegreeMask, copy.degreeMask),
               std::tuple (7, 5, 3, -1, true, (std::uint64_t) 0x1F)) << "the degree mask stays";

    // Fills the document behind the strip's back, which does not count as a store. The tick makes
    // the strip see 16 segments before the click, so the count stays at the 1 from the first
    // click.
    rig.stored.segments.resize (16, segmentOf (1));
    rig.strip.tick();
    rig.strip.getAddButton().triggerClick();
    pumpMessages();
    EXPECT_EQ (rig.stored.segments.size(), 16u);
    EXPECT_EQ (rig.stores, 1) << "the 17th is not added";
}

TEST (ScaleSequencerStrip, OnlyTheMovingPlayheadsBandsRepaintWhileNothingElseChanges)
{
    StripRig rig (800, 80, { segmentOf (2), segmentOf (6) });
    rig.playing = true;
    rig.positionBars = 3.0;
    rig.strip.tick();

    // A fading flash changes what is drawn, so counting has to begin once it is over, or whole
    // repaints would mix in.
    for (int i = 0; i < 40; ++i)
        rig.strip.tick(); // the flash of the change to segment 1 decays

    auto& repaints = countRepaints (rig.strip);
    rig.positionBars = 3.1; // 792 × 3.1 / 8 + 4 = 310.9 px
    rig.strip.tick();
    EXPECT_EQ (repaints.whole, 0);
    // One band erases the playhead at its old place and the other draws it at the new one. Each is
    // 12 px wide, starts about 6 px left of the line, and spans y 29 to 76, one pixel beyond the
    // tiles at top and bottom.
    ASSERT_EQ (repaints.areas.size(), 2u);
    EXPECT_EQ (repaints.areas[0], juce::Rectangle<int> (295, 29, 12, 47)) << "around x 301 of bar 3";
    EXPECT_EQ (repaints.areas[1], juce::Rectangle<int> (305, 29, 12, 47));

    rig.strip.tick();
    EXPECT_EQ (repaints.count, 2) << "a playhead that did not move repaints nothing";

    // Anything else drawn repaints the whole strip.
    rig.chord.shape = 3;
    rig.strip.tick();
    EXPECT_EQ (repaints.whole, 1);
}

TEST (ScaleSequencerStrip, TheContentHashFollowsEverythingDrawnButThePlayhead)
{
    StripRig rig (800, 80, { segmentOf (2), segmentOf (6) });
    const auto base = rig.strip.contentHash();

    // One change to each fresh rig, so that two changes cannot cancel out and a failure names its
    // index.
    const std::function<void (StripRig&)> changes[] = {
        [] (StripRig& r) { r.stored.segments[1].root = 2; },
        [] (StripRig& r) { r.stored.segments[1].scaleType = 2; },
        [] (StripRig& r) { r.stored.segments[0].bars = 3; },
        [] (StripRig& r) { r.stored.segments[0].pitchClassMask = 0xFFF; },
        [] (StripRig& r) { r.stored.segments[0].useDegreeMask = true; },
        [] (StripRig& r) { r.stored.segments[0].degreeMask = 4; },
        [] (StripRig& r) { r.stored.segments.pop_back(); },
        [] (StripRig& r) { r.chord.triggerMode = 2; },
        [] (StripRig& r) { r.chord.strumTicks = 12; },
        [] (StripRig& r) { r.chord.octave = 2; },
        [] (StripRig& r) { r.playing = true; r.positionBars = 4.0; }, // segment 1 current, flashing
    };

    for (size_t i = 0; i < std::size (changes); ++i)
    {
        StripRig changed (800, 80, { segmentOf (2), segmentOf (6) });
        changes[i] (changed);
        changed.strip.tick();
        EXPECT_NE (changed.strip.contentHash(), base) << "change " << i;
    }

    StripRig moved (800, 80, { segmentOf (2), segmentOf (6) });
    moved.playing = true;
    // Half a bar in is still segment 0, which is also current while stopped, so neither the
    // current segment nor the flash differs from the base.
    moved.positionBars = 0.5;
    moved.strip.tick();
    EXPECT_EQ (moved.strip.contentHash(), base) << "the playhead alone";
}

TEST (ScaleSequencerStrip, ReadOnlyLocksPlusTuningTilesAndEdgesButNotTheChordButtons)
{
    StripRig rig (800, 80, { segmentOf (2), segmentOf (6) });
    int tuningPopups = 0;
    // The set is fetched, altered and handed back whole, which keeps the callbacks that the rig
    // installed.
    auto callbacks = rig.strip.getCallbacks();
    callbacks.showPopup = [&tuningPopups] (juce::Component*, juce::Rectangle<int>) { ++tuningPopups; };
    rig.strip.setCallbacks (callbacks);
    rig.strip.setReadOnly (true);
    // The button bounds queried below come from the last paint, so without it there would be
    // nothing to aim at.
    rig.paint();
    EXPECT_FALSE (rig.strip.getAddButton().isEnabled());

    // The first gesture would lengthen segment 0 by two bars and the second would select segment
    // 1. Locked, neither stores or selects anything.
    rig.press (202.0f, 50.0f);
    rig.dragTo (400.0f, 50.0f);
    rig.release (400.0f, 50.0f);
    rig.press (500.0f, 50.0f);
    rig.release (500.0f, 50.0f);
    EXPECT_EQ (rig.stores, 0);
    EXPECT_EQ (rig.strip.getSelectedSegment(), -1);

    const auto tuning = rig.strip.getTuningButtonBounds().getCentre().toFloat();
    rig.press (tuning.x, tuning.y);
    EXPECT_EQ (tuningPopups, 0);

    const auto mode = rig.strip.getChordModeBounds().getCentre().toFloat();
    ASSERT_FALSE (rig.strip.getChordModeBounds().isEmpty());
    std::vector<int> modes;

    for (int i = 0; i < 3; ++i)
    {
        // Each press moves the mode one step on from the default 0, and it wraps after 2. The
        // chord settings are not part of the sequence, so the lock leaves them alone.
        rig.press (mode.x, mode.y);
        rig.release (mode.x, mode.y);
        modes.push_back (rig.chord.triggerMode);
    }

    EXPECT_EQ (modes, (std::vector<int> { 1, 2, 0 })) << "OFF, BAR, SEG, OFF";

    rig.strip.setReadOnly (false);
    EXPECT_TRUE (rig.strip.getAddButton().isEnabled());
    rig.press (500.0f, 50.0f);
    EXPECT_EQ (rig.strip.getSelectedSegment(), 1);
}

TEST (ScaleSequencerStrip, AsTheHeaderNarrowsTheCountGoesThenTuningTurnsCompactThenTheTitleGoesThenTheButton)
{
    StripRig rig (920, 120, { segmentOf (4), segmentOf (4) });
    auto header = rig.strip.layoutHeader();
    // The button is 170 px wide at most and ends 40 px before the strip's right edge, at 880. The
    // limit for the rest of the header lies 8 px left of it, at 702.
    EXPECT_EQ (header.tuningButton, juce::Rectangle<int> (710, 3, 170, 19));
    EXPECT_EQ (header.limit, 702);
    EXPECT_TRUE (header.showCount && header.showHeader && ! header.compact);

    rig.paint();
    const auto mode = rig.strip.getChordModeBounds();
    ASSERT_FALSE (mode.isEmpty());
    EXPECT_EQ (mode.getWidth(), 78);
    EXPECT_EQ (rig.strip.getChordBounds(), juce::Rectangle<int> (mode.getX() + 86, 3, 190, 19)) << "the summary at most 190 wide";

    // Each stage starts at a narrower width than the one before and never comes back.
    int lastStage = 0;
    // -1 marks a stage not seen yet, so the check after the loop fails for a stage that was
    // skipped.
    std::vector<int> firstWidth (5, -1);

    for (int width = 920; width >= 0; --width)
    {
        rig.strip.setSize (width, 120);
        header = rig.strip.layoutHeader();
        // Half the strip up to 170 px, so the full button begins to shrink below a strip width of
        // 340.
        const auto full = juce::jmin (width / 2, 170);
        // Tested from the last stage to the first, because a later stage also has the signs of
        // earlier ones.
        const auto stage = header.tuningButton.isEmpty() ? 4 : ! header.showHeader ? 3 : header.compact ? 2 : ! header.showCount ? 1 : 0;
        ASSERT_GE (stage, lastStage) << width;
        lastStage = stage;

        if (firstWidth[(size_t) stage] < 0)
            firstWidth[(size_t) stage] = width;

        if (stage < 2)
        {
            EXPECT_EQ (header.tuningButton.getWidth(), full) << width;
        }
        else if (stage < 4)
        {
            EXPECT_LE (header.tuningButton.getWidth(), full) << width;
        }

        // A button narrower than 40 px is dropped instead of drawn, and with it goes the reason
        // for the 8 px gap.
        if (stage < 4)
        {
            EXPECT_GE (header.tuningButton.getWidth(), 40) << width;
            EXPECT_EQ (header.limit, header.tuningButton.getX() - 8) << width;
        }
    }

    for (int stage = 0; stage < 5; ++stage)
        EXPECT_GT (firstWidth[(size_t) stage], 0) << "stage " << stage << " is reached";

    // The chord buttons need their room: none on a narrow strip.
    rig.strip.setSize (200, 120);
    rig.paint();
    EXPECT_TRUE (rig.strip.getChordModeBounds().isEmpty());
    EXPECT_TRUE (rig.strip.getChordBounds().isEmpty());

    // Without setTuningIndex there is no TUNING button and the count always shows.
    auto callbacks = rig.strip.getCallbacks();
    callbacks.setTuningIndex = nullptr;
    rig.strip.setCallbacks (callbacks);
    header = rig.strip.layoutHeader();
    EXPECT_TRUE (header.tuningButton.isEmpty() && header.showCount && header.showHeader);
    // The header may now run to where the button would have ended, 40 px before the right edge of
    // 200.
    EXPECT_EQ (header.limit, 160);
}
