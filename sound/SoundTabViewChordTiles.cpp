/*
 * Builds the WHEN and SHAPE tiles and keeps them in step with the chord settings in the model. A
 * chip, a pad dot or a tap on the WHEN caption hands a small change to editChord, which stores the
 * changed settings and calls refreshChordTiles to set chips and dots again from the model.
 * Captions, readouts and pad faces read the model when they are asked for. Chip numbers, ticks and
 * quarters are turned into stored values on the way in and back on the way out, so both directions
 * must change together. Rows are addressed by number, so buildChordTiles has to add them before
 * the first refresh.
 */
#include "sound/SoundTabView.h"

#include "editor/HudTheme.h"
#include "engine/music/ChordTables.h"
#include "processor/KorvaneAudioProcessor.h"
#include "sound/ChordFaces.h"
#include "sound/ValueText.h"

#include <cmath>

namespace Korvane
{
namespace
{
// These numbers are the order of the addRow calls in buildChordTiles; moving a row there means
// renumbering here.
constexpr int whenRow = 0, shapeRow = 0, octaveRow = 1, followRow = 2, windowRow = 3;
/** The chips of the WHEN row: OFF, every 1..8 bars, KEY. */
constexpr int keyChip = 9;
/** The dimmed drawing of a tile whose lane is off. */
constexpr float offAlpha = 0.45f, unusedRowAlpha = 0.4f;
/** The strum spacings the STRUM dot snaps to, in ticks of 48 per beat. */
constexpr int strumSnaps[] = { 0, 3, 4, 6, 8, 9, 12, 15, 16, 18, 21, 24 };
/** The STRUM dot's height quarters from the bottom: DOWN, RND, ALT, UP. */
constexpr int directionOfQuarter[] = { 1, 3, 2, 0 };

/** The first index of 0..count-1 whose value lies nearest to target. */
template <typename ValueOf>
int nearestIndex (int count, int target, ValueOf&& valueOf)
{
    auto best = 0;

    // The strict comparison keeps the earlier index on a tie: target 7 lies 1 away from both strum
    // snaps 6 and 8, and the result is 6.
    for (int i = 1; i < count; ++i)
        if (std::abs (valueOf (i) - target) < std::abs (valueOf (best) - target))
            best = i;

    return best;
}

// Draws four stacked lines from the bottom up, one for each octave from -1 to +2, and makes the
// line of the given octave longer, thicker and opaque. Octave 0 matches k = 1, so in an area 40
// high its line sits 15 above the bottom.
void paintOctaveGlyph (juce::Graphics& g, juce::Rectangle<float> area, int octave, juce::Colour colour)
{
    for (int k = 0; k < 4; ++k)
    {
        const auto own = k - 1 == octave;
        const auto inset = own ? 2.0f : 6.0f;
        const auto y = area.getBottom() - area.getHeight() * 0.25f * ((float) k + 0.5f);
        g.setColour (own ? colour : colour.withAlpha ((juce::uint8) 0x4C));
        g.drawLine (area.getX() + inset, y, area.getRight() - inset, y, own ? 1.8f : 1.0f);
    }
}

/** The STRUM dot's movement area in the face's layout of the pad area. */
juce::Rectangle<float> strumFieldOf (juce::Rectangle<float> padArea)
{
    // The field reaches a sixth of the lane height beyond the lanes at top and bottom. With lanes
    // from 0 to 60 it spans -10 to 70, so its four quarters are 20 high and their centres fall on
    // 0, 20, 40 and 60.
    const auto l = ChordFaces::chordFaceLayout (padArea);
    return { l.lanesLeft, l.lanesTop - l.lanesHeight / 6.0f, l.lanesWidth, l.lanesHeight * 4.0f / 3.0f };
}
}

void SoundTabView::buildChordTiles()
{
    nameChild (whenTile, "whenTile");
    // The handler folds ten chips into two fields: chip 0 is mode 0, chip 9 is mode 2, and a chip
    // between them is mode 1 with its own number as the bar count, so chip 4 stores mode 1 and
    // everyBars 4.
    whenTile.addRow ({ "OFF", "1", "2", "3", "4", "5", "6", "7", "8", "KEY" }, [this] (int chip)
    {
        editChord ([chip] (core::ChordSettings& s)
        {
            s.triggerMode = (std::uint8_t) (chip == 0 ? 0 : (chip == keyChip ? 2 : 1));

            // OFF and KEY leave everyBars as it was, so the bar count outlives a switch to either.
            if (chip != 0 && chip != keyChip)
                s.everyBars = chip;
        });
    });
    whenTile.setGroupCaption (whenRow, [this] { return whenCaption(); }, [this] { onWhenCaptionTap(); });

    auto& whenPad = whenTile.pad;
    whenPad.addDot ("LEVEL", "SUSTAIN", 0.5f, 0.5f);
    whenPad.onDotMoved = [this] (int, float x, float y)
    {
        editChord ([x, y] (core::ChordSettings& s)
        {
            s.level = x;
            s.sustain = y;
        });
    };
    whenPad.readoutText = [this] (int) { return whenPadReadout(); };
    whenPad.facePainter = [this] (juce::Graphics& g, juce::Rectangle<float> area, int)
    {
        ChordFaces::paintWhenFace (g, area, model.getChordSettings(), currentBar(), core::HudTheme::text);
    };

    nameChild (shapeTile, "shapeTile");
    // The chip's index is stored as the shape number, so reordering these labels changes what
    // saved settings mean.
    shapeTile.addRow ({ "TRIAD", "7TH", "4THS", "5TH", "SUS", "OPEN", "ADD9", "CLUSTER" },
                      [this] (int chip) { editChord ([chip] (core::ChordSettings& s) { s.shape = (std::uint8_t) chip; }); });
    // The chips start at octave -1, hence the offset of one: chip 0 stores -1 and chip 3 stores 2.
    // The refresh adds the one back.
    shapeTile.addRow ({ "OCT -1", "OCT 0", "OCT +1", "OCT +2" },
                      [this] (int chip) { editChord ([chip] (core::ChordSettings& s) { s.octave = chip - 1; }); });
    // Chips 0, 1 and 2 store a follow of 0, 0.5 and 1.
    shapeTile.addRow ({ "HOME CHORD", "50 / 50", "ON THE MELODY" },
                      [this] (int chip) { editChord ([chip] (core::ChordSettings& s) { s.follow = (float) chip * 0.5f; }); });
    shapeTile.addRow ({ "1", "2", "4", "8", "16" }, [this] (int chip)
    {
        // The record holds a window of at least 2: the chip "1" stores 2.
        editChord ([chip] (core::ChordSettings& s) { s.melodyWindow = juce::jlimit (2, 16, 1 << chip); });
    }, true);

    shapeTile.getRow (shapeRow).maxPerLine = 4;
    shapeTile.getRow (followRow).caption = "WHERE THE CHORD SITS";
    shapeTile.getRow (windowRow).caption = "HOW MANY OF THE MELODY'S LAST NOTES COUNT";
    shapeTile.getGroup (0).caption = "CHORD SHAPE";
    shapeTile.getGroup (1).caption = "OCTAVE";
    shapeTile.getGroup (2).caption = "FOLLOW THE MELODY";
    // This caption shows the follow state and ignores taps, unlike the WHEN caption, which steps
    // through its values.
    shapeTile.setGroupCaption (2, [this] { return followCaption(); }, [] {});

    std::vector<ChordTile::GlyphPainter> shapeGlyphs, octaveGlyphs;

    // Glyphs are pushed in chip order, so glyph n belongs to chip n. The painter captures this and
    // reads lastDegreeCount at paint time, so a later change shows at the next repaint.
    for (int shape = 0; shape < numChordShapes; ++shape)
        shapeGlyphs.push_back ([this, shape] (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour c)
                               { ChordFaces::paintChordShapeGlyph (g, area, shape, lastDegreeCount, c); });

    for (int octave = -1; octave <= 2; ++octave)
        octaveGlyphs.push_back ([octave] (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour c) { paintOctaveGlyph (g, area, octave, c); });

    shapeTile.setRowGlyphs (shapeRow, std::move (shapeGlyphs));
    shapeTile.setRowGlyphs (octaveRow, std::move (octaveGlyphs));
    shapeTile.maxCaptionColumns = 3;
    shapeTile.popOutMode = true;
    shapeTile.resized();
    shapeTile.updateCompact();

    auto& strumPad = shapeTile.pad;
    strumPad.addDot ("STRUM", "DIR", 0.5f, 0.5f);
    auto& strumDot = strumPad.dots[0];
    // Four vertical steps match the four entries of directionOfQuarter.
    strumDot.stepsY = 4;
    strumDot.areaFn = strumFieldOf;
    // The grab area is wider than the field, so the dot can still be caught at its ends. With a
    // pad from 0 to 200 and a field from 40 to 150, it runs from 18 to 200, and the last line
    // keeps it within 8 pixels of the pad.
    strumDot.hitAreaFn = [] (juce::Rectangle<float> padArea)
    {
        const auto field = strumFieldOf (padArea);
        const auto left = field.getX() - 22.0f;
        const auto right = juce::jmax (padArea.getRight(), field.getRight() + 22.0f);
        const auto grab = juce::Rectangle<float>::leftTopRightBottom (left, field.getY() - 12.0f, right, field.getBottom() + 12.0f);
        return grab.getIntersection (padArea.expanded (8.0f));
    };
    strumPad.onDotMoved = [this] (int, float x, float y) { setStrum (x, y); };
    strumPad.readoutText = [this] (int) { return strumReadout(); };
    strumPad.facePainter = [this] (juce::Graphics& g, juce::Rectangle<float> area, int)
    {
        ChordFaces::paintChordFace (g, area, model.getChordSettings(), currentScaleSegment(), model.getTuningIndex(),
                                    chordFaceInput(), core::HudTheme::text);
    };

    // Chips are found as TILE.ROW.CHIP; their names stay their labels.
    for (auto* tile : { &whenTile, &shapeTile })
    {
        // This runs after the addRow calls because it walks the finished chips. A tile with the id
        // whenTile gives its KEY chip the id whenTile.0.9.
        for (int row = 0; row < tile->getNumRows(); ++row)
        {
            auto& chips = tile->getRow (row).chips;

            for (size_t chip = 0; chip < chips.size(); ++chip)
                chips[chip]->setComponentID (tile->getComponentID() + "." + juce::String (row) + "." + juce::String ((int) chip));
        }

        addAndMakeVisible (tile);
    }
}

// Works on a copy and stores the whole record, so fields the edit leaves alone keep their values.
// The refresh comes after the store because it reads the model again.
void SoundTabView::editChord (const std::function<void (core::ChordSettings&)>& edit)
{
    auto settings = model.getChordSettings();
    edit (settings);
    model.setChordSettings (settings);
    refreshChordTiles();
    repaint (chordColumn);
}

// Modes other than 0 and 2 read as EVERY. The bar count is limited for display, so a stored 0
// shows as EVERY 1 and a stored 12 as EVERY 8.
juce::String SoundTabView::whenCaption() const
{
    const auto s = model.getChordSettings();

    if (s.triggerMode == 0)
        return "OFF";

    if (s.triggerMode == 2)
        return "KEY";

    return "EVERY " + juce::String (juce::jlimit (1, 8, (int) s.everyBars));
}

// Each tap moves one step along the ring OFF, EVERY 1 to EVERY 8, KEY and back to OFF.
void SoundTabView::onWhenCaptionTap()
{
    editChord ([] (core::ChordSettings& s)
    {
        if (s.triggerMode == 0)
        {
            s.triggerMode = 1;
            s.everyBars = 1;
        }
        else if (s.triggerMode == 2)
        {
            s.triggerMode = 0;
        }
        else if (s.everyBars >= 8)
        {
            s.triggerMode = 2;
        }
        else
        {
            // The lower limit makes a stored 0 count as 1, as the caption shows it, so the next
            // tap gives 2.
            s.everyBars = juce::jmax (1, (int) s.everyBars) + 1;
        }
    });
}

juce::String SoundTabView::whenPadReadout() const
{
    const auto s = model.getChordSettings();
    return "LVL " + formatPercent (s.level) + "  SUS " + formatPercent (s.sustain);
}

// The limits 0.25 and 0.75 lie halfway between the chip values 0, 0.5 and 1, so a stored 0.3 reads
// as 50%. The refresh picks the lit chip by the same limits.
juce::String SoundTabView::followCaption() const
{
    const auto s = model.getChordSettings();

    if (s.follow < 0.25f)
        return "HOME CHORD";

    return juce::String (s.follow < 0.75f ? "FOLLOW 50%" : "FOLLOW") + "  LAST " + juce::String (juce::jlimit (2, 16, (int) s.melodyWindow));
}

void SoundTabView::setStrum (float x, float y)
{
    const auto t = juce::roundToInt (x * (float) maxStrumTicks);
    // The raw position snaps to the nearest allowed spacing: 10 is 1 away from 9 and 2 away from
    // 12, so it becomes 9. The rate index below is searched from this snapped value, which keeps
    // the two fields in agreement.
    const auto ticks = juce::jlimit (0, maxStrumTicks, strumSnaps[nearestIndex ((int) std::size (strumSnaps), t, [] (int i) { return strumSnaps[i]; })]);
    const auto rate = nearestIndex (numStrumRates, ticks, strumRateTicks);
    // A y of exactly 1 would give quarter 4, one past the table, so it is capped at 3; the lower
    // end is capped where the table is read. A y of 0.3 gives quarter 1, which stores direction 3.
    const auto quarter = juce::jmin (3, (int) (y * 4.0f));

    editChord ([=] (core::ChordSettings& s)
    {
        s.strumTicks = ticks;
        s.strumRate = (std::uint8_t) rate;
        s.strumDirection = (std::uint8_t) directionOfQuarter[juce::jmax (0, quarter)];
    });
}

juce::String SoundTabView::strumReadout() const
{
    return ChordFaces::strumText (model.getChordSettings());
}

// Sets chips, dots, captions and dimming from the model alone, undoing the conversions of the
// handlers. Code that changes the chord settings without editChord must call this itself.
void SoundTabView::refreshChordTiles()
{
    const auto s = model.getChordSettings();

    whenTile.setSelected (whenRow, s.triggerMode == 0 ? 0 : (s.triggerMode == 2 ? keyChip : juce::jlimit (1, 8, (int) s.everyBars)));
    whenTile.pad.setDotPosition (0, s.level, s.sustain);

    shapeTile.setSelected (shapeRow, s.shape);
    shapeTile.setSelected (octaveRow, s.octave + 1);
    shapeTile.setSelected (followRow, s.follow < 0.25f ? 0 : (s.follow < 0.75f ? 1 : 2));

    // The chip "1" stores 2 and is never lit: the windows 2, 4, 8, 16 are chips 1..4.
    const auto window = juce::jlimit (2, 16, (int) s.melodyWindow);
    // 2 << i yields 2, 4, 8 and 16, and the added 1 skips the first chip. A window of 6 is equally
    // far from 4 and 8, so the tie goes to 4 and chip 2 is lit.
    shapeTile.setSelected (windowRow, 1 + nearestIndex (4, window, [] (int i) { return 2 << i; }));

    // The window row dims at a follow of zero, not below 0.25: a follow of 0.1 lights HOME CHORD
    // but leaves the row bright.
    const auto windowAlpha = s.follow <= 0.0f ? unusedRowAlpha : 1.0f;
    for (auto& chip : shapeTile.getRow (windowRow).chips)
        if (chip->getAlpha() != windowAlpha)
            chip->setAlpha (windowAlpha);

    const auto ticks = ChordFaces::strumTicksOf (s);
    // Searches the table backwards for the quarter of the stored direction. Direction 3 is found
    // at index 1, so the dot rests at 0.375, the middle of that quarter. A direction outside the
    // table gives 4 and falls back to quarter 0.
    const auto quarter = (int) (std::find (std::begin (directionOfQuarter), std::end (directionOfQuarter), (int) s.strumDirection)
                                - std::begin (directionOfQuarter));
    shapeTile.pad.setDotPosition (0, (float) ticks / (float) maxStrumTicks, ((float) (quarter < 4 ? quarter : 0) + 0.5f) * 0.25f);

    whenTile.refreshCaptions();
    shapeTile.refreshCaptions();

    // The shape tile fades as a whole, while on the WHEN tile the pad alone is dimmed, so the
    // chips that switch the lane on stay bright.
    const auto off = s.triggerMode == 0;
    shapeTile.setAlpha (off ? offAlpha : 1.0f);

    if (whenTile.pad.dimmed != off)
    {
        whenTile.pad.dimmed = off;
        whenTile.pad.repaint();
    }

    whenTile.pad.repaint();
    shapeTile.pad.repaint();
}

// Gathers the live lane state for the chord face from one display reading, so degree, notes and
// tempo belong together.
ChordFaces::ChordFaceInput SoundTabView::chordFaceInput() const
{
    const auto display = processor.getEngine().readDisplay();
    const auto& lane = display.chord;
    ChordFaces::ChordFaceInput input;
    input.currentDegree = lane.degree;
    input.chordCounter = lane.chordCounter;
    // The limit bounds the copy loop below, whatever count the lane reports.
    input.melodyCount = juce::jlimit (0, ChordLaneState::melodySize, (int) lane.melodyCount);

    for (int k = 0; k < input.melodyCount; ++k)
        input.melody[k] = lane.newestMelodyKey (k);

    // Copies all the note slots, used or not; chordCount tells the painter how many are valid.
    for (int j = 0; j < maxChordNotes; ++j)
        input.chordKeys[j] = lane.notes[j];

    input.chordCount = lane.noteCount;
    // This is a pointer into the processor, not a copy, so the input must not outlive it.
    input.feedback = &processor.getNoteFeedback();
    // Beats become milliseconds: a quarter of a beat at tempo 120 is 125 ms. The floor of 1
    // prevents a division by zero.
    input.strumMs = (float) (strumRateBeats (model.getChordSettings()) * 60000.0 / juce::jmax (1.0, display.tempo));
    return input;
}
}
