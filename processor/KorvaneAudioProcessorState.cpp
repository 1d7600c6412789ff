#include "processor/KorvaneAudioProcessor.h"

#include "processor/PluginState.h"
#include "processor/StateManager.h"

// The plug-in state, the preset hooks and the restores behind them.

namespace
{
/** A host may save or restore from a thread of its own. */
bool isOffTheMessageThread()
{
    const auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();
    return messageManager != nullptr && ! messageManager->isThisTheMessageThread();
}
}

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

    // Off the message thread an edit may be swapping the plaxel list or a lane record while the
    // document is written out; those change only under the lock, so the save takes it too.
    if (isOffTheMessageThread())
    {
        const Korvane::ScopedSpinLock held (model.getSpinLock());
        Korvane::StateManager::serialize (model, blob);
    }
    else
    {
        Korvane::StateManager::serialize (model, blob);
    }

    Korvane::PluginState::write (destData, blob, silentMode.load(), *songEngine.toXml());
}

void KorvaneAudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    // From whatever thread the host calls, everything the audio thread reads is in force when
    // this returns: a host may render the very next block. The document is loaded under its
    // lock, the song's steps under the song's, and the synth's records are published; the
    // document's change messages reach the message thread's listeners and views afterwards.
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
