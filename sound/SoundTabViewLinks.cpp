/*
 * Maps a slot number to its colours, voice, source, label and paint colour, and carries out the
 * switches between shared and per-colour sound. A slot is one colour, the shared slot or the chord
 * slot, and the lookups test the two special slots before they clamp the number to a colour lane.
 * applyLink() and applyKitLink() edit the model first, then move the selected slot, push the
 * parameters to the processor and refresh the tab last. The rest draws the link controls' glyphs
 * and keeps the faders' colour chips in step with the model.
 */
#include "sound/SoundTabView.h"

#include "editor/HudTheme.h"
#include "engine/samples/LoopPaths.h"
#include "processor/KorvaneAudioProcessor.h"

namespace Korvane
{
std::vector<int> SoundTabView::slotColours (int slot)
{
    // The chord slot belongs to no colour, so callers that loop over the result do nothing for it.
    if (slot == chordSlot)
        return {};

    if (slot == sharedSlot)
        return { 0, 1, 2, 3 };

    return { juce::jlimit (0, numColourLanes - 1, slot) };
}

bool SoundTabView::slotPlays (bool kit, int slot) const
{
    // Answered before the loop, because the chord slot's empty colour list would otherwise give
    // false.
    if (slot == chordSlot)
        return true;

    // One playing colour is enough, so the shared slot plays as long as any of its four colours
    // does.
    for (const auto colour : slotColours (slot))
        if (kit ? model.colourPlaysKit (colour) : model.colourPlaysSynth (colour))
            return true;

    return false;
}

const VoiceParams& SoundTabView::voiceOfSlot (int slot) const
{
    if (slot == chordSlot)
        return model.getChordVoice();

    if (slot == sharedSlot)
        return model.getSharedVoice();

    return model.getColourConfig (juce::jlimit (0, numColourLanes - 1, slot)).voice;
}

juce::String SoundTabView::slotLabel() const
{
    if (kitMode)
        return kitSlot == sharedSlot ? juce::String ("KIT") : "KIT  COLOUR " + juce::String (kitSlot + 1);

    if (synthSlot == chordSlot)
        return "CHORD";

    if (synthSlot == sharedSlot)
        return model.isVoiceLinked() && model.isChordLinked() ? "ALL + CHORD" : "ALL COLOURS";

    // Slots count from 0 and labels from 1, so slot 2 reads COLOUR 3.
    return "COLOUR " + juce::String (synthSlot + 1);
}

int SoundTabView::sourceOfSlot (int slot) const
{
    if (slot == chordSlot)
        return model.getChordVoiceSource();

    if (slot == sharedSlot)
        return model.getSharedVoiceSource();

    return model.getColourConfig (juce::jlimit (0, numColourLanes - 1, slot)).voiceSource;
}

std::pair<float, float> SoundTabView::pianoPairOfSlot (int slot) const
{
    if (slot == chordSlot)
        return { model.getChordPianoLevel(), model.getChordPianoSend() };

    if (slot == sharedSlot)
        return { model.getSharedPianoLevel(), model.getSharedPianoSend() };

    const auto& lane = model.getColourConfig (juce::jlimit (0, numColourLanes - 1, slot));
    return { lane.pianoLevel, lane.pianoSend };
}

juce::Colour SoundTabView::slotColour (int slot) const
{
    // Slots 0 to 3 have a colour of their own; any other slot, such as the chord slot, takes the
    // HUD text colour.
    if (juce::isPositiveAndBelow (slot, 4))
        return juce::Colour (model.getColourConfig (slot).colour);

    return core::HudTheme::text;
}

void SoundTabView::applyLink (bool on)
{
    if (on)
    {
        // Copies on the change from unlinked to linked only. A second call with on set leaves the
        // shared voice as the user has edited it since.
        if (! model.isVoiceLinked())
        {
            // The shared voice starts as colour 1's, so that linking changes no sound of colour 1.
            const auto& first = model.getColourConfig (0);
            // The shared source is either piano or synth: if colour 1 plays the kit, the shared
            // voice starts as synth.
            model.setSharedVoiceMode (first.voiceSource == ColourConfig::pianoSource ? ColourConfig::pianoSource : ColourConfig::synthSource);
            model.setSharedVoice (first.voice);
            model.setSharedAuxLevels (first.pianoLevel, first.pianoSend);
            model.setVoiceLink (true);
        }

        // A selected chord slot stays selected; any colour slot gives way to the shared one.
        if (synthSlot != chordSlot)
            synthSlot = sharedSlot;
    }
    else
    {
        model.setVoiceLink (false);

        // Without the link the shared slot must not stay selected, so the view moves to the first
        // colour.
        if (synthSlot == sharedSlot)
            synthSlot = colourSlot1;
    }

    // Runs for both directions: linking or unlinking the colours also drops the chord's link.
    model.clearChordLink();
    kitMode = false;
    processor.pushSynthParameters();
    refreshFromModel();
}

bool SoundTabView::kitFileExists (const KitParameters& kit) const
{
    // A kit with neither folder nor file counts as missing without a path being resolved.
    if (kit.folder.isEmpty() && kit.file.isEmpty())
        return false;

    const auto path = resolveLoopPath (processor.getBrowserState().root.getFullPathName(), kit.folder, kit.file);
    return path.isNotEmpty() && juce::File (path).existsAsFile();
}

void SoundTabView::applyKitLink (bool on)
{
    // Linking while the shared kit's file is missing takes over the first colour kit whose file
    // exists, in colour order. If colours 1 and 2 have no file and colour 3 has one, colour 3's
    // kit becomes the shared one. If none has a file, the shared kit stays as it was.
    if (on && ! model.isKitLinked() && ! kitFileExists (model.getSharedKit()))
    {
        for (int colour = 0; colour < PatternModel::numColours; ++colour)
        {
            if (const auto& kit = model.getColourConfig (colour).kit; kitFileExists (kit))
            {
                model.setSharedKit (kit);
                break;
            }
        }
    }
    else if (! on && model.isKitLinked() && kitFileExists (model.getSharedKit()))
    {
        // Held as a copy, so the model writes in the loop cannot alter the kit being handed out.
        // Colours whose own file exists keep their kit; the others get the shared one and do not
        // fall silent on unlinking.
        const auto shared = model.getSharedKit();

        for (int colour = 0; colour < PatternModel::numColours; ++colour)
            if (! kitFileExists (model.getColourConfig (colour).kit))
                model.setColourKit (colour, shared);
    }

    // Set after the branches above, which need the old link state to tell a real change from a
    // repeated call.
    model.setKitLink (on);
    kitMode = true;
    // On unlinking, the kit view follows the synth slot if that is a colour, and otherwise opens
    // on the first colour.
    kitSlot = on ? sharedSlot : juce::isPositiveAndBelow (synthSlot, 4) ? synthSlot : colourSlot1;
    processor.pushKitParameters();
    processor.refreshKits();
    refreshFromModel();
}

void SoundTabView::faceLink (bool wide)
{
    faceLinkControl (link, linkFaceWide, wide, { "ONE SYNTH", "PER COLOUR" },
                     { "One sound for the four colours", "Every colour has its own sound" }, 30.0f,
                     [this] (int segment) -> core::ui::SegmentedControl::GlyphPainter
                     {
                         // The first segment draws its bars joined, the second draws them apart.
                         // The painter captures this tab, so the control must not outlive it.
                         return [this, joined = segment == 0] (juce::Graphics& g, juce::Rectangle<float> area, const auto& context)
                         { paintLinkGlyph (g, area, context, joined); };
                     });
}

void SoundTabView::faceKitLink (bool wide)
{
    faceLinkControl (kitLink, kitLinkFaceWide, wide, { "ONE KIT", "PER COLOUR" },
                     { "One sliced loop for every colour that plays the kit", "Every colour has its own kit" }, 26.0f,
                     [this] (int segment) -> core::ui::SegmentedControl::GlyphPainter
                     {
                         return [this, segment] (juce::Graphics& g, juce::Rectangle<float> area, const auto& context)
                         { paintKitLinkGlyph (g, area, context, segment); };
                     });
}

void SoundTabView::faceLinkControl (core::ui::SegmentedControl& control, bool& faceWide, bool wide, const std::array<const char*, 2>& words,
                                    const std::array<const char*, 2>& tooltips, float glyphWidth,
                                    const std::function<core::ui::SegmentedControl::GlyphPainter (int)>& glyphOf)
{
    // The segment count is tested too, because faceWide may already equal wide before the control
    // has been built for the first time.
    if (control.getNumSegments() == 2 && faceWide == wide)
        return;

    faceWide = wide;
    // The narrow face has two empty words and relies on the glyphs and tooltips alone.
    control.setSegments (wide ? juce::StringArray { words[0], words[1] } : juce::StringArray { "", "" });

    for (int segment = 0; segment < 2; ++segment)
    {
        control.setSegmentTooltip (segment, tooltips[(size_t) segment]);
        control.setSegmentGlyph (segment, glyphOf (segment), glyphWidth, 11.0f);
    }

    control.repaint();
}

void SoundTabView::paintLinkGlyph (juce::Graphics& g, juce::Rectangle<float> area, const core::ui::SegmentedControl::GlyphContext& context,
                                   bool joined) const
{
    // Four bars have three gaps between them. At a width of 30 the separate bars are (30 - 9) / 4
    // = 5.25 wide and the joined ones 7.5.
    const auto gap = joined ? 0.0f : 3.0f;
    const auto barWidth = (area.getWidth() - 3.0f * gap) / 4.0f;

    for (int colour = 0; colour < PatternModel::numColours; ++colour)
    {
        g.setColour (slotColour (colour));
        g.fillRect (juce::Rectangle<float> (area.getX() + (float) colour * (barWidth + gap), area.getY(), barWidth, area.getHeight()));
    }

    paintGlyphOutline (g, area, context);
}

void SoundTabView::paintKitLinkGlyph (juce::Graphics& g, juce::Rectangle<float> area,
                                      const core::ui::SegmentedControl::GlyphContext& context, int segment) const
{
    const auto gap = segment == 0 ? 0.0f : 2.0f;
    const auto columnWidth = (area.getWidth() - 3.0f * gap) / 4.0f;
    // The height is cut into five slices and rows 0, 2 and 4 are filled, which leaves two empty
    // bands. At a height of 11 a slice is 2.2, so the fills start at 0, 4.4 and 8.8.
    const auto slice = area.getHeight() / 5.0f;

    for (int colour = 0; colour < PatternModel::numColours; ++colour)
    {
        g.setColour (slotColour (colour));
        const auto x = area.getX() + (float) colour * (columnWidth + gap);

        for (int row = 0; row < 3; ++row)
            g.fillRect (juce::Rectangle<float> (x, area.getY() + (float) (2 * row) * slice, columnWidth, slice));
    }

    paintGlyphOutline (g, area, context);
}

void SoundTabView::paintGlyphOutline (juce::Graphics& g, juce::Rectangle<float> area, const core::ui::SegmentedControl::GlyphContext& context)
{
    if (! context.selected)
        return;

    g.setColour (context.colour.withAlpha ((juce::uint8) 0x8C));
    // Grown by one pixel on each side, so the one-pixel line lies around the bars and not over
    // them.
    g.drawRect (area.expanded (1.0f), 1.0f);
}

void SoundTabView::refreshPlaysChips()
{
    const auto active = kitMode ? kitSlot : synthSlot;
    std::vector<OutFaderTile::PlaysChip> chips;

    for (const auto colour : slotColours (active))
        chips.push_back ({ colour, slotColour (colour), kitMode ? model.colourPlaysKit (colour) : model.colourPlaysSynth (colour) });

    // The three faders get the same chips whether or not they are visible, so a change of section
    // shows no stale ones.
    for (auto* fader : { &voicePads.synthFader, &voicePads.pianoFader, &kitFader })
    {
        fader->playsChips = chips;
        fader->kitView = kitMode;
        fader->repaint();
    }
}

void SoundTabView::onPlaysChip (int colour)
{
    // A colour out of range toggles nothing, but the refresh below still runs.
    if (juce::isPositiveAndBelow (colour, PatternModel::numColours))
    {
        if (kitMode)
            model.setColourPlaysKit (colour, ! model.colourPlaysKit (colour));
        else
            model.setColourPlaysSynth (colour, ! model.colourPlaysSynth (colour));
    }

    refreshFromModel();
}
}
