/*
 * Works out the channel a lane is sent on and converts the settings to and from XML. Writing
 * leaves out tracks and controller slots that hold their default values, and reading resets every
 * track first, so what was left out comes back as the default. Writing stores values as they are;
 * reading clamps them and skips entries whose index is missing or out of range.
 */
#include "engine/output/MidiOutputConfig.h"

#include "platform/EnvironmentSwitch.h"

namespace core
{
namespace
{
constexpr const char* elementName = "MidiOutput";
constexpr const char* trackName = "Track";
constexpr const char* ccName = "Cc";
constexpr int maxController = 127;

const char* flag (bool on) noexcept
{
    return on ? "1" : "0";
}

/** True when the first character that is not white space is 1, t, T, y or Y. */
bool readBool (const juce::XmlElement& element, const char* name)
{
    // A missing attribute gives an empty string, whose first character is the terminating zero, so
    // it reads as false.
    const auto first = element.getStringAttribute (name).trimStart()[0];
    return first == '1' || first == 't' || first == 'T' || first == 'y' || first == 'Y';
}

// The fallback covers only a missing attribute; one that is present but not a number takes
// whatever parseLeadingInteger makes of it.
int readInt (const juce::XmlElement& element, const char* name, int absent)
{
    return element.hasAttribute (name) ? parseLeadingInteger (element.getStringAttribute (name)) : absent;
}

// A missing channel reads as 1, while 0 becomes 1 and 20 becomes 16.
int readChannel (const juce::XmlElement& element, const char* name)
{
    return juce::jlimit (1, MidiOutputConfig::numChannels, readInt (element, name, 1));
}

int readController (const juce::XmlElement& element, const char* name)
{
    return juce::jlimit (0, maxController, readInt (element, name, 1));
}

// Only negative values are changed, to 0; a large index passes through.
int readSource (const juce::XmlElement& element, const char* name, int absent)
{
    return juce::jmax (0, readInt (element, name, absent));
}

bool isDefaultTrack (const MidiTrackRoute& track) noexcept
{
    return track == MidiTrackRoute {};
}
}

// The tests run from strongest to weakest: lane range, forcing, shared channel, the track's own
// setting. Lane 4 is forced to channel 5; unforced with routeAll and shared channel 10 it gets 10,
// even if its track is disabled; otherwise it gets its own channel, or 0 when disabled.
int MidiOutputConfig::laneChannel (int lane, bool force) const noexcept
{
    if (lane < 0 || lane >= numTracks)
        return 0;

    const auto& track = tracks[lane];

    if (force)
        return juce::jmin (lane + 1, numChannels);

    if (routeAll)
        return sharedChannel;

    return track.enabled ? track.channel : 0;
}

bool MidiOutputConfig::operator== (const MidiOutputConfig& other) const noexcept
{
    if (routeAll != other.routeAll || sharedChannel != other.sharedChannel)
        return false;

    for (int i = 0; i < numTracks; ++i)
        if (! (tracks[i] == other.tracks[i]))
            return false;

    return true;
}

std::unique_ptr<juce::XmlElement> MidiOutputConfig::toXml (const MidiOutputConfig& config)
{
    auto element = std::make_unique<juce::XmlElement> (elementName);
    element->setAttribute ("routeAll", flag (config.routeAll));
    element->setAttribute ("sharedChannel", config.sharedChannel);

    for (int i = 0; i < numTracks; ++i)
    {
        const auto& track = config.tracks[i];

        // Skipping tracks means a child's position says nothing about its number, so each one
        // written carries its index in "i".
        if (isDefaultTrack (track))
            continue;

        auto* child = element->createNewChildElement (trackName);
        child->setAttribute ("i", i);
        child->setAttribute ("enabled", flag (track.enabled));
        child->setAttribute ("channel", track.channel);
        child->setAttribute ("octaveOffset", track.octaveOffset);

        for (int slot = 0; slot < MidiTrackRoute::numCcSlots; ++slot)
        {
            const auto& cc = track.cc[slot];

            // The default depends on the slot: slot 1 with source 1 is left out, but slot 1 with
            // source 0 is written.
            if (cc == MidiTrackRoute::defaultCcSlot (slot))
                continue;

            auto* ccElement = child->createNewChildElement (ccName);
            ccElement->setAttribute ("slot", slot);
            ccElement->setAttribute ("enabled", flag (cc.enabled));
            ccElement->setAttribute ("number", cc.number);
            ccElement->setAttribute ("source", cc.source);
        }
    }

    return element;
}

void MidiOutputConfig::fromXml (MidiOutputConfig& config, const juce::XmlElement& element)
{
    if (! element.hasTagName (elementName))
        return;

    config.routeAll = readBool (element, "routeAll");
    config.sharedChannel = readChannel (element, "sharedChannel");

    // Without this reset, a track missing from the element would keep its previous settings
    // instead of the defaults its absence stands for.
    for (auto& track : config.tracks)
        track = {};

    for (const auto* child : element.getChildWithTagNameIterator (trackName))
    {
        if (! child->hasAttribute ("i"))
            continue;

        const auto index = parseLeadingInteger (child->getStringAttribute ("i"));

        if (index < 0 || index >= numTracks)
            continue;

        auto& track = config.tracks[index];
        track.enabled = readBool (*child, "enabled");
        track.channel = readChannel (*child, "channel");
        // A missing offset means no shift, and 7 is brought down to 4.
        track.octaveOffset = juce::jlimit (-maxOctaveOffset, maxOctaveOffset, readInt (*child, "octaveOffset", 0));

        // The older form kept one controller lane as attributes of the track.
        if (child->hasAttribute ("ccEnabled") || child->hasAttribute ("ccNumber") || child->hasAttribute ("ccSource"))
            track.cc[0] = { readBool (*child, "ccEnabled"), readController (*child, "ccNumber"), readSource (*child, "ccSource", 0) };

        // Read after the older attributes, so a child for slot 0 wins when a track has both forms.
        // A track with only the older form keeps the default in slot 1.
        for (const auto* ccElement : child->getChildWithTagNameIterator (ccName))
        {
            if (! ccElement->hasAttribute ("slot"))
                continue;

            const auto slot = parseLeadingInteger (ccElement->getStringAttribute ("slot"));

            if (slot < 0 || slot >= MidiTrackRoute::numCcSlots)
                continue;

            // A missing source falls back to the slot's own number, as in defaultCcSlot.
            track.cc[slot] = { readBool (*ccElement, "enabled"), readController (*ccElement, "number"),
                               readSource (*ccElement, "source", slot) };
        }
    }
}
}
