#pragma once

#include "editor/DotPad.h"
#include "editor/PillLookAndFeel.h"
#include "editor/SegmentedControl.h"
#include "processor/VoiceSlot.h"
#include "processor/document/ColourConfig.h"
#include "processor/document/KitParameters.h"
#include "processor/document/PatternModel.h"
#include "processor/document/ScaleSegment.h"
#include "processor/document/VoiceParams.h"
#include "sound/ChordFaces.h"
#include "sound/ChordTile.h"
#include "sound/HitInfo.h"
#include "sound/KitLoopTile.h"
#include "sound/LifeTile.h"
#include "sound/OutFaderTile.h"
#include "sound/PianoHarmonics.h"
#include "sound/SampleBrowserList.h"
#include "sound/SkylineTile.h"
#include "sound/SlotStrip.h"

#include <array>
#include <functional>
#include <memory>
#include <vector>

class KorvaneAudioProcessor;

namespace Korvane
{
struct PlaybackDisplay;

/** The SOUND tab: where the voices of the four colours, the shared voice, the chord voice, the
    five kits, the chord lane and the shared SPACE and DELAY effects are shaped.

    Two header rows, SYNTH and KIT, each with its link control, slot strip and mute button, sit
    above the sound area, which shows the tiles of the active section: the voice tiles of the
    selected synth slot or the kit tiles of the selected kit slot. The right column holds the
    CHORD header above the chord tiles. The tiles keep no pointer to the document: the tab binds
    their hooks, and each hook asks for the slot selected at the moment it runs.

    Every child is found by its component ID, which is also its name. Message thread only. */
class SoundTabView : public juce::Component,
                     public juce::Timer
{
public:
    /** The tiles of chip rows above a pad, their chips and their pop-out panel. */
    using ChordTile = Korvane::ChordTile;
    using GlyphChip = ChordTile::GlyphChip;
    using PopOut = ChordTile::PopOut;

    /** Which voice or kit the tab edits: 0..3 the colour lanes, 4 the chord voice (synth side
        only), 5 the shared voice or, on the kit side, the shared kit (the processor's kit 4). */
    enum Slot : int
    {
        colourSlot1 = 0,
        chordSlot = VoiceSlot::chord,
        sharedSlot = VoiceSlot::shared
    };

    /** The voice tiles of the selected synth slot. */
    struct VoicePads
    {
        explicit VoicePads (juce::LookAndFeel& lookAndFeel) : skyline (lookAndFeel), life (lookAndFeel) {}

        SkylineTile skyline;
        LifeTile life;
        OutFaderTile synthFader;
        OutFaderTile pianoFader;
    };

    explicit SoundTabView (KorvaneAudioProcessor& processor);
    ~SoundTabView() override;

    /** Re-reads everything the tab shows from the document, then lays out and repaints. */
    void refreshFromModel();
    /** Applies the tab's start-up switches and points the slots at the colour (the brush colour
        the editor passes each time the tab is shown). */
    void applyUiTestOverrides (int colour);

    /** The colours a slot covers: none for the chord, all four for the shared slot, else the
        slot's colour (clamped to 0..3). */
    static std::vector<int> slotColours (int slot);
    /** Whether some colour of the slot plays the synth (kit false) or the kit (kit true); the
        chord slot always plays. */
    bool slotPlays (bool kit, int slot) const;
    /** The voice a slot edits: the chord voice, the shared voice or a colour's (clamped). */
    const VoiceParams& voiceOfSlot (int slot) const;
    /** The caption of the selected slot ("COLOUR 2", "ALL COLOURS", "KIT  COLOUR 1", ...). */
    juce::String slotLabel() const;

    int getSynthSlot() const noexcept { return synthSlot; }
    int getKitSlot() const noexcept { return kitSlot; }
    bool isKitMode() const noexcept { return kitMode; }
    int getTimerHz() const noexcept { return timerHz; }

    //==============================================================================
    // What plays, from the processor's note feedback (SoundTabViewFeedback.cpp).
    /** The last note of colour 0..3 (clamped). */
    HitInfo hitInfoForColour (int colour) const;
    /** The newest note of a slot; with includeLinkedChord the chord voices count for the shared
        slot while the voices are linked with the chord. HX_PLAXELS_UITEST_HIT, read once per run,
        replaces every slot's. */
    HitInfo slotHitInfo (int slot, bool includeLinkedChord) const;
    /** The slot's newest note for the skyline tile. */
    SkyLive skyLive (int slot) const;
    /** Up to twelve recent notes of the slot, newest first, for the life tile. */
    SkyLives skyLives (int slot) const;

    /** The clock of gesture points, in milliseconds; tests replace it to step it. */
    std::function<double()> clock { juce::Time::getMillisecondCounterHiRes };

    /** The "SHAPE + STRUM" tile. */
    ChordTile& getShapeTile() noexcept { return shapeTile; }

    //==============================================================================
    // Where the song stands, for the chord faces, the CHORD header and the timer (SoundTabViewChords.cpp).
    /** The bar the transport plays in the document's time signature, -1 while it stops. */
    int currentBar() const;
    /** The scale segment at the transport's position with its scale as a scale-table index; root
        0 and scale 0 without segments. */
    ScaleSegment currentScaleSegment() const;
    /** A song position in bars of the time signature; 0 for a bar of no length. */
    static double barsAt (double quarterNotes, PatternModel::TimeSignature signature);

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void visibilityChanged() override;
    void timerCallback() override;

private:
    /** A stored voice source of 4 lays the tab out as a kit. */
    static constexpr int kitSource = 4;
    /** The timer's rates: nothing moves, and notes or gesture loops are live. */
    static constexpr int idleTimerHz = 12, activeTimerHz = 30, strumTimerHz = 60;

    /** Gives a child its name, which is also its component ID. */
    static void nameChild (juce::Component& child, const char* name);

    //==============================================================================
    // Hooks the constructor binds (SoundTabViewHooks.cpp).
    void onLinkChanged (int segment);
    void onKitLinkChanged (int segment);
    void onSynthSlotSelected (int slot);
    bool isSynthSlotDimmed (int slot) const;
    void onKitSlotSelected (int slot);
    bool isKitSlotDimmed (int slot) const;
    void onMuteClicked();
    void onSpaceDot (int dot, float x, float y);
    void onDelayDot (int dot, float x, float y);
    /** FOLDER... asks the open kit browser for a new root; CLOSE closes it. */
    void onFolderButton();
    void onCloseBrowserButton();
    /** HX_PLAXELS_UITEST_MUTE, read at each construction. */
    void applyMuteSwitch();

    //==============================================================================
    // Slots and links (SoundTabViewLinks.cpp).
    /** ONE SYNTH (on) or PER COLOUR: the shared voice starts from colour 1's when the voices
        link; the colours keep their own voices either way. */
    void applyLink (bool on);
    /** ONE KIT (on) or PER COLOUR: a shared kit without a loop takes the first colour kit that
        has one; unlinking gives the shared kit to every colour kit without a loop. */
    void applyKitLink (bool on);
    /** Whether the kit's stored loop is found as a file here. */
    bool kitFileExists (const KitParameters& kit) const;
    /** The faces of the link controls: words and glyphs when wide, the glyphs alone else. */
    void faceLink (bool wide);
    void faceKitLink (bool wide);
    void faceLinkControl (core::ui::SegmentedControl& control, bool& faceWide, bool wide, const std::array<const char*, 2>& words,
                          const std::array<const char*, 2>& tooltips, float glyphWidth,
                          const std::function<core::ui::SegmentedControl::GlyphPainter (int)>& glyphOf);
    /** Four bars in the lane colours, apart unless joined; outlined on the selected segment. */
    void paintLinkGlyph (juce::Graphics&, juce::Rectangle<float> area, const core::ui::SegmentedControl::GlyphContext&, bool joined) const;
    /** Four columns of three slices in the lane colours, apart for segment 1. */
    void paintKitLinkGlyph (juce::Graphics&, juce::Rectangle<float> area, const core::ui::SegmentedControl::GlyphContext&, int segment) const;
    static void paintGlyphOutline (juce::Graphics&, juce::Rectangle<float> area, const core::ui::SegmentedControl::GlyphContext&);
    /** The PLAYS chips of the three faders: the colours of the active slot and whether each
        plays the synth (or, in kit mode, the kit). */
    void refreshPlaysChips();
    /** Flips the colour's plays-synth flag, or in kit mode its plays-kit flag. */
    void onPlaysChip (int colour);
    /** The voice source of a slot: 1 the synth, 3 the sampled piano, 4 a kit. */
    int sourceOfSlot (int slot) const;
    /** A slot's piano level and send. */
    std::pair<float, float> pianoPairOfSlot (int slot) const;
    /** The lane's colour for 0..3, the text colour for the chord and shared slots. */
    juce::Colour slotColour (int slot) const;
    /** The voices are linked with the chord included. */
    bool chordInLink() const;

    //==============================================================================
    // The builders and refreshes of the tiles (SoundTabViewBuilders.cpp, SoundTabViewVoicePads.cpp).
    void buildVoicePads (VoicePads& pads, std::function<Slot()> currentSlot);
    /** The synth parameters of the slot's voice. */
    const SkyParameters& voiceOfCurrentSlot (int slot) const;
    /** Stores the slot's voice record through the document's setter for that slot. */
    void storeVoiceOfSlot (int slot, const VoiceParams& voice);
    /** A tile's edit of the slot's synth parameters: stored with the slot's level and send,
        published to the synth, and shown by the voice tiles. */
    void applyVoiceEdit (int slot, const SkyParameters& sky);
    /** The sampled piano's partials for a key into the voice; false while no bank is loaded. */
    bool pianoHarmonics (int key, SkyParameters& voice);
    /** The skyline's edit: applyVoiceEdit, and the FILTER dot recorded while its loop records. */
    void onSkyEdited (int slot, const SkyParameters& sky);
    /** The FILTER dot grabbed or let go: records the slot's FILTER loop on an armed or playing lane. */
    void skyPressed (int slot, bool down);
    /** The SEND fader grabbed or let go: records the slot's fader loop on an armed or playing lane. */
    void faderPressed (int slot, bool down);
    /** The loop buttons: an idle lane is armed, any other cleared. */
    void onSkyLoopButton (int slot);
    void onFaderLoopButton (int slot);
    /** The synth fader's drag: the slot's voice with the new level and send, published, and
        recorded while the slot's fader loop records. */
    void setVoiceLevelSend (int slot, float level, float send);
    /** The slot's voice with a new level and send, published and shown. */
    void storeVoiceLevelSend (int slot, float level, float send);
    /** The piano fader's drag: the slot's piano pair; the piano reads it from the document. */
    void setPianoLevelSend (int slot, float level, float send);
    /** The skyline's PIANO switch: the slot plays the sampled piano (on) or the synth, and the
        fader shown after the switch starts from the LEVEL and SEND of the one before. */
    void setPianoMode (int slot, bool on);
    /** The synth fader's meter: the newest note's loudness on the slot's life, by velocity and
        the voice's level; 0 without a note or once its life ended. */
    float envelopeMeter (int slot) const;
    /** The piano fader's meter: the newest note falling over 700 ms, faster once released. */
    float pianoMeterOfSlot (int slot) const;
    /** The lowest and highest SEND of the slot's playing fader loop; false unless it plays. */
    bool faderLoopValues (int slot, float& low, float& high) const;
    /** Binds the kit tiles (loop, CHOP, fader, CRUSH) and adds them as hidden children. */
    void buildKitTiles();
    /** Fills the WHEN and SHAPE + STRUM tiles: their chip rows, captions, glyphs and pad dots. */
    void buildChordTiles();

    //==============================================================================
    // The chord tiles (SoundTabViewChordTiles.cpp).
    /** Lights the chips and puts the dots where the chord settings say; dims what does not play. */
    void refreshChordTiles();
    /** Copies the chord settings, edits the copy, stores it and shows it. */
    void editChord (const std::function<void (core::ChordSettings&)>& edit);
    /** WHEN's caption ("OFF", "EVERY 3", "KEY") and its compact tap: OFF, EVERY 1..8, KEY, OFF. */
    juce::String whenCaption() const;
    void onWhenCaptionTap();
    /** "LVL 70%  SUS 82%". */
    juce::String whenPadReadout() const;
    /** "HOME CHORD" or "FOLLOW 50%  LAST 4". */
    juce::String followCaption() const;
    /** The STRUM dot: x snaps the spacing and its rate code, the height quarter picks the direction. */
    void setStrum (float x, float y);
    juce::String strumReadout() const;
    /** The chord lane's published state, the chord slots' hits and the strum's spread for the STRUM face. */
    ChordFaces::ChordFaceInput chordFaceInput() const;

    //==============================================================================
    // SPACE and DELAY (SoundTabViewEffects.cpp).
    /** The faces show the newer hit of the shared and the chord slot. */
    void paintSpacePad (juce::Graphics&, juce::Rectangle<float> area);
    void paintDelayPad (juce::Graphics&, juce::Rectangle<float> area);
    juce::String spacePadReadout (int dot) const;
    juce::String delayPadReadout (int dot) const;
    /** Of the shared and the chord slot's hits the one with the smaller age that is not negative;
        the shared slot's when they are equal or neither has one. */
    HitInfo newerAuxHit() const;

    //==============================================================================
    // The kit view and the kit browser (SoundTabViewKit.cpp).
    /** Shows the selected kit slot's values on the CHOP tile, the kit fader, CRUSH and the loop tile. */
    void refreshKitTiles();
    /** The kit player's slot of the selected kit slot: 0..3 a colour's kit, 4 the shared kit. */
    int kitPlayerSlot() const noexcept;
    /** The colours the kit slot covers: its colour, or all four for the shared kit. */
    std::vector<int> kitSlotColours() const;
    const KitParameters& kitOfCurrentSlot() const;
    /** Stores the slot's kit (change bit 2, one message), pushes the kits and shows them. */
    void onKitEdited (const KitParameters& kit);
    /** A copy of the slot's kit, changed, as onKitEdited stores it. */
    void editKit (const std::function<void (KitParameters&)>& change);
    /** HEIGHT and CURVE: a mode of every colour of the slot; the kits are not pushed. */
    void setKitColourModes (int chip, std::int32_t ColourConfig::*mode);
    void setKitHeightMode (int chip);
    void setKitCurveMode (int chip);
    void setKitGate (int chip);
    void setKitChoke (int chip);
    void onEnvelopeDot (int dot, float x, float y);
    juce::String envelopePadReadout (int dot) const;
    void paintEnvelopePad (juce::Graphics&, juce::Rectangle<float> area);
    /** The last note's envelope x the kit's level, weighted by its velocity. */
    float kitMeter() const;
    void onKitLevelSend (float level, float send);
    void onCrushDot (int dot, float x, float y);
    juce::String crushPadReadout (int dot) const;
    void paintCrushPad (juce::Graphics&, juce::Rectangle<float> area);
    void onKitLoad();
    /** Puts the sample browser over the sound area, in the kit slot's accent. */
    void openKitBrowser();
    /** Loads the picked file into the slot's kit and closes the browser one message later. */
    void kitLoopPicked (const juce::File& file);
    void closeKitBrowser();

    //==============================================================================
    // Gesture loops (SoundTabViewLoops.cpp).
    /** Binds the pad's loop chip, grab, move and overlay hooks to the lane: the chip arms or
        clears it, a press on a dot of an armed or playing lane records the dot's loop, its
        release makes the recording a loop. Keeps the pad's own move hook, called first. */
    void wireLoops (core::ui::DotPad& pad, std::function<int()> lane);
    void onPadLoopButton (core::ui::DotPad& pad, int lane);
    /** A loop button tap: a lane that is not off is cleared, an off lane armed. */
    void tapLoopButton (int lane);
    void padDotPressed (core::ui::DotPad& pad, int lane, int dot, bool down);
    /** A control of the lane's loop grabbed (down) or let go: the loop is held meanwhile; a press
        on a lane that is not off starts recording it from (x, y), and the release of a recording
        makes it a loop at the engine's tempo. */
    void pressLoop (int lane, int loop, bool down, float x, float y);
    /** Appends (x, y) at the clock's time while the loop records. */
    void recordLoopPoint (int lane, int loop, float x, float y);
    /** The loop indicator of the lane on the control, repainted when it changed. */
    void setPadLoopState (core::ui::DotPad& pad, int lane);
    void setFaderLoopState (OutFaderTile& fader, int lane);
    void setSkyLoopState (SkylineTile& skyline, int lane);
    /** Moves the dots that no finger holds along their playing loops, at the engine's beat. */
    void syncPadLoopDots (core::ui::DotPad& pad, int lane);
    /** A tick for a pad's lane that is not off: the activity mark, its indicator, and the
        growing trail or the dots on their loops. */
    void syncPadLoopLane (core::ui::DotPad& pad, int lane);
    /** The loops of every dot of the pad, over its face. */
    void paintDotPadLoop (juce::Graphics&, juce::Rectangle<float> area, int lane, int dotCount, core::ui::DotPad& pad) const;
    /** Loop 0 of the lane, through a control's own mapping of its values. */
    void paintPadLoop (juce::Graphics&, juce::Rectangle<float> area, int lane, const std::function<juce::Point<float> (float, float)>& map) const;
    /** HX_PLAXELS_UITEST_LOOP=1, read at each construction: a tap on the shared slot's fader
        loop button and, when that armed the lane, a circle recorded into its loop 0. */
    void applyLoopSwitch();
    /** Raises the timer to 30 Hz while the tab is visible. */
    void raiseTimerRate();
    /** Restarts the timer at the rate when it differs from timerHz. */
    void setTimerRate (int hz);

    //==============================================================================
    // The animation timer's steps (SoundTabViewTimer.cpp).
    /** CRUSH repaints when the selected kit's ducking moved by more than 0.02. */
    void syncCrushPad();
    /** The SHAPE + STRUM pad and the CHORD header repaint on a new chord, segment or melody, the
        WHEN pad on a new bar, the shape chips on a new degree count. */
    void syncChordPads (const PlaybackDisplay& display);
    /** The SHAPE + STRUM pad repaints while the newest chord note's strum is being drawn. */
    bool syncStrum (double tempo);
    /** The synth fader's loop indicator, and its SEND following the lane's playing loop. */
    void syncFaderLoop (double beat);
    /** The skyline's loop indicator, and its FILTER dot following the lane's playing loop. */
    void syncSkyLoopDot();
    /** The tiles that show the selected slot's hits and those of the shared effects repaint while
        a hit is live and once when it stops being live. */
    void syncHits();

    /** The CHORD header while the chord lane plays: when it plays and the chord on the lane's
        degree ("EVERY 2 BARS  Am"). */
    juce::String chordSummary() const;

    void layoutSoundArea (juce::Rectangle<int> area);
    void layoutChordColumn (juce::Rectangle<int> area);
    /** Sets a chord tile's compact flag, laying it out again when it changed. */
    static void setCompact (ChordTile& tile, bool compact);

    /** Raises the timer to 30 Hz while the tab is visible and a gesture lane is not idle. */
    void raiseTimerForActiveLanes();

    //==============================================================================
    KorvaneAudioProcessor& processor;
    PatternModel& model;
    core::ui::PillLookAndFeel pillLookAndFeel;
    core::ui::SegmentedControl link;
    core::ui::SegmentedControl kitLink;
    bool linkFaceWide = true, kitLinkFaceWide = true;
    SlotStrip slots;
    SlotStrip kitSlots;
    juce::TextButton synthMute, kitMute, chordMute;
    int synthSlot = sharedSlot;
    bool kitMode = false;
    int kitSlot = sharedSlot;
    juce::Rectangle<int> divider, synthHeaderBox, kitHeaderBox, synthTitleArea, kitTitleArea;
    /** The piano's zones as measured, kept while the tab lives. */
    PianoHarmonicsCache pianoHarmonicsCache;
    VoicePads voicePads { pillLookAndFeel };
    core::ui::DotPad spacePad, delayPad, crushPad;
    OutFaderTile kitFader;
    ChordTile whenTile { pillLookAndFeel, "WHEN" };
    ChordTile shapeTile { pillLookAndFeel, "SHAPE + STRUM" };
    ChordTile chopTile { pillLookAndFeel, "CHOP" };
    KitLoopTile kitLoopTile;
    /** The kit browser while it is open. */
    std::unique_ptr<core::ui::SampleBrowserList> browser;
    juce::TextButton folderButton, closeButton;
    juce::Rectangle<int> browserHeaderArea, leftArea, chordColumn, chordTitleArea;
    float crushLevelShown = 0.0f;
    bool slotHitLive = false, auxHitLive = false;
    int lastChordCount = 0, lastMelodyHash = 0;
    int lastSegmentIndex = -1, lastBar = -2, lastDegreeCount = 7;
    /** The timer's rate: 12, 30 or 60. */
    int timerHz = 12;
    /** Set by a tick that found a gesture lane of a shown control not off. */
    bool activityMark = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundTabView)
};
}
