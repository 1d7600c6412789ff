/*
 * Sets up the instrument around its document and renders it. The constructor starts a thread that
 * loads the piano, then wires songs, settings, MIDI routes, scale parameters and OSC; shutDown
 * takes the callbacks and threads down again. An audio block is run in pieces: the transport gives
 * the position, the song engine may change the preset, the playback engine emits notes, and the
 * sound sources add to one buffer. Other threads reach the audio side through atomics, published
 * parameter records and requests to the engine. Until prepareToPlay has run, a block yields only
 * cleared output.
 */
#include "processor/KorvaneAudioProcessor.h"

#include "editor/KorvaneAudioProcessorEditor.h"
#include "engine/music/TuningRegistry.h"
#include "engine/output/ForceMidiOut.h"
#include "engine/output/OscSettingsFile.h"
#include "platform/EnvironmentSwitch.h"
#include "platform/PerUserFile.h"
#include "processor/BlockPieces.h"
#include "processor/FactoryPresets.h"
#include "processor/PluginState.h"
#include "processor/StartFailureProcessor.h"
#include "processor/TestSynthOverrides.h"
#include "processor/VoiceSlot.h"
#include "resources/EmbeddedPianoBank.h"

#include <cmath>
#include <iostream>
#include <stdexcept>

namespace
{
constexpr const char* appFolderName = "Korvane";
constexpr const char* oscSettingsFileName = "osc.xml";
constexpr int midiReserveBytes = Korvane::MidiPortRouter::bufferReserveBytes;
constexpr int numMidiLanes = Korvane::PlaybackEngine::numMidiLanes;

/** appDataFolder/Korvane/osc.xml; none without an application-data folder. */
juce::File oscSettingsFile()
{
    return core::perUserFile (appFolderName, oscSettingsFileName);
}

/** Read once per process: every later processor keeps the first answer. */
bool forceMidiPortsSwitch()
{
    static const bool on = core::environmentFlag ("HX_FORCE_MIDI_PORTS");
    return on;
}

/** The diagnostic song description, read once per process. */
const juce::String& testSongSwitch()
{
    static const juce::String value = core::environmentValue ("HX_PLAXELS_TEST_SONG");
    return value;
}

/** Quarter notes that numSamples last at tempo; a sample rate below 1 counts as 1. */
double samplesToBeats (int numSamples, double tempo, double sampleRate) noexcept
{
    // At 120 bpm and 48000 Hz, 24000 samples give 24000 * 120 / (60 * 48000) = 1 beat.
    return numSamples * tempo / (60.0 * juce::jmax (sampleRate, 1.0));
}

double effectiveTempo (const juce::AudioPlayHead::PositionInfo& info) noexcept
{
    const auto bpm = info.getBpm();
    return bpm.hasValue() && *bpm > 0.0 ? *bpm : KorvaneAudioProcessor::defaultTempoBpm;
}

/** The host position of a piece that starts offsetSamples into the host's block. */
juce::AudioPlayHead::PositionInfo positionAtOffset (juce::AudioPlayHead::PositionInfo info,
                                                    int offsetSamples, double sampleRate) noexcept
{
    const auto ppq = info.getPpqPosition();

    // The first piece, at offset 0, keeps the host's position, and a stopped host's position does
    // not move. With 120 bpm and 48000 Hz, a piece 512 samples in starts about 0.0213 beats later.
    if (offsetSamples > 0 && info.getIsPlaying() && ppq.hasValue())
        info.setPpqPosition (*ppq + samplesToBeats (offsetSamples, effectiveTempo (info), sampleRate));

    return info;
}
}

//==============================================================================
KorvaneAudioProcessor::KorvaneAudioProcessor()
    : extraMidiPorts (wrapperType == wrapperType_AudioUnitv3 || forceMidiPortsSwitch()),
      presetManager (appFolderName, Korvane::PluginState::presetTag),
      globalSettings (appFolderName),
      browserState (appFolderName)
{
    presetManager.initialise();
    browserState.readBrowserState();

    engine.setModel (&model);

    applyTestSource();
    pushSynthParameters();

    formatManager.registerBasicFormats();
    pushKitParameters();

    // Started in the constructor's body, when all members exist: the loader writes the bank and
    // its flags, which are declared after the thread object.
    pianoLoader = std::thread ([this] { pianoLoaderThread(); });

    // From here on a failure must not leave the loader thread joinable behind the members.
    try
    {
        installPresetHooks();

        songEngine.landingCallback = [this] (const juce::String& name, double beat) { loadPresetForSong (name, beat); };
        songEngine.startCallback = [this]
        {
            // Only raises a flag; processPiece hands it to the transport on the audio thread.
            if (isStandalone())
                standaloneStartRequest.store (true);
        };

        presetManager.seedFactoryPresets (Korvane::factoryPresets());
        // The order matters: load brings in midiSeeded, seeding looks at it, and the routing is
        // then applied from the finished settings.
        globalSettings.load();
        seedMidiRouting();
        applyMidiOutputRouting();

        // Built here, on the message thread, so that the audio thread never builds the tunings.
        TuningRegistry::instance();

        Korvane::addScaleParameters (scaleParameters, *this);

        for (auto* parameter : scaleParameters)
            if (parameter != nullptr)
                parameter->addListener (this);

        core::osc::loadOscSettings (oscSettingsFile(), oscConfig);
        oscOutput.heartbeatAddress = "/hx/plaxels/alive";
        oscOutput.onTick = [this] (core::osc::OscOutput& out) { oscFeed.sendPositions (out); };
        oscOutput.applyConfig (oscConfig);
    }
    catch (...)
    {
        // The destructor does not run when a constructor throws, and destroying a joinable
        // std::thread ends the process, so the clean-up is called by hand.
        shutDown();
        throw;
    }
}

KorvaneAudioProcessor::~KorvaneAudioProcessor()
{
    shutDown();
}

// Must also work on a half-built object, since the constructor calls it on failure; hence the null
// checks. The listeners go first, so that no parameter change can wake the relay once it is
// stopped and the pending update is cancelled. The token is lowered before the pool is emptied, so
// a decode job that outlasts the 4 second wait can still see that the processor is going.
void KorvaneAudioProcessor::shutDown()
{
    for (auto* parameter : scaleParameters)
        if (parameter != nullptr)
            parameter->removeListener (this);

    scaleChangeRelay.stop();
    cancelPendingUpdate();
    aliveToken->store (false);
    pool.removeAllJobs (true, 4000);
    joinPianoLoader();
}

void KorvaneAudioProcessor::joinPianoLoader()
{
    // After a join the thread is no longer joinable, so prepareToPlay and shutDown may both call
    // this.
    if (pianoLoader.joinable())
        pianoLoader.join();
}

void KorvaneAudioProcessor::applyTestSource()
{
    if (core::environmentValue ("HX_PLAXELS_TEST_SOURCE") != "piano")
        return;

    // Works on a copy; the model changes only through the setters below.
    const auto withFreshLife = [] (VoiceParams voice)
    {
        voice.sky.resetLife();
        return voice;
    };

    model.setSharedVoiceMode (ColourConfig::pianoSource);
    model.setSharedVoice (withFreshLife (model.getSharedVoice()));
    model.setChordVoiceMode (ColourConfig::pianoSource);
    model.setChordVoice (withFreshLife (model.getChordVoice()));
}

void KorvaneAudioProcessor::pushSynthParameters()
{
    // Held to the end, so that two threads cannot interleave their channels and effects into a
    // mixed set.
    const std::lock_guard<std::mutex> publishing (publishLock);
    const auto& testOverrides = Korvane::testSynthSwitch();
    const bool voiceLinked = model.isVoiceLinked();
    const bool chordLinked = model.isChordLinked();

    for (int channel = 0; channel < Korvane::SynthEngine::numChannels; ++channel)
    {
        // The slot decides whose voice the channel plays: the shared one, the chord's or a
        // colour's own. The voice is a copy, so the overrides and the mute below leave the
        // document alone.
        const auto slot = Korvane::VoiceSlot::ofSynthChannel (channel, voiceLinked, chordLinked);
        auto voice = slot == Korvane::VoiceSlot::shared ? model.getSharedVoice()
                   : slot == Korvane::VoiceSlot::chord  ? model.getChordVoice()
                                                        : model.getColourConfig (slot).voice;

        // Applied before the mute, so that a level set by an override cannot make a muted channel
        // sound.
        Korvane::applyTestSynthOverrides (voice, testOverrides);

        // A mute silences by level only: the voices run on, so unmuting is heard at once.
        if (isChannelMuted (channel))
            voice.level = 0.0f;

        synth.publishChannelParams (channel, voice);
    }

    synth.publishReverbParams (model.getSpace());
    synth.publishDelayParams (model.getDelay());
    pianoVoices.masterGain.store (1.0f);
}

void KorvaneAudioProcessor::pianoLoaderThread()
{
    // Whatever happens, the loader finishes: without a bank the piano stays silent.
    try
    {
        pianoBank = core::dsp::sharedPianoBank (Korvane::embeddedPianoContainer());
        pianoVoices.setBank (pianoBank);
    }
    catch (...)
    {
        pianoBank.reset();
        juce::Logger::writeToLog ("Piano bank unavailable, the piano stays silent: its loader failed");
    }

    // The order of the stores matters. The pointer is final before pianoAvailable is raised, which
    // getPianoBank tests before it touches the pointer. bankReady comes last, so whoever sees it
    // true also finds the final pianoAvailable.
    pianoAvailable.store (pianoBank != nullptr);
    bankReady.store (true);
}

void KorvaneAudioProcessor::seedMidiRouting()
{
    // Runs until a save has stored the flag; from then on the user's own routes are kept. The seed
    // gives lane 0 channel 1, lane 1 channel 2 and so on.
    if (globalSettings.midiSeeded)
        return;

    auto& midi = globalSettings.midiOutput;
    midi.routeAll = true;
    midi.sharedChannel = globalSettings.globalMidiChannel;

    for (int lane = 0; lane < numMidiLanes; ++lane)
    {
        midi.tracks[lane].enabled = true;
        midi.tracks[lane].channel = lane + 1;
    }

    globalSettings.midiSeeded = true;
}

void KorvaneAudioProcessor::applyMidiOutputRouting() noexcept
{
    const auto& config = globalSettings.midiOutput;

    // Without extra ports the engine takes the settings as they are and the router is left out.
    if (! extraMidiPorts)
    {
        engine.applyMidiOutputConfig (config);
        return;
    }

    // Every lane reaches the router on a channel of its own; the router puts it on its real one.
    const bool force = core::forceMidiOutEnabled();

    for (int lane = 0; lane < numMidiLanes; ++lane)
    {
        // Two lanes may be set to the same real channel, and in the one MIDI buffer their notes
        // could then not be told apart. So lane 2 leaves the engine on channel 3 whatever its
        // settings say. The octave offset is still the engine's work.
        engine.setMidiRoute (lane, lane + 1, config.tracks[lane].octaveOffset);
        portRouter.setMainChannel (lane, config.laneChannel (lane, force));
    }
}

void KorvaneAudioProcessor::midiOutputChanged()
{
    applyMidiOutputRouting();
    globalSettings.save();
}

void KorvaneAudioProcessor::saveOscConfig()
{
    core::osc::saveOscSettings (oscSettingsFile(), oscConfig);
    oscOutput.applyConfig (oscConfig);
}

void KorvaneAudioProcessor::loadPresetForSong (const juce::String& name, double landingBeat)
{
    // With no such preset the document stays as it is and the engine is only asked to restart;
    // neither the landing beat nor the load counter is used.
    if (name.isEmpty() || presetManager.indexOfName (name) < 0)
    {
        engine.requestRestart();
        return;
    }

    {
        // The flag gets its old value back at the closing brace, also when the load throws.
        const juce::ScopedValueSetter<bool> loading (songPresetLoading, true);
        presetManager.loadByName (name);
    }

    if (testSongSwitch().isNotEmpty())
        std::cout << "song: " << name << " line " << landingBeat << " landed at beat " << lastBlockEndPpq.load() << std::endl;

    // NaN stands for a landing without a beat of its own; the engine then gets no start position.
    if (! std::isnan (landingBeat))
        engine.setPendingSongStart (landingBeat);

    // Counted last, so that whoever sees the number change finds the preset loaded and the start
    // position set.
    ++songPresetLoads;
}

double KorvaneAudioProcessor::uiClockOriginMs (double counterMs) noexcept
{
    if (! uiClockOrigin.has_value())
        uiClockOrigin = counterMs;

    return *uiClockOrigin;
}

bool KorvaneAudioProcessor::setSilentMode (bool on) noexcept
{
    const auto previous = silentMode.exchange (on);
    engine.setSilentMode (on);
    return previous;
}

//==============================================================================
void KorvaneAudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    // A promised size of 0 becomes 1, because processBlock takes a size below 1 as not prepared.
    const auto n = juce::jmax (1, samplesPerBlock);

    synth.prepare (sampleRate, n);
    pianoVoices.prepare (sampleRate, n);
    kitPlayer.prepare (sampleRate, n);
    previewPlayer.hostSampleRate = sampleRate;

    // An offline render does not wait for real time, so without this its first blocks could pass
    // before the piano is loaded.
    if (isNonRealtime())
        joinPianoLoader();

    transport.setSampleRate (sampleRate);

    preparedBlockSize = n;
    // Reserved here so that events within this size need no allocation on the audio thread.
    pieceMidi.ensureSize (midiReserveBytes);
}

void KorvaneAudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer& midi)
{
    const juce::ScopedNoDenormals noDenormals;

    const auto numSamples = buffer.getNumSamples();
    // The host's buffer may hold fewer channels than the layout has, so the smaller count is used.
    const auto numOutputs = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());

    // The bus layout has no inputs, so this clears the outputs from channel 0. The piano layers
    // are added to the buffer and would otherwise sound on top of whatever the host left there.
    for (int channel = getTotalNumInputChannels(); channel < numOutputs; ++channel)
        buffer.clear (channel, 0, numSamples);

    // Incoming MIDI is not played; the buffer carries only what the engines write. The ports
    // hand the host this block's events only, also when the block plays nothing.
    midi.clear();

    if (extraMidiPorts)
        portRouter.clearPorts();

    if (preparedBlockSize < 1)
        return;

    if (isNonRealtime())
    {
        runTestKit();
        songEngine.startFromDescription (testSongSwitch());
    }

    // Read once per host block; the pieces derive their own positions from this one answer.
    const auto hostInfo = readHostPosition();

    Korvane::processInPieces (buffer, midi, pieceMidi, preparedBlockSize,
                              [this, &hostInfo] (juce::AudioBuffer<float>& piece, int length, juce::MidiBuffer& pieceEvents, int offset)
                              {
                                  processPiece (piece, length, pieceEvents, positionAtOffset (hostInfo, offset, getSampleRate()));
                              });

    // Done after the last piece, when midi holds the events of the whole host block.
    if (extraMidiPorts)
        portRouter.routeMidiToPorts (midi);
}

juce::AudioPlayHead::PositionInfo KorvaneAudioProcessor::readHostPosition() const noexcept
{
    juce::AudioPlayHead::PositionInfo info;

    // The empty position is enough here, as processPiece takes tempo, position and play state from
    // the transport instead.
    if (isStandalone())
        return info;

    auto* hostPlayHead = getPlayHead();

    if (hostPlayHead == nullptr)
        return info;

    const auto position = hostPlayHead->getPosition();

    if (! position.hasValue())
        return info;

    // Only these three fields are used; a value that is not finite counts as missing.
    info.setIsPlaying (position->getIsPlaying());

    // effectiveTempo only asks for a tempo above zero, which infinity would pass.
    if (const auto bpm = position->getBpm(); bpm.hasValue() && std::isfinite (*bpm))
        info.setBpm (*bpm);

    if (const auto ppq = position->getPpqPosition(); ppq.hasValue() && std::isfinite (*ppq))
        info.setPpqPosition (*ppq);

    return info;
}

void KorvaneAudioProcessor::processPiece (juce::AudioBuffer<float>& buffer, int numSamples, juce::MidiBuffer& midi,
                                          const juce::AudioPlayHead::PositionInfo& hostInfo) noexcept
{
    const auto sampleRate = getSampleRate();

    bool playing = hostInfo.getIsPlaying();
    double tempo = effectiveTempo (hostInfo);
    double hostPosition = hostInfo.getPpqPosition().orFallback (0.0);

    transport.takeRequests (standaloneStartRequest.load(), standaloneTempoRequest.load());
    transport.update (hostInfo);

    // The block is placed at the transport's position before it moves on.
    if (isStandalone())
    {
        tempo = transport.getTempo();
        // The transport counts four steps to a quarter note: position 6 is beat 1.5.
        hostPosition = transport.getPosition() / 4.0;
        playing = transport.isPlaying();
    }

    transport.advance (numSamples);

    const auto barBeats = model.getTimeSignature().quarterNotesPerBar();
    const auto blockEnd = hostPosition + samplesToBeats (numSamples, tempo, sampleRate);

    const auto song = songEngine.process (hostPosition, blockEnd, barBeats, playing);
    lastBlockEndPpq.store (blockEnd);

    // The engine is parked at the landing; loadPresetForSong later gives it a start position or
    // asks for a restart.
    if (song.landed)
        engine.park();

    if (song.reposition)
        engine.setPendingSongStart (song.repositionBeat);

    // Read before setTransport hands over the new state, because the resync below is meant for an
    // engine that was already playing and goes on playing.
    const bool wasPlaying = engine.isPlaying();
    updateGateFlash (playing, hostPosition, barBeats);

    engine.setTransport (playing, sampleRate, tempo, hostPosition);

    if (transport.hasChangedThisBlock() && wasPlaying && playing)
        engine.resyncToHost();

    // Set after setTransport, so that the kit follows the tempo of this piece.
    kitPlayer.hostTempo = engine.getTempo() > 0.0 ? engine.getTempo() : defaultTempoBpm;

    // Runs before the sound sources, because it sends them the notes they are about to render.
    engine.processBlock (numSamples, midi);

    const bool silent = silentMode.load();

    // Silence stops the sound only: the engine above has already run, so position and MIDI output
    // go on. Once the fade is over the sources skip their rendering and the buffer stays cleared.
    if (silent && silentFadedOut)
    {
        pianoVoices.skipBlock();
        kitPlayer.skipBlock();
        synth.skipBlock();
        return;
    }

    renderPianoLayers (buffer, numSamples);
    kitPlayer.renderBlock (buffer, numSamples);
    // Gets the song position at the end of the piece and its length in seconds, such as 480 /
    // 48000 = 0.01. It holds a reference to the synth and therefore runs just before the synth
    // renders.
    gestureModulator.processBlock (engine.getSongPositionAfterBlock(), static_cast<float> (numSamples / juce::jmax (sampleRate, 1.0)),
                                   model.isVoiceLinked(), model.isChordLinked());
    synth.renderBlock (buffer, numSamples);
    previewPlayer.render (buffer, numSamples);
    // Comes last, so that the fade covers every source, the preview included.
    applySilentFade (buffer, numSamples, silent);
}

bool KorvaneAudioProcessor::isChannelMuted (int channel) const noexcept
{
    return channel == Korvane::VoiceSlot::chordChannel ? model.isChordMuted() : model.isSynthMuted();
}

void KorvaneAudioProcessor::renderPianoLayers (juce::AudioBuffer<float>& buffer, int numSamples) noexcept
{
    const bool voiceLinked = model.isVoiceLinked();
    const bool chordLinked = model.isChordLinked();
    // The channel number indexes both the layer's buffer and the output, so it is capped at two
    // and at what the host's buffer holds.
    const auto numOutputs = juce::jmin (2, getTotalNumOutputChannels(), buffer.getNumChannels());
    float sends[numPianoLayers];

    for (int layer = 0; layer < numPianoLayers; ++layer)
    {
        // A layer takes its level and send from the voice slot its synth channel plays.
        const auto slot = Korvane::VoiceSlot::ofSynthChannel (layer, voiceLinked, chordLinked);
        float level;

        if (slot == Korvane::VoiceSlot::shared)
        {
            level = model.getSharedPianoLevel();
            sends[layer] = model.getSharedPianoSend();
        }
        else if (slot == Korvane::VoiceSlot::chord)
        {
            level = model.getChordPianoLevel();
            sends[layer] = model.getChordPianoSend();
        }
        else
        {
            const auto& lane = model.getColourConfig (slot);
            level = lane.pianoLevel;
            sends[layer] = lane.pianoSend;
        }

        // A mute acts through the gain, so a muted layer is still handed to the voice pool and its
        // notes run on.
        pianoLanes[layer].gain = Korvane::LayerToneSettings::layerGain (level, isChannelMuted (layer));
        // Taken from the record the synth is using, not from the document, so that a channel's
        // piano and synth share one state.
        pianoLanes[layer].tone = Korvane::LayerToneSettings::fromSky (synth.getChannelParamsInUse (layer).sky);
    }

    // One call renders all layers, so every entry of pianoLanes must be filled before it.
    pianoVoices.renderBlock (numSamples, pianoLanes);

    for (int layer = 0; layer < numPianoLayers; ++layer)
    {
        const auto& layerBuffer = pianoVoices.getLaneBuffer (layer);

        // A buffer still marked as cleared holds only silence, so adding it would be wasted work.
        if (numSamples >= 1 && ! layerBuffer.hasBeenCleared())
            for (int channel = 0; channel < numOutputs; ++channel)
                buffer.addFrom (channel, 0, layerBuffer, channel, 0, numSamples);

        sendBus.addLayer (layerBuffer, numSamples, sends[layer]);
    }
}

void KorvaneAudioProcessor::updateGateFlash (bool playing, double hostPosition, double barBeats) noexcept
{
    if (! playing)
    {
        // -1 means that no beat has been seen since the start, so the first beat after it is noted
        // without a flash.
        lastWholeBeat = -1.0;
        return;
    }

    // Before beat 0, as in a host's pre-roll, nothing flashes and the last beat is kept.
    if (hostPosition < 0.0)
        return;

    const auto beat = std::floor (hostPosition);

    if (beat == lastWholeBeat)
        return;

    if (lastWholeBeat >= 0.0)
    {
        gateMs.store (gateNowMs.load());
        // With 4 beats to the bar, beat 8 leaves 0 and is accented, while beat 9 leaves 1 and is
        // not. The small margin allows for rounding.
        gateAccent.store (std::fmod (beat, barBeats) < 0.001);
    }

    lastWholeBeat = beat;
}

void KorvaneAudioProcessor::applySilentFade (juce::AudioBuffer<float>& buffer, int numSamples, bool silent) noexcept
{
    const auto target = silent ? 0.0f : 1.0f;

    // Skipped at full gain with silence off, the normal case, so the buffer is left untouched.
    if (silentGain != target || target != 1.0f)
    {
        // The full fade lasts 0.025 s, which is 1200 samples at 48000 Hz. A piece of 480 samples
        // moves the gain by 0.4, so it falls from 1 to 0.6, 0.2 and then 0, where the clamp stops
        // it.
        const auto step = static_cast<float> (numSamples / juce::jmax (silentFadeSeconds * getSampleRate(), 1.0));
        const auto newGain = target > silentGain ? juce::jmin (silentGain + step, target)
                                                 : juce::jmax (silentGain - step, target);

        if (silentGain < 1.0f || newGain < 1.0f)
        {
            const auto numOutputs = juce::jmin (getTotalNumOutputChannels(), buffer.getNumChannels());

            // The ramp starts at the gain where the last piece ended, so the level does not jump
            // between pieces.
            for (int channel = 0; channel < numOutputs; ++channel)
                buffer.applyGainRamp (channel, 0, numSamples, silentGain, newGain);
        }

        silentGain = newGain;
    }

    if (! silent)
    {
        // Lowering the flag lets the sources render again, while the gain climbs from wherever it
        // stands, also when silence ends in the middle of the fade.
        silentFadedOut = false;
        return;
    }

    // Reached once per silence, as processPiece returns early from the next piece on. The voices
    // are dropped here, so that old notes do not sound again when silence ends.
    if (silentGain <= 0.0f)
    {
        silentFadedOut = true;
        synth.reset();
        pianoVoices.deactivateAllVoices();
        kitPlayer.resetRequested.store (true);
    }
}

//==============================================================================
juce::StringArray KorvaneAudioProcessor::getMidiOutputPortNames() const
{
    return { "MIDI Out", "Colour 1", "Colour 2", "Colour 3", "Colour 4", "Chord" };
}

juce::MidiBuffer* KorvaneAudioProcessor::getMidiOutputPortBuffer (int port)
{
    // Null without extra ports, because processBlock then neither clears nor fills the router's
    // buffers.
    return extraMidiPorts ? portRouter.getPort (port) : nullptr;
}

juce::AudioProcessorEditor* KorvaneAudioProcessor::createEditor()
{
    // The caller takes ownership of the editor, as JUCE's interface lays down.
    return new KorvaneAudioProcessorEditor (*this);
}

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    // The processor is built inside the callback, so that an exception from its constructor, or
    // from the switch, reaches createProcessorSafely first and not the host.
    return Korvane::createProcessorSafely ([]
    {
        // The diagnostic switch makes the start fail with its text, as a host meets a failed start.
        if (const auto failure = core::environmentValue ("HX_PLAXELS_TEST_START_FAILURE"); failure.isNotEmpty())
            throw std::runtime_error (failure.toStdString());

        return new KorvaneAudioProcessor();
    });
}
