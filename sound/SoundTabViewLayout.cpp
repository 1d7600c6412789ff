/*
 * Turns the tab's size into bounds for its child components and into stored areas that paint()
 * reads. resized() asks SoundTabLayout for one frame, copies the areas, faces the link controls
 * and labels for the width, then places both header rows. The sound area and the chord column come
 * from two helpers, which also choose between full and compact tiles by the measured heights.
 * Geometry is decided in SoundTabLayout, so the code here mostly applies its results.
 */
#include "sound/SoundTabView.h"

#include "processor/document/ColourConfig.h"
#include "sound/SoundTabLayout.h"

namespace Korvane
{
namespace
{
void placeRow (const SoundTabLayout::SlotRow& row, juce::Component& linkControl, juce::Component& strip, juce::Component& mute,
               juce::Rectangle<int>& titleArea)
{
    linkControl.setBounds (row.link);
    strip.setBounds (row.strip);
    mute.setBounds (row.mute);
    titleArea = row.title;
}
}

void SoundTabView::resized()
{
    const auto f = SoundTabLayout::frame (getWidth(), getHeight());
    leftArea = f.leftArea;
    chordColumn = f.chordColumn;
    divider = f.divider;
    synthHeaderBox = f.synthHeaderBox;
    kitHeaderBox = f.kitHeaderBox;

    faceLink (f.wide);
    faceKitLink (f.wide);
    synthMute.setButtonText (f.longMute ? "MUTE" : "M");
    kitMute.setButtonText (f.longMute ? "MUTE" : "M");

    // Repaints on a change of the labels, since new bounds alone need not differ when the labels
    // do.
    if (slots.showLabels != f.wide)
    {
        slots.showLabels = f.wide;
        slots.repaint();
    }

    kitSlots.showLabels = true;

    const auto linkWidth = SoundTabLayout::linkWidth (f.wide);
    // A stacked header takes the width the slots ask for; side by side, the strip is fixed at 226
    // wide or 170 narrow.
    const auto synthStripWidth = f.stacked ? slots.preferredWidth (30, f.wide) : (f.wide ? 226 : 170);
    placeRow (SoundTabLayout::slotRow (f.synthRow, f.stacked, f.longMute, linkWidth, synthStripWidth), link, slots, synthMute, synthTitleArea);
    placeRow (SoundTabLayout::slotRow (f.kitRow, f.stacked, f.longMute, linkWidth, 135), kitLink, kitSlots, kitMute, kitTitleArea);

    layoutSoundArea (f.soundArea);

    browserHeaderArea = f.browserHeaderArea;
    closeButton.setBounds (f.closeButton);
    folderButton.setBounds (f.folderButton);

    if (browser != nullptr)
        browser->setBounds (f.browserList);

    chordTitleArea = f.chordTitleArea;
    chordMute.setBounds (f.chordMute);
    layoutChordColumn (f.chordTiles);
}

void SoundTabView::layoutSoundArea (juce::Rectangle<int> area)
{
    using SoundTabLayout::Section;
    using SoundTabLayout::Tile;

    const auto source = sourceOfSlot (synthSlot);
    // Kit mode wins over the slot's source. Outside kit mode the slot's own source decides, and a
    // source that is neither kit nor piano falls to the synth section.
    const auto section = kitMode || source == kitSource ? Section::kit : source == ColourConfig::pianoSource ? Section::piano : Section::synth;
    auto& fader = section == Section::kit ? kitFader : section == Section::piano ? voicePads.pianoFader : voicePads.synthFader;

    // The order must match the Tile enumerators, because each tile is cast to an index into this
    // array. The third entry is whichever fader the section uses.
    juce::Component* const components[] = { &kitLoopTile, &chopTile, &fader, &crushPad, &voicePads.skyline,
                                            &voicePads.life, &spacePad, &delayPad };

    for (const auto& [tile, bounds] : SoundTabLayout::soundArea (section, area))
        components[(size_t) tile]->setBounds (bounds);

    const auto grid = SoundTabLayout::usesGrid (area);
    // Read after the loop above has set the bounds, since the compact choice depends on the chop
    // tile's new width and height.
    const auto chopWidth = chopTile.getWidth();
    setCompact (chopTile, SoundTabLayout::chopCompact (grid, chopTile.getHeight(), chopTile.layoutLines (chopWidth),
                                                       chopTile.preferredHeight (false, chopWidth)));
}

void SoundTabView::layoutChordColumn (juce::Rectangle<int> area)
{
    const auto w = area.getWidth();
    // Both tiles share one compact flag, chosen from the sum of their layout lines.
    const auto column = SoundTabLayout::chordColumn (area, whenTile.layoutLines (w) + shapeTile.layoutLines (w),
                                                     whenTile.preferredHeight (false, w));
    setCompact (whenTile, column.compact);
    setCompact (shapeTile, column.compact);
    whenTile.setBounds (column.when);
    shapeTile.setBounds (column.shape);
}

void SoundTabView::setCompact (ChordTile& tile, bool compact)
{
    // An unchanged flag ends here, so resizing does not run updateCompact() for nothing.
    if (tile.compact == compact)
        return;

    tile.compact = compact;
    tile.updateCompact();
}
}
