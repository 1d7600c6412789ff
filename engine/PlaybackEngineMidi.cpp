#include "engine/PlaybackEngine.h"

#include "engine/ForceMidiOut.h"
#include "engine/MidiOutputConfig.h"
#include "processor/NoteFeedback.h"

#include <cmath>

namespace Korvane
{
namespace
{
constexpr std::int32_t channelBits = 31;
constexpr int octaveShift = 5;
constexpr std::int32_t octaveBits = 15;
constexpr int maxOctaves = 4;
constexpr double fullBendCents = 200.0;
constexpr int maxBendValue = 16383;

juce::uint8 statusByte (int kind, int channel) noexcept
{
    return (juce::uint8) (kind | juce::jlimit (0, 15, channel - 1));
}

void addNoteOff (juce::MidiBuffer& midi, int channel, int note, int sampleOffset) noexcept
{
    const juce::uint8 message[] = { statusByte (0x80, channel), (juce::uint8) (note & 0x7F), 0 };
    midi.addEvent (message, 3, sampleOffset);
}
}

void PlaybackEngine::setMidiRoute (int lane, int channel, int octave) noexcept
{
    if (lane < 0 || lane >= numMidiLanes)
        return;

    if (channel <= 0)
    {
        midiRoute[lane].store (0);
        return;
    }

    // An octave below -4 leaves the field at 0, which reads as -4.
    const auto octaveField = octave >= -maxOctaves ? juce::jmin (octave, maxOctaves) + maxOctaves : 0;
    midiRoute[lane].store (juce::jmin (channel, numMidiChannels) | (octaveField << octaveShift));
}

std::int32_t PlaybackEngine::getMidiRoute (int lane) const noexcept
{
    return lane >= 0 && lane < numMidiLanes ? midiRoute[lane].load() : 0;
}

void PlaybackEngine::applyMidiOutputConfig (const core::MidiOutputConfig& config) noexcept
{
    const bool force = core::forceMidiOutEnabled();

    for (int lane = 0; lane < numMidiLanes; ++lane)
    {
        const auto& track = config.tracks[lane];

        if (! (force || config.routeAll || track.enabled))
        {
            midiRoute[lane].store (0);
            continue;
        }

        const auto channel = force ? lane + 1 : (config.routeAll ? config.sharedChannel : track.channel);
        setMidiRoute (lane, channel, track.octaveOffset);
    }
}

std::optional<PlaybackEngine::MidiRoute> PlaybackEngine::lookupMidiRoute (int lane, int note) const noexcept
{
    const auto route = getMidiRoute (lane);
    const auto channel = route & channelBits;

    if (channel == 0)
        return std::nullopt;

    const auto routed = note + 12 * (((route >> octaveShift) & octaveBits) - maxOctaves);

    if (routed < 0 || routed > 127)
        return std::nullopt;

    return MidiRoute { juce::jmin (channel, numMidiChannels), routed };
}

int PlaybackEngine::pitchBendForCents (double cents) noexcept
{
    if (! std::isfinite (cents))
        return centrePitchBend;

    const auto amount = juce::jlimit (-1.0, 1.0, cents / fullBendCents);
    return juce::jlimit (0, maxBendValue, centrePitchBend + (int) std::round (amount * (centrePitchBend - 1)));
}

void PlaybackEngine::writeLaneNoteOn (juce::MidiBuffer& midi, int lane, int note, int velocity, int sampleOffset,
                                      bool bend, double cents, LaneNoteResult& result) noexcept
{
    const auto route = lookupMidiRoute (lane, note);

    if (! route.has_value())
        return;

    result.midiChannel = route->channel;
    result.midiNote = route->note;

    // A tuned note carries its bend; a note without one brings a bent channel back to centre,
    // so that it does not sound with the bend of the note before it.
    const auto value = bend ? pitchBendForCents (cents) : centrePitchBend;
    auto& last = lastBend[route->channel - 1];

    if (bend || last != centrePitchBend)
    {
        const juce::uint8 wheel[] = { statusByte (0xE0, route->channel), (juce::uint8) (value & 0x7F),
                                      (juce::uint8) ((value >> 7) & 0x7F) };
        midi.addEvent (wheel, 3, sampleOffset);
        last = value;
    }

    const juce::uint8 message[] = { statusByte (0x90, route->channel), (juce::uint8) (route->note & 0x7F),
                                    (juce::uint8) velocity };
    midi.addEvent (message, 3, sampleOffset);

    lastMidiLane.store (lane);
    midiNoteOnCount.fetch_add (1);
}

void PlaybackEngine::noteOffLane (juce::MidiBuffer* midi, int colour, int sampleOffset) noexcept
{
    auto& note = sounding[colour];

    if (! note.active)
        return;

    if (note.midiChannel > 0)
    {
        if (midi != nullptr)
            addNoteOff (*midi, note.midiChannel, note.midiNote, sampleOffset);
        else
            queueNoteOff (note.midiChannel, note.midiNote);
    }

    releaseLaneVoices (colour, note, sampleOffset);

    if (feedback != nullptr)
        feedback->markLaneReleased (colour);

    note.active = false;
}

void PlaybackEngine::queueNoteOff (int channel, int note) noexcept
{
    if (channel < 1 || channel > numMidiChannels || note < 0 || note > 127)
        return;

    pendingNoteOff[channel - 1][note >> 6].fetch_or (std::uint64_t { 1 } << (note & 63));
}

void PlaybackEngine::drainPendingNoteOffs (juce::MidiBuffer& midi) noexcept
{
    for (int channel = 0; channel < numMidiChannels; ++channel)
    {
        for (int word = 0; word < 2; ++word)
        {
            auto& pending = pendingNoteOff[channel][word];

            if (pending.load() == 0)
                continue;

            auto bits = pending.exchange (0);

            for (int bit = 0; bits != 0; ++bit, bits >>= 1)
                if ((bits & 1) != 0)
                    addNoteOff (midi, channel + 1, 64 * word + bit, 0);
        }
    }
}
}
