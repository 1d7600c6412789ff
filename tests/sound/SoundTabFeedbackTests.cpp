#include "SoundTabFixture.h"

#include "engine/playback/NoteFeedback.h"
#include "sound/SlotHits.h"
#include "support/ChildTestRun.h"

using namespace plaxels::test;
using Korvane::NoteFeedback;

namespace
{
constexpr float now = 600000.0f;

/** A rig whose note feedback stands at `now`, written field by field as the audio thread would. */
struct FeedbackRig : SoundTabRig
{
    FeedbackRig() { feedback.nowMs = now; }

    /** Colour c's last note, begun ago ms before now, still sounding or released releasedAgo ms ago. */
    void colourNote (int c, float ago, int key, int velocity, float releasedAgo = -1.0f)
    {
        auto& lane = feedback.lanes[c];
        lane.hitMs = now - ago;
        lane.note = key;
        lane.velocity = velocity;
        lane.sounding = releasedAgo < 0.0f;
        lane.releaseMs = releasedAgo < 0.0f ? NoteFeedback::neverMs : now - releasedAgo;
    }

    /** One of the eight spans of colour c. */
    void colourSpan (int c, int index, float ago, float heldMs = -1.0f)
    {
        auto& span = feedback.spans[c][index];
        span.startMs = now - ago;
        span.endMs = heldMs < 0.0f ? NoteFeedback::neverMs : now - ago + heldMs;
    }

    void chordNote (int voice, float ago, int key, float releasedAgo = -1.0f)
    {
        auto& slot = feedback.chordSlots[voice];
        slot.startMs = now - ago;
        slot.note = key;
        slot.sounding = releasedAgo < 0.0f;
        slot.releaseMs = releasedAgo < 0.0f ? NoteFeedback::neverMs : now - releasedAgo;
    }

    NoteFeedback& feedback = processor.getNoteFeedback();
};

void expectHit (const HitInfo& hit, float since, float sinceRelease, float level, int note)
{
    EXPECT_FLOAT_EQ (hit.msSinceHit, since);
    EXPECT_FLOAT_EQ (hit.msSinceRelease, sinceRelease);
    EXPECT_FLOAT_EQ (hit.level, level);
    EXPECT_EQ (hit.note, note);
}

void expectLive (const Korvane::SkyLive& live, float since, float held, float frequency)
{
    EXPECT_NEAR (live.sinceHit, since, 1e-4f);
    EXPECT_NEAR (live.heldFor, held, 1e-4f);
    EXPECT_NEAR (live.frequency, frequency, 1e-3f);
}
}

TEST (SoundTabFeedback, NothingPlayedGivesNoHitAnywhere)
{
    FeedbackRig rig;

    for (int c = 0; c < 4; ++c)
        expectHit (rig.tab->hitInfoForColour (c), -1.0f, -1.0f, 0.8f, -1);

    for (int slot = 0; slot < 8; ++slot)
    {
        SCOPED_TRACE (slot);
        expectHit (rig.tab->slotHitInfo (slot, true), -1.0f, -1.0f, 0.8f, -1);
        expectLive (rig.tab->skyLive (slot), -1.0f, -1.0f, 220.0f);
        EXPECT_EQ (rig.tab->skyLives (slot).count, 0);
    }
}

TEST (SoundTabFeedback, AColourNoteIsLiveWhileItSoundsAndTenSecondsAfterItsRelease)
{
    FeedbackRig rig;
    rig.model.setVoiceLink (false);
    rig.tab->refreshFromModel();

    rig.colourNote (1, 1000.0f, 69, 127);
    expectHit (rig.tab->hitInfoForColour (1), 1000.0f, -1.0f, 1.0f, 69);
    expectLive (rig.tab->skyLive (1), 1.0f, -1.0f, 440.0f);

    rig.colourNote (1, 119999.0f, 81, 127);
    EXPECT_TRUE (rig.tab->slotHitInfo (1, true).isLive());
    expectLive (rig.tab->skyLive (1), 119.999f, -1.0f, 880.0f);
    rig.colourNote (1, 120000.0f, 81, 127);
    EXPECT_FALSE (rig.tab->slotHitInfo (1, true).isLive());

    // Held 2 s, released 9.999 s ago; then 10 s ago.
    rig.colourNote (1, 11999.0f, 57, 64, 9999.0f);
    const auto released = rig.tab->slotHitInfo (1, true);
    expectHit (released, 11999.0f, 9999.0f, 64.0f / 127.0f, 57);
    EXPECT_TRUE (released.isLive());
    expectLive (rig.tab->skyLive (1), 11.999f, 2.0f, 220.0f);
    rig.colourNote (1, 12000.0f, 57, 64, 10000.0f);
    EXPECT_FALSE (rig.tab->slotHitInfo (1, true).isLive());

    // A release older than the hit belongs to an earlier note: this one still sounds.
    rig.colourNote (2, 50.0f, 60, 100, 80.0f);
    rig.feedback.lanes[2].sounding = false;
    EXPECT_FLOAT_EQ (rig.tab->hitInfoForColour (2).msSinceRelease, -1.0f);
}

// The link that includes the chord is never set by this document (a loaded one becomes a copy of
// the shared voice), so the linked cases are read through the hit functions the tab calls.
TEST (SoundTabFeedback, TheSharedSlotTakesTheNewestColourAndTheLinkedChordOnlyWhenStrictlyNewer)
{
    FeedbackRig rig;
    rig.model.setVoiceLink (true);
    rig.tab->refreshFromModel();
    rig.colourNote (0, 900.0f, 60, 100);
    rig.colourNote (2, 300.0f, 64, 100);
    rig.colourNote (3, 700.0f, 67, 100);

    struct Case
    {
        const char* name;
        bool withChord;
        float chordAgo;
        int expectedNote;
    };

    for (const auto& c : { Case { "chord newer, not linked", false, 100.0f, 64 },
                           Case { "chord as old, linked", true, 300.0f, 64 },
                           Case { "chord newer, linked", true, 299.0f, 72 },
                           Case { "chord older, linked", true, 301.0f, 64 } })
    {
        SCOPED_TRACE (c.name);
        rig.chordNote (1, c.chordAgo, 72);
        EXPECT_EQ (Korvane::SlotHits::ofSlot (rig.feedback, 5, c.withChord).note, c.expectedNote);

        // The tab's link has no chord: its shared slot never takes the chord's note.
        EXPECT_EQ (rig.tab->slotHitInfo (5, true).note, 64);
    }

    // The chord slot: the voice whose note began last, not one that begins after now.
    rig.chordNote (0, 500.0f, 48);
    rig.chordNote (2, -20.0f, 50);
    rig.chordNote (3, 200.0f, 52, 50.0f);
    expectHit (rig.tab->slotHitInfo (4, false), 200.0f, 50.0f, 0.8f, 52);
}

TEST (SoundTabFeedback, SkyLivesHoldTheSlotsRecentNotesNewestFirst)
{
    FeedbackRig rig;

    // 32 colour notes, 10 ms apart, colour c's i-th note (c + 4 i) × 10 ms old, held 5 ms.
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 8; ++i)
            rig.colourSpan (c, i, (float) (c + 4 * i) * 10.0f + 10.0f, 5.0f);

    rig.chordNote (0, 1.0f, 60);
    rig.chordNote (1, 2.0f, 62, 1.0f);

    rig.model.setVoiceLink (true);
    rig.tab->refreshFromModel();
    const auto shared = rig.tab->skyLives (5);
    ASSERT_EQ (shared.count, 12);

    for (int i = 0; i < 12; ++i)
        expectLive (shared.lives[(size_t) i], (float) (i + 1) * 0.01f, 0.005f, 220.0f);

    const auto withChord = Korvane::SlotHits::livesOf (rig.feedback, 5, true);
    ASSERT_EQ (withChord.count, 12);
    expectLive (withChord.lives[0], 0.001f, -1.0f, 220.0f);
    expectLive (withChord.lives[1], 0.002f, 0.001f, 220.0f);
    expectLive (withChord.lives[2], 0.01f, 0.005f, 220.0f);

    const auto chord = rig.tab->skyLives (4);
    ASSERT_EQ (chord.count, 2);
    expectLive (chord.lives[1], 0.002f, 0.001f, 220.0f);

    rig.model.setVoiceLink (false);
    rig.tab->refreshFromModel();
    const auto colour = rig.tab->skyLives (2);
    ASSERT_EQ (colour.count, 8);

    for (int i = 0; i < 8; ++i)
        expectLive (colour.lives[(size_t) i], (float) (2 + 4 * i) * 0.01f + 0.01f, 0.005f, 220.0f);

    EXPECT_EQ (colour.lives[8].sinceHit, -1.0f);
}

TEST (SoundTabFeedbackChild, DISABLED_TheTestHitReplacesEverySlotsNote)
{
    FeedbackRig rig;
    rig.colourNote (0, 10.0f, 60, 100);

    for (int slot = 0; slot < 6; ++slot)
    {
        SCOPED_TRACE (slot);
        expectHit (rig.tab->slotHitInfo (slot, true), 250.0f, 100.0f, 0.85f, 57);
        const auto lives = rig.tab->skyLives (slot);
        ASSERT_EQ (lives.count, 2);
        expectLive (lives.lives[0], 0.25f, 0.15f, 220.0f);
        expectLive (lives.lives[1], 0.6f, 0.12f, 220.0f);
    }
}

TEST (SoundTabFeedback, TheTestHitSwitchHoldsInAProcessOfItsOwn)
{
    expectChildTestPasses ("HX_PLAXELS_UITEST_HIT=250,100", "SoundTabFeedbackChild.DISABLED_TheTestHitReplacesEverySlotsNote");
}
