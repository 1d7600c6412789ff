#include "processor/KorvaneAudioProcessor.h"

#include "processor/PluginState.h"
#include "processor/StateManager.h"
#include "processor/document/MessageThreadHold.h"

// The plug-in state, the preset hooks and the restores behind them.

void KorvaneAudioProcessor::installPresetHooks()
{
    presetManager.setHooks ([this] { return capturePresetXml(); },
                            [this] (const juce::XmlElement& element)
                            {
                                // A preset chosen by hand ends the song; the song's own loads do not.
                                if (! songPresetLoading)
                                    songEngine.stop();

                                applyPresetXml (element);
                            });
}

void KorvaneAudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::MemoryBlock blob;

    {
        // A host may save from a thread of its own: no edit runs while the document is written.
        const Korvane::MessageThreadHold viewsHeld;
        Korvane::StateManager::serialize (model, blob);
    }

    Korvane::PluginState::write (destData, blob, silentMode.load(), *songEngine.toXml());
}

void KorvaneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // From whatever thread the host calls, everything the audio thread reads is in force when
    // this returns: a host may render the very next block. The document is loaded under its
    // lock, the song's steps under the song's, and the synth's records are published, all while
    // the message thread is held between two messages; the document's change messages reach its
    // listeners and views afterwards.
    const Korvane::MessageThreadHold viewsHeld;
    const auto contents = Korvane::PluginState::read (data, sizeInBytes);

    if (contents.hasHeader)
    {
        setSilentMode (contents.silentMode);
        songEngine.clear();

        if (contents.song != nullptr)
            songEngine.fromXml (*contents.song);
    }

    restoreModel (contents.blob, contents.blobSize);
}

std::unique_ptr<juce::XmlElement> KorvaneAudioProcessor::capturePresetXml() const
{
    juce::MemoryBlock blob;
    Korvane::StateManager::serialize (model, blob);
    return Korvane::PluginState::createPresetElement (blob);
}

void KorvaneAudioProcessor::applyPresetXml (const juce::XmlElement& element)
{
    juce::MemoryBlock blob;

    if (! Korvane::PluginState::readPresetBlob (element, blob))
        return;

    restoreModel (static_cast<const char*> (blob.getData()), (int) blob.getSize());
}

void KorvaneAudioProcessor::restoreModel (const char* blob, int size)
{
    engine.flushNotes();

    bool loaded;

    {
        const Korvane::ScopedSpinLock held (model.getSpinLock());
        loaded = Korvane::StateManager::deserialize (model, blob, size);
    }

    // A failed load has been logged by the reader; nothing is republished then.
    if (loaded)
    {
        pushSynthParameters();
        pushKitParameters();
        refreshKitsAfterLoad();
    }
}
