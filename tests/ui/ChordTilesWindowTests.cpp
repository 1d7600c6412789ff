#include <gtest/gtest.h>

#include "editor/HudTheme.h"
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

namespace
{
/** The text's pixels in the image's area (far brighter than the dark ground behind it, which the
    background's glow tints), as a mask, and their bounds. */
std::pair<std::vector<bool>, juce::Rectangle<int>> inkIn (const juce::Image& image, juce::Rectangle<int> area)
{
    std::vector<bool> mask;
    juce::Rectangle<int> bounds;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt (x, y);
            mask.push_back (c.getRed() + c.getGreen() + c.getBlue() > 240);

            if (mask.back())
                bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1) : bounds.getUnion ({ x, y, 1, 1 });
        }

    return { mask, bounds };
}

/** The blobs of exactly the accent in the image's area (pixels joined through their sides) at
    least 8 pixels wide and high: a lit note's disc, not a line. */
int accentBlobs (const juce::Image& image, juce::Rectangle<int> area)
{
    std::vector<bool> seen ((size_t) (area.getWidth() * area.getHeight()));
    const auto isAccent = [&] (int x, int y) { return image.getPixelAt (x, y).withAlpha ((juce::uint8) 255) == core::HudTheme::accent; };
    int blobs = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            if (seen[(size_t) ((y - area.getY()) * area.getWidth() + x - area.getX())] || ! isAccent (x, y))
                continue;

            std::vector<juce::Point<int>> open { { x, y } };
            seen[(size_t) ((y - area.getY()) * area.getWidth() + x - area.getX())] = true;
            juce::Rectangle<int> blob (x, y, 1, 1);

            while (! open.empty())
            {
                const auto p = open.back();
                open.pop_back();
                blob = blob.getUnion ({ p.x, p.y, 1, 1 });

                for (const auto q : { p.translated (1, 0), p.translated (-1, 0), p.translated (0, 1), p.translated (0, -1) })
                {
                    if (! area.contains (q))
                        continue;

                    auto&& flag = seen[(size_t) ((q.y - area.getY()) * area.getWidth() + q.x - area.getX())];

                    if (! flag && isAccent (q.x, q.y))
                    {
                        flag = true;
                        open.push_back (q);
                    }
                }
            }

            blobs += blob.getWidth() >= 8 && blob.getHeight() >= 8 ? 1 : 0;
        }

    return blobs;
}
}

TEST (ChordTilesWindow, StruckChordNotesLightInTheAccentForAMomentAndTheHeaderReadsOffAfterWhenOff)
{
    // WHEN "1" with a melody on lane 0: the triad at the bar's start, strummed over 4096 samples,
    // its notes struck at one moment of the stopped UI clock. Shots 219 ms and 221 ms on; then
    // WHEN "OFF".
    const auto script = juce::String (tabClick) + "; " + shortNote + "; shot; " + clickOn ("whenTile.0.1")
                      + "; clock freeze; wait-ui-clock; play; blocks 16; clock +219; wait-ui-clock; shot; clock +2; wait-ui-clock; shot; "
                      + clickOn ("whenTile.0.0") + "; shot";
    // After the shown tab's run, whose environment ends with it.
    const TabEnvironment environment ({});
    const auto shots = runHostWithShots (editorArguments(), script);
    ASSERT_EQ (shots.shots.size(), 4u);

    for (const auto& shot : shots.shots)
        ASSERT_TRUE (shot.isValid()) << shots.run.lines.joinIntoString ("\n");

    const auto face = shownTab().bounds ("shapeTile");
    EXPECT_EQ (accentBlobs (shots.shots[1], face), 3) << "the three struck notes";
    EXPECT_EQ (accentBlobs (shots.shots[2], face), 0) << "none 221 ms after the hit";

    // The header's summary right of "CHORD", up to the MUTE chip: "OFF" at the start and after
    // WHEN "OFF", the same text pixels, and wider text while the lane plays.
    const auto mute = shownTab().bounds ("chordMute");
    const juce::Rectangle<int> summary (face.getX() + 44, mute.getY(), mute.getX() - 2 - face.getX() - 44, mute.getHeight());
    const auto offAtStart = inkIn (shots.shots[0], summary), playing = inkIn (shots.shots[1], summary), offAfter = inkIn (shots.shots[3], summary);

    // "OFF" as the header draws it, on black.
    juce::Image off (juce::Image::RGB, summary.getWidth(), summary.getHeight(), true);
    {
        juce::Graphics g (off);
        g.setFont (core::HudTheme::hudFont (10.5f, false));
        g.setColour (core::HudTheme::text.withAlpha ((juce::uint8) 140));
        g.drawText ("OFF", off.getBounds(), juce::Justification::centredLeft, true);
    }
    const auto offDrawn = inkIn (off, off.getBounds());
    EXPECT_NEAR (offAfter.second.getWidth(), offDrawn.second.getWidth(), 1) << "three letters wide";
    EXPECT_NEAR (offAfter.second.getX() - summary.getX(), offDrawn.second.getX(), 1);
    EXPECT_EQ (offAfter.second, offAtStart.second);
    EXPECT_TRUE (offAfter.first == offAtStart.first);
    EXPECT_GT (playing.second.getWidth(), 3 * offAfter.second.getWidth()) << "the WHEN text and the chord";
}
