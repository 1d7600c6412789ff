#pragma once

#include "tuning/ScaleSequencerStrip.h"

#include <array>

namespace core
{
/** The popup in which one segment of the scale strip is edited: its SCALE (a mode of the tuning
    in any tuning but twelve-tone equal temperament), ROOT and BARS, the notes it lets through on
    a keyboard of pitch classes or tuning degrees, "DEL", and for a user tuning "SAVE AS MODE" and
    "DEL MODE". Every tap reports the whole segment through onCommit; the strip owns the editor.
    Message thread only. */
class ScaleSequencerStrip::SegmentEditor : public juce::Component
{
public:
    static constexpr int editorWidth = 290, editorHeight = 340, userTuningHeight = 370;
    /** The lengths offered, in bars. */
    static constexpr std::array<int, 8> barsChoices { 1, 2, 3, 4, 6, 8, 12, 16 };

    /** An editor of segment segmentIndex in the tuning at tuningIndex; "DEL" acts only with
        canDelete. */
    SegmentEditor (const ScaleSegment& segment, int tuningIndex, int segmentIndex, bool canDelete);
    ~SegmentEditor() override;

    /** The edited segment, whole: root, scale, bars, pitch-class mask, use-degree-mask, degree mask. */
    std::function<void (int, int, int, int, bool, std::uint64_t)> onCommit;
    /** Removes the segment. */
    std::function<void()> onDelete;
    /** Saves the degree mask, turned to start at the root, as a new mode; its index or -1. */
    std::function<int (int root, std::uint64_t degreeMask)> onSaveMode;
    /** Deletes a mode of the user tuning. */
    std::function<void (int mode)> onDeleteMode;

    /** The index in barsChoices of bars, else of the nearest choice (the smaller on a tie). */
    static int barsChoiceFor (int bars);

    /** 16 scales in twelve-tone equal temperament, else the tuning's modes (at most 16). */
    int scaleChoiceCount() const;

    /** Reports the segment through onCommit and repaints. */
    void commit();

    int getSegmentIndex() const noexcept { return segmentIndex; }
    int getScale() const noexcept { return scale; }
    int getRoot() const noexcept { return root; }
    int getBarsChoice() const noexcept { return barsChoice; }
    int getPitchClassMask() const noexcept { return pitchClassMask; }
    bool getUseDegreeMask() const noexcept { return useDegreeMask; }
    std::uint64_t getDegreeMask() const noexcept { return degreeMask; }

    /** The tap areas at the editor's width; a cell is drawn 1 px inside its area. */
    juce::Rectangle<int> scaleCell (int i) const;
    juce::Rectangle<int> rootCell (int i) const;
    juce::Rectangle<int> barsCell (int i) const;
    juce::Rectangle<int> keyboardBounds() const;
    juce::Rectangle<int> deleteBounds() const;
    juce::Rectangle<int> saveModeBounds() const;
    juce::Rectangle<int> deleteModeBounds() const;

    void paint (juce::Graphics&) override;
    void mouseDown (const juce::MouseEvent&) override;

private:
    bool isUserTuning() const;
    int cellWidth() const noexcept;
    void paintPianoKeys (juce::Graphics& g, juce::Rectangle<float> area) const;
    void toggleDegreeAt (float x);
    void togglePitchClassAt (float x, float y);
    void startScale (int newScale, int newRoot);

    const int tuningIndex, segmentIndex;
    const bool canDelete;
    int scale, root, pitchClassMask, barsChoice;
    bool useDegreeMask;
    std::uint64_t degreeMask;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SegmentEditor)
};
}
