/*
 * Moves the preset slot and drawer on by calling their timer callbacks directly instead of waiting
 * for real time, and prints their state. Both views must exist: otherwise perform refuses every
 * verb and describe adds nothing. A 'mark' stores a labelled copy of the current lines, and report
 * appends all such copies after the state at the end, so one report can show several moments of a
 * script.
 */
#include "pages/EditorPresetSteps.h"

#include "panels/PresetDrawer.h"
#include "panels/PresetSlot.h"
#include "visuals/OpenGLBackgroundComponent.h"

#include <cmath>

namespace plaxels::ui
{
namespace
{
// Looks only at direct children of the editor's content and gives null when the ID is missing or
// belongs to another type.
template <typename Type>
Type* viewOf (KorvaneAudioProcessorEditor& editor, const char* componentId)
{
    return dynamic_cast<Type*> (editor.getContent().findChildWithID (componentId));
}

// Any kind other than the two named ones reads as "preset".
const char* kindName (int kind)
{
    return kind == core::ui::PresetDrawer::folderRow ? "folder" : kind == core::ui::PresetDrawer::pendingRow ? "pending" : "preset";
}
}

EditorPresetSteps::EditorPresetSteps (KorvaneAudioProcessor& p) : processor (p) {}

bool EditorPresetSteps::perform (KorvaneAudioProcessorEditor& editor, const juce::String& verb, const juce::String& argument)
{
    auto* slot = viewOf<core::ui::PresetSlot> (editor, "presetSlot");
    auto* drawer = viewOf<core::ui::PresetDrawer> (editor, "presetDrawer");

    if (slot == nullptr || drawer == nullptr)
        return false;

    if (verb == "drawer-settle")
    {
        // Runs the animation to its end at once; the drawer signals that end by stopping its own
        // timer. The limit of 1000 keeps a timer that never stops from hanging the script.
        for (int i = 0; i < 1000 && drawer->isTimerRunning(); ++i)
            drawer->timerCallback();

        return true;
    }

    if (verb == "slot-ticks")
    {
        // With the real timer stopped, exactly the requested number of ticks reaches the slot
        // during and after this step, unless the slot starts it again itself.
        slot->stopTimer();

        for (int i = 0; i < argument.getIntValue(); ++i)
            slot->timerCallback();

        return true;
    }

    if (verb == "song-load")
    {
        auto& song = processor.getSongEngine();

        // Calling an empty std::function would throw, so a song engine with no listener makes the
        // step fail instead.
        if (! song.landingCallback)
            return false;

        song.landingCallback (argument, std::nan (""));
        return true;
    }

    // Without a label the verb is not accepted, as the stored lines could not be told from the
    // final ones.
    if (verb == "mark" && argument.isNotEmpty())
    {
        juce::StringArray lines;
        describe (editor, lines);

        // The background's own report line gives only the state at the end.
        if (auto* gl = viewOf<Korvane::OpenGLBackgroundComponent> (editor, "glBackground"))
            lines.add ("glSuspended " + juce::String ((int) gl->isSuspended()));

        // With the label "before", a line "drawerSearch pad" is kept as "before:drawerSearch pad".
        for (const auto& line : lines)
            marked.add (argument + ":" + line);

        return true;
    }

    return false;
}

void EditorPresetSteps::report (KorvaneAudioProcessorEditor& editor, juce::StringArray& lines) const
{
    describe (editor, lines);
    lines.addArray (marked);
}

void EditorPresetSteps::describe (KorvaneAudioProcessorEditor& editor, juce::StringArray& lines) const
{
    auto* slot = viewOf<core::ui::PresetSlot> (editor, "presetSlot");
    auto* drawer = viewOf<core::ui::PresetDrawer> (editor, "presetDrawer");

    if (slot == nullptr || drawer == nullptr)
        return;

    lines.add ("presetSlot " + slot->numberText() + " " + slot->nameText());
    lines.add ("drawer " + juce::StringArray { juce::String (drawer->getOpenTarget()), juce::String (drawer->getOpenAmount()),
                                               juce::String ((int) drawer->isPinned()), juce::String (drawer->getScroll()),
                                               juce::String (drawer->getMaxScroll()), juce::String (drawer->getEditMode()),
                                               juce::String (drawer->getDeleteRow()) }.joinIntoString (" "));
    lines.add ("drawerError " + drawer->getErrorText());
    auto& name = drawer->getNameEditor();
    lines.add ("drawerName " + juce::String (name.isVisible() ? "visible " : "hidden ") + name.getText());
    lines.add ("drawerSearch " + drawer->getSearchEditor().getText());

    const auto& rows = drawer->getRows();

    // The label comes last because it may contain spaces; the fields before it are single words.
    for (size_t i = 0; i < rows.size(); ++i)
        lines.add ("drawerRow " + juce::String ((int) i) + " " + kindName (rows[i].kind) + " " + juce::String ((int) rows[i].inside)
                   + " " + juce::String ((int) rows[i].open) + " " + rows[i].label);
}
}
