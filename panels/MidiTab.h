#pragma once

#include "editor/PlaceholderView.h"
#include "engine/output/MidiOutputConfig.h"

#include <functional>
#include <vector>

namespace core
{
/** Stand-in for the MIDI page of the settings dialog: it names itself and has one button,
    "MIDI CHANGED", that calls onChange, as an edit of the record would. */
class MidiTab : public ui::PlaceholderView
{
public:
    MidiTab (MidiOutputConfig& config, const std::vector<juce::String>& trackNames, int trackCount,
             const std::vector<juce::String>& ccSourceNames);
    ~MidiTab() override;

    /** The colours of the track names, in track order. */
    void setTrackColours (std::vector<juce::Colour> colours);

    /** Called after every edit; may be empty. */
    std::function<void()> onChange;

    void resized() override;

private:
    juce::TextButton changedButton { "MIDI CHANGED" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiTab)
};
}
