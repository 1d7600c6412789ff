#pragma once

#include "editor/KorvaneAudioProcessorEditor.h"
#include "pages/BinaryTransport.h"
#include "processor/KorvaneAudioProcessor.h"

namespace plaxels::ui
{
/** The editor page's script steps and report lines for its canvas and document.

    Steps: 'touch down|move|up N X,Y' hands finger N's event at window point X,Y to the canvas's
    handlers (X11 gives JUCE no touch sources); 'add-plaxel X,Y,W,H,COLOUR' and 'remove-plaxel ID'
    edit the document as another view would; 'play' prepares the processor at 65536 Hz with
    blocks of 512 and starts a host transport at 120 BPM, lane i sending on MIDI channel i + 1;
    'blocks N' then runs N blocks on the message thread, so that every MIDI event has an exact
    block; 'stop' runs one more block with the transport stopped; 'batches' builds the plane's vertex batches from the snapshot the editor last published
    to its GL background, at the canvas's size; 'restore N' saves the state, loads it into a
    second instance and plays N blocks of it from the song's start. 'draw-mode curve|plaxels'
    switches the draw mode as the rail does, 'clear-curve COLOUR' and 'curve-range
    COLOUR,HIGH,LOW' edit a lane as another view would, and 'burst N X0,Y0,X1,Y1' sends N drags
    that jump between the two points with no message-loop turn between them, the last to X1,Y1.
    'wav FILE' writes the audio of every block run so far (stereo, 32-bit float at 65536 Hz).

    Report: each plaxel ('plaxel ID COLOUR X Y WIDTH HEIGHT'), the canvas's view window and brush
    colour, whether it pinches, the colour selector's colour, the keys that went past the editor
    unused, each colour's pitch curve ('curve COLOUR POINTS...'), every MIDI note ('midi BLOCK
    OFFSET on|off CHANNEL NOTE') and pitch bend ('bend BLOCK OFFSET CHANNEL VALUE'), each batch
    dump N (its size 'batch N size W H', then per batch 'batch N NAMECount V' and one line
    'batch N NAME FLOATS' for each vertex) and the plaxels,
    curves and MIDI of the restored instance ('restored', 'restoredCurve', 'restoredMidi').
    Numbers read back exactly. */
class EditorCanvasSteps
{
public:
    static constexpr double sampleRate = BinaryTransport::sampleRate;
    static constexpr int blockSize = BinaryTransport::blockSize;

    explicit EditorCanvasSteps (KorvaneAudioProcessor& processor);
    ~EditorCanvasSteps();

    /** False when the step is none of these. */
    bool perform (juce::Component& page, KorvaneAudioProcessorEditor& editor, const juce::String& verb,
                  const juce::String& argument);
    void report (KorvaneAudioProcessorEditor& editor, juce::StringArray& lines) const;

    /** A key no view used. */
    void keyPassedOn (const juce::KeyPress& key) { passedKeys.add (key.getTextDescription()); }

private:
    /** Prepares a processor to play at this transport, lane i sending on MIDI channel i + 1. */
    void prepare (KorvaneAudioProcessor& player);
    /** Plays count blocks of the processor, adding its note events to lines with their block
        numbers counted on from blockNumber and, when audio is given, its output to audio. */
    void runBlocks (KorvaneAudioProcessor& player, int count, juce::StringArray& lines, int& blockNumber,
                    juce::AudioBuffer<float>* audio = nullptr);
    bool writeAudio (const juce::File& file) const;
    /** False when the editor has no canvas or GL background. */
    bool dumpBatches (KorvaneAudioProcessorEditor& editor);

    KorvaneAudioProcessor& processor;
    bool playing = false;
    BinaryTransport transport;
    int blocksRun = 0;
    juce::StringArray midiLines, bendLines, passedKeys, batchLines, restoredCurves, restoredMidiLines;
    /** The output of the blocks run on this processor. */
    juce::AudioBuffer<float> rendered;
    int batchDumps = 0;
    std::vector<Plaxel> restored;
    bool wasRestored = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorCanvasSteps)
};
}
