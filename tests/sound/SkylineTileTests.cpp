/*
 * Drives the sound tile with buttons, pointer presses and painted images, and compares the voice
 * it edits, the lit buttons and single pixels with expected values. The fixture owns the voice and
 * counts the tile's changes; the tile reports piano switches, dot presses and loop taps through
 * hooks that a test sets. Pointer positions come from the tile's own geometry, which depends on
 * the voice, so it has to be asked again after an edit that moves things.
 */
#include <gtest/gtest.h>

#include "TileTestSupport.h"
#include "editor/HudTheme.h"
#include "engine/synth/RandomTimbre.h"
#include "sound/SkylineTile.h"
#include "support/ScopedEnvironment.h"

#include <cstring>

using Korvane::SkyLive;
using Korvane::SkyParameters;
using Korvane::SkylineTile;

namespace
{
// Compares bit patterns, so a change too small for a tolerance still counts, and 0.0 differs from
// -0.0. Expected voices are therefore built by copying a voice and applying the same calls to it.
bool sameBytes (const SkyParameters& a, const SkyParameters& b)
{
    return std::memcmp (&a, &b, sizeof (SkyParameters)) == 0;
}

// Fields that the shape doesn't set keep the values of a fresh voice.
SkyParameters withStartShape (int shape)
{
    SkyParameters voice;
    voice.applyStartShape (shape);
    return voice;
}

/** A tile of the size the SOUND tab gives it at 1200 × 700, its FILTER dot's presses logged. */
struct SkylineFixture : plaxels::test::TileFixture<SkylineTile>
{
    explicit SkylineFixture (int width = 457, int height = 336) : TileFixture (width, height)
    {
        tile.onPress = [this] (bool down) { presses.add (down ? "down" : "up"); };
    }

    // Laid out anew from the present voice on each call, so a changed pull, cut or peak shows in
    // the next result.
    Korvane::SkylineGeometry geometry() const { return tile.skylineGeometry (voice); }

    /** Where a value of partial i's bar lies. */
    juce::Point<float> amplitudePoint (int partial, float value) const
    {
        const auto g = geometry();
        return { g.xOfRatio (g.ratioOf (partial)), g.barsBottom - value * (g.barsBottom - g.top) };
    }

    juce::StringArray presses;
};
}

TEST (SkylineTile, LightsTheShapeItsPartialsMatchWhateverTheLife)
{
    struct Case
    {
        const char* name;
        SkyParameters voice;
        bool piano;
        juce::StringArray expected;
    };

    // Another life and a longer linger leave the partials alone, so SQUARE must stay lit. The
    // variants below each move one value: a decay by 1e-3 breaks the match, a level by 0.9e-4 is
    // inside the tolerance of 1e-4, and BELL's pull of 0.65 becomes 0.64.
    auto squareSwell = withStartShape (Korvane::startSquare);
    squareSwell.applyLifeShape (Korvane::lifeSwell);
    squareSwell.linger = 2.0f;
    auto squareNudged = squareSwell;
    squareNudged.partialDecays[5] += 1.0e-3f;
    auto bellPulled = withStartShape (Korvane::startBell);
    bellPulled.pull = 0.64f;
    auto sawNearly = withStartShape (Korvane::startSaw);
    sawNearly.partialLevels[15] += 0.9e-4f;

    const Case cases[] = {
        { "a fresh voice", SkyParameters(), false, { "PLUCK" } },
        { "SQUARE with another life", squareSwell, false, { "SQUARE" } },
        { "one decay 1e-3 off", squareNudged, false, {} },
        { "BELL", withStartShape (Korvane::startBell), false, { "BELL" } },
        { "BELL with its pull moved", bellPulled, false, {} },
        { "SAW within 1e-4", sawNearly, false, { "SAW" } },
        { "ORGAN", withStartShape (Korvane::startOrgan), false, { "ORGAN" } },
        { "SQUARE in piano mode", squareSwell, true, { "PIANO" } },
    };

    for (const auto& c : cases)
    {
        SkylineFixture f;
        f.voice = c.voice;
        f.tile.setPianoMode (c.piano);
        // The voice was set behind the tile's back, so the lit buttons are brought up to date by
        // hand.
        f.tile.syncShapeButtons();
        EXPECT_EQ (f.lit(), c.expected) << c.name;
    }
}

TEST (SkylineTile, ShapeButtonsFillThePartialsAndSwitchThePianoOnlyWhenItChanges)
{
    SkylineFixture f;
    juce::StringArray switches;
    f.tile.onPianoSwitch = [&switches] (bool on) { switches.add (on ? "on" : "off"); };
    // A life other than the default is set first, so a button that reset it would be noticed.
    f.voice.applyLifeShape (Korvane::lifeSwell);

    auto squareSwell = f.voice;
    squareSwell.applyStartShape (Korvane::startSquare);
    f.tile.getShapeButton (Korvane::startSquare).onClick();
    EXPECT_TRUE (sameBytes (f.voice, squareSwell)) << "the partials change, the life stays";
    EXPECT_EQ (f.lit(), juce::StringArray ({ "SQUARE" }));
    EXPECT_TRUE (switches.isEmpty());

    f.tile.onShapeButton (SkylineTile::pianoShape);
    EXPECT_EQ (switches, juce::StringArray ({ "on" }));
    // The copy is taken after the press, so equality means that resetLife() has nothing left to
    // change.
    auto pianoLife = f.voice;
    pianoLife.resetLife();
    EXPECT_TRUE (sameBytes (f.voice, pianoLife)) << "PIANO gives the piano's life and keeps the partials";

    // The tab answers the switch by showing the slot as a piano.
    f.tile.setPianoMode (true);
    f.tile.onShapeButton (Korvane::startBell);
    EXPECT_EQ (switches, juce::StringArray ({ "on", "off" }));
    // Expected from the voice before the press: BELL's partials plus the PLUCK life, because the
    // piano's life isn't meant for a synth voice.
    auto bellPluck = pianoLife;
    bellPluck.applyStartShape (Korvane::startBell);
    bellPluck.applyLifeShape (Korvane::lifePluck);
    EXPECT_TRUE (sameBytes (f.voice, bellPluck)) << "leaving the piano gives the PLUCK life too";

    // The test's hook only logs the "off" and never calls setPianoMode (false), so the tile still
    // counts as a piano here.
    f.tile.onShapeButton (SkylineTile::pianoShape);
    EXPECT_EQ (switches.size(), 2) << "PIANO while already a piano switches nothing";
}

TEST (SkylineTile, DragsEditPartialsOnAStraightLineWithoutGaps)
{
    struct Case
    {
        float from, to;
    };

    // The second case starts low enough that its first partials fall silent.
    for (const auto& c : { Case { 0.2f, 0.8f }, Case { 0.0f, 0.18f }, Case { 0.9f, 0.3f } })
    {
        SkylineFixture f;
        const auto before = f.voice;
        f.press (f.amplitudePoint (3, c.from));
        f.drag (f.amplitudePoint (9, c.to));

        for (int j = 1; j <= 16; ++j)
        {
            auto expected = before.partialLevels[j - 1];

            if (j >= 3 && j <= 9)
            {
                // The line runs evenly over the partial numbers: from 0.2 to 0.8, partial 6 gets
                // 0.2 + 3/6 × 0.6 = 0.5. Results below 0.04 turn silent: from 0 to 0.18, partial 4
                // would get 0.03 and becomes 0, while partial 5 keeps 0.06.
                expected = c.from + (float) (j - 3) / 6.0f * (c.to - c.from);
                expected = expected < 0.04f ? 0.0f : expected;
            }

            EXPECT_NEAR (f.voice.partialLevels[j - 1], expected, 1.0e-4f) << "partial " << j << " from " << c.from << " to " << c.to;
        }

        // A drag that starts on the bars must leave the decays untouched.
        EXPECT_TRUE (std::equal (std::begin (f.voice.partialDecays), std::end (f.voice.partialDecays), std::begin (before.partialDecays)));
    }

    // Decays: the lower half of the picture, never below 0.04.
    SkylineFixture f;
    const auto g = f.geometry();
    // Decays grow downwards, so halfway between decayTop and decayBottom is 0.5.
    f.press ({ g.xOfRatio (g.ratioOf (5)), g.decayTop + 0.5f * (g.decayBottom - g.decayTop) });
    EXPECT_NEAR (f.voice.partialDecays[4], 0.5f, 1.0e-4f);
    // This point is 3 px above the decay area, yet the drag goes on editing decays, because the
    // press decided what it edits. The value is clamped to 0.04.
    f.drag ({ g.xOfRatio (g.ratioOf (2)), g.decayTop - 3.0f });
    EXPECT_FLOAT_EQ (f.voice.partialDecays[1], 0.04f);
    // The line starts from the clamped 0.04 at partial 2, not from the finger's raw height:
    // partial 4 is two thirds of the way to 0.5, about 0.347.
    EXPECT_NEAR (f.voice.partialDecays[3], 0.04f + (0.5f - 0.04f) * 2.0f / 3.0f, 1.0e-4f) << "a line back to partial 5";
}

TEST (SkylineTile, TheDotThePullAndThePianoTakeTheirOwnPresses)
{
    struct Case
    {
        const char* name;
        bool piano;
        /** From the dot at cut 0.5 and peak 0. */
        juce::Point<float> offset;
        bool movesDot;
    };

    // The dot is grabbed by distance, not by a square: 15 left and 14.9 up is about 21.1 px away
    // and still holds it, while 22 px straight up edits the bars instead. In piano mode there are
    // no bars to edit, so a press about 170 px away moves the dot as well.
    const Case cases[] = {
        { "21 px above the dot", false, { 0.0f, -21.0f }, true },
        { "22 px above the dot", false, { 0.0f, -22.0f }, false },
        { "15 px left and up", false, { -15.0f, -14.9f }, true },
        { "far away in piano mode", true, { -150.0f, -80.0f }, true },
    };

    for (const auto& c : cases)
    {
        SkylineFixture f;
        f.voice.cut = 0.5f;
        f.tile.setPianoMode (c.piano);
        const auto before = f.voice;
        // The piano's picture is laid out without pull, so the dot's place is worked out with pull
        // 0 in that mode.
        const auto g = f.tile.skylineGeometry ([&] { auto v = f.voice; v.pull = c.piano ? 0.0f : v.pull; return v; }());
        const auto at = juce::Point<float> (g.dotX, g.dotY) + c.offset;
        f.click (at);

        const auto partialsKept = std::equal (std::begin (f.voice.partialLevels), std::end (f.voice.partialLevels),
                                              std::begin (before.partialLevels));
        // A press does one or the other: it moves the dot and keeps the partials, or changes the
        // partials and logs no dot press.
        EXPECT_EQ (partialsKept, c.movesDot) << c.name;
        EXPECT_EQ (f.presses, c.movesDot ? juce::StringArray ({ "down", "up" }) : juce::StringArray()) << c.name;

        if (c.movesDot)
        {
            // The dot jumps to the pressed point. Cut runs between the middles of the first and
            // last bar; peak is 0 at 10 px above barsBottom and 1 at 6 px below top, which is
            // where the 16 comes from.
            EXPECT_NEAR (f.voice.cut, juce::jlimit (0.03f, 1.0f, (at.x - g.left - g.barWidth / 2) / (g.width - g.barWidth)), 1.0e-5f) << c.name;
            EXPECT_NEAR (f.voice.peak, juce::jlimit (0.0f, 1.0f, (g.barsBottom - 10 - at.y) / (g.barsBottom - g.top - 16)), 1.0e-5f) << c.name;
        }
        else
        {
            EXPECT_EQ (f.voice.cut, 0.5f) << c.name;
        }
    }

    // The dot drags no further left than cut 0.03; the pull snaps to none below 0.03.
    SkylineFixture f;
    f.voice.cut = 0.5f;
    const auto g = f.geometry();
    f.press ({ g.dotX, g.dotY });
    // The target lies outside the picture on both sides, so cut and peak must stop at their limits
    // while the drag goes on.
    f.drag ({ g.left - 40.0f, g.top - 60.0f });
    f.release ({ g.left - 40.0f, g.top - 60.0f });
    EXPECT_FLOAT_EQ (f.voice.cut, 0.03f);
    EXPECT_FLOAT_EQ (f.voice.peak, 1.0f);

    // The pull is the fraction of the full width. 0.029 drops to 0 and 0.031 is kept as it is,
    // while 1.03 lies past the right end and gives 1.
    for (const auto& [fraction, expected] : { std::pair { 0.5f, 0.5f }, { 0.029f, 0.0f }, { 0.031f, 0.031f }, { 1.03f, 1.0f } })
    {
        f.click ({ g.left + fraction * g.width, g.pullY });
        EXPECT_NEAR (f.voice.pull, expected, 1.0e-5f) << fraction;
    }
}

TEST (SkylineTile, DiceRollsWalkOneSeriesAndUndoGoesBackBeforeIt)
{
    // The clock hook is static and read when a tile is built, so it is replaced just for these two
    // tiles and put back at once for later tests. 12344 with bit 0 set is 12345.
    SkylineTile::seedClock = [] { return 12344u; };
    SkylineFixture f, g;
    SkylineTile::seedClock = juce::Time::getMillisecondCounter;
    EXPECT_EQ (f.tile.getSeed(), 12345u) << "the clock with bit 0 set";

    f.voice.applyStartShape (Korvane::startOrgan);
    const auto before = f.voice;
    EXPECT_FALSE (f.tile.getUndoButton().isVisible());

    f.tile.onDiceButton();
    const auto first = f.voice;
    EXPECT_TRUE (f.tile.getUndoButton().isVisible());

    // Further rolls must not replace the voice kept for undo, otherwise undo would return to the
    // second roll.
    f.tile.onDiceButton();
    f.tile.onDiceButton();
    EXPECT_FALSE (sameBytes (f.voice, first)) << "the series moves on";
    EXPECT_TRUE (f.tile.getUndoButton().isVisible());

    f.tile.onUndoButton();
    EXPECT_TRUE (sameBytes (f.voice, before)) << "undo returns to the voice from before the first roll";
    EXPECT_FALSE (f.tile.getUndoButton().isVisible());
    // The count is taken after the first undo, so the second one has to leave it as it is.
    const auto changes = f.changes;
    f.tile.onUndoButton();
    EXPECT_EQ (f.changes, changes) << "no undo without a roll";

    // The same seed from the same voice: the same roll, to the bit.
    g.voice = before;
    // A roll depends on the seed and on the voice it starts from, so both have to match those of
    // f's first roll.
    g.tile.rollDice (12345u);
    EXPECT_TRUE (sameBytes (g.voice, first));

    // Any edit since the roll ends the undo at the next sync.
    g.press ({ g.geometry().dotX, g.geometry().dotY });
    g.release ({ g.geometry().dotX, g.geometry().dotY });
    EXPECT_FALSE (g.tile.isUndoAvailable());
    EXPECT_FALSE (g.tile.getUndoButton().isVisible());

    // In piano mode the partials stay.
    SkylineFixture piano;
    piano.tile.setPianoMode (true);
    const auto partials = piano.voice;
    piano.tile.rollDice (777u);
    EXPECT_TRUE (std::equal (std::begin (piano.voice.partialLevels), std::end (piano.voice.partialLevels), std::begin (partials.partialLevels)));
}

TEST (SkylineTile, TheDieShowsTheFaceOfTheSeedARollLeaves)
{
    // No roll of the generator ends exactly on 0x00050000, so the rule is read on that seed.
    for (const auto& [seed, face] : { std::pair { 0x00050000u, 6 }, { 0u, 1 }, { 0x0000FFFFu, 1 }, { 0x00060000u, 1 },
                                      { 0x00020000u, 3 }, { 0xFFFFFFFFu, 4 } })
        EXPECT_EQ (SkylineTile::dieFaceFor (seed), face) << std::hex << seed;

    SkylineFixture f;
    // The face shown before any roll.
    EXPECT_EQ (f.tile.getDiceButton().dieFace, 5);

    for (auto seed : { 1u, 99u, 4242u, 31337u })
    {
        f.tile.rollDice (seed);
        // Compared with the seed the roll leaves in the tile, not with the one passed in.
        EXPECT_EQ (f.tile.getDiceButton().dieFace, SkylineTile::dieFaceFor (f.tile.getSeed())) << seed;
    }
}

TEST (SkylineTile, TheDiceSwitchRollsOnceWhenBothHooksAreSet)
{
    // The text after the digits is ignored, so the seed is 12345.
    const plaxels::test::ScopedEnvironment environment ({ { "HX_PLAXELS_UITEST_DICE", "12345xyz" } });
    SkylineFixture f;
    // The fixture's own hook is taken out and kept, so the first sync has nobody to tell and must
    // put the roll off instead of using it up.
    const auto onChange = std::exchange (f.tile.onChange, nullptr);
    f.tile.syncShapeButtons();
    EXPECT_EQ (f.changes, 0) << "waits for onChange";

    f.tile.onChange = onChange;
    f.tile.syncShapeButtons();
    auto expected = SkyParameters();
    // A variable, because the generator moves the seed on as it draws.
    std::uint32_t seed = 12345u;
    generateRandomTimbre (expected, seed, false);
    EXPECT_TRUE (sameBytes (f.voice, expected));
    EXPECT_TRUE (f.tile.getUndoButton().isVisible());

    f.tile.syncShapeButtons();
    EXPECT_EQ (f.changes, 1) << "once";
}

TEST (SkylineTile, ANarrowTilePutsTheDiceInTheTitleRow)
{
    // The margins take 9 px on each side, so 324 leaves exactly 306, the least width at which the
    // dice fits beside the shape buttons; 323 leaves 305.
    for (const auto& [width, narrow] : { std::pair { 323, true }, { 324, false } })
    {
        SkylineFixture f (width, 48);
        EXPECT_EQ (f.tile.isNarrow(), narrow) << width;
        const auto dice = f.tile.getDiceButton().getBounds();
        const auto undo = f.tile.getUndoButton().getBounds();

        if (narrow)
        {
            // Title row (9, 4, w - 18, 20): 18 × 18, undo ending 46 px before its right edge.
            EXPECT_EQ (undo, juce::Rectangle<int> (width - 9 - 46 - 18, 5, 18, 18));
            EXPECT_EQ (dice, undo.translated (-20, 0));
        }
        else
        {
            // e = 306 - 66 = 240: six 40-px buttons with their gaps, then the dice and undo.
            EXPECT_EQ (f.tile.getShapeButton (5).getBounds(), juce::Rectangle<int> (9 + 5 * 44, 24, 40, 20));
            EXPECT_EQ (dice, juce::Rectangle<int> (9 + 6 * 44, 24, 20, 20));
            EXPECT_EQ (undo, juce::Rectangle<int> (9 + 6 * 44 + 22, 24, 20, 20));
        }
    }

    SkylineFixture f;
    // 457 - 18 = 439 wide, and 336 less the 48 above and 4 below = 284 high.
    EXPECT_EQ (f.tile.getSkylineArea(), juce::Rectangle<int> (9, 48, 439, 284));
}

TEST (SkylineTile, ReadoutsNameThePartialsThePullAndTheFilter)
{
    struct Case
    {
        const char* name;
        SkyParameters voice;
        int piano; // 0 synth, 1 piano loading, 2 piano loaded
        const char* expected;
    };

    auto filtered = SkyParameters();
    filtered.cut = 0.5f;
    filtered.peak = 0.2f;
    auto pulled = withStartShape (Korvane::startBell);
    pulled.cut = 0.25f;

    // Without pull the cut runs from ratio 1 to 16: 0.5 reads 1 + 0.5 × 15 = 8.5. BELL's pull
    // shifts the ratios, so 0.25 reads 7.6 and not 4.75. The peak is left out while the filter is
    // open but shown even at 0% once it is not. The piano has neither a partial count nor a pull
    // to name.
    const Case cases[] = {
        { "PLUCK", SkyParameters(), 0, "16 OF 16   PULL 0%   FILTER OPEN" },
        { "SQUARE", withStartShape (Korvane::startSquare), 0, "8 OF 16   PULL 0%   FILTER OPEN" },
        { "cut 0.5, peak 0.2", filtered, 0, "16 OF 16   PULL 0%   FILTER AT 8.5x  PEAK 20%" },
        { "BELL at cut 0.25", pulled, 0, "16 OF 16   PULL 65%   FILTER AT 7.6x  PEAK 0%" },
        { "piano loading", SkyParameters(), 1, "LOADING   FILTER OPEN" },
        { "piano", filtered, 2, "SAMPLED GRAND   FILTER AT 8.5x  PEAK 20%" },
    };

    for (const auto& c : cases)
    {
        SkylineFixture f;
        f.voice = c.voice;
        f.tile.setPianoMode (c.piano > 0);

        // The tile takes the piano as loaded when this hook returns true; without the hook it says
        // LOADING.
        if (c.piano == 2)
            f.tile.pianoHarmonics = [] (int, SkyParameters&) { return true; };

        EXPECT_EQ (f.tile.readoutText(), c.expected) << c.name;
    }

    SkylineFixture f;
    juce::StringArray tooltips;

    // The PIANO button is the last of the shapes, after the five start shapes.
    for (int i = 0; i < SkylineTile::numShapes; ++i)
        tooltips.add (f.tile.getShapeButton (i).getTooltip());

    tooltips.add (f.tile.getDiceButton().getTooltip());
    tooltips.add (f.tile.getUndoButton().getTooltip());
    EXPECT_EQ (tooltips, juce::StringArray ({ "Start the sound from this shape", "Start the sound from this shape",
                                              "Start the sound from this shape", "Start the sound from this shape",
                                              "Start the sound from this shape",
                                              "The sampled grand piano, sculpted by the stroke and the FILTER dot",
                                              "Roll a random sound", "Back to the sound before the dice" }));
}

TEST (SkylineTile, ALiveNoteLightsPartOfEachBarInTheFullAccentUntilItsLifeEnds)
{
    const juce::Colour accent (0xFF40A0F0);
    SkylineFixture f;
    f.tile.setAccent (accent);

    // Sustained partials under a life that keeps the filter open at a steady 0.7.
    f.voice.applyStartShape (Korvane::startSaw);
    // Two equal points make a flat curve, so the gains don't depend on the exact moment in the
    // note's life.
    f.voice.curvePointCount = 2;
    f.voice.strokeCurve[0] = f.voice.strokeCurve[1] = 1.0f;
    f.voice.levelCurve[0] = f.voice.levelCurve[1] = 0.7f;
    f.voice.lifeLength = 1.0f;
    // The note is 0.1 s old, and the negative second value means that it is still held.
    SkyLive hit { 0.1f, -1.0f, 440.0f };
    // Captured by reference, so a later change of hit is what the tile sees at its next paint.
    f.tile.live = [&hit] { return hit; };

    const auto gains = f.tile.liveGains();
    ASSERT_TRUE (gains.has_value());
    const auto image = f.paintTile();
    const auto g = f.geometry();

    // Partial 16's foot lies under the open filter's dot.
    for (int i = 1; i <= 15; ++i)
    {
        const auto bar = (g.barsBottom - g.top) * f.voice.partialLevels[i - 1];
        // The gain scales the bar's own height, not the whole picture's.
        const auto litHeight = (*gains)[(size_t) i - 1] * bar;
        const auto x = (int) (g.barLeft (i) + g.barWidth / 2.0f);
        // The probes lie 2 px above the foot and 2 px above the lit top. With 4 px of room on both
        // sides they can't fall outside the part they are meant to read.
        ASSERT_GT (litHeight, 4.0f) << "partial " << i;
        ASSERT_LT (litHeight, bar - 4.0f) << "partial " << i;

        EXPECT_EQ (image.getPixelAt (x, (int) (g.barsBottom - 2.0f)), accent) << "partial " << i << " lit at its foot";
        // Rounded up, because y grows downwards and the row that holds the top edge may be only
        // partly covered.
        EXPECT_EQ (image.getPixelAt (x, (int) std::ceil (g.barsBottom - litHeight)), accent) << "partial " << i << " lit to its gain";
        EXPECT_NE (image.getPixelAt (x, (int) (g.barsBottom - litHeight - 2.0f)), accent) << "partial " << i << " unlit above";
    }

    // Released after 0.05 s and long past its life: drawn as a note that is not live.
    hit = { 10.0f, 0.05f, 440.0f };
    EXPECT_FALSE (f.tile.liveGains().has_value());
    const auto ended = f.paintTile();
    // With no hook at all the tile paints its idle picture, which the ended note has to match
    // pixel for pixel.
    f.tile.live = nullptr;
    const auto idle = f.paintTile();

    for (int y = 0; y < ended.getHeight(); ++y)
        for (int x = 0; x < ended.getWidth(); ++x)
            ASSERT_EQ (ended.getPixelAt (x, y), idle.getPixelAt (x, y)) << x << ", " << y;
}

TEST (SkylineTile, ThePianoPictureKeepsTheLastPlayedKey)
{
    SkylineFixture f;
    f.tile.setPianoMode (true);
    juce::Array<int> asked;
    f.tile.pianoHarmonics = [&asked] (int key, SkyParameters& voice)
    {
        // The log shows which key each paint asks for, and that it asks once.
        asked.add (key);
        std::fill (std::begin (voice.partialLevels), std::end (voice.partialLevels), 0.5f);
        return true;
    };

    // 880 Hz is one octave above the A of key 69, so the key is 69 + 12 = 81.
    SkyLive hit { 0.1f, -1.0f, 880.0f };
    f.tile.live = [&hit] { return hit; };
    f.paintTile();
    // First a note without content, then no hook at all: in both cases the tile must fall back on
    // the key it remembers.
    hit = {};
    f.paintTile();
    f.tile.live = nullptr;
    f.paintTile();
    EXPECT_EQ (asked, juce::Array<int> ({ 81, 81, 81 }));
}

TEST (SkylineTile, TheLoopButtonShowsItsStateAndTakesPressesOnlyWhileItsHookIsSet)
{
    SkylineFixture f;
    const auto centre = f.tile.loopButtonBounds().getCentre();
    f.click (centre);
    EXPECT_EQ (f.changes, 0) << "no button without its hook: the header takes no press";

    int taps = 0;
    f.tile.onLoopButton = [&taps] { ++taps; };
    // The point lies outside the pill but close enough to count, which gives a finger a larger
    // target than the drawn shape.
    f.click (centre + juce::Point<float> (24.0f, 14.0f));
    EXPECT_EQ (taps, 1) << "within 8 px of the pill";
    EXPECT_EQ (f.changes, 0);

    // The pill's fill right of its text: none, amber while armed or recording, teal while playing.
    const auto spot = juce::Point<int> ((int) f.tile.loopButtonBounds().getRight() - 4, (int) centre.y);
    const juce::Colour fills[] = { {}, core::HudTheme::amber, core::HudTheme::amber, core::HudTheme::accent };

    for (int state = 0; state < 4; ++state)
    {
        f.tile.setLoopState (state);
        const auto pixel = f.paintTile().getPixelAt (spot.x, spot.y);

        if (state == 0)
            EXPECT_LT (pixel.getAlpha(), 60) << "outlined only: the tile's faint ground";
        else
            EXPECT_EQ (pixel, fills[state]) << state;
    }

    // A loop that plays draws the dot where it says, until the dot is held.
    f.tile.setLoopDot (true, 0.25f, 0.5f);
    EXPECT_EQ (f.tile.copyParameters().cut, 0.25f);
    EXPECT_EQ (f.tile.copyParameters().peak, 0.5f);
    // Pressed where the loop draws the dot, since that is where a finger would go for it.
    f.press (f.tile.filterDotPosition (0.25f, 0.5f));
    EXPECT_EQ (f.tile.copyParameters().cut, f.voice.cut) << "held, the finger's place counts";
    f.release (f.tile.filterDotPosition (0.25f, 0.5f));
    // The list covers the whole test, so the earlier clicks on the header and the loop button
    // logged no dot press.
    EXPECT_EQ (f.presses, juce::StringArray ({ "down", "up" }));
}
