/*
 * Draws the drawer from back to front: background, header, search frame, rows, the ghost of a
 * dragged preset and the footer buttons. It reads the hover, drag, naming and delete state that
 * the mouse and naming code set, and changes none of it, so that code has to call repaint after a
 * change. A row being named or asking for deletion replaces the normal look of that row. The row
 * buttons are placed here by fixed offsets, which have to agree with what rowPartAt reports.
 */
#include "panels/PresetDrawer.h"

#include "editor/HudTheme.h"
#include "processor/PresetManager.h"

#include <cmath>

namespace core::ui
{
namespace
{
// The alpha of 0xF7 lets about 3% of what lies behind show through.
const juce::Colour panelFill (0xF70B0D0F);
const auto transparent = juce::Colours::transparentBlack;

// The cast selects the overload that takes 0 to 255; the float one expects 0 to 1. So 0x80 is
// about half.
juce::Colour alpha (juce::Colour colour, int alphaByte)
{
    return colour.withAlpha ((juce::uint8) alphaByte);
}

/** A chamfered panel on an integer rectangle, inset by half a pixel. */
void panel (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour fill, juce::Colour stroke, float cut)
{
    // A rectangle 64 wide at x 10 becomes 10.5 to 73.5, through the pixel centres, which keeps a
    // thin line crisp. The jmax calls stop an empty area from getting a negative size.
    HudTheme::drawChamferedPanel (g, { (float) r.getX() + 0.5f, (float) r.getY() + 0.5f, (float) juce::jmax (r.getWidth() - 1, 0),
                                       (float) juce::jmax (r.getHeight() - 1, 0) },
                                  fill, stroke, cut, 1.0f);
}

/** A chamfered panel exactly on the rectangle. */
void panelOn (juce::Graphics& g, juce::Rectangle<int> r, juce::Colour fill, juce::Colour stroke, float cut)
{
    HudTheme::drawChamferedPanel (g, r.toFloat(), fill, stroke, cut, 1.0f);
}

// Squeezes a long text into one line before cutting it off, where drawText would cut it at once.
void fitted (juce::Graphics& g, const juce::String& text, juce::Rectangle<int> area)
{
    g.drawFittedText (text, area, juce::Justification::centredLeft, 1);
}

// Side of the square each icon is drawn in. In the three functions below q is the margin inside it
// and span what remains.
constexpr float iconCell = 20.0f;

void paintGrip (juce::Graphics& g, float x, float y)
{
    const auto q = 0.24f * iconCell, span = iconCell - 2.0f * q, thickness = juce::jmax (0.08f * iconCell, 1.2f);

    for (int k = 0; k < 3; ++k)
    {
        const auto yk = y + q + (0.2f + 0.3f * (float) k) * span;
        g.drawLine (x + q, yk, x + q + span, yk, thickness);
    }
}

// A diagonal from the lower left corner to the upper right, with two strokes of 3.6 pixels leaving
// the same lower corner to form the tip.
void paintPencil (juce::Graphics& g, float x, float y)
{
    const auto q = 0.2f * iconCell, span = iconCell - 2.0f * q, thickness = juce::jmax (0.09f * iconCell, 1.4f);
    const auto cornerX = x + q, cornerY = y + q + span;
    g.drawLine (cornerX, cornerY, x + q + span, y + q, thickness);
    g.drawLine (cornerX, cornerY, x + q + 0.3f * span, cornerY, thickness);
    g.drawLine (cornerX, cornerY, cornerX, y + q + 0.7f * span, thickness);
}

// The lid, a short handle above it, and a rounded body that starts 1.5 line widths below the lid
// so the strokes do not merge. The rib keeps 3 pixels from both ends of a body 6.7 high, so a
// smaller iconCell would turn it upside down.
void paintBin (juce::Graphics& g, float x, float y)
{
    const auto q = 0.22f * iconCell, span = iconCell - 2.0f * q, t = juce::jmax (0.075f * iconCell, 1.2f);
    const auto lidY = y + q + 0.2f * span, centreX = x + q + 0.5f * span;
    g.drawLine (x + q, lidY, x + q + span, lidY, t);
    g.drawLine (centreX - 0.16f * span, lidY - 0.12f * span, centreX + 0.16f * span, lidY - 0.12f * span, t);

    const juce::Rectangle<float> body (x + q + 0.14f * span, lidY + 1.5f * t, 0.72f * span, 0.6f * span);
    g.drawRoundedRectangle (body, 1.5f, t);
    g.drawLine (body.getCentreX(), body.getY() + 3.0f, body.getCentreX(), body.getBottom() - 3.0f, 0.8f * t);
}
}

void PresetDrawer::paint (juce::Graphics& g)
{
    const auto geometry = layoutGeometry();
    g.fillAll (panelFill);
    g.setColour (HudTheme::textFaint);
    g.drawRect (getLocalBounds(), 1);

    g.setFont (HudTheme::hudFont (12.0f, true));
    g.setColour (HudTheme::text);
    g.drawText ("PRESETS", geometry.title, juce::Justification::centredLeft, true);

    auto pinText = alpha (HudTheme::text, 0x80);

    // Pinned wins over hovered, so the button looks the same under the pointer while it is on.
    if (pinned)
    {
        panel (g, geometry.pin, HudTheme::accentGlow, HudTheme::accent, 4.0f);
        pinText = HudTheme::accent;
    }
    else if (headerHover == 1)
    {
        panel (g, geometry.pin, transparent, HudTheme::textFaint, 4.0f);
        pinText = HudTheme::text;
    }

    g.setFont (HudTheme::hudFont (10.0f, true));
    g.setColour (pinText);
    g.drawText ("PIN", geometry.pin, juce::Justification::centred, true);

    g.setColour (HudTheme::textFaint);
    g.fillRect (geometry.header.getX(), geometry.header.getBottom() - 1, geometry.header.getWidth(), 1);

    // The frame belongs to the drawer, not the text field, and shows the field's focus by its
    // colour.
    panel (g, geometry.searchBox, transparent, searchEditor.hasKeyboardFocus (true) ? HudTheme::accent : HudTheme::textFaint, 4.0f);

    const auto& list = geometry.list;
    {
        // Keeps half-scrolled rows out of the header and footer. The scope ends before the ghost,
        // which may be drawn outside the list.
        const juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (list);

        for (int i = 0; i < (int) rows.size(); ++i)
        {
            // Row 3 at scroll 50 starts 3 * 34 - 50 = 52 pixels below the list's top. Rows wholly
            // outside the list are skipped.
            const auto top = list.getY() + rowHeight * i - scroll;

            if (top + rowHeight >= list.getY() && top <= list.getBottom())
                paintRows (g, i, { list.getX(), top, list.getWidth(), rowHeight }, i == dropTarget);
        }
    }

    if (dragging)
    {
        const auto font = HudTheme::hudFont (13.0f, true);
        // A 90 pixel name gives a ghost of 114 with 94 for the text, 4 to spare against rounding;
        // short names get at least 100.
        const auto width = juce::jmax ((int) std::nearbyint (HudTheme::hudTextWidth (font, draggedName) + 24.0f), 100);
        const juce::Rectangle<int> ghost (dragPoint.x + 8, dragPoint.y - rowHeight / 2, width, rowHeight);
        panelOn (g, ghost, alpha (HudTheme::accentGlow, 0xE6), HudTheme::accent, 6.0f);
        g.setFont (font);
        g.setColour (HudTheme::text);
        g.drawText (draggedName, ghost.withTrimmedLeft (10).withWidth (width - 20), juce::Justification::centredLeft, true);
    }

    g.setColour (HudTheme::textFaint);
    g.fillRect (geometry.footer.getX(), geometry.footer.getY(), geometry.footer.getWidth(), 1);

    // The codes 2 and 3 are the ones mouseMove stores in headerHover.
    paintHeaderButton (g, geometry.save, "+ SAVE", headerHover == 2);
    paintHeaderButton (g, geometry.folder, "+ FOLDER", headerHover == 3);
}

void PresetDrawer::paintHeaderButton (juce::Graphics& g, juce::Rectangle<int> bounds, const juce::String& text, bool hovered)
{
    if (hovered)
        panel (g, bounds, HudTheme::accentGlow, HudTheme::accent, 5.0f);
    else
        panel (g, bounds, transparent, HudTheme::textFaint, 5.0f);

    g.setFont (HudTheme::hudFont (11.0f, true));
    g.setColour (hovered ? HudTheme::accent : HudTheme::text);
    g.drawText (text, bounds, juce::Justification::centred, true);
}

void PresetDrawer::paintRows (juce::Graphics& g, int row, juce::Rectangle<int> bounds, bool dropTargetFlag)
{
    const auto x = bounds.getX(), y = bounds.getY(), w = bounds.getWidth(), h = bounds.getHeight();
    const auto& r = rows[(size_t) row];

    // Returns early, so neither the label nor the buttons show around the field.
    if (row == editRow && editMode != notEditing)
    {
        // The name field lies over the row.
        panelOn (g, { x + 2, y + 1, juce::jmax (w - 4, 0), juce::jmax (h - 2, 0) }, alpha (HudTheme::accentGlow, 0x80),
                 HudTheme::accent, 4.0f);

        if (errorText.isNotEmpty())
        {
            g.setFont (HudTheme::hudFont (9.5f, true));
            g.setColour (HudTheme::amber);
            // Stands in the 92 pixels that layoutNameEditor leaves free at the right while there
            // is an error.
            g.drawText (errorText, x, y, juce::jmax (w - 12, 0), h, juce::Justification::centredRight, true);
        }

        return;
    }

    if (row == deleteRow)
    {
        g.setColour (alpha (HudTheme::amber, 0x1A));
        g.fillRect (bounds);
        // The same rectangles answerDeleteConfirmation tests, so the drawn and the pressed areas
        // match.
        const auto yes = confirmButton (row, true), no = confirmButton (row, false);

        g.setFont (HudTheme::hudFont (11.0f, true));
        g.setColour (HudTheme::amber);
        fitted (g, "DELETE?", { x + 12, y, juce::jmax (yes.getX() - 8 - (x + 12), 0), h });

        panelOn (g, yes, alpha (HudTheme::amber, 0x2E), HudTheme::amber, 4.0f);
        g.setColour (HudTheme::amber);
        g.drawText ("Y", yes, juce::Justification::centred, true);
        panelOn (g, no, transparent, HudTheme::textFaint, 4.0f);
        g.setColour (HudTheme::text);
        g.drawText ("N", no, juce::Justification::centred, true);
        return;
    }

    // Narrows the label so that it does not run under the row's buttons.
    const auto reserve = labelReserve (row);

    if (r.kind == folderRow)
    {
        g.setColour (HudTheme::textFaint);
        g.fillRect (x, y, w, 1);

        // Centre of the triangle, left of the label at 28; it points down when open and right when
        // closed.
        const auto ax = (float) (x + 17), ay = (float) (y + h / 2);
        juce::Path disclosure;

        if (r.open)
            disclosure.addTriangle (ax - 4.0f, ay - 2.0f, ax + 4.0f, ay - 2.0f, ax, ay + 3.0f);
        else
            disclosure.addTriangle (ax - 2.0f, ay - 4.0f, ax - 2.0f, ay + 4.0f, ax + 3.0f, ay);

        g.setColour (r.open ? HudTheme::accent : alpha (HudTheme::text, 0x59));
        g.fillPath (disclosure);

        g.setFont (HudTheme::hudFont (12.0f, true));
        g.setColour (alpha (HudTheme::text, r.open ? 0xFF : 0xBF));
        fitted (g, r.label, { x + 28, y, juce::jmax (w - 28 - reserve, 0), h });
    }
    else if (r.kind == presetRow)
    {
        const auto current = r.presetName == currentPresetName();

        if (row == hoveredRow)
        {
            g.setColour (alpha (HudTheme::text, 0x0F));
            g.fillRect (bounds);
        }

        if (current)
        {
            g.setColour (HudTheme::accent);
            g.fillRect (x, y, 3, h);
        }

        // The same indents as in layoutNameEditor, so the name field starts where the label did.
        const auto tx = x + (r.inside ? 30 : 12);
        g.setFont (HudTheme::hudFont (12.5f, current));
        g.setColour (current ? HudTheme::accent : alpha (HudTheme::text, 0xEB));
        fitted (g, r.label, { tx, y, juce::jmax (x + w - tx - reserve, 0), h });
    }

    // Comes after the fills and the label so that they cannot cover the outline.
    if (dropTargetFlag)
    {
        g.setColour (HudTheme::accent);
        g.drawRect (bounds, 2);
    }

    if (rowShowsButtons (row))
        paintRowButtons (g, row, bounds);
}

void PresetDrawer::paintRowButtons (juce::Graphics& g, int row, juce::Rectangle<int> bounds) const
{
    const auto colourFor = [this, row] (int part)
    {
        return row == hoveredRow && hoveredPart == part ? HudTheme::accent : alpha (HudTheme::text, 0xB2);
    };

    // Centres the 20 pixel cell: 7 pixels below the top of a 34 pixel row.
    const auto top = (float) (bounds.getY() + bounds.getHeight() / 2 - 10);
    // Cells start 32, 56 and 80 pixels from the right edge, which leaves 4 pixels to the label
    // with a reserve of 84 for three buttons or 60 for two.
    const auto deleteX = (float) (bounds.getRight() - 32), renameX = deleteX - 24.0f, gripX = renameX - 24.0f;

    g.setColour (colourFor (deletePart));
    paintBin (g, deleteX, top);
    g.setColour (colourFor (renamePart));
    paintPencil (g, renameX, top);

    // The grip is the leftmost button, so leaving it out does not move the other two.
    if (canDragRow (row))
    {
        g.setColour (colourFor (gripPart));
        paintGrip (g, gripX, top);
    }
}
}
