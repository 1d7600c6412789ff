/*
 * Drives the life tile with strokes, handle drags and button clicks and checks the voice it edits,
 * its texts and its painted pixels. A gesture is a press, some drags and a release; where it
 * starts decides whether it draws a new curve or moves the hold point, the linger or the touch.
 * The time a drawing took is part of its result, so the fixture's clock has to move during a
 * stroke. Tests that write to the voice directly call refresh where the buttons must follow.
 */
#include <gtest/gtest.h>

#include "TileTestSupport.h"
#include "sound/LifeTile.h"
#include "support/ImageCompare.h"

#include <cmath>
#include <functional>

using Korvane::LifeTile;
using Korvane::SkyLive;
using Korvane::SkyLives;
using Korvane::SkyParameters;

namespace
{
/** A tile of the size the SOUND tab gives it at 1200 × 700, with a clock the test steps by
    exact milliseconds. */
struct LifeFixture : plaxels::test::TileFixture<LifeTile>
{
    explicit LifeFixture (int width = 257, int height = 336) : TileFixture (width, height)
    {
        tile.clock = [this] { return nowMs; };
        tile.refresh();
    }

    /** A press at from, a drag event at each point a stepMs after the one before, a release at
        the last. */
    void stroke (juce::Point<float> from, std::initializer_list<juce::Point<float>> points, double stepMs)
    {
        press (from);
        auto last = from;

        for (const auto& p : points)
        {
            // The clock moves before the drag, so n points take n × stepMs; the release follows at
            // the last point without further time.
            nowMs += stepMs;
            drag (p);
            last = p;
        }

        release (last);
    }

    /** The point of the plot at fractions of its width and height from its top-left. */
    juce::Point<float> inPlot (float x, float y) const
    {
        const auto plot = tile.curveArea();
        return { plot.getX() + x * plot.getWidth(), plot.getY() + y * plot.getHeight() };
    }

    double nowMs = 5000.0;
};

const juce::Colour text { 0xFFE8E4DA };
}

TEST (LifeTile, AFreehandStrokeBecomesALifeAsLongAsItTookToDraw)
{
    struct Case
    {
        double stepMs;
        float length;
        int points;
    };

    // Each stroke has three drags, so 3 × 170 ms gives the 0.51 s life. The length is held to a
    // range: 20 ms in all gives 0.05 s with 8 points, and 10 s gives 6 s with 64.
    for (const auto& c : { Case { 170.0, 0.51f, 27 }, Case { 20.0 / 3.0, 0.05f, 8 }, Case { 10000.0 / 3.0, 6.0f, 64 } })
    {
        LifeFixture f;
        // Set away from what a drawing leaves, so that the checks below can tell the rate, which
        // is reset, from the linger and touch, which stay.
        f.voice.lifeRate = 3;
        f.voice.linger = 1.5f;
        f.voice.touch = 0.25f;
        f.tile.refresh();

        // From the top-left (bright and loud) to the bottom-right (dark and quiet).
        f.stroke (f.inPlot (0, 0), { f.inPlot (1 / 3.0f, 1 / 3.0f), f.inPlot (2 / 3.0f, 2 / 3.0f), f.inPlot (1, 1) }, c.stepMs);

        ASSERT_EQ (f.changes, 1) << c.stepMs;
        EXPECT_NEAR (f.voice.lifeLength, c.length, 1.0e-5f) << c.stepMs;
        EXPECT_EQ (f.voice.curvePointCount, c.points) << c.stepMs;
        EXPECT_EQ (f.voice.hold, 0.4f);
        EXPECT_EQ (f.voice.lifeRate, 1);
        EXPECT_EQ (f.tile.getLenButton().getButtonText(), "LEN x1");
        EXPECT_EQ (f.voice.linger, 1.5f) << "linger and touch stay";
        EXPECT_EQ (f.voice.touch, 0.25f);

        // Evenly in time along a straight stroke: stroke and level fall in step.
        const auto n = c.points;
        EXPECT_FLOAT_EQ (f.voice.strokeCurve[0], 1.0f);
        EXPECT_FLOAT_EQ (f.voice.levelCurve[0], 1.0f);
        EXPECT_FLOAT_EQ (f.voice.strokeCurve[n - 1], 0.0f);
        EXPECT_FLOAT_EQ (f.voice.levelCurve[n - 1], 0.0f);

        for (int j = 0; j < n; ++j)
        {
            // Point j lies at j / (n - 1) of the time: of 27 points, number 13 is halfway, at 0.5.
            // The curve is resampled, as the tile was given only four positions.
            EXPECT_NEAR (f.voice.strokeCurve[j], 1.0f - (float) j / (float) (n - 1), 2.0e-3f) << j;
            EXPECT_NEAR (f.voice.levelCurve[j], f.voice.strokeCurve[j], 2.0e-3f) << j;
        }
    }
}

TEST (LifeTile, TapsAndTinyDrawingsChangeNothing)
{
    LifeFixture f;
    const auto at = f.inPlot (0.4f, 0.3f);
    f.press (at);
    f.nowMs += 300.0;
    f.release (at);
    EXPECT_EQ (f.changes, 0) << "a tap";

    // It is the distance from the press that counts, not the path: the points lie 3.6, 4 and 4.9
    // px away, though the pointer travels about 17 px.
    f.stroke (at, { at + juce::Point<float> (3.0f, 2.0f), at + juce::Point<float> (-4.0f, 0.0f), at + juce::Point<float> (0.0f, 4.9f) }, 200.0);
    EXPECT_EQ (f.changes, 0) << "never left the 5 px circle";

    // Three points only: the press and two moves.
    f.stroke (at, { at + juce::Point<float> (20.0f, 0.0f), at + juce::Point<float> (40.0f, 0.0f) }, 200.0);
    EXPECT_EQ (f.changes, 0) << "too short a drawing";
    EXPECT_TRUE (sameImages (f.paintTile(), LifeFixture().paintTile())) << "no preview left behind";

    // Outside the plot grown by 8 px nothing starts.
    const auto plot = f.tile.curveArea();
    // 9 px is just beyond the margin. The later points lie inside the plot, so the start alone
    // keeps the stroke from counting.
    f.stroke ({ plot.getX() - 9.0f, plot.getY() + 20.0f }, { f.inPlot (0.5f, 0.5f), f.inPlot (0.7f, 0.7f), f.inPlot (0.9f, 0.9f) }, 100.0);
    EXPECT_EQ (f.changes, 0);
}

TEST (LifeTile, TheLingerHandleGivesFourSecondsAtTheTrackEndOnASquareLaw)
{
    struct Case
    {
        const char* name;
        /** How far to drag the handle along its track, from the usable length and the track. */
        std::function<float (const Korvane::LifeCurveGeometry&)> along;
        float linger;
        const char* label;
    };

    // The linger is 4 s times the square of the dragged part: half the usable length gives 4 ×
    // 0.25 = 1 s. Less than 3 px gives 0, shown as HOLD, and a drag beyond the end stays at 4.
    const Case cases[] = {
        { "under 3 px", [] (const auto&) { return 2.9f; }, 0.0f, "HOLD" },
        { "half the usable length", [] (const auto& g) { return 0.5f * g.usableLength; }, 1.0f, "1.00s" },
        { "past the track's end", [] (const auto& g) { return std::abs (g.trackEdge - g.trackStart) + 30.0f; }, 4.0f, "4.00s" },
    };

    for (const auto& c : cases)
    {
        LifeFixture f;
        const auto geometry = f.tile.curveGeometry();
        // With an empty bar at the start, the dragged distance alone decides the linger.
        ASSERT_EQ (geometry.barLength, 0.0f);
        const auto handle = geometry.lingerHandle.getCentre();
        const auto to = handle + juce::Point<float> (geometry.direction * c.along (geometry), 0.0f);
        f.press (handle);
        f.drag (to);
        f.release (to);

        EXPECT_NEAR (f.voice.linger, c.linger, 1.0e-4f) << c.name;
        EXPECT_EQ (f.tile.lingerLabelText(), c.label) << c.name;
        EXPECT_EQ (f.voice.hold, 1.0f) << "the hold point stays";
    }
}

TEST (LifeTile, TheTouchHandleSetsTouchAndItsSoftCurveGoesBelowThreePercent)
{
    LifeFixture f;
    const auto without = f.paintTile();

    const auto handle = f.tile.touchHandleBounds().getCentre();
    const auto plot = f.tile.curveArea();
    f.press (handle);
    f.drag ({ plot.getX() + 0.5f * plot.getWidth(), handle.y });
    f.release ({ plot.getX() + 0.5f * plot.getWidth(), handle.y });
    EXPECT_NEAR (f.voice.touch, 0.5f, 1.0e-5f);

    // The soft note's curve at half the life: half the stroke, the same level.
    float stroke = 0.0f, level = 0.0f;
    f.voice.sampleLife (0.5f, stroke, level);
    const auto soft = f.tile.plotPoint (stroke * 0.5f, level).toInt();
    const auto with = f.paintTile();
    EXPECT_NE (with.getPixelAt (soft.x, soft.y), without.getPixelAt (soft.x, soft.y)) << "the soft curve is painted";

    const auto now = f.tile.touchHandleBounds().getCentre();
    f.press (now);
    f.drag ({ plot.getX() + 0.02f * plot.getWidth(), now.y });
    f.release ({ plot.getX(), now.y });
    // The touch has to be exactly 0, not merely small: the last check compares with the picture
    // taken before a touch was set.
    EXPECT_EQ (f.voice.touch, 0.0f);
    EXPECT_TRUE (sameImages (f.paintTile(), without)) << "no soft curve, the handle dimmed again";
}

TEST (LifeTile, DraggingTheHoldPointOntoASegmentHoldsThereAlongIt)
{
    for (const auto k : { 0, 5, 23, 46 })
    {
        LifeFixture f;
        ASSERT_EQ (f.voice.curvePointCount, 48);
        const auto a = f.tile.plotPoint (f.voice.strokeCurve[k], f.voice.levelCurve[k]);
        const auto b = f.tile.plotPoint (f.voice.strokeCurve[k + 1], f.voice.levelCurve[k + 1]);

        f.press (f.tile.curveGeometry().holdPoint);
        f.drag ((a + b) / 2.0f);
        f.release ((a + b) / 2.0f);
        // 48 points make 47 segments, and the phase runs evenly over them: the middle of segment
        // 23 is 23.5 / 47 = 0.5. Segments 0 and 46 are the first and the last.
        EXPECT_NEAR (f.voice.hold, ((float) k + 0.5f) / 47.0f, 1.0e-4f) << "segment " << k;
    }

    LifeFixture f;
    f.voice.curvePointCount = 1;
    f.press (f.tile.curveGeometry().holdPoint);
    f.drag (f.inPlot (0.2f, 0.2f));
    f.release (f.inPlot (0.2f, 0.2f));
    EXPECT_EQ (f.changes, 0) << "a single point has no segment";
}

TEST (LifeTile, EachShapeLightsItsButtonUntilTheCurveItselfChanges)
{
    for (int shape = 0; shape < LifeTile::numShapes; ++shape)
    {
        LifeFixture f;
        f.voice.applyStartShape (Korvane::startBell);
        f.tile.getShapeButton (shape).onClick();
        const juce::StringArray expected { f.tile.getShapeButton (shape).getButtonText() };
        EXPECT_EQ (f.lit(), expected);

        // What the shapes are not compared on.
        f.voice.hold = 0.123f;
        f.voice.linger = 2.5f;
        f.voice.touch = 0.8f;
        f.tile.cycleStretch();
        EXPECT_EQ (f.lit(), expected) << shape;

        f.stroke (f.inPlot (0.02f, 0.98f), { f.inPlot (0.3f, 0.6f), f.inPlot (0.5f, 0.4f), f.inPlot (0.7f, 0.7f) }, 100.0);
        EXPECT_TRUE (f.lit().isEmpty()) << shape << ": a drawn life";
    }
}

TEST (LifeTile, TextsShowTheTimesAndTheStretchSteps)
{
    LifeFixture f;
    f.voice.lifeRate = 3;
    f.voice.lifeLength = 1.6f;
    f.voice.hold = 0.5f;
    // Rate 3 stretches by 4: 1.6 s becomes 6.4 s, and a hold of 0.5 falls at 3.2 s.
    EXPECT_EQ (f.tile.summaryText(), "6.40s   WAITS AT 3.20s");

    // Phases are fractions of the stretched life. 6.4 / 0.5 = 12.8 leaves twelve dots, from 0.5 to
    // 6.0 s. For the 0.9 s life below the step is 0.1 s, and a ninth dot would sit on the end, so
    // eight remain.
    const auto dots = f.tile.timeDotPhases();
    ASSERT_EQ (dots.size(), 12u) << "every 0.5 s, not at 0 or at the end";
    EXPECT_NEAR (dots.front() * 6.4f, 0.5f, 1.0e-5f);
    EXPECT_NEAR (dots.back() * 6.4f, 6.0f, 1.0e-5f);

    f.voice.lifeRate = 1;
    f.voice.lifeLength = 0.9f;
    EXPECT_EQ (f.tile.timeDotPhases().size(), 8u) << "every 0.1 s";
    f.voice.hold = 1.0f;
    f.voice.linger = 1.0f;
    EXPECT_EQ (f.tile.summaryText(), "0.90s   WAITS AT 0.90s FOR 1.00s");

    f.tile.refresh();
    juce::StringArray steps { f.tile.getLenButton().getButtonText() };

    for (int i = 0; i < 4; ++i)
    {
        f.tile.getLenButton().onClick();
        steps.add (f.tile.getLenButton().getButtonText());
    }

    EXPECT_EQ (steps, juce::StringArray ({ "LEN x1", "LEN x2", "LEN x4", "LEN x1/2", "LEN x1" }));

    for (int i = 0; i < LifeTile::numShapes; ++i)
        EXPECT_EQ (f.tile.getShapeButton (i).getTooltip(), "Start the stroke from this shape");

    EXPECT_EQ (f.tile.getLenButton().getTooltip(), "Stretch the stroke's time");
}

TEST (LifeTile, LiveNotesMoveAlongTheLifeTheNewestLargestAndOnTop)
{
    LifeFixture f;
    SkyLives notes;
    // The tile gets the list through a reference, so later edits to notes show in the next paint
    // without setting it again.
    f.tile.lives = [&notes] { return notes; };
    const auto idle = f.paintTile();

    // Three held notes 10 ms apart, the newest neither first nor last in the list; one long over.
    notes.count = 4;
    // The fields are the time since the hit, the time held and the frequency, with times in
    // seconds; a held time of -1 means not yet released. Entry 1, at 0.30 s, is the newest, and
    // entry 3 was let go after 0.1 s, long ago at 4 s.
    notes.lives[0] = { 0.31f, -1.0f, 220.0f };
    notes.lives[1] = { 0.30f, -1.0f, 220.0f };
    notes.lives[2] = { 0.32f, -1.0f, 220.0f };
    notes.lives[3] = { 4.0f, 0.1f, 220.0f };
    const auto image = f.paintTile();

    float stroke = 0.0f, level = 0.0f;
    // Dividing by the life's 0.9 s turns the time since the hit into a phase: 0.30 s is one third
    // of the way.
    f.voice.sampleLife (0.30f / 0.9f, stroke, level);
    const auto newest = f.tile.plotPoint (stroke, level);
    f.voice.sampleLife (0.31f / 0.9f, stroke, level);
    const auto older = f.tile.plotPoint (stroke, level);
    // Without an overlap the check of which head lies on top would prove nothing.
    ASSERT_LT (newest.getDistanceFrom (older), 6.5f) << "the heads overlap";

    // Radius 6.5 in the text colour over the older head, its black rim out to 8.5 on the side
    // away from the older one.
    const auto away = (newest - older) / newest.getDistanceFrom (older);
    int inside = 0, rim = 0;

    for (int y = (int) newest.y - 10; y <= (int) newest.y + 10; ++y)
        for (int x = (int) newest.x - 10; x <= (int) newest.x + 10; ++x)
        {
            const auto offset = juce::Point<float> ((float) x + 0.5f, (float) y + 0.5f) - newest;
            const auto distance = offset.getDistanceFromOrigin();

            // Stays 1 px short of the head's edge, where antialiased pixels would not have the
            // pure colour. The rim is likewise tested only from 7.2 to 7.8, well inside its 6.5 to
            // 8.5.
            if (distance < 5.5f)
            {
                ++inside;
                EXPECT_EQ (image.getPixelAt (x, y), text) << x << ", " << y;
            }
            else if (distance > 7.2f && distance < 7.8f && offset.getDotProduct (away) > 0.5f * distance)
            {
                // A dot product over half the distance keeps to pixels within 60° of the direction
                // away from the older head.
                ++rim;
                EXPECT_EQ (image.getPixelAt (x, y), juce::Colour (0xFF000000)) << x << ", " << y;
            }
        }

    // Guards against loops that test no pixels: a circle of radius 5.5 covers about 95.
    EXPECT_GT (inside, 80);
    EXPECT_GT (rim, 5);

    // The ended note draws nothing: alone it leaves the picture as it was.
    notes.count = 1;
    notes.lives[0] = { 4.0f, 0.1f, 220.0f };
    EXPECT_TRUE (sameImages (f.paintTile(), idle));
}

TEST (LifeTile, TooSmallAPlotShowsOnlyTheFrameTheTitleAndTheSummary)
{
    // 80 px high: a 9-px plot.
    LifeFixture small (257, 80), busy (257, 80);
    ASSERT_LT (small.tile.curveArea().getHeight(), 30.0f);
    busy.voice.touch = 0.6f;
    busy.voice.lifeRate = 1;
    SkyLives notes;
    notes.count = 1;
    notes.lives[0] = { 0.2f, -1.0f, 220.0f };
    busy.tile.lives = [notes] { return notes; };
    EXPECT_TRUE (sameImages (small.paintTile(), busy.paintTile()));

    // The counter-check at the normal size: the same touch and note do change the picture there,
    // so the equality above comes from the small plot and not from inputs that draw nothing.
    LifeFixture big, bigBusy;
    bigBusy.voice.touch = 0.6f;
    bigBusy.tile.lives = [notes] { return notes; };
    EXPECT_FALSE (sameImages (big.paintTile(), bigBusy.paintTile()));
}
