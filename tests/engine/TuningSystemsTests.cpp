/*
 * Compares the built-in tuning table with a separately written list of names, cents and modes,
 * then checks the functions that turn a key into a degree, a frequency and a pitch. Entry order
 * matters, since a tuning is addressed by its position. A key is split into whole periods and a
 * remaining degree relative to the reference key, and that degree's cents are added to the
 * periods. The last test uses definitions with no degrees, too many degrees or a stretched period.
 */
#include <gtest/gtest.h>

#include "engine/music/TuningSystems.h"

#include <cmath>
#include <vector>

namespace
{
// Degrees are listed in ascending order, because the check rebuilds the list by scanning the
// mode's flags upwards and compares the two directly.
struct ExpectedMode
{
    const char* name;
    const char* shortName;
    std::vector<int> degrees;
};

struct ExpectedTuning
{
    const char* name;
    const char* shortName;
    std::vector<double> cents;
    std::vector<ExpectedMode> modes;
};

// Divides an octave of 1200 cents: 24 degrees are 50 cents apart, 53 about 22.6.
std::vector<double> equalCents (int degrees)
{
    std::vector<double> cents;
    for (int d = 0; d < degrees; ++d)
        cents.push_back (d * 1200.0 / degrees);
    return cents;
}

// Built from fifths of 701.955 cents brought back into one octave: two of them make 1403.91, less
// 1200 is 203.91, degree 2.
const std::vector<double> pythagorean { 0, 90.225, 203.91, 294.135, 407.82, 498.045,
                                        611.73, 701.955, 792.18, 905.865, 996.09, 1109.775 };
// Degrees follow simple frequency ratios: 3/2 is 701.955 cents and 5/4 is 386.314.
const std::vector<double> just { 0, 111.731, 203.91, 315.641, 386.314, 498.045,
                                 590.224, 701.955, 813.686, 884.359, 996.09, 1088.269 };
// Values have two decimals here, and the table is compared to within 1e-9, so the built-in tuning
// has to hold the same rounded numbers.
const std::vector<double> shruti { 0, 90.22, 111.73, 182.4, 203.91, 294.13, 315.64, 386.31,
                                   407.82, 498.04, 519.55, 590.22, 611.73, 701.96, 792.18, 813.69,
                                   884.36, 905.87, 996.09, 1017.6, 1088.27, 1109.78 };

// These modes are shared by several tunings below. They have to be defined before the table, which
// copies them while it is being initialised.
const ExpectedMode major { "Major", "Maj", { 0, 2, 4, 5, 7, 9, 11 } };
const ExpectedMode minor { "Minor", "Min", { 0, 2, 3, 5, 7, 8, 10 } };
const ExpectedMode gong { "Gong", "Gong", { 0, 2, 4, 7, 9 } };
const ExpectedMode zhi { "Zhi", "Zhi", { 0, 2, 5, 7, 9 } };

// In index order: Pythagorean at 1, maqam at 6 and makam at 7 are positions that other tests use
// by number. A tuning inserted in between shifts those after it.
const std::vector<ExpectedTuning> expectedTunings {
    { "Western 12-TET", "12TET", equalCents (12), {} },
    { "Pythagorean", "Pyth", pythagorean, { major, minor } },
    { "Just Intonation", "JI", just, { major, minor, { "Pentatonic", "Pen", { 0, 2, 4, 7, 9 } } } },
    { "Arabic 12-tone", "Arb12", { 0, 100, 200, 300, 350, 500, 600, 700, 800, 900, 1000, 1050 },
      { { "Rast", "Rast", { 0, 2, 4, 5, 7, 9, 11 } }, { "Bayati", "Bay", { 0, 2, 3, 5, 7, 8, 10 } } } },
    { "Chinese pentatonic", "ChPent", just, { gong, zhi } },
    { "Indian raga (12)", "Raga12", just,
      { { "Bhairav", "Bhrv", { 0, 1, 4, 5, 7, 8, 11 } }, { "Yaman", "Yamn", { 0, 2, 4, 6, 7, 9, 11 } } } },
    { "Arabic maqam (24)", "Maqam24", equalCents (24),
      { { "Rast", "Rast", { 0, 4, 7, 10, 14, 18, 21 } }, { "Bayati", "Bay", { 0, 3, 6, 10, 14, 16, 20 } },
        { "Hijaz", "Hij", { 0, 2, 8, 10, 14, 16, 22 } }, { "Saba", "Saba", { 0, 3, 6, 8, 14, 16, 20 } } } },
    { "Turkish makam (53)", "Makam53", equalCents (53),
      { { "Rast", "Rast", { 0, 9, 17, 22, 31, 40, 48 } }, { "Ussak", "Ussk", { 0, 8, 13, 22, 31, 39, 48 } },
        { "Hicaz", "Hcz", { 0, 5, 17, 22, 31, 36, 48 } } } },
    { "Indian 22-shruti", "Shruti22", shruti,
      { { "Yaman", "Yamn", { 0, 4, 7, 12, 13, 17, 20 } }, { "Bhairav", "Bhrv", { 0, 2, 7, 9, 13, 15, 20 } },
        { "Kafi", "Kafi", { 0, 4, 6, 9, 13, 17, 18 } } } },
    { "Persian dastgah", "Dastgah", equalCents (24),
      { { "Shur", "Shur", { 0, 3, 6, 10, 14, 16, 20 } }, { "Homayun", "Hmyn", { 0, 2, 8, 10, 14, 16, 20 } },
        { "Mahur", "Mahr", { 0, 4, 8, 10, 14, 18, 22 } } } },
    { "Chinese 12-lu", "12lu", pythagorean,
      { gong, { "Shang", "Shng", { 0, 2, 5, 7, 10 } }, { "Jue", "Jue", { 0, 3, 5, 8, 10 } }, zhi,
        { "Yu", "Yu", { 0, 3, 5, 7, 10 } } } },
};

double centsBetween (double hz, double referenceHz)
{
    return 1200.0 * std::log2 (hz / referenceHz);
}
}

TEST (TuningSystems, BuiltInTableListsEverySystemWithItsDegreesAndModes)
{
    const auto& table = tuningSystems();
    // Sizes are asserted, not just expected, because the loop indexes both tables up to
    // numBuiltInTunings.
    ASSERT_EQ ((int) table.size(), numBuiltInTunings);
    ASSERT_EQ ((int) expectedTunings.size(), numBuiltInTunings);

    for (int index = 0; index < numBuiltInTunings; ++index)
    {
        const auto& system = table[(size_t) index];
        const auto& expected = expectedTunings[(size_t) index];
        SCOPED_TRACE (expected.name);

        EXPECT_EQ (system.name, expected.name);
        EXPECT_EQ (system.shortName, expected.shortName);
        // Having twelve degrees isn't enough for the flag: several later tunings have twelve and
        // must leave it off.
        EXPECT_EQ (system.isTwelveTet, index == 0);
        EXPECT_EQ (system.definition.degreeCount, (int) expected.cents.size());
        EXPECT_EQ (system.definition.period, 1200.0);
        EXPECT_EQ (system.definition.referenceKey, 69);
        EXPECT_EQ (system.definition.referenceHz, 440.0);

        // Goes through the whole table of cents, so slots past the degree count must be 0.
        for (size_t d = 0; d < TuningDefinition::maxDegrees; ++d)
            EXPECT_NEAR (system.definition.cents[d], d < expected.cents.size() ? expected.cents[d] : 0.0, 1.0e-9)
                << "degree " << d;

        ASSERT_EQ (system.modes.size(), expected.modes.size());

        for (size_t m = 0; m < expected.modes.size(); ++m)
        {
            EXPECT_EQ (system.modes[m].name, expected.modes[m].name);
            EXPECT_EQ (system.modes[m].shortName, expected.modes[m].shortName);

            // Scans the flags of all degree slots, so one set past the tuning's degree count fails
            // the comparison as well.
            std::vector<int> degrees;
            for (int j = 0; j < TuningDefinition::maxDegrees; ++j)
                if (system.modes[m].flags[(size_t) j])
                    degrees.push_back (j);

            EXPECT_EQ (degrees, expected.modes[m].degrees) << expected.modes[m].name;
        }
    }
}

TEST (TuningSystems, EveryKeySoundsAtItsDegreeAndOctaveFromTheReference)
{
    for (int index = 0; index < numBuiltInTunings; ++index)
    {
        const auto& definition = tuningSystems()[(size_t) index].definition;
        const auto& cents = expectedTunings[(size_t) index].cents;
        const auto n = (int) cents.size();
        SCOPED_TRACE (expectedTunings[(size_t) index].name);

        for (int key = -64; key < 192; ++key)
        {
            const auto steps = key - 69;
            // Rounds down, not towards zero, to keep the degree in range below the reference. Key
            // 68 in 12-TET has steps -1, so octave -1 and degree 11: -1200 + 1100 = -100 cents.
            const auto octave = (int) std::floor (steps / (double) n);
            const auto degree = steps - octave * n;
            const auto expectedCents = octave * 1200.0 + cents[(size_t) degree];

            EXPECT_NEAR (centsBetween (tuningPitchHz (definition, key), 440.0), expectedCents, 0.01) << "key " << key;
            EXPECT_EQ (tuningDegreeOfKey (definition, key), degree) << "key " << key;
        }
    }
}

TEST (TuningSystems, TwelveTetDefinitionAndItsFrequencies)
{
    const auto definition = makeTwelveTetDefinition();

    EXPECT_EQ (definition.degreeCount, 12);
    EXPECT_EQ (definition.period, 1200.0);
    EXPECT_EQ (definition.referenceKey, 69);
    EXPECT_EQ (definition.referenceHz, 440.0);
    for (size_t d = 0; d < TuningDefinition::maxDegrees; ++d)
        EXPECT_EQ (definition.cents[d], d < 12 ? 100.0 * (double) d : 0.0);

    EXPECT_DOUBLE_EQ (tuningPitchHz (definition, 69), 440.0);
    EXPECT_DOUBLE_EQ (tuningPitchHz (definition, 81), 880.0);
    EXPECT_DOUBLE_EQ (tuningPitchHz (definition, 57), 220.0);
    EXPECT_NEAR (tuningPitchHz (definition, 60), 261.6256, 1.0e-4);
    EXPECT_FLOAT_EQ (tuningKeyPitch (definition, 60), 60.0f);
}

TEST (TuningSystems, UnusualDefinitionsStayWithinTheirTables)
{
    auto definition = makeTwelveTetDefinition();

    definition.degreeCount = 0;
    // With no usable degrees the key sounds at the reference frequency; splitting it into periods
    // would mean dividing by zero.
    EXPECT_EQ (tuningPitchHz (definition, 20), 440.0);
    definition.degreeCount = -3;
    EXPECT_EQ (tuningPitchHz (definition, 100), 440.0);

    // A reference elsewhere and a stretched period.
    definition = makeTwelveTetDefinition();
    definition.referenceKey = 60;
    definition.referenceHz = 256.0;
    definition.period = 1210.0;
    EXPECT_DOUBLE_EQ (tuningPitchHz (definition, 60), 256.0);
    EXPECT_NEAR (centsBetween (tuningPitchHz (definition, 72), 256.0), 1210.0, 1.0e-9);
    // Key 47 is 13 below the reference, so two periods down and degree 11: -2420 + 1100 = -1320
    // cents. The period is stretched, but the degree's own cents are not.
    EXPECT_NEAR (centsBetween (tuningPitchHz (definition, 47), 256.0), -2 * 1210.0 + 1100.0, 1.0e-9);

    // More degrees than the table holds: the first 64 repeat per period, nothing is read past it.
    definition = makeTwelveTetDefinition();
    definition.degreeCount = 1000;
    for (size_t d = 0; d < TuningDefinition::maxDegrees; ++d)
        definition.cents[d] = (double) d;
    EXPECT_EQ (usableDegreeCount (definition), 64);
    // One period up plus degree 5, which holds 5 cents here: 1200 + 5.
    EXPECT_NEAR (centsBetween (tuningPitchHz (definition, 69 + 64 + 5), 440.0), 1205.0, 1.0e-9);
}
