/*
 * Connects the song engine and the preset library to a pane with a header, a preset grid and a
 * step grid. Clicks arrive as hit boxes in performSongAction, which edits or runs the song, and
 * hooks given by the owner take precedence over the engine for starting, stopping and naming. The
 * timer polls engine and manager, refreshes the cached preset names and repaints when something
 * shown may have changed. The step list is shared under song.stepsLock, so it is copied, counted
 * or edited with that lock held.
 */
#include "panels/SongPane.h"

#include "platform/NativeWindow.h"
#include "processor/PresetManager.h"
#include "processor/SongEngine.h"

namespace core::ui
{
namespace
{
// Each grid keeps half the gap between them when it takes half the pane.
constexpr int margin = 12, top = 8, headerHeight = 44, headerGap = 8, columnGap = 10, halfGap = 5;
constexpr int narrowWidth = 620, presetColumnMin = 260, presetColumnMax = 700;
}

SongPane::SongPane (SongEngine& songEngine, PresetManager& presetManager, Hooks paneHooks)
    : song (songEngine), manager (presetManager), hooks (std::move (paneHooks))
{
    // JUCE skips painting whatever lies behind an opaque component, so the pane has to fill its
    // whole bounds itself.
    setOpaque (true);
}

SongPane::~SongPane()
{
    stopTimer();
}

SongPane::Columns SongPane::layoutColumns (int width, int height)
{
    const auto w = juce::jmax (width - 2 * margin, 0), h = juce::jmax (height - 2 * top, 0);
    Columns columns;
    columns.header = { margin, top, w, juce::jmin (h, headerHeight) };

    auto rest = h - columns.header.getHeight();
    const auto gap = juce::jmin (rest, headerGap);
    rest -= gap;
    const auto y = top + columns.header.getHeight() + gap;

    // Stacks the grids when the pane is narrow and taller than wide. With w 400 and rest 588, each
    // grid gets 289 with a gap of 10 between them.
    if (w < narrowWidth && rest > w)
    {
        const auto p = juce::jmax (0, juce::jmin (rest, rest / 2 - halfGap));
        const auto g = juce::jmin (rest - p, columnGap);
        columns.presets = { margin, y, w, p };
        columns.steps = { margin, y + p + g, w, rest - p - g };
        return columns;
    }

    const auto half = w / 2;
    auto p = juce::jmin (half, presetColumnMin);

    // With w 876, half is 438 and both columns come out 433 wide with 10 between them. When half
    // less its share of the gap falls below the minimum, the presets keep the smaller of half and
    // 260, so at w 400 they get 200 and the steps 190.
    if (half - halfGap >= p)
        p = juce::jmin (half - halfGap, presetColumnMax);

    p = juce::jmin (p, w);
    const auto g = juce::jmin (w - p, columnGap);
    columns.presets = { margin, y, p, rest };
    columns.steps = { margin + p + g, y, w - p - g, rest };
    return columns;
}

//==============================================================================
juce::String SongPane::currentPresetName() const
{
    // A hook's answer is final: an empty name from it does not fall back to the manager.
    if (hooks.currentPresetName)
        return hooks.currentPresetName();

    return manager.entryAt (manager.currentIndex).name;
}

void SongPane::refreshPresetNames()
{
    std::vector<juce::String> collected;
    manager.root.collectNames (collected);

    // One name per entry of the library, so that a tree and a list out of step never index past
    // either.
    juce::StringArray names;

    for (size_t i = 0; i < manager.presets.size(); ++i)
        names.add (i < collected.size() ? collected[i] : juce::String());

    // Reset even when nothing changed, so a refresh from any caller restarts the wait for the
    // periodic one.
    tickCounter = 0;

    if (names == presetNames)
        return;

    presetNames = std::move (names);
    repaint();
}

std::vector<SongStep> SongPane::copySteps() const
{
    // Callers work on the copy, so the lock is not held while they format or add up.
    const juce::ScopedLock held (song.stepsLock);
    return song.steps;
}

bool SongPane::isStepMissing (const SongStep& step) const
{
    if (hooks.stepPresetExists)
        return ! hooks.stepPresetExists (step);

    return manager.indexOfName (step.preset) < 0;
}

juce::String SongPane::stepCellName (const SongStep& step) const
{
    return isStepMissing (step) ? juce::String ("(MISSING)") : step.preset;
}

void SongPane::performSongAction (const HitBox& box, bool longPress)
{
    switch (box.kind)
    {
        case playKind:
            if (song.playing && hooks.onStop)
                hooks.onStop();
            else if (song.playing)
                song.stop();
            else if (hooks.onStart)
                hooks.onStart();
            else
                song.start();
            break;

        case clearKind:
            if (song.playing && hooks.onStop)
                hooks.onStop();

            song.clear();
            break;

        case presetKind:
            if (box.index >= 0 && box.index < presetNames.size())
            {
                // Copied, because the hook below could lead to a refresh that replaces
                // presetNames.
                const auto name = presetNames[box.index];
                song.addPresetStep (name);

                if (hooks.onPresetAdded)
                    hooks.onPresetAdded (name);
            }
            break;

        case stepKind:
        {
            // Carries the result out of the locked block, so that song.stop() runs after stepsLock
            // is released.
            bool nowEmpty = false;

            {
                const juce::ScopedLock held (song.stepsLock);
                auto& steps = song.steps;

                // The box may describe an earlier list, so its index is tested again under the
                // lock.
                if (box.index < 0 || box.index >= (int) steps.size())
                    return;

                if (longPress)
                {
                    steps.erase (steps.begin() + box.index);
                    nowEmpty = steps.empty();
                }
                else
                {
                    auto& bars = steps[(size_t) box.index].bars;
                    // A tap adds one bar and wraps from maxBars back to minBars.
                    bars = bars < SongStep::maxBars ? bars + 1 : SongStep::minBars;
                }

                // Published under the same lock as the edit, so no other edit made under it can
                // come between them.
                song.publishStepBars();
            }

            // Nothing is left to play; the owner's stop is the button's.
            if (nowEmpty)
                song.stop();

            break;
        }

        default:
            break;
    }
}

//==============================================================================
SongPane::Readouts SongPane::readouts() const
{
    Readouts r;
    const auto current = currentPresetName();
    r.now = current.isEmpty() ? juce::String ("-") : current.toUpperCase();

    // With A playing and B pending this reads "A > B".
    if (const auto pending = hooks.pendingPresetName ? hooks.pendingPresetName() : juce::String(); pending.isNotEmpty())
        r.now << " > " << pending.toUpperCase();

    r.step = r.bar = "-";
    const auto status = hooks.statusText ? hooks.statusText() : juce::String();

    // The owner's status text wins over the engine's state, and the wait for the first bar wins
    // over the step count. When none applies, or the song is empty, both readouts stay "-".
    if (status.isNotEmpty())
    {
        r.step = status;
    }
    else if (song.playing && song.awaitingFirstBar.load())
    {
        r.step = "NEXT BAR";
    }
    else if (song.playing)
    {
        const auto steps = copySteps();
        const auto n = (int) steps.size();

        if (n > 0)
        {
            const auto i = song.currentStepClamped();
            // The list was copied before the step was read and may have changed between, so the
            // index is capped to the copy.
            const auto bars = steps[(size_t) juce::jmin (i, n - 1)].bars;
            // Counts from 0 and is capped to the step's length: in a step of 8 bars, 2 shows "3 /
            // 8" and 9 shows "8 / 8".
            const auto bar = juce::jmin (song.displayBars.load (std::memory_order_relaxed), bars - 1);
            r.step = juce::String (i + 1) + " / " + juce::String (n);
            r.bar = juce::String (bar + 1) + " / " + juce::String (bars);
        }
    }

    return r;
}

juce::String SongPane::playButtonText() const
{
    return song.playing ? "STOP SONG" : "PLAY SONG";
}

juce::String SongPane::presetCountText() const
{
    const auto n = presetNames.size();
    return juce::String (n) + (n == 1 ? " PRESET" : " PRESETS");
}

juce::String SongPane::stepCountText() const
{
    const auto steps = copySteps();
    int total = 0;

    for (const auto& step : steps)
        total += step.bars;

    const auto n = (int) steps.size();
    // Steps of 4 and 8 bars give "2 STEPS  12 BARS".
    return juce::String (n) + (n == 1 ? " STEP  " : " STEPS  ") + juce::String (total) + (total == 1 ? " BAR" : " BARS");
}

//==============================================================================
void SongPane::visibilityChanged()
{
    if (isVisible())
    {
        refreshPresetNames();
        startTimer (tickMs);
    }
    else
    {
        stopTimer();
    }
}

void SongPane::timerCallback()
{
    // visibilityChanged follows the pane's own flag, so a hidden parent or window leaves the timer
    // running and is caught here. Clearing active makes the first tick after the return refresh
    // the names.
    if (! isShowing() || isNativeWindowHidden (*this))
    {
        active = false;
        return;
    }

    if (! active)
        refreshPresetNames();

    active = true;

    if (++tickCounter >= ticksPerNameRefresh)
        refreshPresetNames();

    if (pressed && pressedBox.kind == stepKind && clock() - pressTime > holdToRemoveMs)
    {
        // Cleared before the removal: the next step moves into the same index, and the next tick
        // would otherwise remove it too.
        pressed = false;
        performSongAction (pressedBox, true);
        repaint();
        return;
    }

    const bool playing = song.playing;
    const auto step = song.currentStepClamped();
    const auto bar = song.displayBars.load (std::memory_order_relaxed);
    const auto name = currentPresetName();
    const auto revision = manager.revision;
    int stepCount;

    {
        const juce::ScopedLock held (song.stepsLock);
        stepCount = (int) song.steps.size();
    }

    // lastPlaying adds one more repaint after the song stops, so the readouts do not keep their
    // last playing state. A pending preset or a status text repaints on every tick.
    const auto animating = playing || lastPlaying
                        || (hooks.pendingPresetName && hooks.pendingPresetName().isNotEmpty())
                        || (hooks.statusText && hooks.statusText().isNotEmpty());

    if (! animating && step == lastStep && bar == lastBar && stepCount == lastStepCount && name == lastPresetName
        && revision == lastRevision)
        return;

    lastPlaying = playing;
    lastStep = step;
    lastBar = bar;
    lastStepCount = stepCount;
    lastPresetName = name;
    lastRevision = revision;
    repaint();
}
}
