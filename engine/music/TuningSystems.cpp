/*
 * Builds the table of built-in tunings once and hands out a reference to it. Each row joins a
 * definition, made from a list of cents or from an equal division of 1200 cents, with modes
 * written as steps above their root. A row's position in the table is its index, so reordering or
 * inserting rows changes which tuning an index means.
 */
#include "engine/music/TuningSystems.h"

#include <initializer_list>

namespace
{
using CentsList = std::initializer_list<double>;

// Cents above degree 0, lowest first, with the octave at 1200 left out. The length of such a list
// becomes the tuning's degree count, so adding a value adds a degree and shifts the steps the
// modes refer to.
const CentsList pythagoreanCents { 0.0, 90.225, 203.91, 294.135, 407.82, 498.045,
                                   611.73, 701.955, 792.18, 905.865, 996.09, 1109.775 };

const CentsList justCents { 0.0, 111.731, 203.91, 315.641, 386.314, 498.045,
                            590.224, 701.955, 813.686, 884.359, 996.09, 1088.269 };

const CentsList arabicTwelveCents { 0.0, 100.0, 200.0, 300.0, 350.0, 500.0,
                                    600.0, 700.0, 800.0, 900.0, 1000.0, 1050.0 };

const CentsList shrutiCents { 0.0, 90.22, 111.73, 182.4, 203.91, 294.13, 315.64, 386.31,
                              407.82, 498.04, 519.55, 590.22, 611.73, 701.96, 792.18, 813.69,
                              884.36, 905.87, 996.09, 1017.6, 1088.27, 1109.78 };

// Starts from the twelve-tone definition so that the fields not set here keep its values, then
// replaces the cents and the degree count. The list must fit into definition.cents, since the loop
// has no bounds check. Passing it by value copies no elements.
TuningDefinition definitionFromCents (CentsList cents)
{
    auto definition = makeTwelveTetDefinition();
    definition.cents = {};
    definition.degreeCount = (int) cents.size();

    size_t d = 0;
    for (auto c : cents)
        definition.cents[d++] = c;

    return definition;
}

TuningDefinition equalDefinition (int degreeCount)
{
    auto definition = makeTwelveTetDefinition();
    definition.cents = {};
    definition.degreeCount = degreeCount;

    // With 24 degrees, degree 7 lies at 7 * 1200.0 / 24 = 350 cents. The 1200.0 keeps the division
    // in floating point, which 53 degrees need: degree 31 comes to about 701.89.
    for (int d = 0; d < degreeCount; ++d)
        definition.cents[(size_t) d] = d * 1200.0 / degreeCount;

    return definition;
}

// Turns a list of steps into flags, so order and duplicates in the list make no difference. Each
// step has to lie in 0..maxDegrees - 1; flags not listed stay false.
TuningMode mode (const char* name, const char* shortName, std::initializer_list<int> degrees)
{
    TuningMode m;
    m.name = name;
    m.shortName = shortName;

    for (auto d : degrees)
        m.flags[(size_t) d] = true;

    return m;
}

// Leaves isTwelveTet false, so the one row that needs it sets it afterwards.
TuningSystem system (const char* name, const char* shortName, TuningDefinition definition,
                     std::vector<TuningMode> modes)
{
    TuningSystem s;
    s.name = name;
    s.shortName = shortName;
    s.definition = definition;
    s.modes = std::move (modes);
    return s;
}

std::vector<TuningSystem> buildTuningSystems()
{
    // These modes hold steps, not pitches, so several rows can share them: from degree 0, step 4
    // of major is 407.82 cents in the Pythagorean row and 386.314 in the just one.
    const auto major = mode ("Major", "Maj", { 0, 2, 4, 5, 7, 9, 11 });
    const auto minor = mode ("Minor", "Min", { 0, 2, 3, 5, 7, 8, 10 });
    const auto gong = mode ("Gong", "Gong", { 0, 2, 4, 7, 9 });
    const auto zhi = mode ("Zhi", "Zhi", { 0, 2, 5, 7, 9 });

    std::vector<TuningSystem> table;
    table.reserve ((size_t) numBuiltInTunings);

    auto twelveTet = system ("Western 12-TET", "12TET", makeTwelveTetDefinition(), {});
    twelveTet.isTwelveTet = true;
    table.push_back (twelveTet);

    table.push_back (system ("Pythagorean", "Pyth", definitionFromCents (pythagoreanCents),
                             { major, minor }));

    table.push_back (system ("Just Intonation", "JI", definitionFromCents (justCents),
                             { major, minor, mode ("Pentatonic", "Pen", { 0, 2, 4, 7, 9 }) }));

    // Degrees 4 and 11 lie at 350 and 1050 cents here, so this Rast, taken from degree 0, gives
    // the same pitches as the one in the 24-degree row below.
    table.push_back (system ("Arabic 12-tone", "Arb12", definitionFromCents (arabicTwelveCents),
                             { mode ("Rast", "Rast", { 0, 2, 4, 5, 7, 9, 11 }),
                               mode ("Bayati", "Bay", { 0, 2, 3, 5, 7, 8, 10 }) }));

    // The definition keeps all twelve just degrees; only the modes narrow it to five.
    table.push_back (system ("Chinese pentatonic", "ChPent", definitionFromCents (justCents),
                             { gong, zhi }));

    table.push_back (system ("Indian raga (12)", "Raga12", definitionFromCents (justCents),
                             { mode ("Bhairav", "Bhrv", { 0, 1, 4, 5, 7, 8, 11 }),
                               mode ("Yaman", "Yamn", { 0, 2, 4, 6, 7, 9, 11 }) }));

    // One step is 50 cents, so Rast from degree 0 reads 0, 200, 350, 500, 700, 900, 1050.
    table.push_back (system ("Arabic maqam (24)", "Maqam24", equalDefinition (24),
                             { mode ("Rast", "Rast", { 0, 4, 7, 10, 14, 18, 21 }),
                               mode ("Bayati", "Bay", { 0, 3, 6, 10, 14, 16, 20 }),
                               mode ("Hijaz", "Hij", { 0, 2, 8, 10, 14, 16, 22 }),
                               mode ("Saba", "Saba", { 0, 3, 6, 8, 14, 16, 20 }) }));

    table.push_back (system ("Turkish makam (53)", "Makam53", equalDefinition (53),
                             { mode ("Rast", "Rast", { 0, 9, 17, 22, 31, 40, 48 }),
                               mode ("Ussak", "Ussk", { 0, 8, 13, 22, 31, 39, 48 }),
                               mode ("Hicaz", "Hcz", { 0, 5, 17, 22, 31, 36, 48 }) }));

    // The steps are positions in the uneven list of 22 cents: 13 is 701.96, the fifth, and 7 is
    // 386.31.
    table.push_back (system ("Indian 22-shruti", "Shruti22", definitionFromCents (shrutiCents),
                             { mode ("Yaman", "Yamn", { 0, 4, 7, 12, 13, 17, 20 }),
                               mode ("Bhairav", "Bhrv", { 0, 2, 7, 9, 13, 15, 20 }),
                               mode ("Kafi", "Kafi", { 0, 4, 6, 9, 13, 17, 18 }) }));

    table.push_back (system ("Persian dastgah", "Dastgah", equalDefinition (24),
                             { mode ("Shur", "Shur", { 0, 3, 6, 10, 14, 16, 20 }),
                               mode ("Homayun", "Hmyn", { 0, 2, 8, 10, 14, 16, 20 }),
                               mode ("Mahur", "Mahr", { 0, 4, 8, 10, 14, 18, 22 }) }));

    // The five modes are rotations of gong: counted from its step 2, the steps 2, 4, 7, 9, 12
    // become 0, 2, 5, 7, 10, which is Shang.
    table.push_back (system ("Chinese 12-lu", "12lu", definitionFromCents (pythagoreanCents),
                             { gong,
                               mode ("Shang", "Shng", { 0, 2, 5, 7, 10 }),
                               mode ("Jue", "Jue", { 0, 3, 5, 8, 10 }),
                               zhi,
                               mode ("Yu", "Yu", { 0, 3, 5, 7, 10 }) }));

    // The constant is also the first index of a user tuning, so it has to change together with the
    // number of rows.
    jassert ((int) table.size() == numBuiltInTunings);
    return table;
}
}

const std::vector<TuningSystem>& tuningSystems()
{
    // The first caller pays for building and allocating the whole table; later calls only return
    // the reference.
    static const auto table = buildTuningSystems();
    return table;
}
