#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace core
{
/** Extra MIDI output ports of a processor, for wrappers that can offer several.
    Port 0 is always the block's own MIDI buffer; the others are handed out by the processor. */
class Auv3MidiPorts
{
public:
    virtual ~Auv3MidiPorts() = default;

    /** The names of all MIDI output ports, port 0 first. */
    virtual juce::StringArray getMidiOutputPortNames() const = 0;

    /** The buffer that holds the current block's events of a port, or null when the port does
        not exist or is served by the block's own MIDI buffer. */
    virtual juce::MidiBuffer* getMidiOutputPortBuffer (int port) = 0;
};
}
