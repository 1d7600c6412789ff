/*
 * Scans real temporary folders and checks the listing, its order, its threads and that an answer
 * comes even when nothing can be read. Answers arrive through the message loop, so the tests pump
 * messages until one is there. The thread starter is a static hook shared by all scans; tests that
 * replace it hold a ScopedScanStarter first.
 */
#include <gtest/gtest.h>

#include "sound/SampleBrowserFixtures.h"
#include "support/FileModes.h"

#include <atomic>

using core::SampleBrowserModel;
using namespace plaxels::test;

TEST (SampleBrowserModel, AScanListsVisibleFoldersThenAudioFilesEachInNameOrder)
{
    // The files hold no audio, so the listing can only go by extension, in either case. Just the
    // last extension is cut from a name: kick.final.wav lists as kick.final. The file inside zeta
    // must not appear, as a scan doesn't descend.
    SampleRoot samples;
    samples.text ("b.WAV");
    samples.text ("A.wav");
    samples.text ("notes.txt");
    samples.text (".x.wav");
    samples.dir ("zeta");
    samples.dir ("Alpha");
    samples.dir (".hidden");
    samples.text ("kick.final.wav");
    samples.text ("loop");
    samples.text ("Break.Flac");
    samples.text ("pad.ogg");
    samples.text ("hit.aif");
    samples.text ("hat.aiff");
    samples.text ("vox.mp3");
    samples.text ("zeta/inner.wav");

    const auto items = scanAndWait (samples.root());
    ASSERT_TRUE (items.has_value());

    EXPECT_EQ (itemNames (*items), juce::StringArray ({ "Alpha/", "zeta/", "A", "b", "Break", "hat", "hit", "kick.final", "pad", "vox" }));
    EXPECT_EQ ((*items)[0].file, samples.at ("Alpha"));
    // Index 3 follows two folders and A.wav, so it also shows that b sorts before Break without
    // regard to case.
    EXPECT_EQ ((*items)[3].file, samples.at ("b.WAV"));
}

TEST (SampleBrowserModel, AFolderThatIsGoneOrUnreadableDeliversAnEmptyList)
{
    SampleRoot samples;
    samples.text ("gone/a.wav");
    ASSERT_TRUE (samples.at ("gone").deleteRecursively());

    auto items = scanAndWait (samples.at ("gone"));
    // No value would mean that no answer came; an empty list is an answer, so the two are checked
    // apart.
    ASSERT_TRUE (items.has_value());
    EXPECT_TRUE (items->empty());

    items = scanAndWait (samples.text ("a.wav"));
    ASSERT_TRUE (items.has_value()) << "a file in place of a folder";
    EXPECT_TRUE (items->empty());

    // A user with full rights can read a folder of mode 0, so this part runs only where modes take
    // effect. The file is written before the folder is locked.
    if (fileModesBind())
    {
        samples.text ("locked/a.wav");
        const ScopedFileMode locked (samples.at ("locked"), 0);
        items = scanAndWait (samples.at ("locked"));
        ASSERT_TRUE (items.has_value());
        EXPECT_TRUE (items->empty());
    }
}

TEST (SampleBrowserModel, TheListingRunsOnAThreadOfItsOwnAndTheAnswerOnTheMessageThread)
{
    SampleRoot samples;
    samples.text ("a.wav");
    const ScopedScanStarter restore;
    // The thread id and the answer live in shared pointers captured by value, so a thread or
    // callback that outlasts a failed wait doesn't write to dead locals. The id is atomic because
    // another thread writes it.
    auto scanThread = std::make_shared<std::atomic<juce::Thread::ThreadID>> (nullptr);
    // The wrapper still starts the job through the saved starter and passes its result on, so the
    // real thread launch is what gets measured.
    SampleBrowserModel::startThread = [scanThread, launch = restore.saved] (std::function<void()> job)
    {
        return launch ([scanThread, job]
        {
            scanThread->store (juce::Thread::getCurrentThreadId());
            job();
        });
    };

    auto answeredOnMessageThread = std::make_shared<std::optional<bool>>();
    SampleBrowserModel::scanAsync (samples.root(), [answeredOnMessageThread] (auto items)
    {
        *answeredOnMessageThread = juce::MessageManager::getInstance()->isThisTheMessageThread() && items.size() == 1;
    });

    ASSERT_TRUE (pumpMessagesUntil ([&] { return answeredOnMessageThread->has_value(); }));
    EXPECT_TRUE (answeredOnMessageThread->value());
    EXPECT_NE (scanThread->load(), nullptr);
    EXPECT_NE (scanThread->load(), juce::MessageManager::getInstance()->getCurrentMessageThread());
}

TEST (SampleBrowserModel, AScanWhoseThreadCannotStartStillAnswersWithAnEmptyList)
{
    SampleRoot samples;
    samples.text ("a.wav");
    const ScopedScanStarter restore;
    // The job is dropped and false returned, so the answer must come from scanAsync itself, not
    // from the scan.
    SampleBrowserModel::startThread = [] (std::function<void()>) { return false; };

    const auto items = scanAndWait (samples.root());
    ASSERT_TRUE (items.has_value());
    EXPECT_TRUE (items->empty());
}

TEST (SampleBrowserModel, ScansThatEndAtOnceAllAnswer)
{
    SampleRoot samples;
    constexpr int scans = 200;
    // A plain int is enough, since the answers all run on the message thread. The folder was never
    // created, so the scans have nothing to list and finish close together.
    auto answers = std::make_shared<int> (0);

    for (int i = 0; i < scans; ++i)
        SampleBrowserModel::scanAsync (samples.at ("gone"), [answers] (auto) { ++*answers; });

    EXPECT_TRUE (pumpMessagesUntil ([answers] { return *answers == scans; }));
}
