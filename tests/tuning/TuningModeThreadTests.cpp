#include "processor/KorvaneAudioProcessor.h"
#include "processor/ProcessorTestSupport.h"
#include "tuning/TuningTestSupport.h"
#include "tuning/library/UserTuningXml.h"

#include <atomic>
#include <thread>

// Modes saved and deleted on the message thread while the engine plays in the tuning on the
// audio thread and a host saves the state on a thread of its own.

using namespace plaxels::test;

namespace
{
constexpr int degrees = 23;

/** A mode made from a mask is named after its size, "7 notes (a)": true when its flags agree. */
bool wholeMode (const TuningMode& mode)
{
    if (! mode.name.containsIgnoreCase (" notes ("))
        return true;

    const auto size = mode.name.getIntValue();
    const auto set = (int) std::count (mode.flags.begin(), mode.flags.begin() + degrees, true);
    return size == set && mode.shortName.startsWith (juce::String (size));
}

/** The tuning text a saved state carries; empty when it has none. */
juce::String tuningTextIn (const juce::MemoryBlock& state)
{
    const std::string bytes (static_cast<const char*> (state.getData()), state.getSize());
    const auto start = bytes.find ("<?xml version=\"1.0\" encoding=\"UTF-8\"?> <UserTuning");
    return start == std::string::npos ? juce::String() : juce::String (bytes.substr (start, bytes.find ('\0', start) - start));
}

/** A transport that the audio thread moves on by each block it plays. */
struct MovingPlayHead : juce::AudioPlayHead
{
    juce::Optional<PositionInfo> getPosition() const override
    {
        PositionInfo info;
        info.setIsPlaying (true);
        info.setBpm (120.0);
        info.setPpqPosition (ppq);
        return info;
    }

    double ppq = 0.0;
};
}

using TuningModeThreads = FreshTuningHome;

TEST_F (TuningModeThreads, ModesSavedAndDeletedWhileTheEnginePlaysAndAHostSavesStayWhole)
{
    auto& shared = TuningLibrary::instance();
    const auto index = shared.addOrMergeUserTuning (equalRecord ("Threaded twenty-three", degrees));
    ASSERT_TRUE (isUserTuningIndex (index));

    KorvaneAudioProcessor processor;
    auto& model = processor.getModel();
    model.setTuningIndex (index);

    for (int colour = 0; colour < 4; ++colour)
        for (int step = 0; step < 4; ++step)
            model.addPlaxel (0.25f * (float) step + 0.05f * (float) colour, 0.1f + 0.2f * (float) colour, 0.04f, 0.1f, colour);

    MovingPlayHead transport;
    processor.setPlayHead (&transport);
    prepare (processor, 48000.0, 512);

    std::atomic<bool> done { false }, hostStopped { false };
    std::atomic<int> torn { 0 }, saves { 0 }, blocks { 0 };

    std::thread audio ([&]
    {
        TestBlock block (512);

        while (! done.load())
        {
            block.midi.clear();
            processor.processBlock (block.audio, block.midi);
            transport.ppq += 512.0 / 24000.0;

            if (const auto* entry = userTuningAt (index))
                for (const auto& mode : entry->system().modes)
                    if (! wholeMode (mode))
                        ++torn;

            ++blocks;
        }
    });

    std::thread host ([&]
    {
        while (! done.load())
        {
            juce::MemoryBlock state;
            processor.getStateInformation (state);
            UserTuningRecord record;
            const auto xml = juce::parseXML (tuningTextIn (state));

            if (xml == nullptr || ! readUserTuningXml (*xml, record) || record.tuning.degreeCount != degrees
                || ! std::all_of (record.modes.begin(), record.modes.end(), wholeMode))
                ++torn;

            ++saves;
        }

        hostStopped = true;
    });

    // Each round adds a mode of seven or eight degrees and deletes it again, messages running
    // between, as the segment editor's buttons do.
    const std::uint64_t base = (1u << 0) | (1u << 4) | (1u << 7) | (1u << 11) | (1u << 15) | (1u << 19);

    for (int round = 0; round < 150; ++round)
    {
        const auto mode = shared.saveModeFromMask (index, 0, base | (std::uint64_t { 1 } << (1 + round % 21)));
        pumpMessages (1);

        if (mode >= 0)
        {
            EXPECT_TRUE (shared.deleteMode (index, mode));
        }

        pumpMessages (1);
    }

    // The host's save waits for the message thread: messages keep running until it has stopped.
    done = true;

    while (! hostStopped.load())
        pumpMessages (1);

    audio.join();
    host.join();
    processor.setPlayHead (nullptr);

    EXPECT_EQ (torn.load(), 0);
    EXPECT_GT (saves.load(), 0);
    EXPECT_GT (blocks.load(), 0);
    EXPECT_EQ (tuningAt (index).modes.size(), defaultTuningModes (equalTuning (degrees)).size()) << "every added mode went again";
}

TEST_F (TuningModeThreads, AModeIsDeletedOnlyFromATuningThatKeepsOneAndOnlyWhenItExists)
{
    // Bohlen-Pierce-like: a period far from the octave gets the one mode "All".
    const auto lone = library.addOrMergeUserTuning (equalRecord ("Lone", 13, 1902.0));
    ASSERT_EQ (registry.tuningAt (lone).modes.size(), 1u);
    EXPECT_FALSE (library.deleteMode (lone, 0)) << "its only mode stays";

    const auto index = library.addOrMergeUserTuning (equalRecord ("Twelve", 12));
    const auto before = registry.tuningAt (index).modes;
    ASSERT_GT (before.size(), 2u);
    EXPECT_FALSE (library.deleteMode (index, (int) before.size()));
    EXPECT_FALSE (library.deleteMode (index, -1));
    EXPECT_FALSE (library.deleteMode (numBuiltInTunings + 99, 0));

    ASSERT_TRUE (library.deleteMode (index, 1));
    const auto& after = registry.tuningAt (index).modes;
    ASSERT_EQ (after.size(), before.size() - 1);
    EXPECT_EQ (after[1].name, before[2].name) << "the later modes move down";

    UserTuningRecord stored;
    const auto xml = juce::parseXML (tuningFiles()[1]);
    ASSERT_TRUE (xml != nullptr && readUserTuningXml (*xml, stored));
    EXPECT_EQ (stored.modes.size(), after.size()) << "the file is written again";
}
