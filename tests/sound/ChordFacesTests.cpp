/*
 * Checks the chord functions in two ways. Names, labels, strum orders and sentences are compared
 * as exact values, while the faces are painted into off-screen images whose pixels are then read.
 * The text tests share cMajor, the paint tests share paintInto and one text colour, and each test
 * builds its own settings, so they can run in any order. Several tests change one settings object
 * step by step, so a later expectation there depends on the assignments above it.
 */
#include "engine/music/ScaleTables.h"
#include "engine/playback/NoteFeedback.h"
#include "sound/ChordFaces.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace Korvane::ChordFaces;
namespace ChordFaces = Korvane::ChordFaces;

namespace
{
/** C major as the faces take it: its scale as a scale-table index. */
ScaleSegment cMajor()
{
    ScaleSegment segment;
    segment.scaleType = scaleTypeToIndex (1);
    return segment;
}
}

TEST (ChordFaces, ChordNamesFromTheirKeys)
{
    struct Case
    {
        std::vector<int> keys;
        const char* name;
    };

    // Order and octave matter to the name: 64, 67, 72 is E, G, C, a C chord with E lowest, hence
    // "C/E". Negative keys must wrap upwards: -3 is pitch class 9, an A, where a plain C++
    // remainder would leave -3.
    const Case cases[] = {
        { { 57, 60, 64 }, "Am" },     { { 60, 64, 67, 70 }, "C7" }, { { 64, 67, 72 }, "C/E" },
        { { 60, 61, 62 }, "C cluster" }, { { 60, 67 }, "C5" },      { {}, "" },
        { { 62, 65, 69, 72 }, "Dm7" }, { { 71, 74, 77 }, "Bdim" },  { { 63, 67, 70 }, "Eb" },
        { { 60, 62, 64, 67, 71 }, "Cmaj9" }, { { -3, 0, 4 }, "Am" },
    };

    // The empty case passes a count of 0 with a data pointer that may be null, and must give an
    // empty name.
    for (const auto& c : cases)
        EXPECT_EQ (chordNameForPitches (c.keys.data(), (int) c.keys.size()), c.name) << c.name;
}

TEST (ChordFaces, ChordLabelsNameTheChordOnADegree)
{
    // The test relies on the default settings describing a triad. Degrees count from 0, so 5 is
    // the sixth note of C major, A, and its triad A, C, E is minor.
    core::ChordSettings triad;
    EXPECT_EQ (chordLabel (triad, cMajor(), 0, 0), "C");
    EXPECT_EQ (chordLabel (triad, cMajor(), 0, 5), "Am");

    // The seventh is taken from the scale: on degree 4 the notes are G, B, D, F, and the F natural
    // makes it "G7" and not a major seventh.
    auto seventh = triad;
    seventh.shape = 1;
    EXPECT_EQ (chordLabel (seventh, cMajor(), 0, 4), "G7");
}

TEST (ChordFaces, TheDegreeCountOfAScale)
{
    EXPECT_EQ (scaleDegreeCount (cMajor(), 0), 7);

    auto chromatic = cMajor();
    chromatic.scaleType = 0;
    EXPECT_EQ (scaleDegreeCount (chromatic, 0), 12);

    // A mask of zero differs from the default mask, with which the same scale has 7 degrees. The
    // count stays at 1, so a division by it remains possible.
    auto masked = cMajor();
    masked.pitchClassMask = 0;
    EXPECT_EQ (scaleDegreeCount (masked, 0), 1) << "an empty mask is the root alone";
}

TEST (ChordFaces, StrumOrders)
{
    // The default direction is expected to run upwards from the lowest index.
    core::ChordSettings settings;
    EXPECT_EQ (strumOrder (settings, 4, 0), (std::vector<int> { 0, 1, 2, 3 }));
    settings.strumDirection = 2;
    EXPECT_EQ (strumOrder (settings, 3, 5), (std::vector<int> { 0, 1, 2 })) << "ALT keeps the order";
    settings.strumDirection = 1;
    EXPECT_EQ (strumOrder (settings, 4, 0), (std::vector<int> { 3, 2, 1, 0 }));

    settings.strumDirection = 3;
    const auto shuffled = strumOrder (settings, 4, 7);
    EXPECT_EQ (shuffled, strumOrder (settings, 4, 7)) << "one seed, one order";
    // The shuffled order itself is left open; sorting it back to 0, 1, 2, 3 proves that no note is
    // lost or struck twice.
    auto sorted = shuffled;
    std::sort (sorted.begin(), sorted.end());
    EXPECT_EQ (sorted, (std::vector<int> { 0, 1, 2, 3 }));

    // The generator by hand for seed 1, n 2: one swap step with j = (state >> 8) mod 2.
    auto state = 1u * 1664525u + 1013904223u;
    state = state * 1664525u + 1013904223u;
    // Worked through with 32-bit wrapping, the state is 1015568748 and then 1586005467. Shifted
    // right by 8 that is 6195333, which is odd, so j is 1, the last note swaps with itself and the
    // order stays 0, 1.
    EXPECT_EQ (strumOrder (settings, 2, 1), ((state >> 8) % 2u == 0 ? std::vector<int> { 1, 0 } : std::vector<int> { 0, 1 }));

    // Two seeds may rightly give the same order, as four notes have just 24, so up to eight
    // neighbouring pairs are tried and one difference is enough.
    bool differs = false;
    for (int seed = 0; seed < 8 && ! differs; ++seed)
        differs = strumOrder (settings, 4, seed) != strumOrder (settings, 4, seed + 1);
    EXPECT_TRUE (differs) << "the seed changes the order";
}

TEST (ChordFaces, TheMelodyTargetAndTheSentence)
{
    core::ChordSettings settings;
    settings.follow = 0.5f;
    // Must equal the window passed to melodyTarget below: followSentence gets no window of its own
    // and takes the 4 in its text from the settings.
    settings.melodyWindow = 4;

    // Newest first: C, E, C, A, A, A (the As lie outside the window of 4).
    const int melody[] = { 60, 64, 72, 69, 69, 69 };
    // Within the window C counts two against one E and one A. Counting all six notes would give A
    // three and return degree 5 instead of 0.
    const auto home = melodyTarget (cMajor(), 0, melody, 6, 4);
    EXPECT_EQ (home, 0);
    EXPECT_EQ (followSentence (settings, cMajor(), 0, home),
               "MELODY'S LAST 4 NOTES POINT HOME - THE CHORD GOES THERE 50% OF THE TIME");

    // At full follow the percentage drops out of the sentence.
    settings.follow = 1.0f;
    EXPECT_EQ (followSentence (settings, cMajor(), 0, home), "MELODY'S LAST 4 NOTES POINT HOME - THE CHORD GOES THERE");

    // A and E heard twice each: A came first (newest first) and stays.
    const int pulled[] = { 69, 64, 69, 64 };
    const auto target = melodyTarget (cMajor(), 0, pulled, 4, 4);
    EXPECT_EQ (target, 5);
    settings.follow = 0.5f;
    EXPECT_EQ (followSentence (settings, cMajor(), 0, target),
               "MELODY'S LAST 4 NOTES POINT TO Am - THE CHORD GOES THERE 50% OF THE TIME");

    // C sharp and D sharp are not in C major, so no degree is counted and the result is -1. The
    // sentence then leaves out where the melody points.
    const int outside[] = { 61, 63 };
    EXPECT_EQ (melodyTarget (cMajor(), 0, outside, 2, 4), -1);
    EXPECT_EQ (followSentence (settings, cMajor(), 0, -1), "MELODY'S LAST 4 NOTES - THE CHORD GOES THERE 50% OF THE TIME");

    // A follow of zero wins over the target, which is still degree 5 here.
    settings.follow = 0.0f;
    EXPECT_EQ (followSentence (settings, cMajor(), 0, target), "CHORD STAYS ON THE KEY'S HOME CHORD");
}

TEST (ChordFaces, TheStrumAndWhenTexts)
{
    // The defaults are relied on here: the trigger is off, and everyBars is 1, which gives the
    // singular "BAR" once the mode is set.
    core::ChordSettings settings;
    EXPECT_EQ (whenText (settings), "OFF");
    settings.triggerMode = 1;
    EXPECT_EQ (whenText (settings), "EVERY 1 BAR");
    settings.everyBars = 2;
    EXPECT_EQ (whenText (settings), "EVERY 2 BARS");
    // everyBars is still 2 and must not show in this mode.
    settings.triggerMode = 2;
    EXPECT_EQ (whenText (settings), "ON KEY CHANGE");

    settings.strumTicks = 0;
    EXPECT_EQ (strumText (settings), "BLOCK  UP");
    // A strumTicks of -1 is no length: it hands the choice to strumRate, whose index 3 reads as
    // 1/16. Zero above means that the notes sound together.
    settings.strumTicks = -1;
    settings.strumRate = 3;
    settings.strumDirection = 1;
    EXPECT_EQ (strumText (settings), "OVER 1/16  DOWN");
}

namespace
{
juce::Image paintInto (int w, int h, const std::function<void (juce::Graphics&)>& paint)
{
    // The last argument clears the image to transparent, so an alpha above zero proves that
    // something was painted there.
    juce::Image image (juce::Image::ARGB, w, h, true);
    juce::Graphics g (image);
    paint (g);
    return image;
}

/** The highest alpha in a block of pixels. */
int maxAlpha (const juce::Image& image, int x0, int y0, int x1, int y1)
{
    // Both corners are included, so a single row or column can be probed by passing the same value
    // twice.
    auto best = 0;
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            best = std::max (best, (int) image.getPixelAt (x, y).getAlpha());
    return best;
}

// Its red of 0xE8 is what separates it from the accent, whose red the tests below expect to be low
// while its green is high.
const juce::Colour text { 0xFFE8E4DA };
}

TEST (ChordFaces, TheWhenFaceMarksTheBarsAChordStartsOn)
{
    core::ChordSettings settings;
    settings.triggerMode = 1;
    settings.everyBars = 3;

    // 176 px wide: the cells start at 8 and are 20 px wide; the marks reach 10 px above the centre line.
    const auto marks = [&] (int currentBar)
    {
        // The centre line is at y 30, so a probe at y 22 falls inside a mark reaching up to 20.
        // The alpha threshold keeps fainter strokes from counting as starts.
        const auto image = paintInto (176, 60, [&] (juce::Graphics& g)
                                      { ChordFaces::paintWhenFace (g, { 0.0f, 0.0f, 176.0f, 60.0f }, settings, currentBar, text); });
        std::vector<int> bars;
        for (int j = 0; j < 8; ++j)
            if (image.getPixelAt (8 + 20 * j, 22).getAlpha() > 0xC0)
                bars.push_back (j);
        return std::pair (bars, image);
    };

    // Starts fall on multiples of everyBars within the eight cells: 0, 3 and 6. In mode 2
    // everyBars is still 3, yet one start at cell 0 is left.
    EXPECT_EQ (marks (-1).first, (std::vector<int> { 0, 3, 6 }));
    settings.triggerMode = 2;
    EXPECT_EQ (marks (-1).first, (std::vector<int> { 0 }));

    // The current bar's cell is lit; a stopped transport lights none.
    EXPECT_GT (marks (13).second.getPixelAt (8 + 20 * 5 + 10, 50).getAlpha(), 0);
    // Bar 13 wraps to cell 13 mod 8 = 5, whose middle is x = 8 + 100 + 10 = 118; y 50 lies well
    // below the marks.
    EXPECT_EQ (marks (-1).second.getPixelAt (8 + 20 * 5 + 10, 50).getAlpha(), 0);

    settings.triggerMode = 0;
    EXPECT_TRUE (marks (-1).first.empty()) << "OFF draws no starts";
}

TEST (ChordFaces, AShapeGlyphDrawsDotsUpTo24DegreesAndAThinCircleAbove)
{
    // Left of the centre, between the dots of 180 and 195 degrees, only the circle passes.
    for (const auto [degrees, circle] : { std::pair (24, false), { 25, true }, { 7, false } })
    {
        // The init-capture is there because a lambda cannot portably capture a structured binding
        // before C++20. With 24 degrees the dots stand 360 / 24 = 15 degrees apart, which leaves
        // the probed strip empty.
        const auto image = paintInto (40, 40, [degrees = degrees] (juce::Graphics& g)
                                      { ChordFaces::paintChordShapeGlyph (g, { 0.0f, 0.0f, 40.0f, 40.0f }, 0, degrees, text); });
        EXPECT_EQ (maxAlpha (image, 0, 17, 3, 18) > 0, circle) << degrees;
    }
}

TEST (ChordFaces, TheStrumFaceLightsTheStruckChordNotesInTheAccent)
{
    ScaleSegment segment;
    segment.scaleType = scaleTypeToIndex (1);
    core::ChordSettings settings;
    settings.triggerMode = 1;
    settings.follow = 0.5f;

    for (const auto [w, h] : { std::pair (320, 200), { 180, 420 }, { 40, 30 } })
    {
        const juce::Rectangle<float> area (0.0f, 0.0f, (float) w, (float) h);
        const auto layout = ChordFaces::chordFaceLayout (area);
        // The chord's root is expected at the top of the ring. Key 36 is a C, so this is the point
        // that lights.
        const auto top = (layout.ringCentre - juce::Point<float> (0.0f, layout.ringRadius)).toInt();

        const auto noteAtTop = [&] (float ageMs)
        {
            Korvane::NoteFeedback feedback;
            feedback.nowMs = 1000.0f;
            feedback.chordSlots[0].note = 36;
            feedback.chordSlots[0].startMs = 1000.0f - ageMs;

            ChordFaces::ChordFaceInput input;
            // The input keeps a pointer, so feedback has to outlive the painting; paintInto paints
            // before it returns.
            input.feedback = &feedback;
            input.strumMs = 62.5f;
            input.melodyCount = 3;
            input.melody[0] = 69;
            input.melody[1] = 69;
            input.melody[2] = 64;

            const auto image = paintInto (w, h, [&] (juce::Graphics& g)
                                          { ChordFaces::paintChordFace (g, area, settings, segment, 0, input, text); });
            // The clamp keeps the probe inside the image even for the 40 by 30 face, where the
            // ring may not fit.
            return image.getPixelAt (juce::jlimit (0, w - 1, top.x), juce::jlimit (0, h - 1, top.y));
        };

        if (w < 100)
        {
            noteAtTop (50.0f);   // a face too small for its parts still paints
            continue;
        }

        // At 50 ms the hit still shows in the accent, and at 300 ms the note is back in the text
        // colour. Red tells the two apart.
        const auto lit = noteAtTop (50.0f);
        const auto old = noteAtTop (300.0f);
        EXPECT_LT (lit.getRed(), 0xA0) << w << " accent";
        EXPECT_GT (lit.getGreen(), 0xC0) << w;
        EXPECT_GT (old.getRed(), 0xC0) << w << " text";
    }
}

TEST (ChordFaces, ABlockStrumDrawsOneVerticalLineAndNoPlayhead)
{
    ScaleSegment segment;
    segment.scaleType = scaleTypeToIndex (1);
    const juce::Rectangle<float> area (0.0f, 0.0f, 320.0f, 200.0f);
    const auto layout = ChordFaces::chordFaceLayout (area);

    for (const auto ticks : { 0, 12 })
    {
        core::ChordSettings settings;
        settings.strumTicks = ticks;

        // A key outside the chord: nothing lights, but the hit drives the strum's playhead.
        Korvane::NoteFeedback feedback;
        feedback.nowMs = 1000.0f;
        feedback.chordSlots[0].note = 99;
        feedback.chordSlots[0].startMs = 950.0f;

        ChordFaces::ChordFaceInput input;
        input.feedback = &feedback;
        // For 12 ticks this is 12 / 48 * 2 * 500 = 250 ms, so the hit of 50 ms ago puts the
        // playhead a fifth of the way through. For a block it is 0.
        input.strumMs = (float) (ticks / 48.0 * 2.0 * 500.0);

        const auto image = paintInto (320, 200, [&] (juce::Graphics& g)
                                      { ChordFaces::paintChordFace (g, area, settings, segment, 0, input, text); });
        auto accentPixels = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
            {
                const auto p = image.getPixelAt (x, y);
                // The text colour fails the red limit, so what is counted here is the accent,
                // which with no chord note lit comes from the playhead.
                accentPixels += p.getAlpha() > 0x80 && p.getRed() < 0x90 && p.getGreen() > 0xC0 ? 1 : 0;
            }

        // Between the lowest and the middle lane (three notes), at the lanes' left edge.
        const auto between = juce::roundToInt (layout.lanesBottom - 0.25f * layout.lanesHeight);
        const auto line = maxAlpha (image, (int) layout.lanesLeft - 1, between, (int) layout.lanesLeft + 1, between);

        // Both checks run in both passes, so each part must appear in its own mode and stay away
        // in the other.
        EXPECT_EQ (accentPixels > 0, ticks > 0) << ticks << ": the playhead dot";
        EXPECT_EQ (line > 0x40, ticks == 0) << ticks << ": the block's vertical line";
    }
}
