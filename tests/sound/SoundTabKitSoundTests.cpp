#include "../processor/KitTestSupport.h"
#include "../processor/ProcessorTestSupport.h"
#include "SoundTabFixture.h"
#include "support/Spectrum.h"

#include <cmath>

namespace
{
using Korvane::ChordTile;
using Korvane::KitLoopTile;

constexpr double rate = 48000.0;
constexpr int blockSize = 512;
/** Colour 2's plaxel starts on the sixteenth at 125 ms and lasts 200 ms. */
constexpr int noteStart = 6000;

/** Colour 2 playing only its kit, whose loop is 2 s (a bar at 120 BPM) of four quarters of a
    440 Hz sine at 0.2, 0.4, 0.6 and 0.8; the SOUND tab on colour 2's kit edits it. */
struct KitSoundRig : plaxels::test::SoundTabRig
{
    KitSoundRig()
    {
        processor.setPlayHead (&host);
        plaxels::test::prepare (processor, rate, blockSize);
        midi.ensureSize (8192);

        model.setKitLink (false);
        model.addPlaxel (0.05f, 0.5f, 0.1f, 0.6f, 1);
        model.setColourPlaysSynth (1, false);
        model.setColourPlaysKit (1, true);

        const auto file = loops.wav ("sine.wav", 96000, 48000, 1, [] (int, int i)
                                     { return (float) ((0.2 + 0.2 * (i / 24000)) * std::sin (2.0 * juce::MathConstants<double>::pi * 440.0 * i / rate)); });
        processor.loadKitLoop (1, file);
        EXPECT_TRUE (plaxels::test::waitForKit (processor, 1));

        tab->refreshFromModel();
        tapChip ("kitSlots", 1);

        // No send, so that no reverb tail outlasts the slices.
        child<Korvane::OutFaderTile> ("kitFader").onChange (0.5f, 0.0f);
    }

    ~KitSoundRig() { processor.setPlayHead (nullptr); }

    /** The first numSamples from beat 0, left channel. */
    std::vector<float> play (int numSamples = 48000)
    {
        std::vector<float> left;
        juce::AudioBuffer<float> block (2, blockSize);

        for (int done = 0; done < numSamples; done += blockSize)
        {
            host.set (true, 120.0, done * 2.0 / rate);
            block.clear();
            midi.clear();
            processor.processBlock (block, midi);

            for (int i = 0; i < blockSize; ++i)
                left.push_back (block.getSample (0, i));
        }

        return left;
    }

    ChordTile& chop() { return child<ChordTile> ("chopTile"); }

    plaxels::test::LoopFolder loops;
    plaxels::test::FakePlayHead host;
    juce::MidiBuffer midi;
};

double rmsOf (const std::vector<float>& x, int from, int to)
{
    double sum = 0.0;

    for (int i = from; i < to; ++i)
        sum += (double) x[(size_t) i] * x[(size_t) i];

    return std::sqrt (sum / juce::jmax (1, to - from));
}

int ms (double milliseconds)
{
    return (int) (milliseconds * rate / 1000.0);
}

double rmsAfterStart (const std::vector<float>& x, double fromMs, double toMs)
{
    return rmsOf (x, noteStart + ms (fromMs), noteStart + ms (toMs));
}

/** The amplitude of a harmonic of the slice's pitch (the plaxel's height transposes it). */
double harmonic (const std::vector<float>& x, double fundamentalHz, int number)
{
    return plaxels::test::sineAmplitude (x, (size_t) (noteStart + ms (10)), (size_t) ms (60), fundamentalHz * number, rate);
}
}

TEST (SoundTabKitSound, EachEditOfTheKitViewReachesTheSound)
{
    KitSoundRig base;
    const auto plain = base.play();
    ASSERT_LT (rmsOf (plain, 0, noteStart), 1.0e-7);
    ASSERT_GT (rmsAfterStart (plain, 0.0, 10.0), 0.05) << "colour 2's kit sounds from its note";
    const auto pitch = plaxels::test::strongestFrequency (plain, (size_t) (noteStart + ms (10)), 11, rate, 100.0, 5000.0);

    {
        // ATTACK 1: a 200 ms rise where the plain slice starts at once.
        KitSoundRig rig;
        rig.chop().pad.onDotMoved (0, 1.0f, 0.55f);
        const auto slow = rig.play();
        EXPECT_LT (rmsAfterStart (slow, 0.0, 20.0), 0.15 * rmsAfterStart (plain, 0.0, 20.0));
        EXPECT_NEAR (rmsAfterStart (slow, 90.0, 110.0), 0.5 * rmsAfterStart (plain, 90.0, 110.0), 0.1 * rmsAfterStart (plain, 90.0, 110.0));
        EXPECT_GT (rmsAfterStart (slow, 190.0, 200.0), 0.85 * rmsAfterStart (plain, 190.0, 200.0));
    }

    {
        // With DECAY 0, GATE = PLAXEL ends the slice with its 200 ms plaxel; GATE = SLICE plays
        // the slice out.
        KitSoundRig gated, oneShot;
        gated.chop().pad.onDotMoved (0, 0.0f, 0.0f);
        oneShot.chop().pad.onDotMoved (0, 0.0f, 0.0f);
        oneShot.chop().getRow (2).action (0);
        const auto held = gated.play();
        const auto playsOut = oneShot.play();
        EXPECT_GT (rmsAfterStart (held, 100.0, 190.0), 0.05);
        EXPECT_LT (rmsAfterStart (held, 240.0, 400.0), 1.0e-4) << "ends with its plaxel";
        EXPECT_GT (rmsAfterStart (playsOut, 240.0, 400.0), 0.05);
    }

    {
        // LEVEL 0 silences the lane.
        KitSoundRig rig;
        rig.child<Korvane::OutFaderTile> ("kitFader").onChange (0.0f, 0.0f);
        const auto silent = rig.play();
        EXPECT_LT (rmsOf (silent, 0, (int) silent.size()), 1.0e-6);
    }

    {
        // FOLD 1 folds the sine into odd harmonics.
        KitSoundRig rig;
        rig.child<core::ui::DotPad> ("crushPad").onDotMoved (0, 1.0f, 0.0f);
        const auto folded = rig.play();
        EXPECT_LT (harmonic (plain, pitch, 3), 0.02 * harmonic (plain, pitch, 1));
        EXPECT_GT (harmonic (folded, pitch, 3), 0.2 * harmonic (folded, pitch, 1));
    }

    {
        // PUMP 1: each hit ducks the kit by its velocity, and the kit recovers over the release.
        KitSoundRig rig;
        rig.child<core::ui::DotPad> ("crushPad").onDotMoved (0, 0.0f, 1.0f);
        const auto ducked = rig.play();
        const auto ratio = [&] (double fromMs, double toMs) { return rmsAfterStart (ducked, fromMs, toMs) / rmsAfterStart (plain, fromMs, toMs); };
        EXPECT_LT (ratio (5.0, 40.0), 0.75);
        EXPECT_GT (ratio (150.0, 190.0), ratio (5.0, 40.0) + 0.1);
    }
}

TEST (SoundTabKitSound, ASliceLaneWithOneAllowedSlicePlaysOnlyThatSlice)
{
    // Eight slices, colour 2 in SLICE mode; taps on its row clear every slice but one.
    const auto playOnly = [] (int allowed)
    {
        KitSoundRig rig;
        rig.chop().getRow (0).action (1);
        auto& tile = rig.child<KitLoopTile> ("kitLoopTile");
        tile.getSliceButton (1).onClick();
        EXPECT_EQ ((int) rig.processor.getKitPlayer().getLoop (1)->slices.size(), 8);
        const auto wave = tile.getWaveArea();

        for (int slice = 0; slice < 8; ++slice)
        {
            if (slice == allowed)
                continue;

            const auto event = plaxels::test::mouseEventAt (
                tile, { wave.getX() + (slice + 0.5f) * wave.getWidth() / 8.0f, tile.getLaneArea().getY() + 7.0f });
            tile.mouseDown (event);
            tile.mouseUp (event);
        }

        EXPECT_EQ (rig.model.getColourConfig (1).kitSliceMask, std::uint64_t { 1 } << allowed);
        const auto played = rig.play();
        const auto pitch = plaxels::test::strongestFrequency (played, (size_t) (noteStart + ms (5)), 10, rate, 100.0, 5000.0);
        return plaxels::test::sineAmplitude (played, (size_t) (noteStart + ms (5)), (size_t) ms (40), pitch, rate);
    };

    // Slice 7 lies in the loop's last quarter (0.8), slice 2 in its first (0.2).
    const auto loud = playOnly (6), quiet = playOnly (1);
    ASSERT_GT (quiet, 0.01);
    EXPECT_NEAR (loud / quiet, 4.0, 0.3);
}
