/*
 * Brings loop files into the kit slots and turns the model's kit settings into the player's
 * values. A load starts on the message thread, decodes on the pool and returns through an async
 * call that stores, pushes and installs the result. Each load takes a new generation number for
 * its slot, and a result whose number is no longer current is dropped. After a restore, each slot
 * is compared with the document and cleared, resliced or reloaded.
 */
#include "processor/KorvaneAudioProcessor.h"

#include "engine/samples/LoopName.h"
#include "engine/samples/LoopPaths.h"
#include "engine/samples/SampleFileDecoder.h"
#include "processor/TestKitScenario.h"

#include <cmath>

// Kit loops: decoding them on the pool, installing them, and the kits' settings.

namespace
{
bool isKitSlot (int slot) noexcept
{
    return slot >= 0 && slot < KorvaneAudioProcessor::numKitSlots;
}

float guessedTempo (const core::dsp::SlicedLoop& loop, double referenceTempo)
{
    return Korvane::tempoFromLoopName (loop.getNumSamples() / loop.sampleRate, referenceTempo, loop.name);
}
}

const Korvane::KitParameters& KorvaneAudioProcessor::kitParametersAt (int slot) const noexcept
{
    // The last slot is the shared kit and lower ones are a colour's; the clamp reads slot -1 as
    // colour 0. The result refers into the model, so copyKitParameters takes its copy under the
    // lock.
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

Korvane::KitParameters KorvaneAudioProcessor::copyKitParameters (int slot)
{
    // A host may be restoring the document on its own thread, which writes the kits under the lock.
    const Korvane::ScopedSpinLock held (model.getSpinLock());
    return kitParametersAt (slot);
}

void KorvaneAudioProcessor::pushKitParameters()
{
    Korvane::KitSettings settings[numKitSlots];
    const bool muted = model.isKitMuted();

    for (int slot = 0; slot < numKitSlots; ++slot)
    {
        const auto kit = copyKitParameters (slot);
        auto& s = settings[slot];
        const auto fold = clamp01 (kit.fold);
        const auto pump = clamp01 (kit.pump);

        s.attackMs = clamp01 (kit.attack) * 200.0f;
        // Exponential from 10 ms to 4000 ms: a decay of 0.5 gives 10 * 20 = 200 ms.
        s.decayMs = 10.0f * std::pow (400.0f, clamp01 (kit.decay));
        // A stored 0.5 gives 1.0. A mute zeroes only the pushed level, so the stored one returns
        // with the next unmuted push.
        s.level = muted ? 0.0f : clamp01 (kit.level) * 2.0f;
        s.send = clamp01 (kit.send);
        s.gate = kit.gatePlaxel;
        s.choke = kit.choke;
        s.loopTempo = kit.loopTempo;
        s.stretch = kit.stretch;
        s.fold = fold;
        // The make-up takes back 55 percent of the drive's exponent: full fold drives by about 9.2
        // and scales by about 0.3, and no fold leaves both at 1.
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
        // A load just made stale returns from finishKitLoopLoad before it clears this flag, so it
        // is cleared here.
        kitLoading[slot].store (false);
        reportKitLoadFailure (slot, file.getFullPathName(), problem);
        return;
    }

    const auto& root = browserState.root;
    const auto kit = copyKitParameters (slot);
    KitLoadRequest request { this, slot, file.getFullPathName(), {}, generation, kit.slices, kit.sensitivity, aliveToken };

    // Only files below the browser's root get a relative path, with forward slashes: drums\a.wav
    // is kept as drums/a.wav.
    if (root.isDirectory() && file.isAChildOf (root))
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
                                         // Asked before the processor pointer is used, since the
                                         // message may be handled much later.
                                         if (request.aliveToken->load())
                                             request.processor->finishKitLoopLoad (request, std::move (*decoded));
                                     });
}

void KorvaneAudioProcessor::finishKitLoopLoad (const KitLoadRequest& request, core::dsp::DecodedKitLoop decoded)
{
    const auto slot = request.slot;

    // With pick A as number 1 and pick B as 2, A's result finds 2 here and leaves, with the
    // loading flag still set for B.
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
    // Copied afresh, so edits made while the file was decoding survive; only the path and tempo
    // fields change.
    auto kit = copyKitParameters (slot);
    kit.folder = request.path;
    kit.file = request.relativePath;
    kit.loopTempo = guessedTempo (loop, engine.getTempo());
    storeKitParameters (slot, kit);
    // Comes before the install, so the new loop does not start with the old one's tempo.
    pushKitParameters();

    // The loop it replaces is freed here, on the message thread, after the player's lock.
    kitPlayer.installLoop (slot, std::move (decoded.loop));
}

void KorvaneAudioProcessor::clearKitSlot (int slot)
{
    if (! isKitSlot (slot))
        return;

    // Makes a running load drop its result, which would otherwise refill the slot.
    ++kitLoadGeneration[slot];
    kitLoading[slot].exchange (false);
    kitLoadFailures[slot].clear();

    if (kitPlayer.getLoop (slot) != nullptr)
        kitPlayer.installLoop (slot, nullptr);
}

void KorvaneAudioProcessor::resliceKitLoop (int slot)
{
    if (isKitSlot (slot))
        resliceKitLoop (slot, copyKitParameters (slot));
}

// A positive slice count cuts evenly; zero or less searches for transients by sensitivity.
void KorvaneAudioProcessor::resliceKitLoop (int slot, const Korvane::KitParameters& kit)
{
    const auto* loop = kitPlayer.getLoop (slot);

    if (loop == nullptr || ! loop->loaded)
        return;

    // Only the message thread replaces loops, so this one stays while it is sliced here.
    auto slices = kit.slices > 0 ? loop->equalSlices (kit.slices) : loop->findTransientSlices (kit.sensitivity);

    // An empty result keeps the slices the loop already has.
    if (! slices.empty())
        kitPlayer.replaceSlices (slot, slices);
}

void KorvaneAudioProcessor::refreshKits()
{
    for (int slot = 0; slot < numKitSlots; ++slot)
    {
        const auto kit = copyKitParameters (slot);

        if (kit.folder.isEmpty() && kit.file.isEmpty())
        {
            clearKitSlot (slot);
            continue;
        }

        const auto path = Korvane::resolveLoopPath (browserState.root.getFullPathName(), kit.folder, kit.file);

        if (path.isEmpty())
        {
            clearKitSlot (slot);
            continue;
        }

        const auto* loop = kitPlayer.getLoop (slot);

        // The same file is not decoded again, but its slice settings may have changed, so it is
        // resliced.
        if (loop != nullptr && loop->path == path)
        {
            // The slot plays what the document names: an earlier pick that failed is over.
            kitLoadFailures[slot].clear();
            resliceKitLoop (slot, kit);
        }
        else
            loadKitLoop (slot, juce::File (path));
    }
}

// A restore can run on a host's thread, while loops are replaced on the message thread; from
// elsewhere the refresh is posted, and this returns without waiting for it.
void KorvaneAudioProcessor::refreshKitsAfterLoad()
{
    const auto* messageManager = juce::MessageManager::getInstanceWithoutCreating();

    if (messageManager != nullptr && messageManager->isThisTheMessageThread())
    {
        refreshKits();
        return;
    }

    juce::MessageManager::callAsync ([this, alive = aliveToken]
                                     {
                                         if (alive->load())
                                             refreshKits();
                                     });
}

void KorvaneAudioProcessor::runTestKit()
{
    // Static, so the first call in the process wins across all processor instances, even if it
    // then finds no switch value.
    static std::atomic<bool> ran { false };

    if (ran.exchange (true))
        return;

    const auto& value = Korvane::testKitSwitch();

    if (value.isEmpty())
        return;

    const auto scenario = Korvane::TestKitScenario::parse (value);

    // A mute of synth, kit or chord sets that one and lifts the other two; any other word lifts
    // all three.
    if (scenario.muteGiven)
    {
        model.setMutes (scenario.mute == "synth", scenario.mute == "kit");
        model.setChordMuted (scenario.mute == "chord");
    }

    // Decodes on the calling thread, so the loop is ready below without a generation check. A
    // negative grid counts as 0.
    auto decoded = core::dsp::decodeKitLoop (formatManager, juce::File (scenario.path), juce::jmax (0, scenario.grid), 0.5f);

    if (decoded.failure.isNotEmpty())
    {
        juce::Logger::writeToLog ("Test kit not loaded: " + scenario.path + ": " + decoded.failure);
        return;
    }

    const auto& loop = *decoded.loop;
    auto kit = model.getSharedKit();
    kit.folder = loop.path;
    kit.loopTempo = guessedTempo (loop, engine.getTempo());
    kit.gatePlaxel = ! scenario.gateSlices;
    kit.slices = juce::jmax (0, scenario.grid);
    kit.fold = clamp01 (scenario.fold);
    kit.pump = clamp01 (scenario.pump);
    model.setSharedKit (kit);
    model.setKitLink (true);

    for (int colour = 0; colour < Korvane::PatternModel::numColours; ++colour)
    {
        model.setColourPlaysSynth (colour, scenario.layered);
        model.setColourPlaysKit (colour, true);

        // Read after the two setters, so writing the whole lane back cannot undo them. Slice
        // offsets follow the colour: colour 0 gets 0, colour 1 gets 1.
        auto lane = model.getColourConfig (colour);
        lane.kitHeightMode = scenario.planeSlices ? 1 : 0;
        lane.kitCurveMode = scenario.curveSlices ? 1 : 0;
        lane.kitSliceOffset = colour;
        model.setColourConfig (colour, lane);
    }

    // The settings go out before the loop, the order finishKitLoopLoad keeps too.
    pushKitParameters();
    pushSynthParameters();
    kitPlayer.installLoop (Korvane::KitPlayer::numKits - 1, std::move (decoded.loop));
}
