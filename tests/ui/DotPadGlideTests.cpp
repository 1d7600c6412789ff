#include <gtest/gtest.h>

#include "editor/DotPad.h"
#include "support/ScreenTestSupport.h"

#include <cmath>

using core::ui::DotPad;
using namespace plaxels::uitest;

namespace
{
/** A pad showing in a window, painted once, whose glide clock the test steps by hand. The real
    glide timer never fires: no message is delivered while a test runs. */
struct GlideFixture
{
    GlideFixture()
    {
        window.addAndMakeVisible (pad);
        pad.setBounds (0, 0, 300, 200);
        pad.clock = [this] { return now; };
        pad.addDot ("A", "a", 0.1f, 0.5f);
        pad.addDot ("B", "b", 0.9f, 0.5f);
        paint();
    }

    void paint()
    {
        juce::Image image (juce::Image::ARGB, pad.getWidth(), pad.getHeight(), true);
        juce::Graphics g (image);
        pad.paint (g);
    }

    void step (double ms)
    {
        now += ms;
        pad.timerCallback();
    }

    TestWindow window { { 0, 0, 300, 200 }, juce::Colours::black };
    DotPad pad;
    double now = 1000.0;
};
}

TEST (DotPadGlide, AChangeAboveTheThresholdGlidesAndSnaps)
{
    {
        GlideFixture f;
        ASSERT_TRUE (f.pad.isShowing());

        f.pad.setDotPosition (0, 0.9f, 0.5f);
        EXPECT_EQ (f.pad.dots[0].x, 0.9f);
        EXPECT_EQ (f.pad.getShownPosition (0).x, 0.1f) << "only the target moves";
        EXPECT_TRUE (f.pad.isTimerRunning());

        // exp (-55 / 55): about 37 % of the way is left after 55 ms, however the time is split.
        for (const auto ms : { 16.0, 16.0, 16.0, 7.0 })
            f.step (ms);

        EXPECT_NEAR (f.pad.getShownPosition (0).x, 0.9f - 0.8f * std::exp (-1.0f), 1.0e-5f);
        EXPECT_EQ (f.pad.getShownPosition (0).y, 0.5f);
        EXPECT_EQ (f.pad.getShownPosition (1), juce::Point<float> (0.9f, 0.5f)) << "a settled dot stays";
    }

    // 0.8 × exp (-t / 55) is 0.00178 after 21 steps of 16 ms and 0.00133 after 22: the 22nd
    // step snaps the dot and stops the timer.
    GlideFixture f;
    f.pad.setDotPosition (0, 0.9f, 0.5f);

    for (int n = 1; n <= 22; ++n)
    {
        f.step (16.0);
        EXPECT_EQ (f.pad.isTimerRunning(), n < 22) << "step " << n;
        EXPECT_EQ (f.pad.getShownPosition (0).x == 0.9f, n == 22) << "step " << n;
    }
}

TEST (DotPadGlide, StepsCountAtMostATenthOfASecond)
{
    GlideFixture f;
    f.pad.setDotPosition (0, 0.9f, 0.5f);
    f.step (500.0);
    EXPECT_NEAR (f.pad.getShownPosition (0).x, 0.9f - 0.8f * std::exp (-100.0f / 55.0f), 1.0e-5f);

    // A clock that went back counts as no time.
    f.now -= 50.0;
    const auto before = f.pad.getShownPosition (0);
    f.pad.timerCallback();
    EXPECT_EQ (f.pad.getShownPosition (0), before);
}

TEST (DotPadGlide, SmallChangesHeldDotsUnpaintedAndHiddenPadsJump)
{
    struct Case
    {
        const char* name;
        std::function<void (GlideFixture&)> prepare;
        float x, y;
    };

    const Case cases[] = {
        { "at most 0.06 on both axes", [] (GlideFixture&) {}, 0.15f, 0.45f },
        { "a held dot", [] (GlideFixture& f) { f.pad.pointerDown (0, f.pad.dotCentre (0)); }, 0.9f, 0.9f },
        { "a hidden pad", [] (GlideFixture& f) { f.pad.setVisible (false); }, 0.9f, 0.9f },
        { "a pad in a hidden window", [] (GlideFixture& f) { f.window.setVisible (false); }, 0.9f, 0.9f },
    };

    for (const auto& c : cases)
    {
        GlideFixture f;
        c.prepare (f);
        f.pad.setDotPosition (0, c.x, c.y);
        EXPECT_EQ (f.pad.getShownPosition (0), juce::Point<float> (c.x, c.y)) << c.name;
        EXPECT_FALSE (f.pad.isTimerRunning()) << c.name;
    }

    // Before its first paint.
    TestWindow window { { 0, 0, 300, 200 }, juce::Colours::black };
    DotPad pad;
    window.addAndMakeVisible (pad);
    pad.setBounds (0, 0, 300, 200);
    pad.addDot ("A", "a", 0.1f, 0.5f);
    pad.setDotPosition (0, 0.9f, 0.9f);
    EXPECT_EQ (pad.getShownPosition (0), juce::Point<float> (0.9f, 0.9f)) << "an unpainted pad";
    EXPECT_FALSE (pad.isTimerRunning());

    // A glide of one axis beyond the threshold moves both axes.
    GlideFixture f;
    f.pad.setDotPosition (0, 0.15f, 0.9f);
    EXPECT_TRUE (f.pad.isTimerRunning());
    EXPECT_EQ (f.pad.getShownPosition (0), juce::Point<float> (0.1f, 0.5f));
}

TEST (DotPadGlide, GrabbingOrHidingAGlidingPadSnapsIt)
{
    {
        GlideFixture f;
        f.pad.setDotPosition (0, 0.9f, 0.9f);
        f.pad.setDotPosition (1, 0.1f, 0.1f);
        f.step (16.0);

        // A finger takes dot 1 where it is drawn; it stays under the finger.
        f.pad.pointerDown (0, f.pad.dotCentre (1));
        const auto held = juce::Point<float> (f.pad.dots[1].x, f.pad.dots[1].y);
        EXPECT_EQ (f.pad.getShownPosition (1), held);
        f.step (16.0);
        EXPECT_EQ (f.pad.getShownPosition (1), held);
        EXPECT_TRUE (f.pad.isTimerRunning()) << "dot 0 still glides";
    }

    {
        GlideFixture f;
        f.pad.setDotPosition (0, 0.9f, 0.9f);
        f.step (16.0);
        f.pad.setVisible (false);
        f.step (16.0);
        EXPECT_FALSE (f.pad.isTimerRunning());
        EXPECT_EQ (f.pad.getShownPosition (0), juce::Point<float> (0.9f, 0.9f));
    }
}

TEST (DotPadGlide, SettingTheTargetAgainChangesNothing)
{
    GlideFixture f;
    f.pad.setDotPosition (0, 0.9f, 0.5f);
    f.step (16.0);
    const auto shown = f.pad.getShownPosition (0);
    const auto clockBefore = f.now;

    f.now += 40.0;
    f.pad.setDotPosition (0, 0.9f, 0.5f);
    EXPECT_EQ (f.pad.getShownPosition (0), shown);
    f.now = clockBefore;
    f.step (16.0);
    EXPECT_NEAR (f.pad.getShownPosition (0).x, 0.9f - 0.8f * std::exp (-32.0f / 55.0f), 1.0e-5f)
        << "the glide keeps its own clock";
}
