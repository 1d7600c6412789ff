#include "SoundTabFixture.h"

#include "editor/DotPad.h"
#include "sound/EffectPads.h"
#include "sound/ValueText.h"

#include <cmath>

using namespace plaxels::test;
namespace EffectPads = Korvane::EffectPads;

namespace
{
constexpr int faceWidth = 300, faceHeight = 150;

HitInfo hitAged (float ms)
{
    HitInfo hit;
    hit.msSinceHit = ms;
    return hit;
}

/** A face painted on black, with room below its area for the delay's labels. */
template <typename Record>
juce::Image face (void (*painter) (juce::Graphics&, juce::Rectangle<float>, const Record&, const HitInfo&), const Record& record,
                  HitInfo hit = {}, int width = faceWidth)
{
    juce::Image image (juce::Image::ARGB, width, faceHeight + 20, true);
    juce::Graphics g (image);
    g.fillAll (juce::Colours::black);
    painter (g, { 0.0f, 0.0f, (float) width, (float) faceHeight }, record, hit);
    return image;
}

bool sameImage (const juce::Image& a, const juce::Image& b)
{
    for (int y = 0; y < a.getHeight(); ++y)
        for (int x = 0; x < a.getWidth(); ++x)
            if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                return false;

    return true;
}

/** Whether any pixel of the rectangle has a red channel above the threshold. */
bool lit (const juce::Image& image, juce::Rectangle<int> area, int threshold = 40)
{
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getRed() > threshold)
                return true;

    return false;
}

/** Where the faces' time axis puts t seconds in an area at x 0 of this width. */
float axisX (double seconds, int width = faceWidth)
{
    return 14.0f + (float) std::sqrt (seconds / 4.0) * (float) (width - 20);
}

constexpr float faceBase = faceHeight - 6.0f, faceTop = 4.0f, faceSpan = faceBase - faceTop;
}

TEST (EffectPads, NumbersAndReadoutsOfThePadsDots)
{
    EXPECT_EQ (Korvane::formatPercent (0.125f), "12%") << "a half rounds to even";
    EXPECT_EQ (Korvane::formatPercent (0.135f), "14%");
    EXPECT_EQ (Korvane::formatPercent (0.7f), "70%");
    EXPECT_EQ (Korvane::formatMilliseconds (9.5f), "9.5ms");
    EXPECT_EQ (Korvane::formatMilliseconds (212.4f), "212ms");
    EXPECT_EQ (Korvane::formatMilliseconds (1500.0f), "1.50s");
    EXPECT_EQ (Korvane::formatMilliseconds (0.0f), "0.0ms");

    struct Case
    {
        SpaceSettings space;
        DelaySettings delay;
        int dot;
        const char* spaceText;
        const char* delayText;
    };

    // SPACE is SIZE, MIX, PRE, DAMP; DELAY is TIME, MIX, FB, AGE.
    const Case cases[] = {
        { { 0.5f, 0.3f, 0.2f, 0.4f }, { 0.0f, 0.3f, 0.35f, 0.3f }, 0, "PRE 40ms  MIX 30%", "TIME 30ms  MIX 30%" },
        { { 0.5f, 0.3f, 0.2f, 0.2f }, { 0.5f, 0.3f, 0.87f, 0.3f }, 1, "SIZE 50%  DAMP 20%  RT ~0.8s", "FB 87%  AGE 30%  RUNAWAY" },
        { { 1.0f, 0.3f, 0.2f, 0.2f }, { 0.5f, 0.3f, 0.86f, 0.3f }, 1, "SIZE 100%  DAMP 20%  RT ~10s", "FB 86%  AGE 30%" },
        { { 0.0f, 0.25f, 0.0f, 0.0f }, { 0.5f, 0.25f, 0.0f, 0.0f }, 0, "PRE 0ms  MIX 25%", "TIME 212ms  MIX 25%" },
        { { 0.0f, 0.25f, 0.0f, 0.0f }, { 1.0f, 0.25f, 0.0f, 0.0f }, 0, "PRE 0ms  MIX 25%", "TIME 1.50s  MIX 25%" },
        { { 0.0f, 0.25f, 0.0f, 0.0f }, { 1.0f, 0.25f, 0.0f, 1.0f }, 1, "SIZE 0%  DAMP 0%  RT ~0.6s", "FB 0%  AGE 100%" },
    };

    // Through the tab's pads, so that the pads' dot order is what is read.
    SoundTabRig rig;
    auto& space = rig.child<core::ui::DotPad> ("spacePad");
    auto& delay = rig.child<core::ui::DotPad> ("delayPad");

    for (const auto& c : cases)
    {
        rig.model.setSpace (c.space);
        rig.model.setDelay (c.delay);
        EXPECT_EQ (space.readoutText (c.dot), c.spaceText);
        EXPECT_EQ (delay.readoutText (c.dot), c.delayText);
    }

    EXPECT_NEAR (EffectPads::reverbSeconds (0.5f), 0.79, 0.005);
    EXPECT_GT (EffectPads::reverbSeconds (1.0f), 10.0);
}

TEST (EffectPads, ADrySpaceFaceDashesItsDecayAndShowsNoHit)
{
    // A slow room (RT about 10 s) whose decay crosses the face well above the base line, and a
    // damped tail that falls away from it at once. The threshold tells the decay's text colour,
    // even half-covered, from the tail's accent and the base line.
    const SpaceSettings dry { 1.0f, 0.1f, 0.0f, 1.0f };
    auto wet = dry;
    wet.mix = 0.125f;

    // Columns with no pixel of the decay's stroke between the decay's top and the base line.
    const auto gapColumns = [] (const juce::Image& image)
    {
        int gaps = 0;

        for (int x = 100; x < 250; ++x)
            if (! lit (image, { x, (int) (faceBase - 0.13f * faceSpan) - 1, 1, 19 }, 30))
                ++gaps;

        return gaps;
    };

    const auto dryFace = face (EffectPads::paintSpaceFace, dry);
    const auto wetFace = face (EffectPads::paintSpaceFace, wet);
    EXPECT_GT (gapColumns (dryFace), 10) << "dashed";
    EXPECT_EQ (gapColumns (wetFace), 0) << "solid";

    EXPECT_TRUE (sameImage (face (EffectPads::paintSpaceFace, dry, hitAged (50.0f)), dryFace)) << "no flash when dry";
    EXPECT_FALSE (sameImage (face (EffectPads::paintSpaceFace, wet, hitAged (50.0f)), wetFace)) << "but when wet";
}

TEST (EffectPads, ASpaceHitFlashesTheDirectSoundAndLightsTheDecayFromItsAgeOn)
{
    // A slow room, so that the decay is still high 300 ms after the hit.
    const SpaceSettings space { 1.0f, 0.6f, 0.0f, 0.4f };
    const auto none = face (EffectPads::paintSpaceFace, space, hitAged (-1.0f));
    const auto flashed = face (EffectPads::paintSpaceFace, space, hitAged (50.0f));
    const auto later = face (EffectPads::paintSpaceFace, space, hitAged (300.0f));

    EXPECT_TRUE (sameImage (face (EffectPads::paintSpaceFace, space, hitAged (5000.0f)), none)) << "past the axis: nothing";

    // The direct sound is 3 px wide while it flashes: its right neighbour lights.
    const juce::Point<int> beside ((int) axisX (0.0) + 2, (int) (faceTop + faceSpan / 2));
    EXPECT_GT (flashed.getPixelAt (beside.x, beside.y).getRed(), none.getPixelAt (beside.x, beside.y).getRed() + 40);
    EXPECT_EQ (later.getPixelAt (beside.x, beside.y), none.getPixelAt (beside.x, beside.y)) << "over after 150 ms";

    // 300 ms after the hit the glow's core sits on the decay.
    const auto rt = EffectPads::reverbSeconds (space.size);
    const auto e = (float) std::exp (-6.908 * 0.3 / rt) * space.mix;
    const juce::Point<int> dot (juce::roundToInt (axisX (0.3)), juce::roundToInt (faceBase - faceSpan * e));
    EXPECT_GT (later.getPixelAt (dot.x, dot.y).getBrightness(), 0.9f);
    EXPECT_LT (none.getPixelAt (dot.x, dot.y).getBrightness(), 0.75f);

    // The decay's area right of the hit is lit, left of it as before.
    const juce::Point<int> right (juce::roundToInt (axisX (0.6)), (int) faceBase - 20), left (juce::roundToInt (axisX (0.1)), (int) faceBase - 20);
    EXPECT_GT (later.getPixelAt (right.x, right.y).getRed(), none.getPixelAt (right.x, right.y).getRed() + 4);
    EXPECT_EQ (later.getPixelAt (left.x, left.y), none.getPixelAt (left.x, left.y));
}

TEST (EffectPads, RunawayEchoesAreAmberAndGrowToTheCap)
{
    // TIME 0 puts a tap every 30 ms; FB 1 runs away (1.15 per tap), FB 0.5 fades.
    const DelaySettings runaway { 0.0f, 1.0f, 1.0f, 0.0f };
    auto fading = runaway;
    fading.feedback = 0.5f;

    const auto runawayFace = face (EffectPads::paintDelayFace, runaway);
    const auto fadingFace = face (EffectPads::paintDelayFace, fading);

    /** The topmost row of tap i whose pixel is bright, and that pixel. */
    const auto tapTop = [] (const juce::Image& image, int tap)
    {
        const auto x = juce::roundToInt (axisX (0.03 * tap));

        for (int y = (int) faceTop - 3; y < (int) faceBase; ++y)
            if (image.getPixelAt (x, y).getRed() > 60)
                return std::pair<int, juce::Colour> (y, image.getPixelAt (x, (int) faceBase - 10));

        return std::pair<int, juce::Colour> ((int) faceBase, {});
    };

    // Levels 1, 1.15, 1.32...: the first reaches the unity line, the third and later the top.
    const auto unity = faceBase - 0.8f * faceSpan;
    EXPECT_NEAR (tapTop (runawayFace, 1).first, unity, 2.5f);
    EXPECT_NEAR (tapTop (runawayFace, 2).first, faceBase - 1.15f / 1.25f * faceSpan, 2.5f);

    for (int tap = 3; tap <= 12; ++tap)
    {
        const auto [top, colour] = tapTop (runawayFace, tap);
        EXPECT_NEAR (top, faceTop, 2.5f) << tap;
        EXPECT_LT (colour.getFloatBlue(), 0.7f * colour.getFloatRed()) << "amber, tap " << tap;
    }

    const auto [fadingTop, fadingColour] = tapTop (fadingFace, 2);
    EXPECT_NEAR (fadingTop, faceBase - 0.575f / 1.25f * faceSpan, 2.5f) << "0.575 of the first";
    EXPECT_GT (fadingColour.getFloatBlue(), 0.85f * fadingColour.getFloatRed()) << "in the text colour";
}

TEST (EffectPads, TimeMarksCarryLabelsOnlyOnAnAxisWiderThan160)
{
    const SpaceSettings space { 0.0f, 0.5f, 0.0f, 0.0f };
    const DelaySettings delay { 0.5f, 0.5f, 0.3f, 0.3f };

    for (const auto width : { 180, 181 })
    {
        const auto labelled = width > 180;
        const auto right = (int) axisX (4.0, width);

        // SPACE labels above the base line (its decay is down on the base by then), DELAY's below.
        EXPECT_EQ (lit (face (EffectPads::paintSpaceFace, space, {}, width), { right - 26, (int) faceBase - 13, 26, 9 }), labelled) << width;
        EXPECT_EQ (lit (face (EffectPads::paintDelayFace, delay, {}, width), { 0, (int) faceBase + 4, width, 9 }), labelled) << width;

        // The ticks either way.
        EXPECT_TRUE (lit (face (EffectPads::paintDelayFace, delay, {}, width), { right - 1, (int) faceBase + 1, 3, 2 }, 20)) << width;
    }
}

TEST (EffectPads, ADelayHitFlashesTheDirectSoundFor150Ms)
{
    const DelaySettings delay { 0.5f, 0.5f, 0.3f, 0.3f };
    const auto none = face (EffectPads::paintDelayFace, delay, hitAged (-1.0f));
    const juce::Point<int> beside ((int) axisX (0.0) + 2, (int) (faceBase - 0.4f * faceSpan));

    EXPECT_GT (face (EffectPads::paintDelayFace, delay, hitAged (50.0f)).getPixelAt (beside.x, beside.y).getRed(),
               none.getPixelAt (beside.x, beside.y).getRed() + 40);
    EXPECT_TRUE (sameImage (face (EffectPads::paintDelayFace, delay, hitAged (200.0f)), none));
}
