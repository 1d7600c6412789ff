#pragma once

#include <array>

/** A tuning: degree offsets within a period, anchored by one key at a reference frequency.

    Key k lies on degree ((k - referenceKey) mod degreeCount) of octave floor ((k - referenceKey)
    / degreeCount); degree 0 is the reference key itself. */
struct TuningDefinition
{
    static constexpr int maxDegrees = 64;

    /** Offset of each degree within the period in cents; degree 0 is 0, unused degrees hold 0. */
    std::array<double, maxDegrees> cents {};
    int degreeCount = 12;
    double period = 1200.0;
    int referenceKey = 69;
    double referenceHz = 440.0;
};

/** Twelve-tone equal temperament with A4 (key 69) at 440 Hz: the starting point of every
    imported or stored tuning. */
TuningDefinition makeTwelveTetDefinition() noexcept;

/** The degree count the arrays can represent: degreeCount limited to TuningDefinition::maxDegrees
    (at least 1). */
int usableDegreeCount (const TuningDefinition& definition) noexcept;

/** The degree that key lies on, 0..usableDegreeCount - 1. */
int tuningDegreeOfKey (const TuningDefinition& definition, int key) noexcept;

/** Frequency of key in Hz; 440 Hz for every key when the definition has no degrees. */
double tuningPitchHz (const TuningDefinition& definition, int key) noexcept;

/** Fractional MIDI pitch of key (69 = 440 Hz), in single precision as the lanes play it. */
float tuningKeyPitch (const TuningDefinition& definition, int key) noexcept;

/** The degree a root pitch class (0 = C) stands for, counted from the reference key: the pitch
    class itself in a 12-degree tuning, its proportional share of the degrees otherwise. */
int tuningRootDegree (int degreeCount, int rootPitchClass) noexcept;

/** x mod m made non-negative (m > 0). */
constexpr int wrapIndex (int x, int m) noexcept
{
    return ((x % m) + m) % m;
}
