#pragma once

#include "processor/document/KitParameters.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

class KorvaneAudioProcessor;

namespace core::dsp
{
class SlicedLoop;
}

namespace Korvane
{
class PatternModel;

/** The kit's loop as a waveform with its slice marks and the slice just struck, the slice count
    (AUTO, 8, 16, 32) with the AUTO sensitivity SENS, LOAD and SYNC; below it one row of slice
    boxes per colour lane that plays the kit, where a tap picks the slice a PITCH lane plays or
    paints the slices a SLICE lane may play, and a status line. Reads the kit through source and
    writes edited copies to sink; writes the lanes' slice choices into the document itself.
    Message thread only. */
class KitLoopTile : public juce::Component,
                    public juce::Timer
{
public:
    KitLoopTile (KorvaneAudioProcessor& processor, PatternModel& model, juce::LookAndFeel& lookAndFeel);
    ~KitLoopTile() override;

    /** LOAD was tapped. */
    std::function<void()> onLoad;
    /** The kit shown. */
    std::function<const KitParameters&()> source;
    /** Receives an edited copy of the kit. */
    std::function<void (const KitParameters&)> sink;
    /** Milliseconds of the hit flash's clock; tests step it. */
    std::function<double()> clock { juce::Time::getMillisecondCounterHiRes };

    /** The kit player's slot shown: 0..3 the colour kits, 4 the shared kit. */
    int kitIndex = 4;
    /** The colour lanes whose slice rows are shown, in order. */
    std::vector<int> lanes { 0, 1, 2, 3 };
    /** The waveform's colour. */
    juce::Colour tileColour { 0xFFE8E4DA };

    /** Re-reads the kit into the buttons, lays out and repaints. */
    void refresh();
    /** The kit from source, else the default kit. */
    const KitParameters& currentKit() const;

    juce::TextButton& getSliceButton (int index) noexcept { return sliceButtons[(size_t) index]; }
    juce::TextButton& getLoadButton() noexcept { return loadButton; }
    juce::TextButton& getStretchButton() noexcept { return stretchButton; }

    /** The areas resized computed. */
    juce::Rectangle<int> getHeaderArea() const noexcept { return headerArea; }
    juce::Rectangle<int> getSensArea() const noexcept { return sensArea; }
    juce::Rectangle<int> getWaveArea() const noexcept { return waveArea; }
    juce::Rectangle<int> getLaneArea() const noexcept { return laneArea; }
    juce::Rectangle<int> getStatusArea() const noexcept { return statusArea; }

    /** What the header names: "LOADING...", the loop with its slices and tempo, "NOT LOADED: "
        and why, or nothing. */
    juce::String headerText() const;
    /** The status line: each lane's slices, then the gate and choke. */
    juce::String statusText() const;
    /** The ready loop of kitIndex, else null. */
    const core::dsp::SlicedLoop* readyLoop() const;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void parentHierarchyChanged() override;
    void paint (juce::Graphics&) override;
    void resized() override;
    void timerCallback() override;

    static constexpr int timerMs = 33;
    static constexpr double flashMs = 320.0;
    static constexpr double flashRepaintMs = 340.0;
    static constexpr float sensDeadBand = 0.002f;
    static constexpr int laneRowHeight = 17;

private:
    /** The track of the SENS slider: from 34 px into its area over its width less 38. */
    juce::Rectangle<int> sensSliderBounds() const;
    void setSensFromX (int x);
    /** The slice under x of the waveform, -1 without a loop length or a waveform width. */
    int sliceAtX (int x) const;
    /** The colour lane of the row under y, -1 when none. */
    int laneAtY (int y) const;
    /** A lane's tap or drag on a slice: picks it (PITCH) or paints the mask (SLICE). */
    void editLaneSlice (int slice, bool first);
    /** x of a sample position on the waveform. */
    float xOfSample (double sample, int length) const;
    void onSliceButton (int index);
    void onLoadButton();
    void onStretchToggle();
    void updateTimer();

    void paintWaveform (juce::Graphics&, const core::dsp::SlicedLoop&);
    void paintHitFlash (juce::Graphics&, const core::dsp::SlicedLoop&);
    void paintSliceMarks (juce::Graphics&, const core::dsp::SlicedLoop&);
    void paintLaneRows (juce::Graphics&, const core::dsp::SlicedLoop&);
    void paintNoLoop (juce::Graphics&);

    KorvaneAudioProcessor& processor;
    PatternModel& model;
    std::array<juce::TextButton, 4> sliceButtons;
    juce::TextButton loadButton { "LOAD" }, stretchButton { "SYNC" };
    juce::Rectangle<int> headerArea, sensArea, waveArea, laneArea, statusArea;
    int labelRight = 0;

    enum class Drag
    {
        none,
        sens,
        pick,
        paint
    };
    Drag dragMode = Drag::none;
    int dragLane = 0;
    bool paintValue = true;

    std::int32_t lastHitCount = 0;
    int hitSlice = -1;
    juce::Colour hitColour;
    double hitTime = 0.0;

    const core::dsp::SlicedLoop* loopShown = nullptr;
    int sliceCountShown = -1;
    bool loadingShown = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KitLoopTile)
};
}
