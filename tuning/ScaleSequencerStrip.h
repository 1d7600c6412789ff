#pragma once

#include "editor/PlaceholderView.h"
#include "processor/document/ChordSettings.h"
#include "processor/document/ScaleSequencerConfig.h"

#include <functional>
#include <memory>

namespace core
{
/** Stand-in for the scale-sequencer strip. It knows nothing of the document: everything goes
    through the callbacks its owner fills. A click opens a dummy popup, which the strip owns, at
    the click through showPopup. */
class ScaleSequencerStrip : public ui::PlaceholderView
{
public:
    /** The strip's hooks; each may be empty. */
    struct Callbacks
    {
        std::function<ScaleSequencerConfig()> getConfig;
        std::function<void (const ScaleSequencerConfig&)> setConfig;
        std::function<double()> playheadBars;
        std::function<bool()> isPlaying;
        std::function<juce::Colour (int index)> segmentColour;
        std::function<bool (int pitchClass, juce::Colour& colour, float& level)> pitchClassHighlight;
        std::function<int()> getTuningIndex;
        std::function<void (int)> setTuningIndex;
        std::function<void()> importTuning;
        std::function<bool (int degree, int degreeCount, juce::Colour& colour, float& level)> degreeHighlight;
        /** Shows a popup next to an anchor given in the strip's coordinates. */
        std::function<void (juce::Component* popup, juce::Rectangle<int> anchor)> showPopup;
        std::function<void()> closePopup;
        std::function<ChordSettings()> getChordSettings;
        std::function<void (const ChordSettings&)> setChordSettings;
        std::function<void()> openChordSettings;
    };

    ScaleSequencerStrip();
    ~ScaleSequencerStrip() override;

    /** Replaces the whole record. */
    void setCallbacks (const Callbacks& newCallbacks) { callbacks = newCallbacks; }

    /** Pulls the sequence, the playhead and the current segment and repaints what changed. */
    void tick();
    /** Deletes the popups the strip owns. */
    void closePopups();

    static constexpr int popupWidth = 160, popupHeight = 60;
    /** The open dummy popup, or nullptr. */
    juce::Component* getOpenPopup() const noexcept { return popup.get(); }

    void mouseDown (const juce::MouseEvent&) override;

private:
    Callbacks callbacks;
    std::unique_ptr<ui::PlaceholderView> popup;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScaleSequencerStrip)
};
}
