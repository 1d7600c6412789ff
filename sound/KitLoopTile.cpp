/*
 * Wires the tile's buttons, lays out its areas and watches the kit player for news. A button edit
 * copies the kit, changes the copy, hands it to sink and then calls refresh, which shows what
 * source now returns. While the tile is showing, a timer polls the player's hit counter and the
 * loop's state and asks for a repaint when something drawn has changed. The areas computed in
 * resized serve both the painting and the mouse handling.
 */
#include "sound/KitLoopTile.h"

#include "platform/NativeWindow.h"
#include "processor/document/ColourLanes.h"
#include "processor/KorvaneAudioProcessor.h"

namespace Korvane
{
namespace
{
// 0 stands for AUTO. The order must match the button texts in the constructor and the index chosen
// in refresh.
constexpr int sliceCounts[] = { 0, 8, 16, 32 };
constexpr int sliceRadioGroup = 2000;
}

KitLoopTile::KitLoopTile (KorvaneAudioProcessor& p, PatternModel& m, juce::LookAndFeel& pills) : processor (p), model (m)
{
    const char* const texts[] = { "AUTO", "8", "16", "32" };

    for (int i = 0; i < (int) sliceButtons.size(); ++i)
    {
        auto& button = sliceButtons[(size_t) i];
        button.setButtonText (texts[i]);
        button.setRadioGroupId (sliceRadioGroup, juce::dontSendNotification);
        button.setClickingTogglesState (true);
        button.onClick = [this, i] { onSliceButton (i); };
    }

    loadButton.setComponentID ("kitLoad");
    loadButton.onClick = [this] { onLoadButton(); };
    stretchButton.setClickingTogglesState (true);
    stretchButton.setTooltip ("Stretch the slices to the host tempo (duration-preserving)");
    stretchButton.onClick = [this] { onStretchToggle(); };

    for (auto* button : { &sliceButtons[0], &sliceButtons[1], &sliceButtons[2], &sliceButtons[3], &loadButton, &stretchButton })
    {
        button->setLookAndFeel (&pills);
        addAndMakeVisible (button);
    }
}

KitLoopTile::~KitLoopTile()
{
    stopTimer();

    // The buttons let go of the look and feel here, as its owner may destroy it before or after
    // the tile.
    for (auto* button : { &sliceButtons[0], &sliceButtons[1], &sliceButtons[2], &sliceButtons[3], &loadButton, &stretchButton })
        button->setLookAndFeel (nullptr);
}

const KitParameters& KitLoopTile::currentKit() const
{
    // Static, so the returned reference stays valid when there is no source.
    static const KitParameters defaultKit;
    return source ? source() : defaultKit;
}

const core::dsp::SlicedLoop* KitLoopTile::readyLoop() const
{
    const auto* loop = processor.getKitPlayer().getLoop (kitIndex);
    return loop != nullptr && loop->loaded ? loop : nullptr;
}

void KitLoopTile::refresh()
{
    const auto& kit = currentKit();
    // A count without a button of its own, such as 24, lights the 32 button.
    const auto lit = kit.slices <= 0 ? 0 : kit.slices == 8 ? 1 : kit.slices == 16 ? 2 : 3;

    for (int i = 0; i < (int) sliceButtons.size(); ++i)
        sliceButtons[(size_t) i].setToggleState (i == lit, juce::dontSendNotification);

    const auto hasTempo = kit.loopTempo > 0.0f;
    stretchButton.setButtonText (hasTempo ? "SYNC " + juce::String (juce::roundToInt (kit.loopTempo)) : juce::String ("SYNC"));
    stretchButton.setToggleState (kit.stretch, juce::dontSendNotification);
    stretchButton.setEnabled (hasTempo);
    stretchButton.setAlpha (hasTempo ? 1.0f : 0.4f);

    // The size may be unchanged, but the number of lanes decides how the height is shared out.
    resized();
    repaint();
}

void KitLoopTile::onSliceButton (int index)
{
    auto kit = currentKit();
    kit.slices = sliceCounts[index];

    if (sink)
        sink (kit);

    // The sink has stored the kit by now: the re-slice reads it from the document.
    processor.resliceKitLoop (kitIndex);
    refresh();
}

void KitLoopTile::onLoadButton()
{
    if (onLoad)
        onLoad();
}

void KitLoopTile::onStretchToggle()
{
    auto kit = currentKit();
    // The click has already flipped the button, so its state is the new value.
    kit.stretch = stretchButton.getToggleState();

    if (sink)
        sink (kit);

    refresh();
}

// The row fills from the right: LOAD, SYNC, 32, 16, 8, AUTO, then SENS in what is left. At width
// 420 AUTO starts at 103 and SENS gets 87 px; at width 400 only 67 px remain, below the 70 it
// needs, and its area is empty.
void KitLoopTile::resized()
{
    const auto w = getWidth(), h = getHeight();
    const auto c = juce::jmax (0, w - 18);
    const auto right = 9 + c;

    headerArea = { 9, 4, c, juce::jmin (juce::jmax (0, h - 8), 20) };

    const auto rowTop = 4 + headerArea.getHeight();
    const auto rowHeight = juce::jmin (juce::jmax (0, h - 4 - rowTop), 20);
    const auto loadWidth = juce::jlimit (36, 52, c / 6);
    const auto syncWidth = juce::jlimit (44, 72, c / 5);
    const auto countWidth = juce::jlimit (24, 40, (c - syncWidth - loadWidth - 27) / 4 - 4);

    auto x = right - loadWidth;
    loadButton.setBounds (x, rowTop, loadWidth, rowHeight);
    x -= 6 + syncWidth;
    stretchButton.setBounds (x, rowTop, syncWidth, rowHeight);

    for (int i = 3; i >= 1; --i)
    {
        x -= 3 + countWidth;
        sliceButtons[(size_t) i].setBounds (x, rowTop, countWidth, rowHeight);
    }

    x -= 3 + countWidth + 6;
    sliceButtons[0].setBounds (x, rowTop, countWidth + 6, rowHeight);

    const auto leftForSens = x - 9 - 7;
    const auto sensWidth = juce::jmin (110, leftForSens);
    sensArea = leftForSens >= 70 ? juce::Rectangle<int> (x - 7 - sensWidth, rowTop, sensWidth, rowHeight) : juce::Rectangle<int>();

    const auto top = rowTop + rowHeight + 4;
    auto bottom = h - 4;
    const auto statusHeight = juce::jmin (juce::jmax (0, bottom - top), 13);
    bottom -= statusHeight;
    statusArea = { 9, bottom, c, statusHeight };

    const auto rows = juce::jmax (1, (int) lanes.size());
    // Lane rows take their height before the waveform. With four lanes and a height of 160, 95 px
    // are free, the rows take 68 and the waveform keeps 23 after its gap.
    const auto fitting = juce::jlimit (0, rows, juce::jmax (0, bottom - top) / laneRowHeight);
    const auto lanesHeight = fitting * laneRowHeight;
    bottom -= lanesHeight;

    const auto labelWidth = juce::jmin (c, lanes.size() > 1 ? 48 : 44);
    const auto left = 9 + labelWidth;
    labelRight = left - 2;
    laneArea = { left, bottom, juce::jmax (0, right - left), lanesHeight };
    waveArea = { left, top, juce::jmax (0, right - left), juce::jmax (0, bottom - 4 - top) };
}

// Whether the tile is showing depends on its parents too, so both the visibility and the hierarchy
// callbacks come here.
void KitLoopTile::updateTimer()
{
    if (isShowing())
        startTimer (timerMs);
    else
        stopTimer();
}

void KitLoopTile::visibilityChanged()
{
    updateTimer();
}

void KitLoopTile::parentHierarchyChanged()
{
    updateTimer();
}

void KitLoopTile::timerCallback()
{
    if (core::isNativeWindowHidden (*this))
        return;

    const auto& player = processor.getKitPlayer();
    // Acquire keeps the reads of kit, slice and lane below from moving ahead of this one.
    const auto count = player.triggerCount.load (std::memory_order_acquire);

    if (count != lastHitCount)
    {
        // Stored for hits on other kits too, so they are looked at once. Of several hits between
        // two ticks the newest details count.
        lastHitCount = count;

        if (player.lastKit.load() == kitIndex)
        {
            hitSlice = player.lastSlice.load();
            hitColour = juce::Colour (model.getColourConfig (juce::jlimit (0, numColourLanes - 1, (int) player.lastLane.load())).colour);
            hitTime = clock();
        }
    }

    const auto* loop = readyLoop();
    const auto sliceCount = loop != nullptr ? (int) loop->slices.size() : -1;

    // The pointer is only compared, and the slice count catches a change under the same pointer.
    // The flash limit lies past flashMs: with ticks 33 ms apart the one at 330 ms still repaints,
    // and that paint shows no flash.
    if (loop != loopShown || sliceCount != sliceCountShown || processor.isKitLoading (kitIndex) != loadingShown
        || (hitSlice >= 0 && clock() - hitTime < flashRepaintMs))
        repaint();
}
}
