/*
 * Connects the voice pads to the model and the processor. buildVoicePads installs callbacks that
 * ask for the current slot at each call; an edit of the synth voice then replaces part of that
 * slot's voice in the model, pushes the synth parameters and refreshes the pads. A slot is the
 * chord slot, the shared slot or a colour lane, which decides the model call. Sky and synth fader
 * edits also record a loop point, life and piano fader edits do not.
 */
#include "sound/SoundTabView.h"

#include "processor/KorvaneAudioProcessor.h"

namespace Korvane
{
void SoundTabView::buildVoicePads (VoicePads& pads, std::function<Slot()> currentSlot)
{
    // The spelled-out return type keeps this a reference; a deduced one would copy the sky
    // parameters on each read.
    const auto source = [this, currentSlot]() -> const SkyParameters& { return voiceOfCurrentSlot (currentSlot()); };
    pads.skyline.source = source;
    pads.skyline.onChange = [this, currentSlot] (const SkyParameters& sky) { onSkyEdited (currentSlot(), sky); };
    pads.skyline.live = [this, currentSlot] { return skyLive (currentSlot()); };
    pads.skyline.onPianoSwitch = [this, currentSlot] (bool on) { setPianoMode (currentSlot(), on); };
    pads.skyline.pianoHarmonics = [this] (int key, SkyParameters& voice) { return pianoHarmonics (key, voice); };
    pads.skyline.onLoopButton = [this, currentSlot] { onSkyLoopButton (currentSlot()); };
    pads.skyline.onPress = [this, currentSlot] (bool down) { skyPressed (currentSlot(), down); };
    pads.skyline.paintLoop = [this, currentSlot] (juce::Graphics& g, juce::Rectangle<float> area, std::function<juce::Point<float> (float, float)> map)
    {
        paintPadLoop (g, area, GestureLoopStore::filterLane (currentSlot()), map);
    };
    pads.life.source = source;
    pads.life.onChange = [this, currentSlot] (const SkyParameters& sky) { applyVoiceEdit (currentSlot(), sky); };
    pads.life.lives = [this, currentSlot] { return skyLives (currentSlot()); };
    pads.synthFader.meter = [this, currentSlot] { return envelopeMeter (currentSlot()); };
    pads.synthFader.onChange = [this, currentSlot] (float level, float send) { setVoiceLevelSend (currentSlot(), level, send); };
    pads.synthFader.onLoopButton = [this, currentSlot] { onFaderLoopButton (currentSlot()); };
    pads.synthFader.onSendPress = [this, currentSlot] (bool down) { faderPressed (currentSlot(), down); };
    pads.synthFader.loopRange = [this, currentSlot] (float& low, float& high) { return faderLoopValues (currentSlot(), low, high); };
    pads.pianoFader.meter = [this, currentSlot] { return pianoMeterOfSlot (currentSlot()); };
    pads.pianoFader.onChange = [this, currentSlot] (float level, float send) { setPianoLevelSend (currentSlot(), level, send); };

    for (auto [tile, id] : { std::pair<juce::Component*, const char*> (&pads.skyline, "skyline"), { &pads.life, "life" },
                             { &pads.synthFader, "synthFader" }, { &pads.pianoFader, "pianoFader" } })
    {
        nameChild (*tile, id);
        // Leaves the visibility flag alone, and a JUCE component starts hidden, so a tile appears
        // only once something makes it visible.
        addChildComponent (tile);
    }
}

const SkyParameters& SoundTabView::voiceOfCurrentSlot (int slot) const
{
    return voiceOfSlot (slot).sky;
}

void SoundTabView::storeVoiceOfSlot (int slot, const VoiceParams& voice)
{
    // The two special slots are tested before the clamp, which would otherwise turn them into a
    // colour lane. Any other index out of range lands on the first or last lane.
    if (slot == chordSlot)
        model.setChordVoice (voice);
    else if (slot == sharedSlot)
        model.setSharedVoice (voice);
    else
        model.setColourVoice (juce::jlimit (0, numColourLanes - 1, slot), voice);
}

void SoundTabView::applyVoiceEdit (int slot, const SkyParameters& sky)
{
    // A copy of the whole voice, so level, send and the other fields survive when only sky is
    // replaced.
    auto voice = voiceOfSlot (slot);
    voice.sky = sky;
    storeVoiceOfSlot (slot, voice);
    // This call is given no voice, so the model has to hold the new one before it.
    processor.pushSynthParameters();
    voicePads.skyline.syncShapeButtons();
    voicePads.life.refresh();
    voicePads.synthFader.repaint();
}

bool SoundTabView::pianoHarmonics (int key, SkyParameters& voice)
{
    const auto* bank = processor.getPianoBank();

    // Without a bank the caller's voice stays untouched and false tells it so.
    if (bank == nullptr)
        return false;

    pianoHarmonicsForKey (pianoHarmonicsCache, *bank, key).copyInto (voice);
    return true;
}

void SoundTabView::setVoiceLevelSend (int slot, float level, float send)
{
    storeVoiceLevelSend (slot, level, send);
    recordLoopPoint (GestureLoopStore::faderLane (slot), 0, level, send);
}

// Stores the pair without recording a loop point. setPianoMode uses this directly, so its handover
// does not enter the fader's gesture loop as a user's move would.
void SoundTabView::storeVoiceLevelSend (int slot, float level, float send)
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
        const auto colour = juce::jlimit (0, numColourLanes - 1, slot);
        auto lane = model.getColourConfig (colour);
        lane.pianoLevel = level;
        lane.pianoSend = send;
        model.setColourConfig (colour, lane);
    }

    voicePads.pianoFader.repaint();
}

// Hands the level and send over to the side being switched to. With the synth at 0.8 and 0.2,
// switching on gives the piano 0.8 and 0.2; if its level is then raised to 0.9, switching off
// gives the synth 0.9 and 0.2.
void SoundTabView::setPianoMode (int slot, bool on)
{
    if (on)
    {
        const auto& voice = voiceOfSlot (slot);
        setPianoLevelSend (slot, voice.level, voice.send);
    }
    else
    {
        const auto [level, send] = pianoPairOfSlot (slot);
        storeVoiceLevelSend (slot, level, send);
    }

    const auto source = on ? ColourConfig::pianoSource : ColourConfig::synthSource;

    if (slot == chordSlot)
    {
        model.setChordVoiceMode (source);
    }
    else if (slot == sharedSlot)
    {
        model.setSharedVoiceMode (source);
    }
    else
    {
        const auto colour = juce::jlimit (0, numColourLanes - 1, slot);
        // Read only now because setPianoLevelSend may just have changed this lane's config. A copy
        // taken before it would write the old piano levels back.
        auto lane = model.getColourConfig (colour);
        lane.voiceSource = source;
        model.setColourConfig (colour, lane);
    }

    processor.pushSynthParameters();
    refreshFromModel();
}
}
