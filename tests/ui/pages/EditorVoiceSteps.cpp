/*
 * Carries out the script steps for the document's voices and writes the matching report lines.
 * Both report and the 'voice-mark' step gather their lines through describe, so a marked line
 * differs from a live one only by its tag. Marks pile up in marked and follow the live lines in
 * the report.
 */
#include "pages/EditorVoiceSteps.h"

#include "pages/VoiceTilesReport.h"
#include "sound/SoundTabView.h"

namespace plaxels::ui
{
EditorVoiceSteps::EditorVoiceSteps (KorvaneAudioProcessor& p) : processor (p) {}

bool EditorVoiceSteps::perform (KorvaneAudioProcessorEditor& editor, const juce::String& verb, const juce::String& argument)
{
    if (verb == "wait-piano")
    {
        processor.joinPianoLoader();
        editor.repaint();
        return true;
    }

    if (verb == "dry")
    {
        // As the SPACE pad's MIX dot at the bottom would.
        auto space = processor.getModel().getSpace();
        // auto makes this a copy, so the new mix reaches the model only through setSpace, which
        // must come before the push.
        space.mix = 0.0f;
        processor.getModel().setSpace (space);
        processor.pushSynthParameters();
        return true;
    }

    // Without a tag the step falls through and is refused as unknown.
    if (verb == "voice-mark" && argument.isNotEmpty())
    {
        juce::StringArray now;
        describe (editor, now);

        // Tag 'a' turns a line starting 'voice0' into 'a:voice0'. Using a tag again adds lines
        // beside the older ones.
        for (const auto& line : now)
            marked.add (argument + ":" + line);

        return true;
    }

    return false;
}

void EditorVoiceSteps::report (KorvaneAudioProcessorEditor& editor, juce::StringArray& lines) const
{
    describe (editor, lines);
    lines.addArray (marked);
}

void EditorVoiceSteps::describe (KorvaneAudioProcessorEditor& editor, juce::StringArray& lines) const
{
    auto& model = processor.getModel();

    for (int colour = 0; colour < Korvane::PatternModel::numColours; ++colour)
        reportVoice ("voice" + juce::String (colour), model.getColourConfig (colour).voice, lines);

    reportVoice ("voice4", model.getChordVoice(), lines);
    reportVoice ("voice5", model.getSharedVoice(), lines);

    auto& content = editor.getContent();
    auto* tab = content.findChildWithID ("soundTab");
    auto* skyline = tab != nullptr ? dynamic_cast<Korvane::SkylineTile*> (tab->findChildWithID ("skyline")) : nullptr;
    auto* life = tab != nullptr ? dynamic_cast<Korvane::LifeTile*> (tab->findChildWithID ("life")) : nullptr;

    // Unless both tiles are found, their lines are left out and the voice lines stand alone.
    if (skyline != nullptr && life != nullptr)
        reportVoiceTiles (content, *skyline, *life, lines);
}
}
