#include "tools/factorypresets/FactoryPresetRecipes.h"

#include <cmath>

// The documents a new user hears first. Every note is placed by its pitch, start, length and
// velocity; the lane turns those back into a plaxel's place on the plane. The rooms are given as
// SPACE (size, mix, pre-delay, damp) and DELAY (time, mix, feedback, age) records.

namespace factorypresets
{
namespace
{
constexpr int forward = (int) Korvane::PlayMode::Forward;
constexpr int pendulum = (int) Korvane::PlayMode::Pendulum;
constexpr int probability = (int) Korvane::PlayMode::Probability;
/** The playback engine's velocity of a plaxel is 1 + 126 x its height. */
constexpr float velocityPerHeight = 126.0f;

/** The document's numbering of the segments' scales. */
enum Scale
{
    major = 1,
    minor = 2,
    pentatonic = 5,
    pentatonicMinor = 6,
    dorian = 8
};

/** Quantise codes. */
enum Grid
{
    thirtySecond = 0,
    sixteenth = 1,
    eighth = 2,
    half = 4
};

/** Writes the notes of one lane over a loop of a given number of steps. */
struct Lane
{
    Korvane::PatternModel& model;
    int colour;
    double loopSteps;

    /** A note of a pitch inside the lane's range from step start for length steps. */
    void note (double start, double length, int midiNote, int velocity) const
    {
        const auto& config = model.getColourConfig (colour);
        const auto centre = (float) (config.noteHigh - midiNote) / (float) (config.noteHigh - config.noteLow);
        auto height = (float) (velocity - 1) / velocityPerHeight;
        // Near the plane's edges the plaxel is as tall as its centre allows: a little quieter.
        height = juce::jmin (height, 2.0f * centre, 2.0f * (1.0f - centre));
        model.addPlaxel ((float) (start / loopSteps), centre - 0.5f * height, (float) (length / loopSteps), height, colour);
    }
};

ColourConfig laneRange (Korvane::PatternModel& model, int colour, int low, int high, int quantise)
{
    auto config = model.getColourConfig (colour);
    config.noteLow = low;
    config.noteHigh = high;
    config.quantise = quantise;
    return config;
}

void setVoice (Korvane::PatternModel& model, int colour, int start, int life, float level, float send,
               float lifeSeconds = Korvane::SkyParameters::defaultLifeLengthSeconds, float linger = 0.0f)
{
    auto voice = model.getColourConfig (colour).voice;
    voice.sky.applyStartShape (start);
    voice.sky.applyLifeShape (life);
    voice.sky.lifeLength = lifeSeconds;
    voice.sky.linger = linger;
    voice.level = level;
    voice.send = send;
    model.setColourVoice (colour, voice);
}

void setSequence (Korvane::PatternModel& model, std::initializer_list<ScaleSegment> segments)
{
    core::ScaleSequencerConfig sequence;
    sequence.segments = segments;
    model.setScaleSequence (sequence);
}

std::int32_t pitchClasses (std::initializer_list<int> classes)
{
    std::int32_t mask = 0;

    for (const auto pitchClass : classes)
        mask |= 1 << pitchClass;

    return mask;
}

//==============================================================================
/** One bar of a plucked figure in C major on the first lane: the clean start to edit. */
void composeInit (Korvane::PatternModel& model)
{
    model.setLoopLength (16, 1);
    model.setSpace ({ 0.45f, 0.2f, 0.1f, 0.4f });

    const Lane lane { model, 0, 16.0 };
    const int figure[][3] = { { 0, 60, 96 }, { 2, 64, 80 }, { 4, 67, 88 }, { 6, 72, 84 }, { 10, 67, 76 }, { 12, 64, 80 } };

    for (const auto& n : figure)
        lane.note (n[0], 2.0, n[1], n[2]);
}

/** Three lanes of long swelling notes whose loops last 3, 4 and 5 bars, so that they meet
    differently each time round; pendulum play and a wide, dark room. */
void composeDrifter (Korvane::PatternModel& model)
{
    model.setLoopLength (16, 4);
    model.setVoiceLink (false);
    model.setPlayMode (pendulum);
    setSequence (model, { ScaleSegment { 2, dorian, 16 } });
    model.setSpace ({ 0.95f, 0.55f, 0.35f, 0.55f });

    struct Drift
    {
        int low, high, bars, start, life;
        float level;
        std::vector<std::array<int, 3>> notes; // start step, length in steps, note
    };

    const Drift drifts[] = {
        { 36, 60, 3, Korvane::startOrgan, Korvane::lifeSwell, 0.3f, { { 0, 20, 38 }, { 24, 16, 45 } } },
        { 43, 67, 4, Korvane::startBell, Korvane::lifeSwell, 0.25f, { { 4, 24, 50 }, { 36, 20, 57 } } },
        { 50, 74, 5, Korvane::startOrgan, Korvane::lifeSwell, 0.2f, { { 8, 28, 62 }, { 44, 24, 65 } } },
    };

    for (int colour = 0; colour < 3; ++colour)
    {
        const auto& drift = drifts[colour];
        auto config = laneRange (model, colour, drift.low, drift.high, half);
        config.plaxelLoopSteps = 16;
        config.plaxelLoopBars = drift.bars;
        model.setColourConfig (colour, config);
        setVoice (model, colour, drift.start, drift.life, drift.level, 0.7f, 4.0f, 2.5f);

        const Lane lane { model, colour, 16.0 * drift.bars };

        for (const auto& n : drift.notes)
            lane.note (n[0], n[1], n[2], 70);
    }
}

/** A piano figure that a pitch curve lifts a little more each bar, over keys that climb from
    C to E flat, F and G, above a left hand that steps up with them. */
void composeRisingPitches (Korvane::PatternModel& model)
{
    model.setLoopLength (16, 4);
    model.setVoiceLink (false);
    setSequence (model, { ScaleSegment { 0, major, 2 }, ScaleSegment { 3, major, 2 }, ScaleSegment { 5, major, 2 },
                          ScaleSegment { 7, major, 2 } });
    model.setSpace ({ 0.6f, 0.3f, 0.15f, 0.35f });

    auto melody = laneRange (model, 0, 55, 79, sixteenth);
    melody.voiceSource = Korvane::PatternModel::pianoSource;
    melody.pianoLevel = 0.6f;
    melody.pianoSend = 0.3f;
    melody.plaxelLoopSteps = 16;
    melody.plaxelLoopBars = 1;
    melody.curveLoopSteps = 16;
    melody.curveLoopBars = 8;

    // Up a semitone and a half each bar, as a staircase, over the eight bars of the curve.
    for (size_t i = 0; i < melody.pitchCurve.size(); ++i)
        melody.pitchCurve[i] = 1.5f * std::floor (8.0f * (float) i / (float) melody.pitchCurve.size());

    model.setColourConfig (0, melody);

    const Lane right { model, 0, 16.0 };
    const int figure[][3] = { { 0, 60, 90 }, { 2, 64, 70 }, { 4, 67, 80 }, { 6, 71, 70 },
                              { 8, 72, 86 }, { 10, 67, 70 }, { 12, 64, 76 }, { 14, 62, 66 } };

    for (const auto& n : figure)
        right.note (n[0], 2.0, n[1], n[2]);

    auto bass = laneRange (model, 1, 28, 52, eighth);
    bass.voiceSource = Korvane::PatternModel::pianoSource;
    bass.pianoLevel = 0.55f;
    bass.pianoSend = 0.2f;
    bass.plaxelLoopSteps = 16;
    bass.plaxelLoopBars = 8;
    model.setColourConfig (1, bass);

    const Lane left { model, 1, 128.0 };
    const int roots[] = { 36, 36, 39, 39, 41, 41, 43, 43 };

    for (int bar = 0; bar < 8; ++bar)
    {
        left.note (16 * bar, 6.0, roots[bar], 84);
        left.note (16 * bar + 8, 6.0, roots[bar] + 7, 64);
    }
}

/** Four lanes whose loops last 2, 3, 5 and 7 sixteenths, so the pattern only comes round again
    after 210 steps; the fourth lane leaps about in Probability. */
void composePrimeNumbers (Korvane::PatternModel& model)
{
    model.setLoopLength (16, 1);
    model.setVoiceLink (false);
    model.setPlayModesPerColour (true);
    model.setJumpAndProbability (0.3f, 0.65f);
    setSequence (model, { ScaleSegment { 9, pentatonicMinor, 16 } });
    model.setSpace ({ 0.4f, 0.18f, 0.05f, 0.5f });
    model.setDelay ({ 0.375f, 0.22f, 0.4f, 0.3f });

    struct Prime
    {
        int steps, low, high, start, life, mode;
        float level;
        std::vector<std::array<int, 2>> notes; // step, note
    };

    const Prime primes[] = {
        { 2, 57, 81, Korvane::startPluck, Korvane::lifePluck, forward, 0.4f, { { 0, 69 } } },
        { 3, 57, 81, Korvane::startBell, Korvane::lifePluck, forward, 0.32f, { { 0, 76 }, { 2, 72 } } },
        { 5, 45, 69, Korvane::startSquare, Korvane::lifeStab, forward, 0.28f, { { 0, 57 }, { 3, 60 } } },
        { 7, 57, 81, Korvane::startPluck, Korvane::lifeStab, probability, 0.32f, { { 0, 64 }, { 2, 67 }, { 4, 74 }, { 6, 79 } } },
    };

    for (int colour = 0; colour < 4; ++colour)
    {
        const auto& prime = primes[colour];
        auto config = laneRange (model, colour, prime.low, prime.high, sixteenth);
        config.plaxelLoopSteps = prime.steps;
        config.plaxelLoopBars = 1;
        model.setColourConfig (colour, config);
        model.setColourPlayMode (colour, prime.mode);
        setVoice (model, colour, prime.start, prime.life, prime.level, 0.3f, 0.35f);

        const Lane lane { model, colour, (double) prime.steps };

        for (const auto& n : prime.notes)
            lane.note (n[0], 1.0, n[1], 72 + 8 * colour);
    }
}

/** A thirty-second-note arpeggio that the scale sequence bends onto A minor, F, C and G, over
    a bass on the roots and strummed chords of the chord lane on every change of chord. */
void composeArpAsAWeapon (Korvane::PatternModel& model)
{
    model.setLoopLength (16, 8);
    model.setVoiceLink (false);

    const int chordRoots[] = { 9, 5, 0, 7 };
    const Scale chordScales[] = { minor, major, major, major };
    const std::int32_t triads[] = { pitchClasses ({ 9, 0, 4 }), pitchClasses ({ 5, 9, 0 }), pitchClasses ({ 0, 4, 7 }),
                                    pitchClasses ({ 7, 11, 2 }) };
    core::ScaleSequencerConfig sequence;
    sequence.segments.clear();

    for (int i = 0; i < 4; ++i)
        sequence.segments.push_back ({ chordRoots[i], chordScales[i], 2, triads[i], false, 0 });

    model.setScaleSequence (sequence);
    model.setSpace ({ 0.5f, 0.2f, 0.05f, 0.3f });
    model.setDelay ({ 0.25f, 0.18f, 0.3f, 0.2f });

    auto arp = laneRange (model, 0, 57, 93, thirtySecond);
    arp.plaxelLoopSteps = 16;
    arp.plaxelLoopBars = 1;
    model.setColourConfig (0, arp);
    setVoice (model, 0, Korvane::startSaw, Korvane::lifePluck, 0.32f, 0.25f, 0.18f);

    // Up two octaves and back; the segment's three pitch classes pull each step onto a chord tone.
    const Lane arpLane { model, 0, 32.0 };
    const int shape[] = { 57, 60, 64, 69, 72, 76, 81, 84, 88, 84, 81, 76, 72, 69, 64, 60 };

    for (int i = 0; i < 32; ++i)
        arpLane.note (i, 1.0, shape[i % 16], i % 4 == 0 ? 100 : 70);

    auto bass = laneRange (model, 1, 28, 52, eighth);
    model.setColourConfig (1, bass);
    setVoice (model, 1, Korvane::startSquare, Korvane::lifeStab, 0.5f, 0.1f, 0.5f);

    const Lane bassLane { model, 1, 128.0 };
    const int bassNotes[] = { 45, 41, 36, 43 };

    for (int bar = 0; bar < 8; ++bar)
        for (int beat = 0; beat < 4; ++beat)
            bassLane.note (16 * bar + 4 * beat, 3.0, bassNotes[bar / 2], beat == 0 ? 100 : 78);

    core::ChordSettings chords;
    chords.triggerMode = 2;
    chords.shape = 0;
    chords.strumRate = 5;
    chords.strumDirection = 2;
    chords.octave = 1;
    chords.level = 0.4f;
    chords.sustain = 0.7f;
    model.setChordSettings (chords);
}

/** Slow swelling pads in the Chinese pentatonic tuning; the chord lane follows the melody every
    two bars and holds its chords under it (the lanes leave it room below full scale). */
void composeAdriftSynths (Korvane::PatternModel& model)
{
    model.setLoopLength (16, 8);
    model.setVoiceLink (false);
    model.setTuningIndex (4);
    setSequence (model, { ScaleSegment { 2, pentatonic, 4 }, ScaleSegment { 9, pentatonic, 4 } });
    model.setSpace ({ 0.9f, 0.5f, 0.25f, 0.25f });
    model.setDelay ({ 0.6f, 0.15f, 0.45f, 0.6f });

    auto melody = laneRange (model, 0, 62, 86, half);
    model.setColourConfig (0, melody);
    setVoice (model, 0, Korvane::startBell, Korvane::lifeSwell, 0.38f, 0.6f, 3.0f, 2.0f);

    const Lane top { model, 0, 128.0 };
    const int tune[][3] = { { 0, 24, 74 }, { 24, 8, 78 }, { 32, 24, 81 }, { 56, 8, 76 },
                            { 64, 24, 73 }, { 88, 8, 69 }, { 96, 24, 71 }, { 120, 8, 74 } };

    for (const auto& n : tune)
        top.note (n[0], n[1], n[2], 66);

    auto pad = laneRange (model, 1, 50, 74, half);
    model.setColourConfig (1, pad);
    setVoice (model, 1, Korvane::startOrgan, Korvane::lifeSwell, 0.32f, 0.7f, 5.0f, 3.0f);

    const Lane low { model, 1, 128.0 };
    const int padNotes[] = { 62, 57, 59, 54 };

    for (int i = 0; i < 4; ++i)
        low.note (32 * i, 30.0, padNotes[i], 60);

    core::ChordSettings chords;
    chords.triggerMode = 1;
    chords.everyBars = 2;
    chords.shape = 3;
    chords.strumRate = 1;
    chords.strumDirection = 0;
    chords.octave = 1;
    chords.level = 0.35f;
    chords.sustain = 0.999f;
    chords.follow = 0.8f;
    chords.melodyWindow = 8;
    model.setChordSettings (chords);

    auto chordVoice = Korvane::PatternModel::defaultChordVoice();
    chordVoice.sky.applyStartShape (Korvane::startOrgan);
    chordVoice.sky.applyLifeShape (Korvane::lifeSwell);
    chordVoice.sky.lifeLength = 4.0f;
    chordVoice.level = 0.25f;
    chordVoice.send = 0.7f;
    model.setChordVoice (chordVoice);
}
}

const std::array<Recipe, numRecipes>& recipes()
{
    static const std::array<Recipe, numRecipes> all { {
        { "Init", nullptr, composeInit },
        { "Drifter", "Lab Results", composeDrifter },
        { "Rising Pitches", "Lab Results", composeRisingPitches },
        { "Prime Numbers", "Lab Results", composePrimeNumbers },
        { "ARp as a weapon", "Lab Results", composeArpAsAWeapon },
        { "Adrift Synths", "Lab Results", composeAdriftSynths },
    } };

    return all;
}
}
