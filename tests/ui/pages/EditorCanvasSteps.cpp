/*
 * Turns script verbs into canvas gestures, document edits, block-by-block playback and geometry
 * dumps, and later prints what they left behind. perform takes one verb at a time and returns
 * false when it does not know the verb or lacks a view or argument it needs, so a caller can offer
 * the verb elsewhere. 'play' must come before 'blocks' and 'stop', because it attaches the
 * transport that runBlocks then advances. Notes, bends and audio of the page's own processor pile
 * up in members across steps, which report and writeAudio only read.
 */
#include "pages/EditorCanvasSteps.h"

#include "canvas/ColorSelectorComponent.h"
#include "canvas/PitchSequencerComponent.h"
#include "canvas/PlaneBatches.h"
#include "canvas/SequencingPlaneComponent.h"
#include "visuals/OpenGLBackgroundComponent.h"

namespace plaxels::ui
{
namespace
{
// Searches depth first, the root itself included, and takes the first component that matches in
// both type and ID. A component with the right ID but another type is passed over and its children
// are still searched.
template <typename Type>
Type* findView (juce::Component& root, const juce::String& componentId)
{
    if (auto* found = dynamic_cast<Type*> (&root); found != nullptr && root.getComponentID() == componentId)
        return found;

    for (auto* child : root.getChildren())
        if (auto* found = findView<Type> (*child, componentId))
            return found;

    return nullptr;
}

/** Enough digits that the float reads back unchanged. */
juce::String number (float value)
{
    // For example 0.1f prints as 0.100000001 and 2.0f as a plain 2. The value is formatted without
    // regard to locale or column width, so lines can be compared as text.
    return juce::String::formatted ("%.9g", (double) value);
}

// An empty curve gives an empty string, so its report line ends after the colour number.
juce::String curveLine (const std::vector<float>& curve)
{
    juce::StringArray points;

    for (auto v : curve)
        points.add (number (v));

    return points.joinIntoString (" ");
}

// The live and the restored plaxels are both written through here, so a lossless save and load
// shows as identical text after the first word.
juce::String plaxelLine (const Plaxel& p)
{
    return juce::String (p.id) + " " + juce::String (p.colour) + " " + number (p.x) + " " + number (p.y) + " " + number (p.width)
         + " " + number (p.height);
}
}

EditorCanvasSteps::EditorCanvasSteps (KorvaneAudioProcessor& p) : processor (p) {}

EditorCanvasSteps::~EditorCanvasSteps()
{
    // The transport is a member of this object while the processor belongs to someone else and
    // lives on, so the processor must let go of the pointer before the transport dies. Without a
    // 'play' step it was never attached and there is nothing to undo.
    if (playing)
    {
        processor.releaseResources();
        processor.setPlayHead (nullptr);
    }
}

bool EditorCanvasSteps::perform (juce::Component& page, KorvaneAudioProcessorEditor& editor, const juce::String& verb,
                                 const juce::String& argument)
{
    auto& model = processor.getModel();
    // Splits at spaces and commas alike, so "down 1 120,80" gives down, 1, 120 and 80. Each
    // separator ends a field, so a comma followed by a space would add an empty field and shift
    // the later ones.
    const auto fields = juce::StringArray::fromTokens (argument, " ,", "");

    if (verb == "touch")
    {
        auto* canvas = findView<Korvane::SequencingPlaneComponent> (editor, "sequencingPlane");

        if (canvas == nullptr || fields.size() < 4)
            return false;

        const auto finger = fields[1].getIntValue();
        // The script speaks in page coordinates. The conversion takes in every offset and
        // transform between page and canvas, such as the editor's scale.
        const auto at = canvas->getLocalPoint (&page, juce::Point<float> (fields[2].getFloatValue(), fields[3].getFloatValue()));

        if (fields[0] == "down")
            canvas->pressAt (finger, at, juce::ModifierKeys (juce::ModifierKeys::leftButtonModifier));
        else if (fields[0] == "move")
            canvas->dragAt (finger, at);
        else if (fields[0] == "up")
            canvas->releaseAt (finger, at);
        else
            return false;

        return true;
    }

    // Any argument other than "curve" switches the mode off. The step succeeds even without a
    // curve editor, since the document's flag is set either way.
    if (verb == "draw-mode")
    {
        // As the rail's draw-mode switch does: the document's flag, then the curve editor.
        model.setCurveDrawMode (argument == "curve");

        if (auto* curveEditor = findView<Korvane::PitchSequencerComponent> (editor, "pitchSequencer"))
            curveEditor->showForDrawMode();

        return true;
    }

    // 'curve-range' needs exactly three fields, or it falls through to the final false.
    // 'clear-curve' reads its whole argument as the colour.
    if (verb == "clear-curve" || (verb == "curve-range" && fields.size() == 3))
    {
        const auto colour = verb == "clear-curve" ? argument.getIntValue() : fields[0].getIntValue();
        // This is a copy. Edits reach the document only through setColourConfig below, which hands
        // back the whole lane so that the settings not touched here keep their values.
        auto lane = model.getColourConfig (colour);

        if (verb == "clear-curve")
        {
            // Zeroes the points but keeps their number, so the curve's report line stays as long
            // as before.
            std::fill (lane.pitchCurve.begin(), lane.pitchCurve.end(), 0.0f);
        }
        else
        {
            // High comes before low: "2,72,48" gives colour 2 a curveHigh of 72 and a curveLow of
            // 48.
            lane.curveHigh = fields[1].getIntValue();
            lane.curveLow = fields[2].getIntValue();
        }

        model.setColourConfig (colour, lane);
        return true;
    }

    if (verb == "burst" && fields.size() == 5)
    {
        // Drags through the peer with no message-loop turn between them, each jumping from one
        // point to the other, the last to the second.
        auto* peer = page.getPeer();

        if (peer == nullptr)
            return false;

        const juce::Point<float> ends[] { { fields[1].getFloatValue(), fields[2].getFloatValue() },
                                          { fields[3].getFloatValue(), fields[4].getFloatValue() } };
        const auto left = juce::ModifierKeys().withFlags (juce::ModifierKeys::leftButtonModifier);
        // Code that asks JUCE for the current modifiers, rather than reading the event, must see
        // the button held too, or the moves would not count as drags there.
        juce::ModifierKeys::currentModifiers = left;

        // Counts down so that the last event, i = 0, is even and lands on the second point
        // whatever N is. With N = 3 the order is second, first, second; with N = 2 it is first,
        // second.
        for (int i = fields[0].getIntValue() - 1; i >= 0; --i)
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, ends[i % 2 == 0 ? 1 : 0], left,
                                    juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                                    juce::Time::currentTimeMillis());

        return true;
    }

    if (verb == "add-plaxel" && fields.size() == 5)
    {
        model.addPlaxel (fields[0].getFloatValue(), fields[1].getFloatValue(), fields[2].getFloatValue(), fields[3].getFloatValue(),
                         fields[4].getIntValue());
        return true;
    }

    if (verb == "remove-plaxel")
    {
        model.removePlaxel (argument.getIntValue());
        return true;
    }

    if (verb == "play")
    {
        prepare (processor);
        // Unlocks 'blocks' and 'stop', and tells the destructor that the processor has to be
        // released.
        playing = true;
        return true;
    }

    // Before a 'play' step this is skipped and perform ends in false, as for an unknown verb.
    if (verb == "blocks" && playing)
    {
        runBlocks (processor, argument.getIntValue(), midiLines, blocksRun, &rendered);
        return true;
    }

    if (verb == "stop" && playing)
    {
        // The processor learns of the stop only when it next runs, so one more block is played and
        // any MIDI it sends on stopping is recorded under that block's number. The member
        // 'playing' stays true because the processor still has to be released later.
        transport.playing = false;
        runBlocks (processor, 1, midiLines, blocksRun, &rendered);
        return true;
    }

    if (verb == "wav")
        return writeAudio (juce::File (argument));

    if (verb == "batches")
        return dumpBatches (editor);

    if (verb == "restore")
    {
        juce::MemoryBlock state;
        processor.getStateInformation (state);
        // The second instance lives only until the end of this step, so whatever report needs from
        // it is copied into members.
        KorvaneAudioProcessor second;
        second.setStateInformation (state.getData(), (int) state.getSize());
        // Plaxels and curves are read before any block is played, so they show the document just
        // as it was loaded.
        restored = second.getModel().getPlaxels();
        // Cleared so that a repeated 'restore' again leaves one entry per lane, with the index
        // equal to the lane number.
        restoredCurves.clear();

        for (int lane = 0; lane < Korvane::PatternModel::numColours; ++lane)
            restoredCurves.add (curveLine (second.getModel().getColourConfig (lane).pitchCurve));

        wasRestored = true;

        // 'restore N' plays N blocks of the second instance from the song's start.
        if (const auto blocks = argument.getIntValue(); blocks > 0)
        {
            // Both processors share the one transport. Its position is set to 0 for the second and
            // put back afterwards, so a later 'blocks' step goes on where the page's own processor
            // left off.
            const auto kept = std::exchange (transport.samples, 0);
            prepare (second);
            // A separate counter makes the restored MIDI count its blocks from 0 and leaves
            // blocksRun alone. No audio buffer is passed, so 'wav' never contains this instance's
            // sound.
            int secondBlocks = 0;
            runBlocks (second, blocks, restoredMidiLines, secondBlocks);
            second.releaseResources();
            // Detached before the second instance goes out of scope, matching what the destructor
            // does for the main one.
            second.setPlayHead (nullptr);
            transport.samples = kept;
        }

        return true;
    }

    return false;
}

void EditorCanvasSteps::prepare (KorvaneAudioProcessor& player)
{
    // Gives each lane its own channel, so the channel in a reported note tells which lane sent it:
    // lane 0 is channel 1.
    for (int lane = 0; lane < Korvane::PatternModel::numColours; ++lane)
        player.getEngine().setMidiRoute (lane, lane + 1, 0);

    // The play head and the rate are in place before prepareToPlay, so the processor can already
    // consult both while it prepares.
    player.setPlayHead (&transport);
    // As a host's wrapper does: the processor reads its rate from there while it plays.
    player.setRateAndBufferSizeDetails (sampleRate, blockSize);
    player.prepareToPlay (sampleRate, blockSize);
}

void EditorCanvasSteps::runBlocks (KorvaneAudioProcessor& player, int count, juce::StringArray& lines, int& blockNumber,
                                   juce::AudioBuffer<float>* audio)
{
    // One buffer serves all blocks of the call. A count of zero or less runs none and leaves the
    // counters as they were.
    juce::AudioBuffer<float> buffer (2, blockSize);

    // Grows the recording while keeping what it holds: 3 more blocks of 512 after 2 take it from
    // 1024 to 2560 samples. The new part is not cleared, as the copy below overwrites all of it.
    // This relies on blockNumber matching the blocks already recorded, which holds because
    // rendered and blocksRun are always passed together.
    if (audio != nullptr)
        audio->setSize (2, audio->getNumSamples() + juce::jmax (0, count) * blockSize, true, false, true);

    for (int i = 0; i < count; ++i)
    {
        // The processor reads and writes the same two buffers. A new MIDI buffer and a cleared
        // audio buffer keep one block's output from becoming the next block's input.
        juce::MidiBuffer midi;
        buffer.clear();
        player.processBlock (buffer, midi);

        for (const auto event : midi)
        {
            const auto& m = event.getMessage();

            // JUCE's isNoteOn is false for a note-on with velocity 0, so such a message is listed
            // as "off", which is what it means in MIDI.
            if (m.isNoteOnOrOff())
                lines.add (juce::String (blockNumber) + " " + juce::String (event.samplePosition) + (m.isNoteOn() ? " on " : " off ")
                               + juce::String (m.getChannel()) + " " + juce::String (m.getNoteNumber()));
            else if (m.isPitchWheel() && &lines == &midiLines) // the bends of this page's own processor
                bendLines.add (juce::String (blockNumber) + " " + juce::String (event.samplePosition) + " "
                               + juce::String (m.getChannel()) + " " + juce::String (m.getPitchWheelValue()));
        }

        if (audio != nullptr)
            for (int channel = 0; channel < 2; ++channel)
                audio->copyFrom (channel, blockNumber * blockSize, buffer, channel, 0, blockSize);

        // Moved on only after the block, so that during processBlock the transport stands at the
        // block's first sample.
        transport.samples += blockSize;
        ++blockNumber;
    }
}

bool EditorCanvasSteps::writeAudio (const juce::File& file) const
{
    // A JUCE file stream opens an existing file at its end, so an old recording must go first or
    // the new one would be appended to it.
    file.deleteFile();
    auto stream = file.createOutputStream();

    if (stream == nullptr)
        return false;

    juce::WavAudioFormat wav;
    std::unique_ptr<juce::AudioFormatWriter> writer (wav.createWriterFor (stream.get(), sampleRate, 2, 32, {}, 0));

    if (writer == nullptr)
        return false;

    // A writer that was created owns the stream and deletes it, so the unique_ptr must give it up
    // here. When creation fails the stream stays ours, which is why this comes after the check.
    // The WAV header is completed when the writer is destroyed on return.
    stream.release();
    return writer->writeFromAudioSampleBuffer (rendered, 0, rendered.getNumSamples());
}

bool EditorCanvasSteps::dumpBatches (KorvaneAudioProcessorEditor& editor)
{
    auto* canvas = findView<Korvane::SequencingPlaneComponent> (editor, "sequencingPlane");
    auto* background = findView<Korvane::OpenGLBackgroundComponent> (editor, "glBackground");

    if (canvas == nullptr || background == nullptr)
        return false;

    const auto snapshot = background->getPlaneSnapshot();
    // The number is taken only once both views are found, so a failed dump leaves no gap in the
    // numbering.
    const auto prefix = "batch " + juce::String (batchDumps++) + " ";
    const auto w = canvas->getWidth(), h = canvas->getHeight();

    // In the order the renderer builds them: the curve overlay appends to the lines and triangles.
    PlaneBatches batches;
    batches.buildGrid (w, h, snapshot);
    batches.buildPlaxelQuads (w, h, snapshot);
    batches.buildPlayingOutlines (w, h, snapshot);
    batches.buildPlayheads (w, h, snapshot);
    batches.buildCurveOverlay (w, h, snapshot);
    batches.buildOrbs (w, h, snapshot);

    batchLines.add (prefix + "size " + juce::String (w) + " " + juce::String (h));

    // The names become part of the report lines. The pointers refer into the local batches, which
    // outlive the loop.
    const std::pair<const char*, const PlaneBatch*> named[] = { { "grid", &batches.getGrid() },
                                                                { "plaxels", &batches.getPlaxels() },
                                                                { "lines", &batches.getLines() },
                                                                { "triangles", &batches.getTriangles() },
                                                                { "orbs", &batches.getOrbs() } };

    for (const auto& [name, batch] : named)
    {
        // Written for an empty batch too, so "gridCount 0" can be told from a dump that never ran.
        batchLines.add (prefix + name + "Count " + juce::String (batch->vertexCount()));

        for (int vertex = 0; vertex < batch->vertexCount(); ++vertex)
        {
            juce::StringArray floats;

            // Vertices lie one after another in a flat array, so with 6 floats each, vertex 2 is
            // read from indices 12 to 17.
            for (int i = 0; i < batch->floatsPerVertex; ++i)
                floats.add (number (batch->floats[(size_t) (vertex * batch->floatsPerVertex + i)]));

            batchLines.add (prefix + name + " " + floats.joinIntoString (" "));
        }
    }

    return true;
}

void EditorCanvasSteps::report (KorvaneAudioProcessorEditor& editor, juce::StringArray& lines) const
{
    for (const auto& p : processor.getModel().getPlaxels())
        lines.add ("plaxel " + plaxelLine (p));

    lines.add ("plaxelCount " + juce::String ((int) processor.getModel().getPlaxels().size()));

    // When a view is absent its lines are left out, with no placeholder.
    if (auto* canvas = findView<Korvane::SequencingPlaneComponent> (editor, "sequencingPlane"))
    {
        lines.add ("view " + number (canvas->viewX0) + " " + number (canvas->viewX1) + " " + number (canvas->viewY0) + " "
                   + number (canvas->viewY1));
        lines.add ("brush " + juce::String (canvas->brushColour));
        lines.add ("pinching " + juce::String ((int) canvas->isPinching()));
    }

    if (auto* selector = findView<Korvane::ColorSelectorComponent> (editor, "colourSelector"))
        lines.add ("selectedColour " + juce::String (selector->getSelectedColour()));

    for (int lane = 0; lane < Korvane::PatternModel::numColours; ++lane)
        lines.add ("curve " + juce::String (lane) + " " + curveLine (processor.getModel().getColourConfig (lane).pitchCurve));

    // Joined with a bar because key descriptions may themselves contain spaces, as in "ctrl + S".
    lines.add ("keysPassedOn " + passedKeys.joinIntoString ("|"));
    lines.add ("blocksRun " + juce::String (blocksRun));

    for (const auto& line : midiLines)
        lines.add ("midi " + line);

    for (const auto& line : bendLines)
        lines.add ("bend " + line);

    lines.addArray (batchLines);

    // The flag tells a restore that brought back no plaxels, which reports "restoredCount 0", from
    // a script that never restored.
    if (wasRestored)
    {
        lines.add ("restoredCount " + juce::String ((int) restored.size()));

        for (const auto& p : restored)
            lines.add ("restored " + plaxelLine (p));

        for (int lane = 0; lane < restoredCurves.size(); ++lane)
            lines.add ("restoredCurve " + juce::String (lane) + " " + restoredCurves[lane]);

        for (const auto& line : restoredMidiLines)
            lines.add ("restoredMidi " + line);
    }
}
}
