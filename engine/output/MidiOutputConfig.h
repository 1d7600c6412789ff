#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace core
{
/** One controller lane of a MIDI track. */
struct MidiCcSlot
{
    bool enabled = false;
    /** Controller number 0..127. */
    int number = 1;
    /** Index into the controller source names of the MIDI page; never negative. */
    int source = 0;

    bool operator== (const MidiCcSlot& other) const noexcept
    {
        return enabled == other.enabled && number == other.number && source == other.source;
    }
};

/** Where one lane goes out: its channel, its octave shift and two controller lanes. */
struct MidiTrackRoute
{
    static constexpr int numCcSlots = 2;

    bool enabled = false;
    int channel = 1;
    /** -4..4 octaves added to the lane's notes. */
    int octaveOffset = 0;
    MidiCcSlot cc[numCcSlots] { { false, 1, 0 }, { false, 1, 1 } };

    /** The slot's value in a fresh track. */
    static MidiCcSlot defaultCcSlot (int slot) noexcept { return { false, 1, slot }; }

    bool operator== (const MidiTrackRoute& other) const noexcept
    {
        return enabled == other.enabled && channel == other.channel && octaveOffset == other.octaveOffset
            && cc[0] == other.cc[0] && cc[1] == other.cc[1];
    }
};

/** The user's MIDI output settings: one shared channel for all lanes, or one per track.
    Tracks 0..3 are the colour lanes and track 4 the chord lane; tracks 5..7 are kept and saved
    but drive nothing. */
struct MidiOutputConfig
{
    static constexpr int numTracks = 8;
    static constexpr int numChannels = 16;
    static constexpr int maxOctaveOffset = 4;

    bool routeAll = false;
    /** 1..16. */
    int sharedChannel = 1;
    MidiTrackRoute tracks[numTracks];

    /** The channel 1..16 a lane's notes go out on, or 0 when the lane sends nothing. Forcing
        (HX_FORCE_MIDI_OUT) puts lane L on channel L + 1 whatever the settings say. */
    int laneChannel (int lane, bool force) const noexcept;

    bool operator== (const MidiOutputConfig& other) const noexcept;
    bool operator!= (const MidiOutputConfig& other) const noexcept { return ! operator== (other); }

    /** The settings as a "MidiOutput" element; only tracks that differ from a fresh track are
        written, and in them only the controller slots that differ. */
    static std::unique_ptr<juce::XmlElement> toXml (const MidiOutputConfig& config);

    /** Reads a "MidiOutput" element (also the older form with one controller lane per track),
        bringing every value into range; any other element leaves the settings unchanged. */
    static void fromXml (MidiOutputConfig& config, const juce::XmlElement& element);
};
}
