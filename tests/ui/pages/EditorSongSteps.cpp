/*
 * Drives the song tab for scripted UI tests and reads its state back as text. Each verb becomes a
 * direct call on the pane, the preset manager, the song engine or the model, and the state
 * afterwards is collected line by line from the same objects. Lines kept under a tag are stored at
 * once, while a report puts the present lines first and the stored ones after them, so that a
 * script can compare moments. Without a song tab the steps are declined and no present lines are
 * added.
 */
#include "pages/EditorSongSteps.h"

#include "panels/SongTabView.h"

namespace plaxels::ui
{
namespace
{
Korvane::SongTabView* songTabOf (KorvaneAudioProcessorEditor& editor)
{
    return dynamic_cast<Korvane::SongTabView*> (editor.getContent().findChildWithID ("songTab"));
}
}

EditorSongSteps::EditorSongSteps (KorvaneAudioProcessor& p) : processor (p) {}

bool EditorSongSteps::perform (KorvaneAudioProcessorEditor& editor, const juce::String& verb, const juce::String& argument)
{
    auto* tab = songTabOf (editor);

    if (tab == nullptr)
        return false;

    auto& pane = tab->getPane();
    auto& presets = processor.getPresetManager();

    if (verb == "song-ticks")
    {
        // Comes before the loop so that the timer's own ticks do not mix with the counted ones. An
        // argument that is not a number reads as 0 and runs none.
        pane.stopTimer();

        for (int i = 0; i < argument.getIntValue(); ++i)
            pane.timerCallback();

        return true;
    }

    if (verb == "song-clock")
    {
        clockMs = argument.getDoubleValue();
        // The pane keeps a function that reads clockMs through this object, so this object has to
        // live as long as the pane may ask for the time.
        pane.clock = [this] { return clockMs; };
        return true;
    }

    if (verb == "song-clear")
    {
        processor.getSongEngine().clear();
        return true;
    }

    if (verb == "save-preset")
    {
        presets.saveCurrentAs (argument, {});
        return true;
    }

    if (verb == "delete-preset")
    {
        presets.deletePreset (argument);
        return true;
    }

    if (verb == "lane-colour")
    {
        const auto fields = juce::StringArray::fromTokens (argument, " ", "");
        auto& model = processor.getModel();
        // Works on a copy and stores it whole, so the lane's other settings keep their values.
        auto lane = model.getColourConfig (fields[0].getIntValue());
        lane.colour = (std::uint32_t) fields[1].getHexValue64();
        model.setColourConfig (fields[0].getIntValue(), lane);
        return true;
    }

    return false;
}

void EditorSongSteps::mark (KorvaneAudioProcessorEditor& editor, const juce::String& tag)
{
    juce::StringArray lines;
    describe (editor, lines);

    // With the tag 'a', the line 'songBuilds 2' is kept as 'a:songBuilds 2'.
    for (const auto& line : lines)
        marked.add (tag + ":" + line);
}

void EditorSongSteps::report (KorvaneAudioProcessorEditor& editor, juce::StringArray& lines) const
{
    describe (editor, lines);
    lines.addArray (marked);
}

void EditorSongSteps::describe (KorvaneAudioProcessorEditor& editor, juce::StringArray& lines) const
{
    auto* tab = songTabOf (editor);

    if (tab == nullptr)
        return;

    const auto& pane = tab->getPane();
    auto& song = processor.getSongEngine();
    const auto readouts = pane.readouts();
    lines.add ("songHeader " + juce::StringArray { pane.playButtonText(), readouts.now, readouts.step, readouts.bar }.joinIntoString ("|"));
    lines.add ("songCounts " + pane.presetCountText() + "|" + pane.stepCountText());
    lines.add ("songPlaying " + juce::String ((int) song.playing.load()) + " " + juce::String ((int) song.awaitingFirstBar.load()));
    lines.add ("songScroll " + juce::String (pane.getPresetScroll()) + " " + juce::String (pane.getStepScroll()));
    lines.add ("songBuilds " + juce::String (tab->getPreviewBuilds()));

    const auto& names = pane.getPresetNames();

    for (int i = 0; i < names.size(); ++i)
    {
        const auto* preview = tab->findPreview (names[i]);
        // A cached thumbnail with nothing in it gives 0, which -1 keeps apart from a missing one.
        lines.add ("songPreset " + juce::String (i) + " " + names[i] + " " + juce::String (preview == nullptr ? -1 : (int) preview->size()));
    }

    juce::StringArray steps;
    {
        // Held across the size test and the reads, so that both kinds of line describe the same
        // list of steps. Steps A with 4 bars and B with 8 end up as 'songSteps A:4,B:8'.
        const juce::ScopedLock held (song.stepsLock);

        for (size_t i = 0; i < song.steps.size(); ++i)
        {
            steps.add (song.steps[i].preset + ":" + juce::String (song.steps[i].bars));
            lines.add ("songStepCell " + juce::String ((int) i) + " " + pane.stepCellName (song.steps[i]));
        }
    }
    lines.add ("songSteps " + steps.joinIntoString (","));

    auto* window = pane.getTopLevelComponent();

    for (const auto& box : pane.getHitBoxes())
    {
        const auto r = window->getLocalArea (&pane, box.bounds);
        lines.add ("songBox " + juce::String (box.kind) + " " + juce::String (box.index) + " " + juce::String (r.getX()) + " "
                   + juce::String (r.getY()) + " " + juce::String (r.getWidth()) + " " + juce::String (r.getHeight()));
    }
}
}
