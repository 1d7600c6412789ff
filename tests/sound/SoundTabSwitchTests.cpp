/*
 * Checks which synth and kit slots the tab selects under the UI test switches in the environment.
 * A parent test starts one child process per table row, passing the switch itself and the row's
 * index; the disabled child test finds its row by that index, applies the overrides and compares
 * the selection.
 */
#include "SoundTabFixture.h"

#include "support/ChildTestRun.h"
#include "support/ScopedEnvironment.h"

using namespace plaxels::test;

namespace
{
/** The switches read once per process, each run in a child with one switch set. */
struct SwitchCase
{
    const char* variable;
    /** The brush colour the tab is shown with. */
    int colour;
    /** The chord slot is selected before the tab is shown. */
    bool chordSelected;
    // Expected once the overrides are applied. Slots count from 0, so a colour's slot equals its
    // index, and slot 4 is the chord.
    int synthSlot, kitSlot;
    bool kitMode;
};

const SwitchCase switchCases[] = {
    { "HX_PLAXELS_UITEST_SLOT=chord", 1, false, 4, 0, false },
    { "HX_PLAXELS_UITEST_SLOT=7", 0, false, 3, 0, false },
    { "HX_PLAXELS_UITEST_SLOT=abc", 2, false, 0, 0, false },
    { "HX_PLAXELS_UITEST_SLOT=", 2, true, 4, 0, false },
    { "HX_PLAXELS_UITEST_SLOT=", 2, false, 2, 0, false },
    { "HX_PLAXELS_UITEST_SOURCE=kit", 2, false, 2, 2, true },
    { "HX_PLAXELS_UITEST_SOURCE=KIT", 1, false, 1, 1, true },
};

constexpr const char* caseVariable = "PLAXELS_SOUND_SWITCH_CASE";
}

TEST (SoundTabSwitchChild, DISABLED_TheSlotAndSourceSwitchesPickTheSlots)
{
    // The index is a position in switchCases, which parent and child both read.
    const auto& c = switchCases[(size_t) juce::String (std::getenv (caseVariable)).getIntValue()];
    SoundTabRig rig;
    rig.model.setVoiceLink (false);
    rig.model.setKitLink (false);
    rig.tab->refreshFromModel();

    if (c.chordSelected)
    {
        ASSERT_TRUE (rig.tapChip ("slots", 4));
    }

    rig.tab->applyUiTestOverrides (c.colour);
    EXPECT_EQ (rig.tab->getSynthSlot(), c.synthSlot);
    EXPECT_EQ (rig.tab->getKitSlot(), c.kitSlot);
    EXPECT_EQ (rig.tab->isKitMode(), c.kitMode);
}

TEST (SoundTabSwitches, EachSwitchPicksItsSlotInAProcessOfItsOwn)
{
    for (size_t i = 0; i < std::size (switchCases); ++i)
    {
        const auto index = juce::String ((int) i);
        // The variable is set only for this pass of the loop, and index is declared first so that
        // its text outlives this object.
        const ScopedEnvironment which ({ { caseVariable, index.toRawUTF8() } });
        SCOPED_TRACE (switchCases[i].variable);
        expectChildTestPasses (switchCases[i].variable, "SoundTabSwitchChild.DISABLED_TheSlotAndSourceSwitchesPickTheSlots");
    }
}
