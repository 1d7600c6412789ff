#pragma once

#include "processor/document/ChordSettings.h"
#include "tuning/ScaleStripPalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace core
{
/** The "CHORD" card of the chord lane's settings: rows of option chips (MODE, EVERY, VOICE,
    STRUM, DIR, OCT) and the LEVEL and SUSTAIN sliders; every tap or drag reports the whole record
    through onChange. The scale strip shows it for an owner that binds no chord-settings hook of
    its own. Message thread only. */
class ChordSettingsPopup : public juce::Component
{
public:
    static constexpr int popupWidth = 440, popupHeight = 342;
    static constexpr int numRows = 8, levelRow = 6, sustainRow = 7;

    ChordSettingsPopup();
    ~ChordSettingsPopup() override;

    /** The settings changed; the whole record. */
    std::function<void (const ChordSettings&)> onChange;
    /** Escape was pressed. */
    std::function<void()> onClose;

    void setPalette (const ScaleStripPalette& newPalette);

    /** Shows the record without reporting it. */
    void setSettings (const ChordSettings& newSettings);
    const ChordSettings& getSettings() const noexcept { return settings; }

    /** onChange with the settings, then a repaint. */
    void notifyChange();

    /** Sets the LEVEL or SUSTAIN row's value from a pointer x, in steps of 0.01, and reports it. */
    void setSliderFromX (int row, int x);

    /** The chips of an option row (0..5), and the one lit for the settings (-1 for none). */
    static int chipCount (int row);
    static int highlightedChip (int row, const ChordSettings& settings);
    /** A chip's rectangle, and the row's label, its y and its slider track. */
    juce::Rectangle<int> chipBounds (int row, int chip) const;
    static int rowY (int row) noexcept { return 46 + 36 * row; }
    juce::Rectangle<int> trackBounds (int row) const;

    /** What a slider row shows: the value in whole percent, "HOLD" for a sustain from 0.999. */
    static juce::String sliderText (int row, float value);

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    /** The row under a point, -1 for none. */
    int rowAt (juce::Point<int> p) const;
    int labelWidth() const noexcept;
    void chooseChip (int row, int chip);

    ScaleStripPalette palette;
    ChordSettings settings;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordSettingsPopup)
};
}
