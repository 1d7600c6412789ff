/*
 * Turns the window size into a scale, places the views in content units and paints what lies
 * behind them. resized() sets uiScale and the content bounds, then layoutEditor() picks a set of
 * metrics, fills the top bar from both ends and places the body below it. The order counts: the
 * slot comes before the drawer that hangs from it, and glBackground before the layers that copy
 * its size. paint() applies the content's transform, so drawing and layout share one coordinate
 * system.
 */
#include "editor/KorvaneAudioProcessorEditor.h"

#include "canvas/GateFlashOverlay.h"
#include "canvas/PitchSequencerComponent.h"
#include "canvas/PlayModeButtons.h"
#include "canvas/RailView.h"
#include "canvas/SequencingPlaneComponent.h"
#include "editor/HudTheme.h"
#include "editor/KorvaneAudioProcessorEditorOverlays.h"
#include "panels/PresetDrawer.h"
#include "panels/PresetSlot.h"
#include "panels/SongTabView.h"
#include "sound/SoundTabView.h"
#include "tuning/ScaleStripView.h"
#include "visuals/BackgroundVisualizationComponent.h"
#include "visuals/OpenGLBackgroundComponent.h"

#include <cmath>

namespace
{
constexpr float virtualWidth = 1200.0f, virtualHeight = 700.0f;
constexpr int glReattachTicks = 6;

/** The sizes of one layout class, in content units. */
struct Metrics
{
    int barHeight, inset, itemHeight, gap, spacing, transportWidth, tempoWidth, tabWidth, roomyTabWidth,
        silentWidth, midiWidth, slotMaxWidth, playModeUnit, railWidth, railTopGap, logoRegionHeight, logoHeight,
        logoFallbackWidth;
};

// Values reach the fields of Metrics by position, so a field added or moved there changes all
// three rows. Only the compact row has a roomy tab width above its normal one, 92 against 54.
constexpr Metrics compactMetrics { 36, 4, 22, 2, 4, 32, 50, 54, 92, 48, 40, 120, 40, 220, 2, 38, 32, 28 };
constexpr Metrics narrowMetrics { 52, 8, 28, 4, 10, 44, 80, 92, 92, 64, 52, 170, 44, 280, 5, 100, 90, 72 };
constexpr Metrics wideMetrics { 52, 8, 28, 4, 14, 52, 96, 110, 110, 64, 52, 300, 52, 280, 5, 100, 90, 72 };

// Either side alone is enough. Above scale 1 the content is at least 1200 × 700, so this holds
// only for windows that are themselves under 600 high or 900 wide.
bool isCompact (int width, int height) noexcept
{
    return height < 600 || width < 900;
}

const Metrics& metricsFor (int width, int height) noexcept
{
    if (isCompact (width, height))
        return compactMetrics;

    return width < 1500 ? narrowMetrics : wideMetrics;
}

/** The top bar's free span: items are taken from its left or its right end and centred in what
    they took, so that they squeeze and overlap but never get a negative width. */
struct BarSpan
{
    int cursor, remaining, y, height;

    // With 20 units left, an item of 44 takes 20 and starts 12 before the cursor, at full width
    // and overlapping on both sides.
    juce::Rectangle<int> takeLeft (int width)
    {
        const auto taken = juce::jmin (remaining, width);
        const juce::Rectangle<int> item (cursor + (taken - width) / 2, y, width, height);
        cursor += taken;
        remaining -= taken;
        return item;
    }

    void gapLeft (int width)
    {
        const auto taken = juce::jmin (remaining, width);
        cursor += taken;
        remaining -= taken;
    }

    juce::Rectangle<int> takeRight (int width)
    {
        const auto taken = juce::jmin (remaining, width);
        const juce::Rectangle<int> item (cursor + remaining - taken + (taken - width) / 2, y, width, height);
        remaining -= taken;
        return item;
    }

    void gapRight (int width) { remaining -= juce::jmin (remaining, width); }
};
}

void KorvaneAudioProcessorEditor::resized()
{
    // relayoutAndRepaint() comes here with an unchanged size and must not start the countdown.
    // Each new size restarts it at 6 ticks, about 200 ms at 33 ms each.
    if (getWidth() != lastSize.getWidth() || getHeight() != lastSize.getHeight())
    {
        lastSize = { 0, 0, getWidth(), getHeight() };

        // An open drawer keeps the GPU surface detached as a popup does: it would cover it.
        if (activeTab == 0 && sequencerOverlay == nullptr && ! isPresetDrawerOpen() && glBackground != nullptr)
            glReattachCountdown = glReattachTicks;
    }

    // The tighter side sets the scale: 1600 × 900 gives 900 / 700, about 1.286, and a content of
    // 1245 × 700. Rounding up leaves no uncovered edge; the 0.001 keeps float error from turning
    // an exact 700 into 701.
    uiScale = juce::jmax (1.0f, juce::jmin ((float) getHeight() / virtualHeight, (float) getWidth() / virtualWidth));
    content.setTransform (juce::AffineTransform::scale (uiScale));
    content.setBounds (0, 0, juce::jmax (1, (int) std::ceil ((float) getWidth() / uiScale - 0.001f)),
                       juce::jmax (1, (int) std::ceil ((float) getHeight() / uiScale - 0.001f)));
    layoutEditor();
}

void KorvaneAudioProcessorEditor::layoutEditor()
{
    const auto W = content.getWidth(), H = content.getHeight();
    const auto& m = metricsFor (W, H);

    if (sequencerOverlay != nullptr)
        sequencerOverlay->setBounds (0, 0, W, H);

    // The top bar.
    const auto barH = juce::jmin (H, m.barHeight);
    const auto restH = H - barH;
    const auto rowH = juce::jmax (0, barH - 2 * m.inset);
    BarSpan bar { m.inset, juce::jmax (0, W - 2 * m.inset), m.inset + (rowH - m.itemHeight) / 2, m.itemHeight };

    const auto transportW = hideTransport ? 0 : m.gap + 2 * (m.transportWidth + m.spacing) + m.tempoWidth;
    // What is left for the play modes once the other items have their normal widths; it can be
    // negative. At 1200 × 700 with the transport shown it is 1184 - 784 = 400, more than the 246
    // of the widest class.
    const auto budget = bar.remaining - m.gap - 3 * m.tabWidth - m.silentWidth - transportW - m.slotMaxWidth
                      - m.midiWidth - m.spacing - 16;
    const auto mediumWidth = 4 * m.playModeUnit + 30, widestWidth = 5 * m.playModeUnit + 26;
    // Three glyph segments of 34 need 102. Labels are given up when that lifts the play modes to
    // medium: a bar 680 wide with the transport has 156, gains 60 and reaches 216, over the 190
    // needed but under the widest 226.
    const auto tabSaving = 3 * m.tabWidth - 102;
    const auto cramped = budget < mediumWidth && budget + tabSaving >= mediumWidth;
    const auto freeWidth = budget + (cramped ? tabSaving : 0);

    const auto sizeClass = freeWidth < mediumWidth ? 2 : (freeWidth < widestWidth ? 1 : 0);
    const auto playModesW = sizeClass == 2 ? 72 : (sizeClass == 1 ? mediumWidth : widestWidth);
    playModeButtons->setSizeClass (sizeClass);

    // Only the smallest class, 72 wide, can exceed freeWidth, so the second test and the dropped
    // MIDI label below concern bars with less than 72 free.
    const auto glyphsOnly = cramped || freeWidth - playModesW < -(m.slotMaxWidth / 2);
    const auto segmentW = glyphsOnly ? 34 : (freeWidth - playModesW >= 3 * (m.roomyTabWidth - m.tabWidth) ? m.roomyTabWidth
                                                                                                          : m.tabWidth);

    if (viewTabs.compact != glyphsOnly)
    {
        viewTabs.compact = glyphsOnly;
        viewTabs.repaint();
    }

    const auto midiLabelled = freeWidth >= playModesW;
    const juce::String midiText (midiLabelled ? "MIDI" : "");

    if (midiButton.getButtonText() != midiText)
        midiButton.setButtonText (midiText);

    if (! hideTransport)
    {
        stopButton.setBounds (bar.takeLeft (m.transportWidth));
        bar.gapLeft (m.gap);
        playButton.setBounds (bar.takeLeft (m.transportWidth));
        bar.gapLeft (m.spacing);
        tempoSlider.setBounds (bar.takeLeft (m.tempoWidth));
        bar.gapLeft (m.spacing);
    }

    playModeButtons->setBounds (bar.takeLeft (playModesW));
    bar.gapLeft (m.spacing);
    viewTabs.setBounds (bar.takeLeft (3 * segmentW + 4));
    const auto afterTabs = bar.cursor;

    bar.gapRight (4);
    silentButton.setBounds (bar.takeRight (m.silentWidth));
    bar.gapRight (m.gap);
    midiButton.setBounds (bar.takeRight (midiLabelled ? m.midiWidth : m.itemHeight));

    // The slot stays centred on the window while it fits between the tabs and MIDI.
    const auto slotW = juce::jmin (m.slotMaxWidth, juce::jmax (0, bar.remaining - 8));
    // The inner jmax keeps the upper limit from falling below the lower one when space runs out.
    // At 1200 wide with the transport the tabs end at 736, so the centred x of 515 is pushed right
    // to 740.
    const auto slotX = juce::jlimit (afterTabs + 4, juce::jmax (afterTabs + 4, afterTabs - 4 + bar.remaining - slotW),
                                     W / 2 - slotW / 2);
    presetSlot->setBounds (slotX, bar.y, slotW, bar.height);
    placePresetDrawer();

    // The body.
    soundTab->setBounds (0, barH, W, restH);
    songTab->setBounds (0, barH, W, restH);
    const auto railW = juce::jmin (W, m.railWidth);
    const auto canvasW = W - railW;

    const auto logoW = logoImage.isValid() ? (int) ((float) m.logoHeight / (float) logoImage.getHeight() * (float) logoImage.getWidth())
                                           : m.logoFallbackWidth;
    const auto logoRegion = juce::jmin (restH, m.logoRegionHeight);
    logoArea = { canvasW + (railW - logoW) / 2, H - logoRegion + juce::jmax (2, (m.logoRegionHeight - m.logoHeight) / 2),
                 logoW, m.logoHeight };

    // Capped by what the logo leaves, so that the rail's height never goes below zero.
    const auto railGap = juce::jmin (restH - logoRegion, m.railTopGap);
    rail->setBounds (canvasW, barH + railGap, railW, restH - logoRegion - railGap);
    controlButtons->setBounds ({});

    const auto stripH = juce::jmin (restH, 120);
    scaleStrip->setBounds (0, H - stripH, canvasW, stripH);

    glBackground->setBounds (0, barH, canvasW, restH - stripH - juce::jmin (restH - stripH, 5));

    for (auto* layer : { (juce::Component*) backgroundVisual.get(), (juce::Component*) gateFlash.get(),
                         (juce::Component*) sequencingPlane.get(), (juce::Component*) pitchSequencer.get(),
                         (juce::Component*) hudOverlay.get() })
        layer->setBounds (glBackground->getLocalBounds());

    hudOverlay->toFront (false);
    rail->relayoutFlyout();
}

void KorvaneAudioProcessorEditor::placePresetDrawer()
{
    const auto slot = presetSlot->getBounds();
    // The slot can shrink to no width in a crowded bar; the drawer then starts at a fixed 32
    // instead of 6 below the slot.
    const auto top = slot.getWidth() <= 0 || slot.getHeight() <= 0 ? 32 : slot.getBottom() + 6;
    presetDrawer->anchorArea = { 0, top, content.getWidth(), juce::jmax (0, content.getHeight() - top) };
    presetDrawer->anchorTriggerBounds = slot;
    presetDrawer->placeInAnchor();
}

void KorvaneAudioProcessorEditor::paint (juce::Graphics& g)
{
    g.fillAll (core::HudTheme::ink);
    // Added after the fill, which covers the window unscaled; what follows is in content units, as
    // logoArea is.
    g.addTransform (content.getTransform());

    // The divider left of the rail column.
    const auto dividerX = content.getWidth() - 281 + (isCompact (content.getWidth(), content.getHeight()) ? 60 : 0);
    g.setColour (juce::Colour (0xFF2A2A2A));
    g.fillRect (dividerX, 0, 1, content.getHeight());

    if (! logoImage.isValid())
        return;

    g.drawImageWithin (logoImage, logoArea.getX(), logoArea.getY(), logoArea.getWidth(), logoArea.getHeight(),
                       juce::RectanglePlacement::centred | juce::RectanglePlacement::onlyReduceInSize);

    if (logoArea.contains (content.getMouseXYRelative()))
    {
        g.setColour (juce::Colours::white.withAlpha ((juce::uint8) 0x1A));
        g.fillRect (logoArea);
    }
}
