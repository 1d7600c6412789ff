/*
 * Exercises the background component's lifecycle and its two hand-overs to the render thread, a
 * ring of pulses and a snapshot of the plane. Attaching is posted to the message loop while
 * detaching acts at once, so the lifecycle test pumps messages between its checks. Pulses go in as
 * surface coordinates and come out as directions. The snapshot is exchanged by copy, which is
 * tried on one thread first and then with a real second thread.
 */
#include "support/TestHelpers.h"
#include "visuals/OpenGLBackgroundComponent.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using Korvane::OpenGLBackgroundComponent;

TEST (OpenGLBackgroundComponent, AttachesOnlyThroughTheMessageLoopAndWhileNotSuspended)
{
    OpenGLBackgroundComponent background;
    EXPECT_FALSE (background.isGLAttached());

    // Not showing: attachGLNow only lifts the suspension.
    background.detachGL();
    EXPECT_TRUE (background.isSuspended());
    background.attachGLNow();
    EXPECT_FALSE (background.isSuspended());
    EXPECT_FALSE (background.isGLAttached());

    // A re-attach posted before a detach finds the component suspended and does nothing.
    background.reattachGL();
    background.detachGL();
    plaxels::test::pumpMessages();
    EXPECT_FALSE (background.isGLAttached());

    // Still suspended by the detach above, so the attach that follows shows that reattachGL lifts
    // the suspension itself. Calling it twice must do no harm.
    background.reattachGL();
    background.reattachGL();
    EXPECT_FALSE (background.isGLAttached()) << "not before the message loop turns";
    plaxels::test::pumpMessages();
    EXPECT_TRUE (background.isGLAttached());

    background.detachGL();
    EXPECT_FALSE (background.isGLAttached());
    EXPECT_TRUE (background.isSuspended());

    // Deleted with a re-attach posted.
    auto doomed = std::make_unique<OpenGLBackgroundComponent>();
    doomed->reattachGL();
    // The posted re-attach outlives the component here, and delivering it must not reach the
    // deleted object.
    doomed.reset();
    plaxels::test::pumpMessages();
}

TEST (OpenGLBackgroundComponent, CarriesPulsesOnTheSphereAndDropsThemWhenTheRingIsFull)
{
    OpenGLBackgroundComponent background;
    // Arguments are lane, u, v and intensity. With v = 0.5 on the equator and u = 0.25 a quarter
    // turn around, the direction is +z; the trigonometry leaves tiny remainders, hence the
    // tolerance.
    background.pushPulse (2, 0.25f, 0.5f, 0.8f);
    background.pushPulse (1, 0.0f, 0.0f, 0.5f);

    Korvane::PulseEvent pulse;
    ASSERT_TRUE (background.getPulseRing().pop (pulse));
    EXPECT_EQ (pulse.lane, 2);
    EXPECT_NEAR (pulse.x, 0.0f, 1.0e-6f);
    EXPECT_NEAR (pulse.y, 0.0f, 1.0e-6f);
    EXPECT_NEAR (pulse.z, 1.0f, 1.0e-6f);
    EXPECT_FLOAT_EQ (pulse.intensity, 0.8f);
    ASSERT_TRUE (background.getPulseRing().pop (pulse));
    EXPECT_NEAR (pulse.y, 1.0f, 1.0e-6f) << "v = 0 is the pole";
    EXPECT_FALSE (background.getPulseRing().pop (pulse));

    // More pushes than the ring can take with nobody popping: 31 stay and nine are lost, without
    // blocking the caller.
    for (int i = 0; i < 40; ++i)
        background.pushPulse (0, 0.5f, 0.5f, 1.0f);

    int held = 0;
    while (background.getPulseRing().pop (pulse))
        ++held;

    EXPECT_EQ (held, 31) << "one slot always stays free, the rest is dropped";
}

TEST (OpenGLBackgroundComponent, HandsTheSnapshotOverWhole)
{
    OpenGLBackgroundComponent background;
    PlaneSnapshot snapshot;
    snapshot.plaxels.push_back ({ 0.1f, 0.2f, 0.3f, 0.4f, 2, 7 });
    snapshot.hudTopRight = "BAR 2  /  BEAT 3.1";
    snapshot.planeEnabled = true;
    background.setPlaneSnapshot (snapshot);
    // Changing the caller's object after the hand-over must leave the published one as it was.
    snapshot.hudTopRight = "changed afterwards";

    const auto published = background.getPlaneSnapshot();
    ASSERT_EQ (published.plaxels.size(), 1u);
    EXPECT_EQ (published.plaxels[0].id, 7);
    EXPECT_EQ (published.hudTopRight, juce::String ("BAR 2  /  BEAT 3.1"));
    EXPECT_TRUE (published.planeEnabled);
}

TEST (OpenGLBackgroundComponent, TheRenderThreadOnlyEverCopiesAWholeSnapshot)
{
    constexpr int numSnapshots = 2000;
    OpenGLBackgroundComponent background;

    // The render thread's side: copies until it has seen the last snapshot, each one whole and
    // none older than the one before.
    std::atomic<int> torn { 0 }, backwards { 0 };
    std::thread renderThread ([&]
    {
        // Ends once the last snapshot, with timestamp 2000, has been seen. That one stays
        // published, so missing some on the way can't keep the loop running.
        for (double last = 0.0; last < numSnapshots;)
        {
            const auto copy = background.getPlaneSnapshot();
            const auto k = (int) copy.timestampMs;
            // 0: the default snapshot, before the first publish.
            auto whole = k == 0 || (copy.plaxels.size() == (size_t) (k % 50) && copy.hudBottomRight == "PLAXELS  " + juce::String (k));

            for (const auto& plaxel : copy.plaxels)
                whole = whole && plaxel.id == k;

            torn += whole ? 0 : 1;
            // An equal timestamp is fine, as the reader may copy the same snapshot several times.
            backwards += copy.timestampMs < last ? 1 : 0;
            last = copy.timestampMs;
        }
    });

    // The editor's side, as its timer publishes a fresh one every tick.
    for (int k = 1; k <= numSnapshots; ++k)
    {
        PlaneSnapshot snapshot;
        snapshot.plaxels.assign ((size_t) (k % 50), { 0.1f, 0.2f, 0.3f, 0.4f, 1, k });
        snapshot.hudBottomRight = "PLAXELS  " + juce::String (k);
        snapshot.timestampMs = k;
        background.setPlaneSnapshot (snapshot);
    }

    // The thread uses this function's locals by reference, so it must finish before they go; after
    // that the counts are final.
    renderThread.join();
    EXPECT_EQ (torn.load(), 0);
    EXPECT_EQ (backwards.load(), 0);
}
