#include <gtest/gtest.h>

#include "EditorRig.h"
#include "canvas/RailLane.h"
#include "canvas/RailView.h"
#include "support/TestHelpers.h"
#include "visuals/OpenGLBackgroundComponent.h"

#include <atomic>
#include <thread>

using namespace plaxels::test;

namespace
{
constexpr double sampleRate = 48000.0;
constexpr int blockSize = 256;

/** A host's transport, playing at 120 BPM from where the audio thread puts it. */
struct PlayingHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (120.0);
        info.setPpqPosition (ppq.load());
        return info;
    }

    std::atomic<double> ppq { 0.0 };
};

/** The i-th of the states the host restores: its plaxels, lane 0's range, the global loop and
    the sounds all differ from the one before. */
void composeState (Korvane::PatternModel& model, int i)
{
    for (int colour = 0; colour < Korvane::PatternModel::numColours; ++colour)
        model.removePlaxelsOfColour (colour);

    for (int k = 0; k <= i % 5; ++k)
        model.addPlaxel (0.05f + 0.18f * (float) k, 0.1f + 0.003f * (float) i, 0.1f, 0.12f, k % 4);

    auto lane = model.getColourConfig (0);
    lane.noteLow = 30 + i % 20;
    lane.noteHigh = lane.noteLow + 12 * (1 + i % 3);
    model.setColourConfig (0, lane);
    model.setLoopLength (1 + i % 16, 1 + i % 4);

    auto voice = model.getSharedVoice();
    voice.level = (float) (i % 10) / 10.0f;
    model.setSharedVoice (voice);
    model.setSpace ({ (float) (i % 7) / 7.0f, 0.3f, 0.2f, 0.5f });
}

/** What an editor shows of the document: the rail's chips and the plane that the GPU draws. */
juce::StringArray shownDocument (EditorRig& rig)
{
    rig.editor->changeListenerCallback (nullptr);
    rig.editor->timerCallback();
    auto& rail = rig.view<Korvane::RailView> ("rail");
    juce::StringArray shown { "loop " + rail.getLoopLengthChip().getValueText() };

    for (int lane = 0; lane < Korvane::PatternModel::numColours; ++lane)
        shown.add ("lane " + juce::String (lane) + " " + rail.getLane (lane).rangeChip.getValueText());

    const auto snapshot = rig.view<Korvane::OpenGLBackgroundComponent> ("glBackground").getPlaneSnapshot();
    shown.add ("loop " + juce::String (snapshot.loopStepsPerBar) + " x " + juce::String (snapshot.loopBars));

    for (const auto& p : snapshot.plaxels)
        shown.add ("plaxel " + juce::String (p.x) + " " + juce::String (p.y) + " " + juce::String (p.width) + " "
                   + juce::String (p.height) + " " + juce::String (p.colour));

    return shown;
}
}

TEST (EditorRestore, AHostThreadRestoresTwoHundredStatesWhileTheEditorShowsAndTheAudioThreadPlays)
{
    // Built with ThreadSanitizer, a read of a view or an edit of the message thread that meets a
    // restore half-way shows here.
    constexpr int numStates = 200;
    std::vector<juce::MemoryBlock> states ((size_t) numStates);

    {
        KorvaneAudioProcessor author;

        for (int i = 0; i < numStates; ++i)
        {
            composeState (author.getModel(), i);
            author.getStateInformation (states[(size_t) i]);
        }
    }

    EditorRig rig;
    auto& model = rig.processor.getModel();
    // At its smallest, every view still shows: each restore waits for the message thread's frame
    // to end, and under ThreadSanitizer a frame of the default size takes half a second to paint.
    rig.editor->setSize (480, 320);
    rig.editor->setVisible (true);
    rig.editor->addToDesktop (0);

    PlayingHead head;
    rig.processor.setPlayHead (&head);
    rig.processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
    rig.processor.prepareToPlay (sampleRate, blockSize);

    std::atomic<bool> restoring { true }, playing { true };
    std::atomic<int> blocks { 0 };

    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;

        while (playing.load())
        {
            buffer.clear();
            midi.clear();
            rig.processor.processBlock (buffer, midi);
            head.ppq.store (head.ppq.load() + blockSize * 2.0 / sampleRate);
            ++blocks;
        }
    });

    std::thread host ([&]
    {
        for (const auto& state : states)
            rig.processor.setStateInformation (state.getData(), (int) state.getSize());

        restoring.store (false);
    });

    // Meanwhile the editor ticks (the canvas, the rail, the plane snapshot), routes the changes
    // and repaints, and a view edits the sounds that a restore also writes, as the SOUND tab's
    // pads do.
    for (int edit = 0; restoring.load(); ++edit)
    {
        pumpMessages (1);
        rig.editor->timerCallback();
        rig.editor->repaint();

        auto delay = model.getDelay();
        delay.feedback = (float) (edit % 10) / 10.0f;
        model.setDelay (delay);
        auto voice = model.getChordVoice();
        voice.send = (float) (edit % 8) / 8.0f;
        model.setChordVoice (voice);
        auto kit = model.getSharedKit();
        kit.level = (float) (edit % 5) / 5.0f;
        model.setSharedKit (kit);
        model.setSpace ({ 0.5f, (float) (edit % 4) / 4.0f, 0.1f, 0.4f });
    }

    host.join();

    // The audio thread played on throughout.
    const auto blocksAfterRestores = blocks.load();

    while (blocks.load() < blocksAfterRestores + 4)
        pumpMessages (1);

    playing.store (false);
    audio.join();
    rig.processor.setPlayHead (nullptr);
    pumpMessages();

    // The editor shows the last state as an editor opened on it does.
    const auto& last = states.back();
    EditorRig reference ([&last] (KorvaneAudioProcessor& p) { p.setStateInformation (last.getData(), (int) last.getSize()); });
    const auto expected = shownDocument (reference);
    EXPECT_EQ (shownDocument (rig).joinIntoString ("\n"), expected.joinIntoString ("\n"));
    EXPECT_EQ (model.getPlaxels().size(), (size_t) ((numStates - 1) % 5 + 1));
    rig.editor->removeFromDesktop();
}
