/*
 * Carries decided notes out to MIDI, the internal voices, the kit, the feedback and the event
 * ring. A colour-lane note enters through play, which reports what it started; release takes the
 * same facts back, so a route or source changed in between does not strand a note. Chord notes
 * have no such record with the caller, so emitChordNote remembers in chordNoteSlot what it sent.
 * Routes, pending note-offs and Silent Mode are atomics shared between threads, while lastBend
 * belongs to the audio thread. drainPendingNoteOffs has to run at the start of a block for queued
 * note-offs to go out.
 */
#include "engine/playback/NoteDispatch.h"

#include "engine/output/ForceMidiOut.h"
#include "engine/output/MidiOutputConfig.h"
#include "engine/output/NoteEventRing.h"
#include "engine/piano/PianoVoicePool.h"
#include "engine/playback/NoteFeedback.h"
#include "engine/samples/KitPlayer.h"
#include "engine/synth/SynthEngine.h"
#include "processor/document/ColourConfig.h"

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
    // MIDI counts channels from 0 in the low four bits: kind 0x90 on channel 10 gives 0x99.
    return (juce::uint8) (kind | juce::jlimit (0, 15, channel - 1));
}
}

NoteDispatch::NoteDispatch (const PlaybackOutputs& newOutputs) noexcept
    : outputs (newOutputs)
{
    // Neither midiRoute nor lastBend has an initialiser in the class, so both are filled here
    // before first use.
    for (auto& route : midiRoute)
        route.store (defaultMidiRoute);

    forgetPitchBends();
}

//==============================================================================
void NoteDispatch::setMidiRoute (int lane, int channel, int octave) noexcept
{
    if (lane < 0 || lane >= numMidiLanes)
        return;

    if (channel <= 0)
    {
        // Off clears the whole word, so the lane's octave is forgotten along with its channel.
        midiRoute[lane].store (0);
        return;
    }

    // An octave below -4 leaves the field at 0, which reads as -4.
    const auto octaveField = octave >= -maxOctaves ? juce::jmin (octave, maxOctaves) + maxOctaves : 0;
    // Channel and octave share one atomic word, so the audio thread cannot pair a new channel with
    // an old octave. Channel 3 with octave 1 is 3 | (5 << 5) = 163.
    midiRoute[lane].store (juce::jmin (channel, numMidiChannels) | (octaveField << octaveShift));
}

std::int32_t NoteDispatch::getMidiRoute (int lane) const noexcept
{
    return lane >= 0 && lane < numMidiLanes ? midiRoute[lane].load() : 0;
}

void NoteDispatch::applyMidiOutputConfig (const core::MidiOutputConfig& config) noexcept
{
    // Read once, so the lanes are all configured under the same answer.
    const bool force = core::forceMidiOutEnabled();

    for (int lane = 0; lane < numMidiLanes; ++lane)
        setMidiRoute (lane, config.laneChannel (lane, force), config.tracks[lane].octaveOffset);
}

std::optional<NoteDispatch::MidiRoute> NoteDispatch::lookupMidiRoute (int lane, int note) const noexcept
{
    const auto route = getMidiRoute (lane);
    const auto channel = route & channelBits;

    if (channel == 0)
        return std::nullopt;

    // Route 163 unpacks to octave field 5, a shift of +1, so note 60 goes out as 72.
    const auto routed = note + 12 * (((route >> octaveShift) & octaveBits) - maxOctaves);

    // A note shifted out of range is dropped, since clamping it would sound a different pitch: 120
    // an octave up is 132 and gives no route.
    if (routed < 0 || routed > 127)
        return std::nullopt;

    return MidiRoute { juce::jmin (channel, numMidiChannels), routed };
}

int NoteDispatch::pitchBendForCents (double cents) noexcept
{
    // NaN would pass through the limits below and its conversion to int is undefined; an infinite
    // offset is centred too.
    if (! std::isfinite (cents))
        return centrePitchBend;

    const auto amount = juce::jlimit (-1.0, 1.0, cents / fullBendCents);
    // Scaling by 8191 keeps the top in 14 bits: +200 cents gives 16383 and -200 gives 1. For 50
    // cents, 0.25 * 8191 rounds to 2048, so the wheel is 10240.
    return juce::jlimit (0, maxBendValue, centrePitchBend + (int) std::round (amount * (centrePitchBend - 1)));
}

//==============================================================================
void NoteDispatch::writeNoteOn (juce::MidiBuffer& midi, int lane, const MidiRoute& route, int velocity, int sampleOffset,
                                bool bend, double cents) noexcept
{
    // A tuned note carries its bend; a note without one brings a bent channel back to centre,
    // so that it does not sound with the bend of the note before it.
    const auto value = bend ? pitchBendForCents (cents) : centrePitchBend;
    // Kept by channel and not by lane, because a pitch wheel acts on the whole channel and lanes
    // may share one.
    auto& last = lastBend[route.channel - 1];

    if (bend || last != centrePitchBend)
    {
        const juce::uint8 wheel[] = { statusByte (0xE0, route.channel), (juce::uint8) (value & 0x7F),
                                      (juce::uint8) ((value >> 7) & 0x7F) };
        // Must be added before the note-on: events at the same offset stay in the order they were
        // added, and the note has to start already bent.
        midi.addEvent (wheel, 3, sampleOffset);
        last = value;
    }

    const juce::uint8 message[] = { statusByte (0x90, route.channel), (juce::uint8) (route.note & 0x7F),
                                    (juce::uint8) velocity };
    midi.addEvent (message, 3, sampleOffset);

    // The lane is stored before the count moves, so a reader that sees a new count finds this
    // note's lane or a later one.
    lastMidiLane.store (lane);
    midiNoteOnCount.fetch_add (1);
}

void NoteDispatch::writeNoteOff (juce::MidiBuffer& midi, int channel, int note, int sampleOffset) noexcept
{
    const juce::uint8 message[] = { statusByte (0x80, channel), (juce::uint8) (note & 0x7F), 0 };
    midi.addEvent (message, 3, sampleOffset);
}

void NoteDispatch::queueNoteOff (int channel, int note) noexcept
{
    if (channel < 1 || channel > numMidiChannels || note < 0 || note > 127)
        return;

    // Note 69 sets bit 5 of word 1. The atomic OR keeps bits other threads set at the same time,
    // and the same note queued twice before a drain gives one note-off.
    pendingNoteOff[channel - 1][note >> 6].fetch_or (std::uint64_t { 1 } << (note & 63));
}

void NoteDispatch::drainPendingNoteOffs (juce::MidiBuffer& midi) noexcept
{
    for (int channel = 0; channel < numMidiChannels; ++channel)
    {
        for (int word = 0; word < 2; ++word)
        {
            auto& pending = pendingNoteOff[channel][word];

            if (pending.load() == 0)
                continue;

            // Takes and clears the word in one step; a note-off queued after this waits for the
            // next drain instead of being lost.
            auto bits = pending.exchange (0);

            for (int bit = 0; bits != 0; ++bit, bits >>= 1)
                if ((bits & 1) != 0)
                    writeNoteOff (midi, channel + 1, 64 * word + bit, 0);
        }
    }
}

void NoteDispatch::forgetPitchBends() noexcept
{
    // Only the record changes; no wheel message is sent.
    for (auto& bend : lastBend)
        bend = centrePitchBend;
}

//==============================================================================
bool NoteDispatch::startVoice (int lane, std::int32_t source, int key, float pitch, float velocity, int sampleOffset) noexcept
{
    if (silentMode.load() != 0)
        return false;

    if (source == ColourConfig::pianoSource)
    {
        if (outputs.piano == nullptr)
            return false;

        // The piano takes a key and an offset from it: pitch 60.3 on key 60 passes about 0.3
        // semitones.
        outputs.piano->startNote (key, pitch - (float) key, velocity, lane, sampleOffset);
        return true;
    }

    if (outputs.synth == nullptr)
        return false;

    outputs.synth->noteOn (lane, pitch, velocity, sampleOffset);
    return true;
}

// Silent Mode is not checked here, so voices that were sounding when it was switched on can still
// end.
void NoteDispatch::releaseVoice (int lane, std::int32_t source, int key, int sampleOffset) noexcept
{
    if (source == ColourConfig::pianoSource)
    {
        if (outputs.piano != nullptr)
            outputs.piano->markNoteOff (key, lane, sampleOffset);
    }
    else if (outputs.synth != nullptr)
    {
        outputs.synth->noteOff (lane, key, sampleOffset);
    }
}

int NoteDispatch::kitSliceCount (int slot) const noexcept
{
    return outputs.kits != nullptr ? outputs.kits->getSliceCount (slot) : 0;
}

//==============================================================================
LaneNoteResult NoteDispatch::play (juce::MidiBuffer& midi, const LaneNote& note, int sampleOffset) noexcept
{
    // Starts out as "nothing sent"; fields are filled only for what really starts, and release
    // relies on those defaults to skip the rest. The note's audible flag is not looked at here, so
    // the caller must have tested it.
    LaneNoteResult result;
    result.source = note.voiceSource;

    if (const auto route = lookupMidiRoute (note.lane, note.midiNote))
    {
        result.midiChannel = route->channel;
        result.midiNote = route->note;
        writeNoteOn (midi, note.lane, *route, note.velocity, sampleOffset, note.bend, note.cents);
    }

    const auto level = (float) note.velocity / 127.0f;
    const auto& pitch = note.voicePitch;

    if (note.playsVoice && startVoice (note.lane, note.voiceSource, pitch.nearestNote, pitch.pitch, level, sampleOffset))
        result.voiceKey = pitch.nearestNote;

    if (note.playsKit && outputs.kits != nullptr && silentMode.load() == 0)
    {
        outputs.kits->triggerSlice (note.kitSlot, note.lane, note.kitKey, note.slice, level, note.kitPitch, sampleOffset);
        result.kitKey = note.kitKey;
    }

    // Feedback and the event below go out even when no MIDI route exists or Silent Mode holds the
    // voices back.
    if (outputs.feedback != nullptr)
        outputs.feedback->markLaneTriggered (note.lane, note.feedbackKey, note.velocity, note.plaxelId);

    // Carries the note before routing, without the lane's octave shift.
    if (outputs.noteEvents != nullptr)
        outputs.noteEvents->push ({ note.lane, note.midiNote, note.velocity, note.plaxelId });

    return result;
}

void NoteDispatch::release (juce::MidiBuffer* midi, int lane, const SoundingNote& note, int sampleOffset) noexcept
{
    // Channel and note are those stored at the start, not looked up again, so a route changed or
    // switched off meanwhile still gets its note-off where the note sounds.
    if (note.midiChannel > 0)
    {
        if (midi != nullptr)
            writeNoteOff (*midi, note.midiChannel, note.midiNote, sampleOffset);
        else
            queueNoteOff (note.midiChannel, note.midiNote);
    }

    if (note.voiceKey >= 0)
        releaseVoice (lane, note.source, note.voiceKey, sampleOffset);

    if (note.kitKey >= 0 && outputs.kits != nullptr)
        outputs.kits->releaseNote (lane, note.kitKey, sampleOffset);

    if (outputs.feedback != nullptr)
        outputs.feedback->markLaneReleased (lane);
}

//==============================================================================
void NoteDispatch::emitChordNote (juce::MidiBuffer* midi, const ChordNote& note, bool bend, std::int32_t voiceSource) noexcept
{
    constexpr int chordLane = numMidiLanes - 1;
    // Indexed by the chord pitch before routing, the one number that the note-on and its note-off
    // share.
    auto& slot = chordNoteSlot[juce::jlimit (0, 127, (int) note.note)];
    // Unpacks channel * 256 + note: 328 is channel 1, note 72. Channels start at 1, so a taken
    // slot is never 0.
    const auto sounding = [] (std::int32_t taken) { return MidiRoute { juce::jlimit (1, numMidiChannels, taken >> 8), taken & 0x7F }; };

    if (note.on == 0)
    {
        // Emptying the slot while reading it means a repeated note-off sends no second MIDI
        // message.
        if (const auto taken = slot.exchange (0); taken != 0)
        {
            const auto old = sounding (taken);

            if (midi != nullptr)
                writeNoteOff (*midi, old.channel, old.note, note.sampleOffset);
            else
                queueNoteOff (old.channel, old.note);
        }

        // Whichever source it started with: the chord voice may have changed source meanwhile.
        releaseVoice (chordLane, ColourConfig::pianoSource, note.note, note.sampleOffset);
        releaseVoice (chordLane, ColourConfig::synthSource, note.note, note.sampleOffset);

        if (outputs.feedback != nullptr)
            outputs.feedback->markChordNoteOff (note.slot);

        return;
    }

    // Leaves before the slot is touched, so the table does not claim a note that was never sent.
    if (midi == nullptr)
        return;

    const auto velocity = juce::jmin (note.velocity & 0xFF, 127);

    // Without a route the slot keeps its old entry for a later note-off to end, and the internal
    // voice still starts.
    if (const auto route = lookupMidiRoute (chordLane, note.note))
    {
        if (const auto taken = slot.exchange (route->channel * 256 + route->note); taken != 0)
        {
            const auto old = sounding (taken);
            // The old note ends before the new one starts; if both are the same channel and note,
            // the reverse order would cut off the new one.
            writeNoteOff (*midi, old.channel, old.note, note.sampleOffset);
        }

        writeNoteOn (*midi, chordLane, *route, velocity, note.sampleOffset, bend, note.cents);
    }

    const auto source = voiceSource == ColourConfig::pianoSource ? ColourConfig::pianoSource : ColourConfig::synthSource;
    // The result is not used: the feedback below lights even when no internal voice starts.
    startVoice (chordLane, source, note.note, note.pitch, (float) velocity / 127.0f, note.sampleOffset);

    if (outputs.feedback != nullptr)
        outputs.feedback->markChordNoteOn (note.slot, note.note, velocity);
}

std::int32_t NoteDispatch::getChordNoteSlot (int pitch) const noexcept
{
    return pitch >= 0 && pitch < 128 ? chordNoteSlot[pitch].load() : 0;
}

void NoteDispatch::resetFeedbackForStop() noexcept
{
    if (outputs.feedback != nullptr)
        outputs.feedback->resetForStop();
}
}
