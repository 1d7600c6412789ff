#include "sound/SoundTabView.h"

#include "processor/KorvaneAudioProcessor.h"

namespace Korvane
{
void SoundTabView::buildVoicePads (VoicePads& pads, std::function<Slot()> currentSlot)
{
    const auto source = [this, currentSlot]() -> const SkyParameters& { return voiceOfCurrentSlot (currentSlot()); };
    const auto edited = [this, currentSlot] (const SkyParameters& sky) { applyVoiceEdit (currentSlot(), sky); };
    pads.skyline.source = source;
    pads.skyline.onChange = edited;
    pads.skyline.pianoHarmonics = [this] (int key, SkyParameters& voice) { return pianoHarmonics (key, voice); };
    pads.life.source = source;
    pads.life.onChange = edited;
    pads.synthFader.onChange = [this, currentSlot] (float level, float send) { setVoiceLevelSend (currentSlot(), level, send); };
    pads.pianoFader.onChange = [this, currentSlot] (float level, float send) { setPianoLevelSend (currentSlot(), level, send); };

    for (auto [tile, id] : { std::pair<juce::Component*, const char*> (&pads.skyline, "skyline"), { &pads.life, "life" },
                             { &pads.synthFader, "synthFader" }, { &pads.pianoFader, "pianoFader" } })
    {
        nameChild (*tile, id);
        addChildComponent (tile);
    }
}

const SkyParameters& SoundTabView::voiceOfCurrentSlot (int slot) const
{
    return voiceOfSlot (slot).sky;
}

void SoundTabView::storeVoiceOfSlot (int slot, const VoiceParams& voice)
{
    if (slot == chordSlot)
        model.setChordVoice (voice);
    else if (slot == sharedSlot)
        model.setSharedVoice (voice);
    else
        model.setColourVoice (juce::jlimit (0, 3, slot), voice);
}

void SoundTabView::applyVoiceEdit (int slot, const SkyParameters& sky)
{
    auto voice = voiceOfSlot (slot);
    voice.sky = sky;
    storeVoiceOfSlot (slot, voice);
    processor.pushSynthParameters();
    voicePads.skyline.syncShapeButtons();
    voicePads.life.refresh();
    voicePads.synthFader.repaint();
}

bool SoundTabView::pianoHarmonics (int key, SkyParameters& voice)
{
    const auto* bank = processor.getPianoBank();

    if (bank == nullptr)
        return false;

    pianoHarmonicsForKey (pianoHarmonicsCache, *bank, key).copyInto (voice);
    return true;
}

void SoundTabView::setVoiceLevelSend (int slot, float level, float send)
{
    auto voice = voiceOfSlot (slot);
    voice.level = level;
    voice.send = send;
    storeVoiceOfSlot (slot, voice);
    processor.pushSynthParameters();
    voicePads.skyline.syncShapeButtons();
    voicePads.life.refresh();
    voicePads.synthFader.repaint();
}

void SoundTabView::setPianoLevelSend (int slot, float level, float send)
{
    if (slot == chordSlot)
    {
        model.setChordAuxLevels (level, send);
    }
    else if (slot == sharedSlot)
    {
        model.setSharedAuxLevels (level, send);
    }
    else
    {
        const auto colour = juce::jlimit (0, 3, slot);
        auto lane = model.getColourConfig (colour);
        lane.pianoLevel = level;
        lane.pianoSend = send;
        model.setColourConfig (colour, lane);
    }

    voicePads.pianoFader.repaint();
}
}
