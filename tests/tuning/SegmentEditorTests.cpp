/*
 * Checks the strip's segment editor by its geometry, by the commits that taps cause and by the
 * pixels it draws. A rig builds the editor from a segment and a tuning index, sends mouse presses
 * to points inside it and keeps the last commit together with a running count. Within a test the
 * expected masks build on one another, so the order of the taps matters. Tuning index 0 serves the
 * twelve-key keyboard, index 7 a tuning of 53 degrees whose commits carry a 64-bit degree mask.
 */
#include <gtest/gtest.h>

#include "editor/HudTheme.h"
#include "engine/music/TunedPitch.h"
#include "engine/music/TuningRegistry.h"
#include "support/MouseEvents.h"
#include "tuning/SegmentEditor.h"

using namespace plaxels::test;
using Editor = core::ScaleSequencerStrip::SegmentEditor;
using Bounds = juce::Rectangle<int>;

namespace
{
constexpr int turkishMakam = 7;

// A mask of -1 stands for no hand-picked notes: the notes then follow from root and scale type.
ScaleSegment segmentOf (int root, int scale, int bars = 4, int mask = -1)
{
    ScaleSegment s;
    s.root = root;
    s.scaleType = scale;
    s.bars = bars;
    s.pitchClassMask = mask;
    return s;
}

struct Committed
{
    // The mask starts at 0 rather than -1, because -1 is a value that a scale edit really commits.
    int root = -1, scale = -1, bars = -1, mask = 0;
    bool useDegreeMask = false;
    std::uint64_t degreeMask = 0;
    int count = 0;
};

/** An editor as the strip sizes it, its commits recorded. */
struct EditorRig
{
    // The callback captures this, so a rig has to stay at the address where it was built.
    EditorRig (const ScaleSegment& segment, int tuningIndex, bool canDelete = true)
        : editor (segment, tuningIndex, 0, canDelete)
    {
        editor.setSize (Editor::editorWidth, Editor::editorHeight);
        editor.onCommit = [this] (int root, int scale, int bars, int mask, bool use, std::uint64_t degrees)
        {
            committed = { root, scale, bars, mask, use, degrees, committed.count + 1 };
        };
    }

    void tap (juce::Point<int> p) { editor.mouseDown (mouseEventAt (editor, p.toFloat())); }

    Editor editor;
    Committed committed;
};
}

TEST (SegmentEditor, CellsKeyboardAndButtonsLieOnAGridOf68PixelCells)
{
    EditorRig rig (segmentOf (0, 1), 0);
    const auto& e = rig.editor;

    EXPECT_EQ (e.scaleCell (0), Bounds (8, 24, 68, 24));
    EXPECT_EQ (e.scaleCell (7), Bounds (8 + 68 * 3, 24 + 24, 68, 24));
    EXPECT_EQ (e.scaleCell (15), Bounds (8 + 68 * 3, 24 + 72, 68, 24));
    EXPECT_EQ (e.rootCell (5), Bounds (8 + 68, 142 + 24, 68, 24));
    EXPECT_EQ (e.rootCell (11), Bounds (8 + 68 * 3, 142 + 48, 68, 24));
    EXPECT_EQ (e.barsCell (6), Bounds (8 + 68 * 2, 236 + 24, 68, 24));
    // The keyboard, the delete-mode button and the delete box end at the same x: 8 + 274, 147 +
    // 135 and 242 + 40 are all 282.
    EXPECT_EQ (e.keyboardBounds(), Bounds (8, 290, 274, 40));
    EXPECT_EQ (e.saveModeBounds(), Bounds (8, 336, 135, 24));
    EXPECT_EQ (e.deleteModeBounds(), Bounds (147, 336, 135, 24));
    EXPECT_EQ (e.deleteBounds(), Bounds (242, 8, 40, 14));
}

TEST (SegmentEditor, ALengthThatIsNoChoiceTakesTheNearestTheSmallerOnATie)
{
    // 5, 7, 10 and 14 lie halfway between two choices and take the smaller; 0 and 40 lie outside
    // the choices and take the nearest end.
    const std::pair<int, int> cases[] = { { 1, 1 }, { 4, 4 }, { 5, 4 }, { 7, 6 }, { 10, 8 }, { 14, 12 }, { 16, 16 }, { 0, 1 }, { 40, 16 } };

    for (const auto& [bars, chosen] : cases)
        EXPECT_EQ (Editor::barsChoices[(size_t) Editor::barsChoiceFor (bars)], chosen) << bars;

    EditorRig rig (segmentOf (0, 1, 14), 0);
    rig.tap (rig.editor.rootCell (3).getCentre());
    EXPECT_EQ (std::tuple (rig.committed.root, rig.committed.bars), std::tuple (3, 12)) << "a root edit stores the chosen bars";
}

TEST (SegmentEditor, TapsCommitTheWholeSegmentAndScaleOrRootDiscardTheHandPickedNotes)
{
    EditorRig rig (segmentOf (0, 1), 0);
    // Seven white keys share the 274 pixels that start at x = 8, so 2.5 / 7 gives x = 105, inside
    // the third white key.
    const auto key = [&rig] (float fraction, int y) { return juce::Point<int> (8 + (int) (274.0f * fraction), y); };

    rig.tap (key (2.5f / 7.0f, 320)); // E
    // The first tap turns -1 into the scale's own notes, 0xAB5 for C major, and then flips bit 4,
    // which leaves 0xAA5.
    EXPECT_EQ (rig.committed.mask, 0xAA5);
    rig.tap (key (0.7f / 7.0f, 300)); // C sharp, a black key
    EXPECT_EQ (rig.committed.mask, 0xAA7);
    rig.tap (key (0.7f / 7.0f, 320)); // below the black keys: C
    EXPECT_EQ (rig.committed.mask, 0xAA6);
    rig.tap (rig.editor.barsCell (7).getCentre());
    EXPECT_EQ (std::tuple (rig.committed.bars, rig.committed.mask), std::tuple (16, 0xAA6)) << "BARS keeps the notes";
    rig.tap (rig.editor.scaleCell (2).getCentre());
    EXPECT_EQ (std::tuple (rig.committed.scale, rig.committed.mask), std::tuple (2, -1));
    EXPECT_EQ (rig.committed.count, 5);

    // The delete box acts only when the segment is not the only one.
    int deletes = 0;
    EditorRig only (segmentOf (0, 1), 0, false);
    only.editor.onDelete = [&deletes] { ++deletes; };
    only.tap (only.editor.deleteBounds().getCentre());
    rig.editor.onDelete = [&deletes] { ++deletes; };
    rig.tap (rig.editor.deleteBounds().getCentre());
    EXPECT_EQ (deletes, 1);
}

TEST (SegmentEditor, InA53ToneTuningTheKeyboardsMiddleTogglesDegree26StartingFromTheModesDegrees)
{
    const auto& definition = tuningAt (turkishMakam).definition;
    ASSERT_EQ (tuningAt (turkishMakam).name, juce::String ("Turkish makam (53)"));
    EXPECT_NEAR (definition.cents[26], 588.68, 0.01);
    EXPECT_NEAR (definition.cents[27], 611.32, 0.01);

    EditorRig rig (segmentOf (0, 1), turkishMakam);
    EXPECT_EQ (rig.editor.scaleChoiceCount(), juce::jmin (16, (int) tuningAt (turkishMakam).modes.size()));
    // x = 145 is 137 pixels into the keyboard, and 137 / 274 * 53 = 26.5 falls within degree 26.
    rig.tap ({ 145, 310 });
    EXPECT_TRUE (rig.committed.useDegreeMask);
    // The exclusive or holds whether or not the mode already contains degree 26.
    EXPECT_EQ (rig.committed.degreeMask, tuningDegreeMask (turkishMakam, 0, 1) ^ (std::uint64_t { 1 } << 26));

    // A cell past the tuning's modes does nothing.
    if (const auto modes = rig.editor.scaleChoiceCount(); modes < 16)
    {
        rig.tap (rig.editor.scaleCell (modes).getCentre());
        EXPECT_EQ (rig.committed.count, 1);
    }
}

TEST (SegmentEditor, OnlyAWhiteRootKeyCarriesTheDotAndABlackRootIsFilledAsTheOtherKeys)
{
    const auto keyboard = [] (int root, int mask)
    {
        // The snapshot has its origin at the keyboard's corner, so pixel positions in it are
        // relative to that corner.
        EditorRig rig (segmentOf (root, 1, 4, mask), 0);
        return rig.editor.createComponentSnapshot (rig.editor.keyboardBounds());
    };

    // The dot is near white; outlines over the keys stay well below.
    const auto hasDot = [] (const juce::Image& image)
    {
        for (int y = 0; y < image.getHeight(); ++y)
            for (int x = 0; x < image.getWidth(); ++x)
                if (image.getPixelAt (x, y).getRed() > 0xE0)
                    return true;

        return false;
    };

    EXPECT_TRUE (hasDot (keyboard (0, -1))) << "root C";
    const auto sharp = keyboard (1, 0x00A); // C sharp and D sharp selected
    EXPECT_FALSE (hasDot (sharp)) << "root C sharp";

    const auto kw = 274.0f / 7.0f;
    // The two positions give x = 27 and x = 66, one on each selected black key, so only the root
    // could make their colours differ.
    const auto atKey = [&sharp, kw] (float position) { return sharp.getPixelAt ((int) (kw * position), 12); };
    EXPECT_EQ (atKey (0.7f).getARGB(), atKey (1.7f).getARGB()) << "the root's black key has no brighter fill";
}
