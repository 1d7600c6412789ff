#include "processor/KorvaneAudioProcessor.h"

#include "engine/samples/LoopName.h"
#include "engine/samples/SampleFileDecoder.h"

#include <cmath>

// Kit loops: decoding them on the pool, installing them, and the kits' settings.

namespace
{
bool isKitSlot (int slot) noexcept
{
    return slot >= 0 && slot < KorvaneAudioProcessor::numKitSlots;
}
}

const Korvane::KitParameters& KorvaneAudioProcessor::kitParametersAt (int slot) const noexcept
{
    if (slot == Korvane::KitPlayer::numKits - 1)
        return model.getSharedKit();

    return model.getColourConfig (juce::jlimit (0, Korvane::PatternModel::numColours - 1, slot)).kit;
}

void KorvaneAudioProcessor::storeKitParameters (int slot, const Korvane::KitParameters& kit)
{
    if (slot == Korvane::KitPlayer::numKits - 1)
        model.setSharedKit (kit);
    else
        model.setColourKit (juce::jlimit (0, Korvane::PatternModel::numColours - 1, slot), kit);
}

void KorvaneAudioProcessor::pushKitParameters()
{
    Korvane::KitSettings settings[numKitSlots];
    const bool muted = model.isKitMuted();

    for (int slot = 0; slot < numKitSlots; ++slot)
    {
        const auto& kit = kitParametersAt (slot);
        auto& s = settings[slot];
        const auto fold = clamp01 (kit.fold);
        const auto pump = clamp01 (kit.pump);

        s.attackMs = clamp01 (kit.attack) * 200.0f;
        s.decayMs = 10.0f * std::pow (400.0f, clamp01 (kit.decay));
        s.level = muted ? 0.0f : clamp01 (kit.level) * 2.0f;
        s.send = clamp01 (kit.send);
        s.gate = kit.gatePlaxel;
        s.choke = kit.choke;
        s.loopTempo = kit.loopTempo;
        s.stretch = kit.stretch;
        s.fold = fold;
        s.foldDrive = std::pow (2.0f, 3.2f * fold);
        s.foldMakeup = std::pow (2.0f, -3.2f * 0.55f * fold);
        s.pump = pump * 0.95f;
        s.pumpReleaseMs = 120.0f + 480.0f * pump;
    }

    kitPlayer.setKitSettings (settings);
}

bool KorvaneAudioProcessor::isKitLoading (int slot) const noexcept
{
    return isKitSlot (slot) && kitLoading[slot].load();
}

juce::String KorvaneAudioProcessor::getKitLoadFailure (int slot) const
{
    return isKitSlot (slot) ? kitLoadFailures[slot] : juce::String();
}

void KorvaneAudioProcessor::reportKitLoadFailure (int slot, const juce::String& path, const juce::String& reason)
{
    kitLoadFailures[slot] = reason;
    juce::Logger::writeToLog ("Kit loop not loaded: " + path + ": " + reason);
}

void KorvaneAudioProcessor::loadKitLoop (int slot, const juce::File& file)
{
    if (! isKitSlot (slot) || file.getFullPathName().isEmpty())
        return;

    // A load that cannot start makes the one still running stale all the same: the user's
    // latest pick is what the slot shows.
    const auto generation = ++kitLoadGeneration[slot];

    if (const auto problem = core::dsp::sampleFileProblem (file); problem.isNotEmpty())
    {
        kitLoading[slot].store (false);
        reportKitLoadFailure (slot, file.getFullPathName(), problem);
        return;
    }

    const juce::File root (browserState.rootFolder);
    const auto& kit = kitParametersAt (slot);
    KitLoadRequest request { this, slot, file.getFullPathName(), {}, generation, kit.slices, kit.sensitivity, aliveToken };

    if (browserState.rootFolder.isNotEmpty() && root.isDirectory() && file.isAChildOf (root))
        request.relativePath = file.getRelativePathFrom (root).replaceCharacter ('\\', '/');

    kitLoadFailures[slot].clear();
    kitLoading[slot].store (true);
    pool.addJob ([request] { decodeKitLoopJob (request); });
}

void KorvaneAudioProcessor::decodeKitLoopJob (KitLoadRequest request)
{
    auto decoded = std::make_shared<core::dsp::DecodedKitLoop> (
        core::dsp::decodeKitLoop (request.processor->formatManager, juce::File (request.path), request.sliceCount, request.sensitivity));

    juce::MessageManager::callAsync ([request, decoded]
                                     {
                                         if (request.aliveToken->load())
                                             request.processor->finishKitLoopLoad (request, std::move (*decoded));
                                     });
}

void KorvaneAudioProcessor::finishKitLoopLoad (const KitLoadRequest& request, core::dsp::DecodedKitLoop decoded)
{
    const auto slot = request.slot;

    if (kitLoadGeneration[slot].load() != request.generation)
        return;

    kitLoading[slot].store (false);

    if (decoded.failure.isNotEmpty() || decoded.loop == nullptr || ! decoded.loop->loaded)
    {
        reportKitLoadFailure (slot, request.path, decoded.failure);
        return;
    }

    kitLoadFailures[slot].clear();
    const auto& loop = *decoded.loop;
    auto kit = kitParametersAt (slot);
    kit.folder = request.path;
    kit.file = request.relativePath;
    kit.loopTempo = Korvane::tempoFromLoopName (loop.getNumSamples() / loop.sampleRate, engine.getTempo(), loop.name);
    storeKitParameters (slot, kit);
    pushKitParameters();

    // The loop it replaces is freed here, on the message thread, after the player's lock.
    kitPlayer.installLoop (slot, std::move (decoded.loop));
}
