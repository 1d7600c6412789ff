/*
 * Turns short text values into changes of the pattern document or its settings, so that a UI test
 * can start from a known state. Voices and colour configurations are fetched as copies, edited and
 * handed back through the model's setters, whereas applyHold and applyChord edit the object they
 * are given. Numbers are read leniently: text that is no number counts as 0.
 */
#include "editor/UiTestSwitches.h"

#include "platform/EnvironmentSwitch.h"
#include "processor/document/PatternModel.h"

namespace Korvane::UiTestSwitches
{
void applyPlayMode (const juce::String& value, PatternModel& model)
{
    if (value == "prb")
    {
        model.setPlayMode ((int) PlayMode::Probability);
    }
    else if (value == "per")
    {
        model.setPlayModesPerColour (true);

        // The colour's index doubles as the number of its play mode, so the order of the modes
        // matters here.
        for (int colour = 0; colour < PatternModel::numColours; ++colour)
            model.setColourPlayMode (colour, colour);
    }
}

bool silentPulseFrozen()
{
    // The static is initialised on the first call, so later changes to the variable have no effect
    // in this process.
    static const bool frozen = core::environmentValue ("HX_UITEST_FREEZE").isNotEmpty();
    return frozen;
}

void applyHold (const juce::String& value, VoiceParams& voice)
{
    const auto parts = juce::StringArray::fromTokens (value, ",", {});
    voice.sky.hold = value.upToFirstOccurrenceOf (",", false, false).getFloatValue();
    // For "0.5,2,0.3" the rest is "2,0.3", of which getFloatValue reads the leading 2; touch then
    // takes 0.3 from the third part.
    voice.sky.linger = value.contains (",") ? value.fromFirstOccurrenceOf (",", false, false).getFloatValue() : 0.0f;

    if (parts.size() >= 3)
        voice.sky.touch = parts[2].getFloatValue();

    sanitiseVoiceParameters (voice.sky);
}

void applyHoldToVoices (const juce::String& value, PatternModel& model)
{
    // Needed because applyHold would turn an empty value into hold 0 and linger 0.
    if (value.isEmpty())
        return;

    const auto held = [&value] (VoiceParams voice)
    {
        applyHold (value, voice);
        return voice;
    };

    for (int colour = 0; colour < PatternModel::numColours; ++colour)
        model.setColourVoice (colour, held (model.getColourConfig (colour).voice));

    model.setSharedVoice (held (model.getSharedVoice()));
    model.setChordVoice (held (model.getChordVoice()));
}

bool applySource (const juce::String& value, PatternModel& model)
{
    if (value.isEmpty())
        return false;

    // The match is exact, so "Piano" selects the synth.
    const bool piano = value == "piano";
    const auto source = piano ? PatternModel::pianoSource : PatternModel::synthSource;

    for (int colour = 0; colour < PatternModel::numColours; ++colour)
    {
        auto config = model.getColourConfig (colour);
        config.voiceSource = source;

        // Only the piano resets the life settings; with the synth each voice keeps its own.
        if (piano)
            config.voice.sky.resetLife();

        model.setColourConfig (colour, config);
    }

    model.setSharedVoiceMode (source);

    if (piano)
    {
        auto shared = model.getSharedVoice();
        shared.sky.resetLife();
        model.setSharedVoice (shared);
    }

    model.markDirty (PatternModel::soundChanged);
    return true;
}

void applyChord (const juce::String& value, core::ChordSettings& settings)
{
    if (value.isEmpty())
        return;

    const auto parts = juce::StringArray::fromTokens (value, ",", {});
    settings.triggerMode = 1;
    settings.follow = juce::jlimit (0.0f, 1.0f, parts[0].getFloatValue());
    // "0.5" alone gives window 2, and so does an empty second part, which reads as 0 and is
    // clamped up.
    settings.melodyWindow = juce::jlimit (2, 16, parts.size() >= 2 ? parts[1].getIntValue() : 2);

    // A blank third part keeps the present shape. Clamping comes before the narrowing cast, so 256
    // becomes 7 rather than wrapping to 0.
    if (parts.size() >= 3 && parts[2].trim().isNotEmpty())
        settings.shape = (std::uint8_t) juce::jlimit (0, 7, parts[2].getIntValue());
}
}
