#pragma once

#include "engine/output/MidiOutputConfig.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <utility>
#include <vector>

namespace core
{
/** The MIDI page of the settings dialog: everything on one shared channel ("Route All"), or
    per track an on/off switch and a channel, an octave offset per track in both cases, and
    two controller slots per track when it is given controller source names. It edits the
    record in place and reports every click through onChange, also one that meets a limit.
    Tracks are known only by the names and colours it is given; the rows sit at fixed
    positions. Message thread only. */
class MidiTab : public juce::Component
{
public:
    static constexpr int maxTracks = MidiOutputConfig::numTracks;
    /** Top of the first track row. */
    static constexpr int firstRowY = 125;
    /** Row steps without and with the controller slot rows. */
    static constexpr int rowStep = 38, rowStepWithCc = 98;

    /** Edits config, which must outlive the page. The track count is clamped to 1..8 and does
        not depend on the number of names; without controller source names there are no
        controller slot rows. */
    MidiTab (MidiOutputConfig& config, const std::vector<juce::String>& trackNames, int trackCount,
             const std::vector<juce::String>& ccSourceNames);
    ~MidiTab() override;

    /** The colours of the track names, in track order; a track without one is drawn in the
        HUD text colour. */
    void setTrackColours (std::vector<juce::Colour> colours);

    /** Called after every edit; may be empty. */
    std::function<void()> onChange;

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    struct CcSlotRow
    {
        juce::Label label;
        juce::ToggleButton enable;
        juce::TextButton number, source;
    };

    struct TrackRow
    {
        juce::ToggleButton enable;
        juce::Label channelTitle, channel;
        juce::TextButton channelDown { "<" }, channelUp { ">" };
        juce::Label octaveTitle, octave;
        juce::TextButton octaveDown { "<" }, octaveUp { ">" };
        std::array<CcSlotRow, MidiTrackRoute::numCcSlots> cc;
    };

    void buildSharedControls();
    void buildTrackRow (int track);
    void buildCcSlot (int track, int slot);
    void updateEnablement();
    void stepSharedChannel (int delta);
    void stepTrackChannel (int track, int delta);
    void stepTrackOctave (int track, int delta);
    void setCcNumber (int track, int slot, int number);
    void showCcNumberMenu (int track, int slot);
    void cycleCcSource (int track, int slot);
    void changed();
    /** Top y of a track's row. */
    int rowY (int track) const noexcept;
    juce::String trackName (int track) const;
    int clampedSource (int track, int slot) const noexcept;

    MidiOutputConfig& config;
    std::vector<juce::String> trackNames, ccSourceNames;
    std::vector<juce::Colour> trackColours;
    int trackCount;

    juce::ToggleButton routeAll { "Route All" };
    juce::Label sharedTitle, sharedChannel;
    juce::TextButton sharedDown { "<" }, sharedUp { ">" };
    std::array<TrackRow, maxTracks> rows;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MidiTab)
};

/** The named controllers in menu order, which is also the order ccButtonText searches. */
const std::vector<std::pair<int, juce::String>>& ccNamedList();

/** "CC " + number, followed by " " + its name when the number is a named one. */
juce::String ccButtonText (int number);
}
