#pragma once

#include "engine/output/MidiPortRouter.h"
#include "engine/output/NoteEventRing.h"
#include "engine/output/OscOutput.h"
#include "engine/output/OscOutputConfig.h"
#include "engine/output/OscPlaybackFeed.h"
#include "engine/piano/PianoBank.h"
#include "engine/piano/PianoVoicePool.h"
#include "engine/playback/NoteFeedback.h"
#include "engine/playback/PlaybackEngine.h"
#include "engine/samples/KitLoopDecoder.h"
#include "engine/samples/KitPlayer.h"
#include "engine/samples/PreviewPlayer.h"
#include "engine/samples/SampleBrowserState.h"
#include "engine/synth/SynthEngine.h"
#include "processor/Auv3MidiPorts.h"
#include "processor/GestureModulator.h"
#include "processor/GlobalSettings.h"
#include "processor/HostFacingProcessor.h"
#include "processor/ParameterChangeRelay.h"
#include "processor/PresetManager.h"
#include "processor/ScaleParameters.h"
#include "processor/SongEngine.h"
#include "processor/StandaloneTransport.h"
#include "processor/document/PatternModel.h"

#include <juce_audio_formats/juce_audio_formats.h>
#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

/** The plug-in processor: the root object that owns the document and every engine.

    JUCE's client creates exactly one through createPluginFilter; the editor and its views
    only hold references into it. The members are declared in the order in which they must be
    built, because later ones are set up from earlier ones. */
class KorvaneAudioProcessor : public Korvane::HostFacingProcessor,
                              public core::Auv3MidiPorts,
                              public juce::AudioProcessorParameter::Listener,
                              public juce::AsyncUpdater
{
public:
    static constexpr int numKitSlots = Korvane::KitPlayer::numKits;
    /** One piano layer per synth channel, whose voice parameters it plays. */
    static constexpr int numPianoLayers = Korvane::SynthEngine::numChannels;
    static constexpr double silentFadeSeconds = 0.025;
    static constexpr double defaultTempoBpm = Korvane::StandaloneTransport::defaultTempoBpm;

    KorvaneAudioProcessor();
    ~KorvaneAudioProcessor() override;

    //==============================================================================
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override {}
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    //==============================================================================
    juce::StringArray getMidiOutputPortNames() const override;
    juce::MidiBuffer* getMidiOutputPortBuffer (int port) override;

    void parameterValueChanged (int, float) override { scaleChangeRelay.parameterChanged(); }
    void parameterGestureChanged (int, bool) override {}

    //==============================================================================
    /** Stores the Silent Mode switch here and in the playback engine; returns the old value. */
    bool setSilentMode (bool on) noexcept;

    /** Message thread: the zero of the views' UI clock on the high-resolution millisecond
        counter, taken at the first call (the first tick of the first editor) and kept while the
        processor lives, so that the clock never goes back when an editor is opened again. */
    double uiClockOriginMs (double counterMs) noexcept;

    /** The high-resolution millisecond counter that the views' UI clock reads; tests replace it
        to step the clock. Message thread. */
    std::function<double()> uiClockCounterMs { juce::Time::getMillisecondCounterHiRes };

    /** Waits for the piano loader to finish. */
    void joinPianoLoader();

    /** Publishes the document's voices, links, mutes and effects to the synth. The message
        thread calls it, and a restore on a host's thread. */
    void pushSynthParameters();

    /** Message thread: decodes file on the pool into kit slot 0..4. When it loads, the slot's
        settings name it (relative to the browser root when it lies inside it) with the tempo
        found for it, and the kit plays it; when it does not, the old loop and its paths stay and
        getKitLoadFailure tells why. Another load of the slot makes this one stale. */
    void loadKitLoop (int slot, const juce::File& file);

    /** True while a decode of slot 0..4 is pending. */
    bool isKitLoading (int slot) const noexcept;

    /** Why the slot's last load failed; empty when it succeeded or none has failed. */
    juce::String getKitLoadFailure (int slot) const;

    /** Message thread: copies the five kits' settings from the document into the kit player. */
    void pushKitParameters();

    /** The settings of kit slot 0..4: colours 0..3, the shared kit 4; other slots clamp to the
        nearest colour. */
    const Korvane::KitParameters& kitParametersAt (int slot) const noexcept;

    /** Stores the settings of kit slot (4 the shared kit, others a colour clamped to 0..3). */
    void storeKitParameters (int slot, const Korvane::KitParameters& kit);

    /** Message thread: empties kit slot 0..4 (others are ignored), makes its pending load stale
        and forgets its last load failure. */
    void clearKitSlot (int slot);

    /** Message thread: slices the loop of slot 0..4 again by the slot's settings (equal slices, or
        by transients when the count is 0); a slicing that finds none keeps the slices. */
    void resliceKitLoop (int slot);

    /** Message thread: brings the five kit slots in line with the document: a slot keeps its loop
        (re-sliced, its last load failure forgotten) when the stored loop is the one it holds,
        decodes the stored loop when it is found on this computer, and is emptied otherwise. */
    void refreshKits();

    /** The document as a preset element; the preset manager's capture hook. */
    std::unique_ptr<juce::XmlElement> capturePresetXml() const;

    /** Restores the document from a preset element. An element without data changes nothing. */
    void applyPresetXml (const juce::XmlElement& element);

    /** Message thread: gives the playback engine and the port router the lanes' routes from the
        MIDI settings of the global settings. */
    void applyMidiOutputRouting() noexcept;

    /** Message thread, after the MIDI settings were edited in place: applies and saves them. */
    void midiOutputChanged();

    /** Message thread: writes the OSC settings to osc.xml, then applies them to the OSC output,
        also when the file could not be written. */
    void saveOscConfig();

    Korvane::PatternModel& getModel() noexcept { return model; }
    Korvane::PlaybackEngine& getEngine() noexcept { return engine; }
    core::PresetManager& getPresetManager() noexcept { return presetManager; }
    core::SongEngine& getSongEngine() noexcept { return songEngine; }
    Korvane::GlobalSettings& getGlobalSettings() noexcept { return globalSettings; }
    core::osc::OscOutputConfig& getOscConfig() noexcept { return oscConfig; }
    core::osc::OscOutput& getOscOutput() noexcept { return oscOutput; }
    Korvane::SampleBrowserState& getBrowserState() noexcept { return browserState; }
    Korvane::PreviewPlayer& getPreviewPlayer() noexcept { return previewPlayer; }
    Korvane::KitPlayer& getKitPlayer() noexcept { return kitPlayer; }
    /** The basic formats, for the preview's loads. */
    juce::AudioFormatManager& getFormatManager() noexcept { return formatManager; }
    Korvane::SynthEngine& getSynth() noexcept { return synth; }
    Korvane::NoteFeedback& getNoteFeedback() noexcept { return noteFeedback; }
    std::atomic<float>& getGateMs() noexcept { return gateMs; }
    std::atomic<float>& getGateNowMs() noexcept { return gateNowMs; }
    std::atomic<bool>& getGateAccent() noexcept { return gateAccent; }
    Korvane::StandaloneTransport& getTransport() noexcept { return transport; }
    std::atomic<bool>& getStandaloneStartRequest() noexcept { return standaloneStartRequest; }
    std::atomic<double>& getStandaloneTempoRequest() noexcept { return standaloneTempoRequest; }
    std::atomic<bool>& getSilentMode() noexcept { return silentMode; }
    std::atomic<int>& getSongPresetLoads() noexcept { return songPresetLoads; }

    /** True once the piano loader has finished, with or without a bank. */
    bool isBankReady() const noexcept { return bankReady.load(); }

    /** True once the piano loader has installed a bank; false while it runs and after it failed. */
    bool isPianoAvailable() const noexcept { return pianoAvailable.load(); }

    /** The decoded piano bank once isPianoAvailable holds (the loader no longer writes it then),
        else null. For the views' pictures of the piano. */
    const core::dsp::PianoBank* getPianoBank() const noexcept { return pianoAvailable.load() ? pianoBank.get() : nullptr; }

private:
    /** What a kit decode job carries. */
    struct KitLoadRequest
    {
        KorvaneAudioProcessor* processor = nullptr;
        int slot = 0;
        juce::String path;
        /** The path relative to the browser root, "" when outside it. */
        juce::String relativePath;
        int generation = 0;
        /** 0 slices by transients. */
        int sliceCount = 0;
        float sensitivity = 0.5f;
        std::shared_ptr<std::atomic<bool>> aliveToken;
    };

    static void decodeKitLoopJob (KitLoadRequest request);
    void finishKitLoopLoad (const KitLoadRequest& request, core::dsp::DecodedKitLoop decoded);
    void reportKitLoadFailure (int slot, const juce::String& path, const juce::String& reason);
    /** Message thread: a copy of the slot's kit settings, taken under the document's lock. */
    Korvane::KitParameters copyKitParameters (int slot);
    void resliceKitLoop (int slot, const Korvane::KitParameters& kit);
    /** After a load of the document: on the message thread at once, from another thread posted. */
    void refreshKitsAfterLoad();
    /** The diagnostic kit of HX_PLAXELS_TEST_KIT, at the first offline block of the process. */
    void runTestKit();

    void handleAsyncUpdate() override { Korvane::applyHostScale (scaleParameters, model); }

    void applyTestSource();
    void pianoLoaderThread();
    void seedMidiRouting();
    void loadPresetForSong (const juce::String& name, double landingBeat);
    void installPresetHooks();
    /** Stops the sounding notes, loads the blob under the document's lock, republishes on success. */
    void restoreModel (const char* blob, int size);
    void shutDown();

    juce::AudioPlayHead::PositionInfo readHostPosition() const noexcept;
    void processPiece (juce::AudioBuffer<float>& buffer, int numSamples, juce::MidiBuffer& midi,
                       const juce::AudioPlayHead::PositionInfo& hostInfo) noexcept;
    /** The synth mute for colour channels 0..3, the chord mute for channel 4 (also their piano layers). */
    bool isChannelMuted (int channel) const noexcept;
    void renderPianoLayers (juce::AudioBuffer<float>& buffer, int numSamples) noexcept;
    void updateGateFlash (bool playing, double hostPosition, double barBeats) noexcept;
    void applySilentFade (juce::AudioBuffer<float>& buffer, int numSamples, bool silent) noexcept;

    bool isStandalone() const noexcept { return wrapperType == wrapperType_Standalone; }

    //==============================================================================
    const bool extraMidiPorts;
    Korvane::MidiPortRouter portRouter;
    Korvane::PatternModel model;
    /** Its outputs are built after it; it reaches them only from the first block on. */
    Korvane::PlaybackEngine engine { Korvane::PlaybackOutputs { &noteFeedback, &pianoVoices, &synth, &kitPlayer, &noteEventRing } };
    Korvane::NoteFeedback noteFeedback;
    std::atomic<float> gateMs { -1000.0f };
    std::atomic<float> gateNowMs { 0.0f };
    std::atomic<bool> gateAccent { false };
    core::PresetManager presetManager;
    core::SongEngine songEngine;
    bool songPresetLoading = false;
    std::atomic<int> songPresetLoads { 0 };
    std::atomic<double> lastBlockEndPpq { 0.0 };
    Korvane::GlobalSettings globalSettings;
    Korvane::PianoVoicePool pianoVoices;
    /** The synth's voices, the piano layers and the kits send into it. */
    Korvane::SendBus sendBus;
    Korvane::SynthEngine synth { sendBus };
    /** The synth's records have one writer at a time: the message thread and a host's thread
        that restores a state both publish. */
    std::mutex publishLock;
    Korvane::GestureModulator gestureModulator { model.getGestureLoops(), synth };
    /** What each piano layer plays with in the current block. */
    Korvane::PianoVoicePool::Lane pianoLanes[numPianoLayers];
    std::thread pianoLoader;
    std::shared_ptr<const core::dsp::PianoBank> pianoBank;
    std::atomic<bool> bankReady { false };
    std::atomic<bool> pianoAvailable { false };
    Korvane::KitPlayer kitPlayer { sendBus };
    Korvane::SampleBrowserState browserState;
    Korvane::PreviewPlayer previewPlayer;
    juce::AudioFormatManager formatManager;
    juce::ThreadPool pool;
    std::atomic<int> kitLoadGeneration[numKitSlots] {};
    std::atomic<bool> kitLoading[numKitSlots] {};
    juce::String kitLoadFailures[numKitSlots];
    std::shared_ptr<std::atomic<bool>> aliveToken { std::make_shared<std::atomic<bool>> (true) };
    Korvane::ScaleParameterPointers scaleParameters {};
    Korvane::ParameterChangeRelay scaleChangeRelay { *this };
    Korvane::NoteEventRing noteEventRing;
    core::osc::OscOutputConfig oscConfig;
    core::osc::OscPlaybackFeed oscFeed { noteEventRing, engine, model };
    core::osc::OscOutput oscOutput;
    std::atomic<bool> silentMode { false };
    std::optional<double> uiClockOrigin;
    bool silentFadedOut = false;
    float silentGain = 1.0f;
    double lastWholeBeat = -1.0;
    std::atomic<bool> standaloneStartRequest { false };
    std::atomic<double> standaloneTempoRequest { defaultTempoBpm };
    Korvane::StandaloneTransport transport;

    // A host may send blocks longer than it promised; they are run in pieces of this size.
    int preparedBlockSize = 0;
    juce::MidiBuffer pieceMidi;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KorvaneAudioProcessor)
};
