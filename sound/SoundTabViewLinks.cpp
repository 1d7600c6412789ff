#include "sound/SoundTabView.h"

#include "editor/HudTheme.h"
#include "processor/KorvaneAudioProcessor.h"

namespace Korvane
{
std::vector<int> SoundTabView::slotColours (int slot)
{
    if (slot == chordSlot)
        return {};

    if (slot == sharedSlot)
        return { 0, 1, 2, 3 };

    return { juce::jlimit (0, 3, slot) };
}

bool SoundTabView::slotPlays (bool kit, int slot) const
{
    if (slot == chordSlot)
        return true;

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

    return model.getColourConfig (juce::jlimit (0, 3, slot)).voice;
}

juce::String SoundTabView::slotLabel() const
{
    if (kitMode)
        return kitSlot == sharedSlot ? juce::String ("KIT") : "KIT  COLOUR " + juce::String (kitSlot + 1);

    if (synthSlot == chordSlot)
        return "CHORD";

    if (synthSlot == sharedSlot)
        return model.isVoiceLinked() && model.isChordLinked() ? "ALL + CHORD" : "ALL COLOURS";

    return "COLOUR " + juce::String (synthSlot + 1);
}

int SoundTabView::sourceOfSlot (int slot) const
{
    if (slot == chordSlot)
        return model.getChordVoiceSource();

    if (slot == sharedSlot)
        return model.getSharedVoiceSource();

    return model.getColourConfig (juce::jlimit (0, 3, slot)).voiceSource;
}

std::pair<float, float> SoundTabView::pianoPairOfSlot (int slot) const
{
    if (slot == chordSlot)
        return { model.getChordPianoLevel(), model.getChordPianoSend() };

    if (slot == sharedSlot)
        return { model.getSharedPianoLevel(), model.getSharedPianoSend() };

    const auto& lane = model.getColourConfig (juce::jlimit (0, 3, slot));
    return { lane.pianoLevel, lane.pianoSend };
}

juce::Colour SoundTabView::slotColour (int slot) const
{
    if (juce::isPositiveAndBelow (slot, 4))
        return juce::Colour (model.getColourConfig (slot).colour);

    return core::HudTheme::text;
}

void SoundTabView::applyLink (bool on)
{
    model.setVoiceLink (on);
    refreshFromModel();
}

void SoundTabView::applyKitLink (bool on)
{
    model.setKitLink (on);
    refreshFromModel();
}

void SoundTabView::faceLink (bool wide)
{
    if (link.getNumSegments() == 2 && linkFaceWide == wide)
        return;

    linkFaceWide = wide;
    link.setSegments (wide ? juce::StringArray { "ONE SYNTH", "PER COLOUR" } : juce::StringArray { "", "" });
    link.setSegmentTooltip (0, "One sound for the four colours");
    link.setSegmentTooltip (1, "Every colour has its own sound");
    link.repaint();
}

void SoundTabView::faceKitLink (bool wide)
{
    if (kitLink.getNumSegments() == 2 && kitLinkFaceWide == wide)
        return;

    kitLinkFaceWide = wide;
    kitLink.setSegments (wide ? juce::StringArray { "ONE KIT", "PER COLOUR" } : juce::StringArray { "", "" });
    kitLink.setSegmentTooltip (0, "One sliced loop for every colour that plays the kit");
    kitLink.setSegmentTooltip (1, "Every colour has its own kit");
    kitLink.repaint();
}

void SoundTabView::refreshPlaysChips() {}

void SoundTabView::onPlaysChip (int) {}
}
