/*
 * Renders one block of chord notes by handing the chord scheduler a private copy of the model's
 * scale segments and chord settings. The segments are copied under the model's spin lock, which is
 * released before any note is made. Releasing notes uses the same scheduler, with an output that
 * carries no MIDI buffer.
 */
#include "engine/playback/PlaybackEngine.h"

#include "engine/music/ScaleTables.h"
#include "processor/document/PatternModel.h"

namespace Korvane
{
void PlaybackEngine::renderChordLane (juce::MidiBuffer& midi, double songPositionBefore, int numSamples) noexcept
{
    if (model == nullptr || numSamples < 1 || tempo <= 0.0 || sampleRate <= 0.0)
        return;

    // A busy lock plays the previous settings.
    auto settings = model->chordSettingsForAudio();
    chordTestSwitch.applyTo (settings);

    // Trigger mode 0 skips the block only once the scheduler is idle; until then it still runs.
    if (settings.triggerMode == 0 && chordScheduler.isIdle())
        return;

    // A busy lock skips the block: its notes start and end in the next one.
    auto& lock = model->getSpinLock();

    if (! lock.tryAcquire())
        return;

    const auto& segments = model->getScaleSequence().segments;
    numChordSegments = juce::jmin ((int) segments.size(), (int) std::size (chordSegments));

    for (int i = 0; i < numChordSegments; ++i)
    {
        chordSegments[i] = segments[(size_t) i];
        // The scheduler gets the scale as an index, as plaxelPitch does for lane notes.
        chordSegments[i].scaleType = scaleTypeToIndex (segments[(size_t) i].scaleType);
    }

    lock.release();

    const auto tuningIndex = model->getTuningIndex();
    ChordOutput output { dispatch, &midi, tuningIndex != 0, chordVoiceSource() };
    chordScheduler.renderBlock (chordSegments, numChordSegments, settings, tuningIndex, songPositionBefore,
                                barLength(), samplesPerBeat, numSamples, output);
}

void PlaybackEngine::releaseChordNotes() noexcept
{
    ChordOutput outsideBlock { dispatch, nullptr, false, chordVoiceSource() };
    chordScheduler.flush (outsideBlock);
}

std::int32_t PlaybackEngine::chordVoiceSource() const noexcept
{
    if (model == nullptr)
        return PatternModel::synthSource;

    // The shared source needs both links; with either one off, chords keep their own.
    return model->isVoiceLinked() && model->isChordLinked() ? model->getSharedVoiceSource() : model->getChordVoiceSource();
}
}
