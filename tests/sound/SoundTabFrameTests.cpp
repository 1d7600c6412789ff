/*
 * Drives the SOUND tab through a rig that holds the model and the built tab, and checks slot
 * selection, section switching, child widgets, pads, the timer and the mute switch. Edits go both
 * ways: a tap or pad callback writes on into the model, while a document changed behind the tab
 * reaches its slots and dots through refreshFromModel(). Slot numbers carry the meaning
 * throughout: 0 to 3 are the colours, 4 is the chord and 5 the shared voice or kit.
 */
#include "SoundTabFixture.h"

#include "editor/HudTheme.h"
#include "editor/PillLookAndFeel.h"
#include "sound/SoundTabLayout.h"
#include "support/ScopedEnvironment.h"

#include <functional>

using namespace plaxels::test;
using Korvane::SoundTabView;

TEST (SoundTabFrame, TheSlotsFollowTheLinksOnEveryRefresh)
{
    // Slot 5 goes with a linked section: unlinking turns a selected 5 into 0, and linking turns a
    // colour's slot back into 5. The chord's slot 4 stays selected under a link.
    struct Case
    {
        const char* what;
        std::function<void (SoundTabRig&)> act;
        int synthSlot, kitSlot;
        bool kitMode;
    };

    // Cases that unlink and then tap refresh in between, so that the tap meets strips already in
    // the unlinked state. Linking the kits again moves the kit slot from 1 to 5 but leaves kit
    // mode on.
    const Case cases[] = {
        { "a fresh document", [] (SoundTabRig&) {}, 5, 5, false },
        { "linked, the tab shown for colour 3", [] (SoundTabRig& r) { r.tab->applyUiTestOverrides (2); }, 5, 5, false },
        { "unlinked with slot 5", [] (SoundTabRig& r) { r.model.setVoiceLink (false); }, 0, 5, false },
        { "unlinked, colour 3 tapped", [] (SoundTabRig& r) { r.model.setVoiceLink (false); r.tab->refreshFromModel(); r.tapChip ("slots", 2); }, 2, 5, false },
        { "the chord slot, linked without the chord", [] (SoundTabRig& r) { r.tapChip ("slots", 4); }, 4, 5, false },
        { "unlinked kits, colour 2's kit tapped",
          [] (SoundTabRig& r) { r.model.setKitLink (false); r.tab->refreshFromModel(); r.tapChip ("kitSlots", 1); }, 5, 1, true },
        { "colour 2's kit, then the kits linked",
          [] (SoundTabRig& r) { r.model.setKitLink (false); r.tab->refreshFromModel(); r.tapChip ("kitSlots", 1); r.model.setKitLink (true); }, 5, 5, true },
        { "unlinked kits with kit slot 5", [] (SoundTabRig& r) { r.model.setKitLink (false); }, 5, 0, false },
    };

    for (const auto& c : cases)
    {
        SoundTabRig rig;
        c.act (rig);
        rig.tab->refreshFromModel();
        EXPECT_EQ (rig.tab->getSynthSlot(), c.synthSlot) << c.what;
        EXPECT_EQ (rig.tab->getKitSlot(), c.kitSlot) << c.what;
        EXPECT_EQ (rig.tab->isKitMode(), c.kitMode) << c.what;

        // The strips show the selection of the active section only.
        EXPECT_EQ (rig.child<Korvane::SlotStrip> ("slots").selected, c.kitMode ? -1 : c.synthSlot) << c.what;
        // A strip without a selection reads -1, although the tab still remembers that section's
        // slot. With colour 2's kit tapped, getSynthSlot() stays 5 while the synth strip shows -1.
        EXPECT_EQ (rig.child<Korvane::SlotStrip> ("kitSlots").selected, c.kitMode ? c.kitSlot : -1) << c.what;
    }
}

TEST (SoundTabFrame, ChipsAndHeaderBoxesSwitchSectionsAndABoxPressKeepsBothSlots)
{
    SoundTabRig rig;
    // Both links are cut so that each section can hold a colour's slot; a linked one would return
    // to slot 5 at the next refresh.
    rig.model.setVoiceLink (false);
    rig.model.setKitLink (false);
    rig.tab->refreshFromModel();
    ASSERT_TRUE (rig.tapChip ("slots", 3));

    ASSERT_TRUE (rig.tapChip ("kitSlots", 2));
    EXPECT_TRUE (rig.tab->isKitMode()) << "a kit chip enters kit mode";
    EXPECT_TRUE (rig.child ("kitLoopTile").isVisible());
    EXPECT_FALSE (rig.child ("skyline").isVisible());

    ASSERT_TRUE (rig.tapChip ("slots", 1));
    EXPECT_FALSE (rig.tab->isKitMode()) << "a synth chip leaves it";
    EXPECT_TRUE (rig.child ("skyline").isVisible());

    const auto frame = Korvane::SoundTabLayout::frame (rig.tab->getWidth(), rig.tab->getHeight());
    // At 1200 px wide the synth box starts at (6, 11) and its row of controls at (10, 14), so a
    // press at (8, 13) lands in the border and reaches the tab itself.
    const auto press = [&] (juce::Rectangle<int> box)
    {
        // Inside the box, clear of its children.
        rig.tab->mouseDown (mouseEventAt (*rig.tab, box.getTopLeft().toFloat() + juce::Point<float> (2.0f, 2.0f)));
    };

    press (frame.kitHeaderBox);
    EXPECT_TRUE (rig.tab->isKitMode());
    press (frame.synthHeaderBox);
    EXPECT_FALSE (rig.tab->isKitMode());
    // The last chips tapped were synth 1 and kit 2, so the box presses changed the section and
    // neither slot.
    EXPECT_EQ (rig.tab->getSynthSlot(), 1);
    EXPECT_EQ (rig.tab->getKitSlot(), 2);

    // At this width x = 600 lies within the kit box's span, but y = 5 is above its top edge at 11.
    // A test of x alone would enter kit mode here.
    rig.tab->mouseDown (mouseEventAt (*rig.tab, { 600.0f, 5.0f }));
    EXPECT_FALSE (rig.tab->isKitMode()) << "a press outside both boxes";
}

TEST (SoundTabFrame, SlotPlaysAndVoiceOfSlotNameTheSlotsColoursAndRecords)
{
    SoundTabRig rig;
    auto& model = rig.model;
    // Colour index 1 is left as the only one playing the kit and the only one not playing the
    // synth, so mixing up the two flags would change the results below.
    model.setColourPlaysSynth (1, false);
    model.setColourPlaysKit (0, false);
    model.setColourPlaysKit (2, false);
    model.setColourPlaysKit (3, false);

    struct Case
    {
        bool kit;
        int slot;
        bool plays;
    };

    // Slots out of range are clamped to a colour: synth slot 9 answers for colour 3, and kit slot
    // -1 for colour 0, whose kit is off. Slot 5 is true as soon as one colour plays, for the kit
    // colour 1.
    const Case cases[] = { { false, 0, true }, { false, 1, false }, { false, 4, true }, { false, 5, true }, { false, 9, true },
                           { true, 0, false }, { true, 1, true }, { true, 4, true }, { true, 5, true }, { true, -1, false } };

    for (const auto& c : cases)
        EXPECT_EQ (rig.tab->slotPlays (c.kit, c.slot), c.plays) << c.kit << " slot " << c.slot;

    model.setColourPlaysKit (1, false);
    EXPECT_FALSE (rig.tab->slotPlays (true, 5)) << "no colour plays the kit";
    EXPECT_TRUE (rig.tab->slotPlays (true, 4)) << "the chord slot always plays";

    // Addresses are compared, not contents: the result must be the model's own record, since an
    // edit made through a copy would be lost. Slot -3 is clamped to colour 0.
    EXPECT_EQ (&rig.tab->voiceOfSlot (4), &model.getChordVoice());
    EXPECT_EQ (&rig.tab->voiceOfSlot (5), &model.getSharedVoice());
    EXPECT_EQ (&rig.tab->voiceOfSlot (2), &model.getColourConfig (2).voice);
    EXPECT_EQ (&rig.tab->voiceOfSlot (-3), &model.getColourConfig (0).voice);

    EXPECT_EQ (SoundTabView::slotColours (4), std::vector<int> {});
    EXPECT_EQ (SoundTabView::slotColours (5), (std::vector<int> { 0, 1, 2, 3 }));
    EXPECT_EQ (SoundTabView::slotColours (7), std::vector<int> { 3 });
}

TEST (SoundTabFrame, TheChildrenCarryTheirTextsTooltipsAndLook)
{
    SoundTabRig rig;

    struct Case
    {
        const char* id;
        const char* text;
        const char* tooltip;
        bool visible;
    };

    // The close and folder buttons exist from the start but stay hidden, the folder button even
    // without a text, until LOAD opens the sample browser.
    const Case cases[] = {
        { "synthMute", "MUTE", "Mute the synth voices", true },
        { "kitMute", "MUTE", "Mute the kit", true },
        { "chordMute", "MUTE", "Mute the chord's voice", true },
        { "closeButton", "CLOSE", "", false },
        { "folderButton", "", "", false },
    };

    for (const auto& c : cases)
    {
        auto& button = rig.child<juce::TextButton> (c.id);
        EXPECT_EQ (button.getName(), juce::String (c.id)) << "the name is the ID";
        EXPECT_EQ (button.getButtonText(), juce::String (c.text)) << c.id;
        EXPECT_EQ (button.getTooltip(), juce::String (c.tooltip)) << c.id;
        EXPECT_EQ (button.isVisible(), c.visible) << c.id;
        EXPECT_NE (dynamic_cast<core::ui::PillLookAndFeel*> (&button.getLookAndFeel()), nullptr) << c.id;
    }

    for (const auto* id : { "synthMute", "kitMute", "chordMute" })
    {
        auto& mute = rig.child<juce::TextButton> (id);
        EXPECT_TRUE (mute.getClickingTogglesState()) << id;
        // The property is read as a signed int. 0xFFE8B86F is above the int range and comes out
        // negative, hence the cast back to unsigned before comparing.
        EXPECT_EQ ((juce::uint32) (int) mute.getProperties()[core::HudTheme::property::buttonColour], 0xFFE8B86Fu) << id;
    }

    // Narrow, the synth and kit mutes read "M"; the chord's keeps its word.
    rig.tab->setSize (600, 400);
    EXPECT_EQ (rig.child<juce::TextButton> ("synthMute").getButtonText(), juce::String ("M"));
    EXPECT_EQ (rig.child<juce::TextButton> ("kitMute").getButtonText(), juce::String ("M"));
    EXPECT_EQ (rig.child<juce::TextButton> ("chordMute").getButtonText(), juce::String ("MUTE"));
}

TEST (SoundTabFrame, TheSpaceAndDelayPadsNameTheirDotsAndStoreEachInItsFields)
{
    SoundTabRig rig;

    // Each dot carries two parameters, the first on x and the second on y, and places holds the
    // defaults in the same order: the first SPACE dot starts at PRE 0.1 and MIX 0.25.
    struct Pad
    {
        const char* id;
        const char* title;
        const char* dots[2][2];
        float places[2][2];
    };

    const Pad pads[] = { { "spacePad", "SPACE  SHARED", { { "PRE", "MIX" }, { "SIZE", "DAMP" } }, { { 0.1f, 0.25f }, { 0.5f, 0.4f } } },
                         { "delayPad", "DELAY  SHARED", { { "TIME", "MIX" }, { "FB", "AGE" } }, { { 0.45f, 0.0f }, { 0.35f, 0.3f } } } };

    for (const auto& p : pads)
    {
        auto& pad = rig.child<core::ui::DotPad> (p.id);
        EXPECT_EQ (pad.title, juce::String (p.title));
        ASSERT_EQ (pad.getDotCount(), 2) << p.id;
        EXPECT_TRUE (pad.isTileStyle() && pad.getDotShape() == 1 && pad.getShowAllGuides()) << p.id;

        for (int dot = 0; dot < 2; ++dot)
        {
            EXPECT_EQ (pad.dots[(size_t) dot].name, juce::String (p.dots[dot][0])) << p.id << " " << dot;
            EXPECT_EQ (pad.dots[(size_t) dot].label, juce::String (p.dots[dot][1])) << p.id << " " << dot;
            EXPECT_FLOAT_EQ (pad.dots[(size_t) dot].x, p.places[dot][0]) << p.id << " " << dot;
            EXPECT_FLOAT_EQ (pad.dots[(size_t) dot].y, p.places[dot][1]) << p.id << " " << dot;
        }
    }

    auto& space = rig.child<core::ui::DotPad> ("spacePad");
    // Four different values make a field stored from the wrong axis or dot show up: dot 0 gives
    // preDelay 0.3 and mix 0.6, dot 1 gives size 0.9 and damp 0.7.
    space.onDotMoved (0, 0.3f, 0.6f);
    space.onDotMoved (1, 0.9f, 0.7f);
    const auto s = rig.model.getSpace();
    EXPECT_EQ ((std::vector<float> { s.size, s.mix, s.preDelay, s.damp }), (std::vector<float> { 0.9f, 0.6f, 0.3f, 0.7f }))
        << "SPACE keeps SIZE, MIX, PRE, DAMP";

    auto& delay = rig.child<core::ui::DotPad> ("delayPad");
    delay.onDotMoved (0, 1.0f, 1.0f);
    delay.onDotMoved (1, 0.2f, 0.8f);
    const auto d = rig.model.getDelay();
    EXPECT_EQ ((std::vector<float> { d.time, d.mix, d.feedback, d.age }), (std::vector<float> { 1.0f, 1.0f, 0.2f, 0.8f }));
    EXPECT_EQ (rig.model.takeDirtyBits() & Korvane::PatternModel::soundChanged, (std::uint32_t) Korvane::PatternModel::soundChanged);

    // A document changed elsewhere moves the dots on the next refresh.
    auto other = rig.model.getSpace();
    other.preDelay = 0.8f;
    rig.model.setSpace (other);
    rig.tab->refreshFromModel();
    EXPECT_FLOAT_EQ (space.dots[0].x, 0.8f);
}

TEST (SoundTabFrame, TheTimerRunsAt12HzWhileShownAndNotAtAllWhileHidden)
{
    SoundTabRig rig;
    auto& tab = *rig.tab;
    EXPECT_FALSE (tab.isTimerRunning()) << "built hidden";

    tab.setVisible (true);
    EXPECT_TRUE (tab.isTimerRunning());
    // 12 Hz is 1000 / 12 = 83.3 ms, held as 83; the 30 Hz below become 33.
    EXPECT_EQ (tab.getTimerInterval(), 83);
    EXPECT_EQ (tab.getTimerHz(), 12);

    // One busy lane is enough to raise the rate. The state is stored straight into the lane, so
    // the tab finds it at the refresh.
    auto& lane = rig.model.getGestureLoops().getLane (23);
    lane.state.store (1);
    tab.refreshFromModel();
    EXPECT_EQ (tab.getTimerInterval(), 33) << "a lane that is not idle";
    EXPECT_EQ (tab.getTimerHz(), 30);

    tab.setVisible (false);
    EXPECT_FALSE (tab.isTimerRunning());
    tab.refreshFromModel();
    EXPECT_FALSE (tab.isTimerRunning()) << "a hidden tab polls for no lane";

    tab.setVisible (true);
    // The lane still holds 1 here: showing the tab starts the slow rate regardless, and it takes a
    // refresh to look at the lanes and go faster.
    EXPECT_EQ (tab.getTimerInterval(), 83) << "shown again at 12 Hz";

    // Built while a lane records: hidden, it runs no timer either.
    rig.open();
    EXPECT_FALSE (rig.tab->isTimerRunning());
}

TEST (SoundTabFrame, TheMuteSwitchIsReadAtEachConstruction)
{
    struct Case
    {
        const char* value;
        bool synth, kit, chord;
    };

    // The switch sets all three mutes rather than adding to them: "synth" also unmutes the kit and
    // the chord, and an unknown word unmutes everything.
    const Case cases[] = { { "ALL", true, true, true }, { "both", true, true, false }, { "synth", true, false, false },
                           { "kit", false, true, false }, { "chord", false, false, true }, { "xyz", false, false, false } };

    SoundTabRig rig;

    for (const auto& c : cases)
    {
        // All mutes start on, so an expected false proves that the constructor cleared that mute.
        rig.model.setMutes (true, true);
        rig.model.setChordMuted (true);
        // The variable must be in place before open() builds the tab that reads it, and it lasts
        // until the end of the loop body.
        const ScopedEnvironment mute ({ { "HX_PLAXELS_UITEST_MUTE", c.value } });
        rig.open();
        EXPECT_EQ (rig.model.isSynthMuted(), c.synth) << c.value;
        EXPECT_EQ (rig.model.isKitMuted(), c.kit) << c.value;
        EXPECT_EQ (rig.model.isChordMuted(), c.chord) << c.value;
        EXPECT_EQ (rig.child<juce::Button> ("chordMute").getToggleState(), c.chord) << "shown " << c.value;
    }

    // The last case left the chord unmuted, so it is muted again before a tab is built without the
    // variable.
    rig.model.setChordMuted (true);
    rig.open();
    EXPECT_TRUE (rig.model.isChordMuted()) << "without the switch nothing changes";
}
