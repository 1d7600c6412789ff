#include <gtest/gtest.h>

#include "editor/DotPad.h"
#include "editor/HudTheme.h"
#include "support/SoundTabHost.h"

#include <set>

using namespace plaxels::uitest;

namespace
{
using namespace soundtab;

/** The REC chip of a pad of the shown tab, as a tile-style pad of its size places it, in window
    coordinates. */
juce::Rectangle<float> recChipBounds (const juce::String& padId)
{
    const auto bounds = shownTab().bounds (padId);
    core::ui::DotPad pad;
    pad.setTileStyle (true);
    pad.onChipClicked = [] {};
    pad.setSize (bounds.getWidth(), bounds.getHeight());
    return pad.cornerChipBounds() + bounds.getPosition().toFloat();
}

/** The REC chip's centre. */
juce::Point<int> recChip (const juce::String& padId)
{
    return recChipBounds (padId).getCentre().toInt();
}

/** Where a dot of a pad of the shown tab stands, from the report's dot area. */
juce::Point<int> dotAt (const juce::String& padId, int dot, float x, float y)
{
    const auto f = fieldsOf (shownTab(), "dotArea " + padId + " " + juce::String (dot));
    return { juce::roundToInt (f[0] + x * f[2]), juce::roundToInt (f[1] + f[3] - y * f[3]) };
}

/** A press on the point, a circle of 30 px through it drawn in 24 moves a step (50 ms) apart,
    and the release. */
juce::StringArray circleFrom (juce::Point<int> start)
{
    juce::StringArray steps { "press " + point (start) };

    for (int i = 1; i <= 24; ++i)
    {
        const auto angle = (float) i * juce::MathConstants<float>::twoPi / 24.0f;
        steps.add ("move " + point (start + juce::Point<int> (juce::roundToInt (30.0f * std::sin (angle)),
                                                              juce::roundToInt (30.0f * (1.0f - std::cos (angle))))));
    }

    steps.add ("release " + point (start));
    return steps;
}
}

TEST (PadLoopsWindow, RecAndACircleOfSpacesDotMakeALoopAndRapidTapsAcrossBothPadsEndInKnownStates)
{
    // SPACE's dot 0 starts at PRE 0.1, MIX 0.25; DELAY's dot 1 at FB 0.35, AGE 0.3.
    const auto spaceDot = dotAt ("spacePad", 0, 0.1f, 0.25f);
    const auto delayDot = dotAt ("delayPad", 1, 0.35f, 0.3f);
    const auto spaceRec = recChip ("spacePad"), delayRec = recChip ("delayPad");

    // A block at 120 BPM first, so that the tab knows the tempo; then REC and a circle of the dot,
    // a step every 50 ms for 1.2 s.
    juce::StringArray script { "play", "blocks 1", clickAt (spaceRec) };
    script.addArray (circleFrom (spaceDot));
    const auto recorded = run (script.joinIntoString ("; "));

    const auto lane = fieldsOf (recorded, "gestureLane 24");
    ASSERT_EQ (lane.size(), 3u) << recorded.lines.joinIntoString ("\n");
    EXPECT_EQ (lane[0], 2.0f) << "looping";
    EXPECT_EQ (lane[1], 1.0f) << "loop 0 holds the circle";
    EXPECT_GE (lane[2], 2.0f) << "1.2 s or more at 120 BPM";

    // Bursts of taps on each REC chip and each dot: 51 and then 50 taps leave each lane armed, and
    // the clicks on the dots are too short to record, so that no loop comes of them.
    juce::StringArray taps;
    for (const auto burst : { 51, 50 })
        for (const auto p : { spaceRec, spaceDot, delayRec, delayDot })
            taps.add ("clickgrid " + point (p) + ",0,0," + juce::String (p == spaceDot || p == delayDot ? 50 : burst) + ",1");

    const auto tapped = run ("play; blocks 1; " + taps.joinIntoString ("; ") + "; blocks 4");
    ASSERT_FALSE (tapped.value ("component soundTab").isEmpty()) << "the host ran to its report";

    juce::StringArray lanes;
    for (const auto& line : tapped.lines)
        if (line.startsWith ("gestureLane "))
            lanes.add (line.upToLastOccurrenceOf (" ", false, false));

    EXPECT_EQ (lanes.joinIntoString ("|"), "gestureLane 24 1 0|gestureLane 25 1 0");
}

namespace
{
juce::String rgb (juce::Colour c)
{
    return juce::String ((int) c.getRed()) + "," + juce::String ((int) c.getGreen()) + "," + juce::String ((int) c.getBlue());
}

/** The lines of a run that start with the key and a space, as numbers. */
std::vector<std::vector<float>> numberLines (const HostRun& run, const juce::String& key)
{
    std::vector<std::vector<float>> rows;

    for (const auto& line : run.lines)
        if (line.startsWith (key + " "))
        {
            rows.emplace_back();

            for (const auto& field : juce::StringArray::fromTokens (line.substring (key.length() + 1), " ", {}))
                rows.back().push_back (field.getFloatValue());
        }

    return rows;
}
}

TEST (PadLoopsWindow, LoopsOnSpaceAndDelayDriveTheRenderedEffectsAndTheDotUntilRecStopsThem)
{
    const auto stored = fieldsOf (shownTab(), "soundDelay");
    ASSERT_EQ (stored.size(), 4u);
    const auto spaceDot = dotAt ("spacePad", 0, 0.1f, 0.25f);
    const auto delayDot = dotAt ("delayPad", 1, 0.35f, 0.3f);
    const auto delayMix = dotAt ("delayPad", 0, stored[0], stored[1]);
    const auto spaceRec = recChip ("spacePad"), delayRec = recChip ("delayPad");

    // DELAY MIX to 0.5 first; then REC and a circle of SPACE's dot 0, REC and a circle of DELAY's
    // dot 1 (FB, AGE); then a beat (64 blocks) at a time, each with the effects the block was
    // rendered with and a shot once dot 0 stands where its loop does; then REC stops each loop.
    juce::StringArray script { "play", "blocks 1", "shot", drag (delayMix, dotAt ("delayPad", 0, stored[0], 0.5f)), clickAt (spaceRec) };
    script.addArray (circleFrom (spaceDot));
    script.add (clickAt (delayRec));
    script.addArray (circleFrom (delayDot));

    for (int beat = 0; beat < 4; ++beat)
        script.addArray ({ "blocks 64", "effects", "wait-dot spacePad 0", "shot" });

    script.addArray ({ clickAt (spaceRec), "blocks 1", "effects", clickAt (delayRec), "blocks 1", "effects" });

    const TabEnvironment environment ({});
    const auto shots = runHostWithShots (editorArguments(), juce::String (tabClick) + "; " + script.joinIntoString ("; "));
    const auto& run = shots.run;
    const auto effects = numberLines (run, "effects");
    const auto dots = numberLines (run, "loopDot spacePad 0");
    const auto space = fieldsOf (run, "soundSpace"), delay = fieldsOf (run, "soundDelay");
    ASSERT_EQ (effects.size(), 6u) << run.lines.joinIntoString ("\n");
    ASSERT_EQ (dots.size(), 4u);
    ASSERT_EQ (shots.shots.size(), 5u);
    ASSERT_EQ (space.size(), 4u);
    ASSERT_EQ (delay.size(), 4u);
    EXPECT_NEAR (delay[1], 0.5f, 0.02f) << "DELAY MIX as dragged";

    // effects: BEAT, SIZE MIX PRE DAMP, TIME MIX FB AGE as rendered, then the loops' X Y
    // (SPACE dot 0, dot 1, DELAY dot 0, dot 1) at the beat.
    std::set<float> mixes, feedbacks;

    for (size_t i = 0; i < 4; ++i)
    {
        const auto& e = effects[i];
        SCOPED_TRACE ("beat " + juce::String (e[0]).toStdString());
        ASSERT_EQ (e.size(), 17u);
        EXPECT_EQ (e[0], (float) (64 * i + 65) / 64.0f) << "64 blocks of 512 samples at 120 BPM and 65536 Hz are a beat";
        EXPECT_NEAR (e[3], e[9], 1.0e-4f) << "PRE from the loop";
        EXPECT_NEAR (e[2], e[10], 1.0e-4f) << "MIX from the loop";
        EXPECT_EQ (e[1], space[0]) << "SIZE as stored";
        EXPECT_EQ (e[4], space[3]) << "DAMP as stored";
        EXPECT_EQ (e[11], -1.0f) << "SPACE's dot 1 has no loop";
        EXPECT_NEAR (e[7], e[15], 1.0e-4f) << "FB from the loop";
        EXPECT_NEAR (e[8], e[16], 1.0e-4f) << "AGE from the loop";
        EXPECT_EQ (e[5], delay[0]) << "TIME as stored";
        EXPECT_EQ (e[6], delay[1]) << "MIX as stored";
        EXPECT_EQ (e[13], -1.0f) << "DELAY's dot 0 has no loop";
        mixes.insert (e[2]);
        feedbacks.insert (e[7]);

        // The dot is shown where the loop that drove the block stands, and the shot has it there.
        EXPECT_EQ (dots[i][0], e[0]);
        EXPECT_NEAR (dots[i][1], e[9], 1.0e-4f);
        EXPECT_NEAR (dots[i][2], e[10], 1.0e-4f);
    }

    // Loops of 2 or 4 beats come back to a value every other beat or every fourth.
    EXPECT_GE (mixes.size(), 2u) << "the loop moves MIX from beat to beat";
    EXPECT_GE (feedbacks.size(), 2u) << "and FB";

    // Stopped by REC, SPACE renders its stored values at the next block while DELAY still loops;
    // then DELAY too.
    const auto& spaceStopped = effects[4];
    EXPECT_EQ (std::vector<float> (spaceStopped.begin() + 1, spaceStopped.begin() + 5), space);
    EXPECT_EQ (spaceStopped[9], -1.0f);
    EXPECT_NEAR (spaceStopped[7], spaceStopped[15], 1.0e-4f);
    const auto& bothStopped = effects[5];
    EXPECT_EQ (std::vector<float> (bothStopped.begin() + 1, bothStopped.begin() + 5), space);
    EXPECT_EQ (std::vector<float> (bothStopped.begin() + 5, bothStopped.begin() + 9), delay);
    EXPECT_EQ (bothStopped[15], -1.0f);

    // Each shot has dot 0's body (its colour, lit) at the centre the loop gives, and not at the
    // centre of a shot a beat before or after where the loop had moved it far enough.
    const auto dotColour = core::ui::dotPadDotColour (0);
    const auto isDotBody = [dotColour] (juce::Colour c)
    {
        return std::abs (c.getRed() - dotColour.getRed()) <= 32 && std::abs (c.getGreen() - dotColour.getGreen()) <= 32
            && std::abs (c.getBlue() - dotColour.getBlue()) <= 32;
    };
    int apart = 0;

    for (size_t i = 0; i < 4; ++i)
    {
        const auto& shot = shots.shots[i + 1];
        ASSERT_TRUE (shot.isValid());
        const auto centre = juce::Point<float> (dots[i][3], dots[i][4]);
        const auto area = fieldsOf (shownTab(), "dotArea spacePad 0");
        EXPECT_NEAR (centre.x, area[0] + dots[i][1] * area[2], 0.01f) << "the dot's centre is its loop's PRE";
        EXPECT_NEAR (centre.y, area[1] + area[3] - dots[i][2] * area[3], 0.01f) << "and MIX";
        EXPECT_TRUE (isDotBody (shot.getPixelAt ((int) centre.x, (int) centre.y))) << rgb (shot.getPixelAt ((int) centre.x, (int) centre.y));

        for (size_t j = 0; j < 4; ++j)
        {
            const auto other = juce::Point<float> (dots[j][3], dots[j][4]);

            if (centre.getDistanceFrom (other) > 30.0f)
            {
                EXPECT_FALSE (isDotBody (shot.getPixelAt ((int) other.x, (int) other.y))) << i << " " << j;
                ++apart;
            }
        }
    }

    EXPECT_GT (apart, 0) << "the dot moved between shots";

    // Looping, the REC chip is filled with the accent and the pad's outline is the accent at 0.45
    // over what the pad showed before.
    const auto& before = shots.shots[0];
    const auto& looping = shots.shots[1];
    ASSERT_TRUE (before.isValid());

    for (const auto* padId : { "spacePad", "delayPad" })
    {
        SCOPED_TRACE (padId);
        const auto chip = recChipBounds (padId);
        const auto chipFill = juce::Point<float> (chip.getX() + 4.0f, chip.getCentreY()).toInt();
        EXPECT_EQ (rgb (looping.getPixelAt (chipFill.x, chipFill.y)), rgb (core::HudTheme::accent));
        EXPECT_NE (rgb (before.getPixelAt (chipFill.x, chipFill.y)), rgb (core::HudTheme::accent));

        // The outline drawn as a tile's frame draws it, over the pad as it was before.
        const auto pad = shownTab().bounds (padId);
        auto expected = before.getClippedImage (pad).createCopy();
        {
            juce::Graphics g (expected);
            g.setColour (core::HudTheme::withAlpha (core::HudTheme::accent, 0.45f));
            g.drawRoundedRectangle (1.1f, 1.1f, (float) pad.getWidth() - 2.2f, (float) pad.getHeight() - 2.2f, 9.4f, 1.2f);
        }

        for (int column = 0; column < 3; ++column)
            EXPECT_EQ (rgb (looping.getPixelAt (pad.getX() + column, pad.getCentreY())), rgb (expected.getPixelAt (column, pad.getHeight() / 2)))
                << "column " << column << " before " << rgb (before.getPixelAt (pad.getX() + column, pad.getCentreY()));
    }
}

TEST (PadLoopsWindow, TheRenderedReverbFollowsTheLoopOfSpacesMix)
{
    // SPACE's dot 0 pulled straight up and back (PRE stays, MIX rises and falls) after REC, so
    // that it loops; once with the dot left where it was, and once MIX at 0 for the dry sound. The
    // reverb's return is MIX times the room's output, and with PRE, SIZE and DAMP alike the room
    // is the same in the first two runs: their outputs less the dry sound stand as the loop's MIX
    // at each block to the stored MIX.
    const auto spaceDot = dotAt ("spacePad", 0, 0.1f, 0.25f);
    juce::StringArray stroke { "press " + point (spaceDot) };

    for (int i = 1; i <= 24; ++i)
        stroke.add ("move " + point (spaceDot - juce::Point<int> (0, juce::roundToInt (30.0f * (1.0f - std::cos ((float) i * juce::MathConstants<float>::twoPi / 24.0f))))));

    stroke.add ("release " + point (spaceDot));

    // 191 blocks, the effects of every 16th from the 80th.
    juce::StringArray blocks { "blocks 63" };

    for (int i = 0; i < 8; ++i)
        blocks.addArray ({ "blocks 16", "effects" });

    // Notes every 0.2 s keep the room sounding. A click on the dot first puts PRE where the
    // pointer's pixel does, as the stroke keeps it.
    juce::String playing;

    for (int i = 0; i < 8; ++i)
        playing << "add-plaxel " << juce::String (0.1 * i) << ",0.3,0.02,0.2,0; ";

    playing << "play; blocks 1; " << clickAt (spaceDot) << "; ";
    const auto looped = runForAudio (playing + clickAt (recChip ("spacePad")) + "; "
                                     + stroke.joinIntoString ("; ") + "; " + blocks.joinIntoString ("; "));
    // The stroke ends where the click left the dot.
    const auto still = runForAudio (playing + "blocks 191");
    const auto dry = runForAudio (playing + drag (spaceDot, dotAt ("spacePad", 0, 0.1f, 0.0f)) + "; blocks 191");
    ASSERT_EQ (dry.left.size(), still.left.size());

    const auto effects = numberLines (looped.run, "effects");
    const auto stored = fieldsOf (still.run, "soundSpace");
    ASSERT_EQ (effects.size(), 8u) << looped.run.lines.joinIntoString ("\n");
    ASSERT_EQ (stored.size(), 4u);
    ASSERT_EQ (looped.left.size(), still.left.size());
    std::set<float> mixes;

    for (const auto& e : effects)
    {
        SCOPED_TRACE ("beat " + juce::String (e[0]).toStdString());
        ASSERT_NEAR (e[2], e[10], 1.0e-4f) << "MIX from the loop";
        EXPECT_EQ (e[3], stored[2]) << "PRE as it stands";
        mixes.insert (e[2]);

        // The block that ended at the beat.
        const auto end = (size_t) juce::roundToInt (e[0] * hostAudioRate / 2.0);
        int compared = 0;

        for (auto s = end - 512; s < end; ++s)
        {
            const auto wet = still.left[s] - dry.left[s];

            if (std::abs (wet) < 1.0e-4f)
                continue;

            EXPECT_NEAR ((looped.left[s] - dry.left[s]) / wet, e[2] / stored[1], 1.0e-3f) << "sample " << s;
            ++compared;
        }

        EXPECT_GT (compared, 256) << "the room still sounds";
    }

    EXPECT_GE (mixes.size(), 4u) << "MIX moves with the loop";
}
