#include <gtest/gtest.h>

#include "support/SoundTabHost.h"

using namespace plaxels::uitest;

namespace
{
using namespace soundtab;

struct Onset
{
    long sample;
    int note;

    bool operator== (const Onset& o) const { return sample == o.sample && note == o.note; }
};

std::ostream& operator<< (std::ostream& out, const Onset& o)
{
    return out << o.note << "@" << o.sample;
}

/** The note-ons of the page's MIDI lines ("midi BLOCK OFFSET on CHANNEL NOTE") at their samples. */
std::vector<Onset> onsets (const AudioRun& run)
{
    std::vector<Onset> ons;

    for (const auto& line : run.midi())
    {
        const auto f = juce::StringArray::fromTokens (line, " ", {});

        if (f[3] == "on")
            ons.push_back ({ f[1].getLargeIntValue() * 512 + f[2].getLargeIntValue(), f[5].getIntValue() });
    }

    return ons;
}
}

TEST (ChordTilesWindow, WhenTwoPlaysTheTriadEveryTwoBarsAndOffSilencesIt)
{
    // Four bars at 120 BPM: a bar is 131072 samples.
    const auto played = runForAudio (clickOn ("whenTile.0.2") + "; play; blocks 1024; " + clickOn ("whenTile.0.0"));
    // The default strum (1/32 up) spreads each chord's notes over 4096 samples.
    const std::vector<Onset> triad { { 0, 36 }, { 2352, 40 }, { 4096, 43 }, { 262144, 36 }, { 264496, 40 }, { 266240, 43 } };

    EXPECT_EQ (onsets (played), triad);
    EXPECT_EQ (played.run.value ("component whenTile.0.2").fromLastOccurrenceOf (" ", false, false), "off")
        << "OFF lit at the end";
    EXPECT_EQ (played.run.value ("component whenTile.0.0").fromLastOccurrenceOf (" ", false, false), "on");
}

TEST (ChordTilesWindow, OctavePlusOneFromItsPopOutPlaysTheSameChordAnOctaveHigher)
{
    // The start-up switch opens the OCTAVE pop-out, whose chips the first run finds.
    const Environment popOut { { "HX_PLAXELS_UITEST_CHORDPOP", "1" } };
    const auto opened = run ({}, popOut);
    const auto plusOne = opened.bounds ("shapeTile.1.2");
    ASSERT_FALSE (plusOne.isEmpty()) << opened.lines.joinIntoString ("\n");
    EXPECT_TRUE (opened.value ("component shapeTile.1.2").contains ("visible"));

    const auto played = runForAudio (clickAt (plusOne.getCentre()) + "; wait 100; " + clickOn ("whenTile.0.1") + "; play; blocks 256", popOut);
    const std::vector<Onset> higher { { 0, 48 }, { 2352, 52 }, { 4096, 55 } };

    EXPECT_EQ (onsets (played), higher);
    EXPECT_TRUE (played.run.value ("component shapeTile.1.2").endsWith ("on"));
}
