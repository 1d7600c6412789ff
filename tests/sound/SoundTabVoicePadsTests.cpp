/*
 * Checks that the SOUND tab's voice tiles write to the record of the selected slot and that the
 * piano picture uses the measured harmonics of a key. The first test snapshots the six voice
 * records, clicks shape buttons and compares the records byte by byte, so a stray write to another
 * slot shows up. The second waits for the piano loader and compares the skyline's hook with a
 * direct analysis of the loaded bank.
 */
#include <gtest/gtest.h>

#include "processor/KorvaneAudioProcessor.h"
#include "sound/LifeTile.h"
#include "sound/SkylineTile.h"
#include "sound/SoundTabView.h"
#include "support/ComponentSearch.h"

#include <cstring>
#include <thread>

using Korvane::SkyParameters;

namespace
{
/** A processor and its SOUND tab, as the editor builds it. */
struct TabRig
{
    TabRig() { tab.setSize (1200, 648); }

    template <typename Type>
    Type& child (const char* id)
    {
        auto* found = dynamic_cast<Type*> (plaxels::test::findWithId (tab, id));

        // A throw, because the fatal gtest assertions can only be used in functions that return
        // void.
        if (found == nullptr)
            throw std::runtime_error (std::string ("no child ") + id);

        return *found;
    }

    void selectSynthSlot (int slot) { child<Korvane::SlotStrip> ("slots").onSelect (slot); }

    /** Every voice record of the document, in slot order 0..5. */
    std::vector<VoiceParams> voices()
    {
        auto& model = processor.getModel();
        std::vector<VoiceParams> all;

        // Slots 0 to 3 are the colours, 4 is the chord and 5 the shared voice; the cases below
        // index the result by these numbers.
        for (int c = 0; c < 4; ++c)
            all.push_back (model.getColourConfig (c).voice);

        all.push_back (model.getChordVoice());
        all.push_back (model.getSharedVoice());
        return all;
    }

    // The processor is declared before the tab that is built on it, so it is also destroyed after
    // it.
    KorvaneAudioProcessor processor;
    Korvane::SoundTabView tab { processor };
};

// Compares bits rather than values, so even 0.0 and -0.0 count as different.
bool sameBytes (const VoiceParams& a, const VoiceParams& b)
{
    return std::memcmp (&a, &b, sizeof (VoiceParams)) == 0;
}
}

TEST (SoundTabVoicePads, TheTilesEditTheSelectedSlotsVoiceThroughItsOwnRecord)
{
    struct Case
    {
        const char* name;
        bool linked;
        int slot;
    };

    // The shared voice is edited with the link on, the colour and the chord with it off.
    for (const auto& c : { Case { "the shared voice", true, 5 }, Case { "colour 3", false, 2 }, Case { "the chord", false, 4 } })
    {
        TabRig rig;
        auto& model = rig.processor.getModel();
        model.setVoiceLink (c.linked);
        rig.tab.refreshFromModel();
        rig.selectSynthSlot (c.slot);
        ASSERT_EQ (rig.tab.getSynthSlot(), c.slot) << c.name;

        // Another level and send, which an edit of the tiles keeps.
        auto record = rig.voices()[(size_t) c.slot];
        // The record is stored without a further refresh of the tab, so the edits must start from
        // what the model holds now.
        record.level = 0.37f;
        record.send = 0.61f;
        c.slot == 4 ? model.setChordVoice (record) : c.slot == 5 ? model.setSharedVoice (record) : model.setColourVoice (c.slot, record);
        const auto before = rig.voices();

        auto& skyline = rig.child<Korvane::SkylineTile> ("skyline");
        auto& life = rig.child<Korvane::LifeTile> ("life");
        skyline.getShapeButton (Korvane::startSquare).onClick();
        life.getShapeButton (Korvane::lifeSwell).onClick();

        // The shapes are applied in the order of the clicks, to the snapshot with its level 0.37
        // and send 0.61.
        auto expected = before[(size_t) c.slot];
        expected.sky.applyStartShape (Korvane::startSquare);
        expected.sky.applyLifeShape (Korvane::lifeSwell);
        const auto after = rig.voices();

        for (size_t s = 0; s < after.size(); ++s)
            EXPECT_TRUE (sameBytes (after[s], s == (size_t) c.slot ? expected : before[s])) << c.name << ": slot " << s;

        EXPECT_TRUE (skyline.getShapeButton (Korvane::startSquare).getToggleState()) << c.name << ": the tiles show the stored voice";
        EXPECT_TRUE (life.getShapeButton (Korvane::lifeSwell).getToggleState()) << c.name;
        // Level and send are copied from expected, so this line compares only the tile's sky
        // parameters.
        EXPECT_TRUE (sameBytes (VoiceParams { expected.level, expected.send, skyline.currentParameters() }, expected)) << c.name;
    }
}

TEST (SoundTabVoicePads, ThePianoPictureShowsTheMeasuredZoneOfTheKey)
{
    TabRig rig;
    auto& skyline = rig.child<Korvane::SkylineTile> ("skyline");
    ASSERT_NE (skyline.pianoHarmonics, nullptr);

    // Read while the loader may still be decoding: the bank shows whole or not at all.
    for (int i = 0; i < 100000 && rig.processor.getPianoBank() == nullptr; ++i)
        std::this_thread::yield();

    rig.processor.joinPianoLoader();
    ASSERT_TRUE (rig.processor.isPianoAvailable());
    const auto* bank = rig.processor.getPianoBank();
    ASSERT_NE (bank, nullptr);

    SkyParameters voice;
    ASSERT_TRUE (skyline.pianoHarmonics (60, voice));
    // The key is first mapped to its group, and the group is what gets analysed.
    const auto measured = Korvane::analysePianoKey (*bank, bank->keyGroups[bank->keyToGroup[60]]);
    // The length compared is that of the measured array.
    EXPECT_TRUE (std::equal (std::begin (measured.levels), std::end (measured.levels), voice.partialLevels));
    EXPECT_TRUE (std::equal (std::begin (measured.decays), std::end (measured.decays), voice.partialDecays));
}
