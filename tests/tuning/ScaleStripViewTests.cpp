/*
 * Checks the view that joins the strip to the plugin's processor: how it translates the model's
 * scale sequence both ways, derives the playhead from the engine, and turns note feedback into lit
 * pitch classes and degrees. Most tests write to the model or the feedback, then ask the view's
 * callbacks or highlight methods directly. Following the host takes a different path, since
 * refresh() has to notice the flag and pass it on to the strip.
 */
#include <gtest/gtest.h>

#include "editor/HudTheme.h"
#include "processor/KorvaneAudioProcessor.h"
#include "processor/ProcessorTestSupport.h"
#include "support/TestHelpers.h"
#include "tuning/ScaleStripView.h"

using namespace plaxels::test;

namespace
{
// `type` is in the model's numbering, which differs from the strip's: Dorian is 8 here and 3 in
// the strip.
ScaleSegment documentSegment (int bars, int type, int root = 0)
{
    ScaleSegment s;
    s.bars = bars;
    s.scaleType = type;
    s.root = root;
    return s;
}

struct ViewRig
{
    ViewRig()
    {
        view.setSize (920, 120);
        view.setVisible (true);
    }

    Korvane::PatternModel& model() { return processor.getModel(); }
    Korvane::NoteFeedback& feedback() { return processor.getNoteFeedback(); }
    core::ScaleSequencerStrip::Callbacks& callbacks() { return view.callbacks; }

    // Reads the sequence back and replaces its segments alone, so the enabled flag and the colours
    // keep their values.
    void setSegments (std::vector<ScaleSegment> segments)
    {
        auto sequence = model().getScaleSequence();
        sequence.segments = std::move (segments);
        model().setScaleSequence (sequence);
    }

    /** The light of a pitch class as the strip asks for it; level 0 when unlit. */
    std::pair<juce::Colour, float> light (int pitchClass)
    {
        juce::Colour colour;
        float level = 0.0f;
        return view.pitchClassHighlight (pitchClass, colour, level) ? std::pair (colour, level) : std::pair (juce::Colour(), 0.0f);
    }

    KorvaneAudioProcessor processor;
    // Built from the processor, so it has to be declared after it; it is then also destroyed
    // before it.
    Korvane::ScaleStripView view { processor };
};

// Compares red, green and blue and ignores alpha. The tolerance, in steps of 0 to 255, absorbs
// rounding when colours are mixed or painted.
bool near (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance;
}
}

TEST (ScaleStripView, TheDocumentsScaleTypesReadAndWriteInTheStripsNumbering)
{
    ViewRig rig;
    rig.setSegments ({ documentSegment (4, 8), documentSegment (2, 13, 5) });
    const auto read = rig.callbacks().getConfig();
    ASSERT_EQ (read.segments.size(), 2u);
    EXPECT_EQ (read.segments[0].scaleType, 3) << "model type 8 is Dorian";
    EXPECT_EQ (read.segments[1].scaleType, 12);
    EXPECT_EQ (read.segments[1].root, 5);

    rig.view.getStrip().tick();
    EXPECT_EQ (rig.view.getStrip().tileLabel (0).name, juce::String ("C DOR"));

    // Written back: Dorian is type 8 again, and Arpeggio, which has no type, is Chromatic.
    auto edited = read;
    edited.segments[1].scaleType = 16;
    auto sequence = rig.model().getScaleSequence();
    // Neither value travels in the strip's edit of the segments, so setting both to something
    // unusual shows whether writing back preserves them.
    sequence.enabled = false;
    sequence.segmentColours[1] = 0xFF102030;
    rig.model().setScaleSequence (sequence);
    // Clears the bits raised by the setup, so the check below sees what setConfig alone raised.
    rig.model().takeDirtyBits();

    rig.callbacks().setConfig (edited);
    const auto& stored = rig.model().getScaleSequence();
    EXPECT_EQ (stored.segments[0].scaleType, 8);
    EXPECT_EQ (stored.segments[1].scaleType, 0);
    EXPECT_FALSE (stored.enabled) << "the enabled flag is kept";
    EXPECT_EQ (stored.segmentColours[1], 0xFF102030u) << "the colours are kept";
    EXPECT_EQ (rig.model().takeDirtyBits(), (std::uint32_t) Korvane::PatternModel::scaleSequenceChanged);
    EXPECT_EQ (rig.callbacks().getConfig().segments[1].scaleType, 0) << "reads back as Chromatic";

    // Every type round-trips; one outside 0..15 reads as Chromatic.
    for (int type = 0; type < 16; ++type)
        EXPECT_EQ (Korvane::ScaleStripView::toDocumentScale (Korvane::ScaleStripView::toStripScale (type)), type);

    EXPECT_EQ (Korvane::ScaleStripView::toStripScale (16), 0);
    EXPECT_EQ (Korvane::ScaleStripView::toStripScale (-1), 0);
}

TEST (ScaleStripView, TilesTakeTheSegmentColoursInTurnsOfEight)
{
    ViewRig rig;
    const auto& colours = rig.model().getScaleSequence().segmentColours;

    // The expected index wraps in both directions: 13 gives 5, and -1 gives 7, where a bare
    // remainder would be negative.
    for (int i : { 0, 7, 8, 13, -1 })
        EXPECT_EQ (rig.callbacks().segmentColour (i).getARGB(), colours[(i % 8 + 8) % 8]) << i;
}

TEST (ScaleStripView, ThePlayheadIsTheEnginesPositionInBars)
{
    ViewRig rig;
    EXPECT_EQ (rig.callbacks().playheadBars(), 0.0);
    EXPECT_FALSE (rig.callbacks().isPlaying());

    FakePlayHead host;
    rig.processor.setPlayHead (&host);
    // At 120 BPM there are 2 beats a second, and 512 samples at 65536 Hz last 1/128 s, so one
    // block is exactly 1/64 beat. The power-of-two rate keeps the expected sum free of rounding.
    prepare (rig.processor, 65536.0, 512);
    host.set (true, 120.0, 10.0);
    TestBlock block (512);
    rig.processor.processBlock (block.audio, block.midi);
    // `host` is destroyed before the rig, so the processor must let go of it first.
    rig.processor.setPlayHead (nullptr);

    EXPECT_TRUE (rig.callbacks().isPlaying());
    EXPECT_DOUBLE_EQ (rig.callbacks().playheadBars(), (10.0 + 1.0 / 64.0) / 4.0) << "after one block of 1/64 beat in 4/4";
}

TEST (ScaleStripView, APitchClassLightsInTheLevelWeightedMixOfItsLanesAndTheChordNotes)
{
    ViewRig rig;
    auto& feedback = rig.feedback();
    feedback.nowMs = 1000.0f;

    // Takes the time of the note in the same milliseconds as `nowMs`; the difference between them
    // is the age that sets the level.
    auto lane = [&feedback] (int index, int note, float ms)
    {
        feedback.lanes[index].note = note;
        feedback.lanes[index].pitchClass = note % 12;
        feedback.lanes[index].noteMs = ms;
    };

    // Lane 0 (magenta) played E just now, lane 1 (cyan) an E an octave up 110 ms ago.
    lane (0, 64, 1000.0f);
    lane (1, 76, 890.0f);
    const auto [mixed, level] = rig.light (4);
    // 110 ms is half of the 220 ms fade, which gives about 0.143. Weighted 1 to 0.143, magenta and
    // cyan mix to about 0.875 red and 0.125 green with full blue.
    const auto older = std::exp (-1.25f) * 0.5f;
    EXPECT_FLOAT_EQ (level, 1.0f) << "the stronger level";
    EXPECT_TRUE (near (mixed, juce::Colour::fromFloatRGBA (1.0f / (1.0f + older), older / (1.0f + older), 1.0f, 1.0f))) << mixed.toString();
    EXPECT_EQ (rig.light (5).second, 0.0f);

    // 221 ms after its note a lane is dark.
    lane (1, 76, 0.0f);
    feedback.nowMs = 1221.0f;
    EXPECT_EQ (rig.light (4).second, 0.0f);

    // A chord note lights at 0.8 while it sounds and fades within 220 ms after it ends.
    auto& slot = feedback.chordSlots[2];
    slot.note = 57;
    slot.sounding = true;
    // Note 57 has pitch class 9, which no lane plays, so the colour is the chord's own and not a
    // mix.
    const auto [chordColour, chordLevel] = rig.light (9);
    EXPECT_FLOAT_EQ (chordLevel, 0.8f);
    EXPECT_TRUE (near (chordColour, core::HudTheme::text));

    slot.sounding = false;
    slot.releaseMs = 1221.0f - 110.0f;
    EXPECT_FLOAT_EQ (rig.light (9).second, 0.8f * older);
    slot.releaseMs = 1221.0f - 221.0f;
    EXPECT_EQ (rig.light (9).second, 0.0f);
}

TEST (ScaleStripView, ADegreeLightsFromTheNotesCountedFromTheTuningsReferenceKey)
{
    ViewRig rig;
    auto& feedback = rig.feedback();
    feedback.nowMs = 500.0f;
    // The note is 93, which is 24 above key 69, and 24 modulo 19 is 5. The pitch class is left
    // unset because degrees are counted from the note.
    feedback.lanes[2].note = 69 + 19 + 5; // degree 5 of 19, an octave above the reference key
    feedback.lanes[2].noteMs = 500.0f;

    juce::Colour colour;
    float level = 0.0f;
    ASSERT_TRUE (rig.view.degreeHighlight (5, 19, colour, level));
    EXPECT_TRUE (near (colour, juce::Colour (rig.model().getColourConfig (2).colour)));
    EXPECT_FLOAT_EQ (level, 1.0f);
    EXPECT_FALSE (rig.view.degreeHighlight (6, 19, colour, level));
    // A tuning of 0 degrees has nothing to count in, so it answers false instead of dividing by
    // zero.
    EXPECT_FALSE (rig.view.degreeHighlight (5, 0, colour, level));
}

TEST (ScaleStripView, FollowingTheHostClosesPopupsThroughTheOwnerLocksTheStripAndShowsTheBanner)
{
    ViewRig rig;
    // Samples one pixel near the top at half the width of 920, where the banner paints its accent
    // colour while it is shown.
    const auto accentAtBanner = [&rig] { return near (rig.view.createComponentSnapshot (rig.view.getLocalBounds()).getPixelAt (460, 4),
                                                      core::HudTheme::accent); };
    rig.view.refresh();
    EXPECT_FALSE (accentAtBanner());

    int ownerCloses = 0;
    rig.callbacks().closePopup = [&ownerCloses] { ++ownerCloses; };
    // The strip was given its callbacks before this change, so it gets the set again with the
    // counting closePopup in it.
    rig.view.getStrip().setCallbacks (rig.callbacks());

    core::ScaleSequencerConfig host;
    host.segments = { documentSegment (16, 2, 9) };
    rig.model().setHostScale (host, 0);
    // No tick is called here, so refresh() itself has to bring the host's sequence into the strip
    // for the label below to read "A MIN".
    rig.view.refresh();
    EXPECT_TRUE (rig.view.isFollowingHost());
    EXPECT_EQ (ownerCloses, 1) << "the owner takes its overlay down with the popup";
    EXPECT_TRUE (rig.view.getStrip().isReadOnly());
    EXPECT_FALSE (rig.view.getStrip().getAddButton().isEnabled());
    EXPECT_EQ (rig.view.getStrip().tileLabel (0).name, juce::String ("A MIN"));
    EXPECT_TRUE (accentAtBanner());

    rig.view.refresh();
    EXPECT_EQ (ownerCloses, 1) << "only when the flag changes";

    // Brings back the sequence that was set before the host's, which is the default one here,
    // labelled "C MAJ".
    rig.model().restoreUserScale();
    rig.view.refresh();
    EXPECT_FALSE (rig.view.getStrip().isReadOnly());
    EXPECT_FALSE (accentAtBanner());
    EXPECT_EQ (rig.view.getStrip().tileLabel (0).name, juce::String ("C MAJ"));
}
