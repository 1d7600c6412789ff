#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace core
{
class PresetManager;
class SongEngine;
struct SongStep;
}

namespace core::ui
{
/** The editor of song mode: a header with PLAY SONG / STOP SONG, CLEAR and the NOW, STEP and BAR
    readouts, a grid of every preset of the library in folder-tree order and a grid of the song's
    steps.

    A tap on a preset adds it to the song (on the last step's own preset that step grows by a
    bar), a tap on a step gives it a bar more (16 wraps to 1), holding a step past 650 ms removes
    it; a drag past 9 px or the wheel scrolls a grid. Taps use the boxes of the last paint, and a
    box that no longer names a preset or a step when it is carried out does nothing.

    The pane keeps only caches and gesture state: the song is the engine's, the presets the
    manager's. A host may replace or save the steps on a thread of its own, so every read and edit
    of them holds the engine's stepsLock. Its 33 ms timer runs while the pane is visible and does
    nothing while it is not on a visible window. Message thread only. */
class SongPane : public juce::Component,
                 public juce::Timer
{
public:
    /** What the owner adds. Every member may be left empty; the pane's own behaviour then applies. */
    struct Hooks
    {
        /** Draws a preset's thumbnail in a cell (area, preset name, highlighted); empty: none. */
        std::function<void (juce::Graphics&, juce::Rectangle<float>, const juce::String&, bool)> paintPreview;
        /** Replaces starting the song; empty: SongEngine::start. */
        std::function<void()> onStart;
        /** Replaces STOP SONG's stop, and runs before CLEAR while the song plays; empty: SongEngine::stop. */
        std::function<void()> onStop;
        /** Told after a tapped preset went to the song engine; empty: nothing. */
        std::function<void (const juce::String&)> onPresetAdded;
        /** A non-empty text replaces the STEP readout and keeps the pane repainting. */
        std::function<juce::String()> statusText;
        /** The loaded preset's name; empty: the manager's current entry. */
        std::function<juce::String()> currentPresetName;
        /** A preset about to load: shown after NOW, its cell pulses; empty: none. */
        std::function<juce::String()> pendingPresetName;
        /** Whether a step's preset still exists; empty: the manager has a preset of its name. */
        std::function<bool (const SongStep&)> stepPresetExists;
        /** Shown in the preset grid while the library is empty. */
        juce::String emptyPresetsText;
        /** Shown in the step grid while the song is empty. */
        juce::String emptySongText;
    };

    enum HitKind
    {
        noKind = 0,
        playKind = 1,
        clearKind = 2,
        presetKind = 3,
        stepKind = 4
    };

    /** A tappable area of the last paint. */
    struct HitBox
    {
        /** In pane coordinates; a cell's is its visible part. */
        juce::Rectangle<int> bounds;
        int kind = noKind;
        /** The preset's place in the cached names, or the step's in the song; 0 for the buttons. */
        int index = 0;
    };

    /** The header and the two columns (each with its title row) of a pane of that size. */
    struct Columns
    {
        juce::Rectangle<int> header, presets, steps;
    };

    /** The three readouts as the header shows them. */
    struct Readouts
    {
        juce::String now, step, bar;
    };

    static constexpr int tickMs = 33;
    static constexpr int ticksPerNameRefresh = 15;
    static constexpr double holdToRemoveMs = 650.0;
    static constexpr int dragThresholdPx = 8;
    static constexpr float wheelUnitPx = 240.0f;

    /** The timer starts when the pane becomes visible. */
    SongPane (SongEngine& songEngine, PresetManager& presetManager, Hooks hooks);
    ~SongPane() override;

    /** Stacked (preset grid above) when narrower than 620 and taller than wide, otherwise side by
        side with a preset column of 260..700 px. */
    static Columns layoutColumns (int width, int height);

    /** The currentPresetName hook's answer, or the name of the manager's current entry. */
    juce::String currentPresetName() const;

    /** Recollects the names in folder-tree order, one per entry of the library (empty where the
        tree holds fewer); repaints when they changed. */
    void refreshPresetNames();

    /** Carries out a tap (or, for a step, a hold) on a box of the last paint. */
    void performSongAction (const HitBox& box, bool longPress);

    Readouts readouts() const;
    /** "STOP SONG" while the song plays, else "PLAY SONG". */
    juce::String playButtonText() const;
    /** "1 PRESET", "6 PRESETS". */
    juce::String presetCountText() const;
    /** Steps and their bars, as "2 STEPS  3 BARS". */
    juce::String stepCountText() const;
    /** The name a step's cell shows: "(MISSING)" when its preset is gone. */
    juce::String stepCellName (const SongStep& step) const;

    const std::vector<HitBox>& getHitBoxes() const noexcept { return hitBoxes; }
    const juce::StringArray& getPresetNames() const noexcept { return presetNames; }
    int getPresetScroll() const noexcept { return presetScroll; }
    int getStepScroll() const noexcept { return stepScroll; }

    /** Milliseconds for the hold; tests replace it to step time. */
    std::function<double()> clock { juce::Time::getMillisecondCounterHiRes };

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void visibilityChanged() override;

    /** One 33 ms tick; tests call it to step time. */
    void timerCallback() override;

private:
    /** A grid's body with its columns and cell size. */
    struct Grid
    {
        juce::Rectangle<int> body;
        int columns = 0, cellWidth = 0, cellHeight = 0;
    };

    /** As many columns of cells about cellPitch wide as fit (2 to maxColumns), each
        aspect × its width tall. */
    static Grid gridIn (juce::Rectangle<int> body, int cellPitch, int maxColumns, float aspect);

    std::vector<SongStep> copySteps() const;
    bool isStepMissing (const SongStep& step) const;

    void paintHeader (juce::Graphics&, juce::Rectangle<int> area);
    void paintButton (juce::Graphics&, juce::Rectangle<int> area, const juce::String& text, bool on, int kind);
    /** Draws the title row and returns the body below it. */
    juce::Rectangle<int> paintColumnHeader (juce::Graphics&, juce::Rectangle<int> column, const juce::String& title,
                                            const juce::String& count);
    void paintPresetColumn (juce::Graphics&, juce::Rectangle<int> column);
    void paintStepColumn (juce::Graphics&, juce::Rectangle<int> column);
    void paintEmptyText (juce::Graphics&, juce::Rectangle<int> body, const juce::String& text, int maxLines);
    void paintGrid (juce::Graphics&, const Grid& grid, int count, int& scroll,
                    const std::function<void (int, juce::Rectangle<int>)>& paintCell);
    void paintCellFrame (juce::Graphics&, juce::Rectangle<int> cell, bool highlighted, float intensity);
    void paintCellName (juce::Graphics&, juce::Rectangle<int> area, const juce::String& text, bool highlighted, bool dimmed);
    /** Records a cell's box when its centre shows in the body. */
    void addCellBox (juce::Rectangle<int> cell, juce::Rectangle<int> body, int kind, int index);

    SongEngine& song;
    PresetManager& manager;
    Hooks hooks;

    std::vector<HitBox> hitBoxes;
    HitBox pressedBox;
    bool pressed = false;
    double pressTime = 0.0;
    juce::Rectangle<int> presetColumn, stepColumn;
    int presetScroll = 0, stepScroll = 0;
    int dragColumn = 0, dragStartScroll = 0;
    bool dragging = false;

    juce::StringArray presetNames;
    int tickCounter = 0;
    bool active = false;
    int lastStep = -1, lastBar = -1, lastStepCount = -1, lastRevision = -1;
    bool lastPlaying = false;
    juce::String lastPresetName;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongPane)
};
}
