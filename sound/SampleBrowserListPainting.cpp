/*
 * Draws the list from the state that scanning and touch handling keep, without changing it.
 * Without a root folder paint shows a hint; otherwise it draws the path bar and then either a
 * message, while scanning or when there are no rows, or the rows themselves. Small triangles on
 * top of the rows mark the ends towards which the list can still scroll. Row positions come from
 * rowBounds, on which the tap test of the play zone is also based, so a button is drawn where it
 * reacts.
 */
#include "sound/SampleBrowserList.h"

#include "editor/HudTheme.h"

namespace core::ui
{
namespace
{
constexpr float corner = 3.0f;

// Replaces the colour's own alpha instead of scaling it; 0x80 gives 128 / 255, about half. The
// juce::uint8 parameter selects the byte overload of withAlpha, where a plain int literal would be
// ambiguous with the float one.
juce::Colour alpha (juce::Colour colour, juce::uint8 byte)
{
    return colour.withAlpha (byte);
}
}

juce::Font SampleBrowserList::listFont (float size) const
{
    // Calling an empty std::function would throw, hence the test.
    return style.font ? style.font (size) : juce::Font (size);
}

void SampleBrowserList::paint (juce::Graphics& g)
{
    if (! hasRoot())
    {
        paintEmptyRoot (g);
        return;
    }

    paintPathBar (g);

    // A sub-folder has at least its ".." row, so the text about no files appears only in the root;
    // an empty sub-folder shows ".." alone.
    if (scanning || getNumRows() == 0)
    {
        g.setFont (listFont (12.0f));
        g.setColour (alpha (style.textColour, 0x33));
        g.drawText (scanning ? "scanning..." : "no audio files or folders here", listArea, juce::Justification::centred, true);
        return;
    }

    paintRows (g);

    // The half pixel at each end hides a marker when the distance left is too small to see: with
    // maxScroll() at 420, the lower one is gone from 419.5 on.
    if (scroll > 0.5f)
        paintChevron (g, listArea.getY() + 6.0f, true);

    if (scroll < maxScroll() - 0.5f)
        paintChevron (g, listArea.getBottom() - 6.0f, false);
}

void SampleBrowserList::paintEmptyRoot (juce::Graphics& g)
{
    const auto width = (float) getWidth();
    const auto height = (float) getHeight();

    g.setFont (listFont (12.0f));
    g.setColour (alpha (style.textColour, 0x40));
    // The two lines are centred in shifted rectangles, which sets them 20 px apart: at a height of
    // 200 the first is centred at 170 / 2 = 85, the second at 10 + 190 / 2 = 105.
    g.drawText ("No sample folder set", juce::Rectangle<float> (0.0f, 0.0f, width, juce::jmax (0.0f, height - 30.0f)),
                juce::Justification::centred, true);

    g.setFont (listFont (11.0f));
    g.setColour (alpha (style.accentColour, 0xB2));
    g.drawText (juce::String ("use ") + "FOLDER..." + " to choose one",
                juce::Rectangle<float> (0.0f, 10.0f, width, juce::jmax (0.0f, height - 10.0f)), juce::Justification::centred, true);
}

void SampleBrowserList::paintPathBar (juce::Graphics& g)
{
    const auto relative = currentFolder == state.root ? juce::String() : currentFolder.getRelativePathFrom (state.root);

    g.setFont (listFont (10.0f));
    g.setColour (alpha (style.textColour, 0x59));
    // The root reads as "~/" wherever it lies on the disk, and a Windows path such as drums\break
    // reads as "~/drums/break".
    g.drawText ("~/" + relative.replaceCharacter ('\\', '/'), pathBarArea.reduced (8.0f, 0.0f), juce::Justification::centredLeft, true);
}

void SampleBrowserList::paintRows (juce::Graphics& g)
{
    const juce::Graphics::ScopedSaveState saved (g);
    // Rows partly scrolled out would otherwise paint over the path bar. The saved state lifts the
    // clip again on return.
    g.reduceClipRegion (listArea.getSmallestIntegerContainer());

    const auto upRow = hasUpRow();
    const auto rows = getNumRows();
    // Set once for the whole loop: paintFileRow relies on this font and sets none itself.
    g.setFont (listFont (style.rowHeight < 36 ? 11.0f : 12.0f));

    // Only the rows in sight are painted.
    for (auto row = juce::jmax (0, (int) std::floor (scroll / (float) style.rowHeight)); row < rows; ++row)
    {
        // With 36 px rows and scroll 100 the loop starts at row 2, since 100 / 36 = 2.8; its slot
        // begins 28 px above the list and is cut by the clip.
        const auto bounds = rowBounds (row);

        if (bounds.getY() > listArea.getBottom())
            break;

        if (upRow && row == 0)
        {
            g.setColour (style.folderRowColour);
            g.fillRoundedRectangle (bounds, corner);
            g.setColour (alpha (style.textColour, 0x80));
            g.drawText ("..", bounds.withTrimmedLeft (12.0f).withTrimmedRight (12.0f), juce::Justification::centredLeft, true);
            continue;
        }

        // The same shift as in handleTap; the two must agree, or a tap would act on a neighbour of
        // the row it hits.
        const auto& item = items[(size_t) (row - (upRow ? 1 : 0))];

        if (! item.isFolder)
        {
            paintFileRow (g, item, bounds);
            continue;
        }

        g.setColour (style.folderRowColour);
        g.fillRoundedRectangle (bounds, corner);
        g.setColour (alpha (style.textColour, 0xA6));
        // The name ends 32 px before the row's right edge, which leaves 14 px to the chevron that
        // starts at 18 px.
        g.drawText (item.name + "/", bounds.withTrimmedLeft (12.0f).withWidth (juce::jmax (0.0f, bounds.getWidth() - 24.0f) - 20.0f),
                    juce::Justification::centredLeft, true);

        const auto right = bounds.getRight();
        const auto centreY = bounds.getCentreY();
        juce::Path chevron;
        chevron.startNewSubPath (right - 18.0f, centreY - 4.0f);
        chevron.lineTo (right - 14.0f, centreY);
        chevron.lineTo (right - 18.0f, centreY + 4.0f);
        g.setColour (alpha (style.textColour, 0x4C));
        g.strokePath (chevron, juce::PathStrokeType (1.5f));
    }
}

void SampleBrowserList::paintFileRow (juce::Graphics& g, const SampleBrowserModel::Item& item, juce::Rectangle<float> bounds)
{
    // Case is ignored, so Loops/A.wav and loops/a.wav count as the same loop.
    const auto current = item.file.getFullPathName().equalsIgnoreCase (currentLoopPath);

    g.setColour (current ? style.accentColour.withMultipliedAlpha (0.2f) : style.rowColour);
    g.fillRoundedRectangle (bounds, corner);

    if (current)
    {
        g.setColour (alpha (style.accentColour, 0x66));
        g.drawRoundedRectangle (bounds, corner, 1.0f);
    }

    auto nameLeft = 8.0f;

    if (preview != nullptr)
    {
        const auto playing = isPlaying (item.file);
        // Repeats the width from playZone, so the two must be changed together to keep the button
        // over the area that reacts.
        const auto zoneWidth = juce::jmin (bounds.getHeight() + 14.0f, 40.0f);
        const auto button = bounds.withWidth (zoneWidth).reduced (3.0f);
        const auto centre = button.getCentre();

        g.setColour (playing ? alpha (style.accentColour, 0x59) : style.buttonColour);
        g.fillRoundedRectangle (button, corner);

        if (playing)
        {
            g.setColour (style.textColour);
            g.fillRect (juce::Rectangle<float> (8.0f, 8.0f).withCentre (centre));
        }
        else
        {
            juce::Path triangle;
            // Reaching 3.5 px left but 5.5 px right puts the triangle's centre of mass within half
            // a pixel of the button's centre.
            triangle.addTriangle (centre.x - 3.5f, centre.y - 5.0f, centre.x - 3.5f, centre.y + 5.0f, centre.x + 5.5f, centre.y);
            g.setColour (alpha (style.textColour, 0x73));
            g.fillPath (triangle);
        }

        nameLeft = zoneWidth + 8.0f;
    }

    g.setColour (HudTheme::withAlpha (style.textColour, current ? 0.9f : 0.7f));
    g.drawText (item.name, bounds.withTrimmedLeft (nameLeft).withTrimmedRight (8.0f), juce::Justification::centredLeft, true);
}

void SampleBrowserList::paintChevron (juce::Graphics& g, float tipY, bool pointsUp)
{
    const auto centreX = listArea.getCentreX();
    // tipY is the outer point: with the list starting at y = 18, the upper marker has its tip at
    // 24 and its base at 28.
    const auto baseY = pointsUp ? tipY + 4.0f : tipY - 4.0f;
    juce::Path triangle;
    triangle.addTriangle (centreX - 4.0f, baseY, centreX + 4.0f, baseY, centreX, tipY);
    g.setColour (alpha (style.textColour, 0x4C));
    g.fillPath (triangle);
}
}
