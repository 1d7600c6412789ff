/*
 * Builds the SOUND tab's controls, fills them from the document and switches the sound area
 * between the synth voices and the kit. The constructor binds the controls' hooks to members, then
 * ends with refreshFromModel, the one path by which document state reaches the screen. That
 * refresh first moves the slot selection to one the current links allow, then derives strips,
 * faders, accents, visibility and dots from it, and lays out last. synthSlot, kitSlot, kitMode and
 * browser are the state that decides what is shown, so code that changes one of them needs a
 * refresh afterwards.
 */
#include "sound/SoundTabView.h"

#include "editor/HudTheme.h"
#include "processor/KorvaneAudioProcessor.h"
#include "sound/SharedPadFields.h"

namespace Korvane
{
namespace
{
/** A slot strip's fields, to repaint it only when one changed. */
bool setStrip (SlotStrip& strip, const std::array<juce::Colour, numColourLanes>& colours, int linkMode, int selected)
{
    if (strip.colours == colours && strip.linkMode == linkMode && strip.selected == selected)
        return false;

    strip.colours = colours;
    strip.linkMode = linkMode;
    strip.selected = selected;
    strip.repaint();
    return true;
}

// The fields come in x, y pairs in dot order: dot 1 takes fields[2] as x and fields[3] as y.
// Clamping affects the position shown, not the stored record.
template <typename Record>
void showDots (core::ui::DotPad& pad, const Record& record, const PadFields<Record>& fields)
{
    for (int dot = 0; dot < 2; ++dot)
        pad.setDotPosition (dot, clamp01 (record.*fields[(size_t) (2 * dot)]), clamp01 (record.*fields[(size_t) (2 * dot + 1)]));
}

template <typename Tile>
void setAccent (Tile& tile, juce::Colour accent)
{
    if (tile.accent == accent)
        return;

    tile.accent = accent;
    tile.repaint();
}
}

SoundTabView::SoundTabView (KorvaneAudioProcessor& p)
    : processor (p), model (p.getModel()), kitLoopTile (p, p.getModel(), pillLookAndFeel)
{
    // An opaque component promises JUCE that paint covers its whole area, because nothing behind
    // it is drawn.
    setOpaque (true);
    nameChild (link, "link");
    faceLink (true);
    link.onChange = [this] (int segment) { onLinkChanged (segment); };
    addAndMakeVisible (link);
    nameChild (kitLink, "kitLink");
    faceKitLink (true);
    kitLink.onChange = [this] (int segment) { onKitLinkChanged (segment); };
    addAndMakeVisible (kitLink);

    nameChild (slots, "slots");
    slots.onSelect = [this] (int slot) { onSynthSlotSelected (slot); };
    slots.dim = [this] (int slot) { return isSynthSlotDimmed (slot); };
    addAndMakeVisible (slots);
    nameChild (kitSlots, "kitSlots");
    kitSlots.isKit = true;
    kitSlots.onSelect = [this] (int slot) { onKitSlotSelected (slot); };
    kitSlots.dim = [this] (int slot) { return isKitSlotDimmed (slot); };
    addAndMakeVisible (kitSlots);

    // One handler serves all three buttons. A click flips the toggle state before onClick runs, so
    // the handler can read the new states from the buttons.
    for (auto* mute : { &synthMute, &kitMute, &chordMute })
    {
        mute->setLookAndFeel (&pillLookAndFeel);
        mute->setClickingTogglesState (true);
        mute->getProperties().set (core::HudTheme::property::buttonColour, (int) core::HudTheme::amber.getARGB());
        mute->onClick = [this] { onMuteClicked(); };
        addAndMakeVisible (mute);
    }

    nameChild (synthMute, "synthMute");
    synthMute.setTooltip ("Mute the synth voices");
    nameChild (chordMute, "chordMute");
    chordMute.setButtonText ("MUTE");
    chordMute.setTooltip ("Mute the chord's voice");
    nameChild (kitMute, "kitMute");
    kitMute.setTooltip ("Mute the kit");

    applyMuteSwitch();

    for (auto* fader : { &voicePads.synthFader, &voicePads.pianoFader, &kitFader })
        fader->onPlaysChip = [this] (int colour) { onPlaysChip (colour); };

    // The slot is read when a hook runs, so the tiles follow a later selection without being bound
    // again.
    buildVoicePads (voicePads, [this] { return (Slot) synthSlot; });
    buildKitTiles();
    buildChordTiles();

    for (auto* pad : { &crushPad, &spacePad, &delayPad })
        pad->setTileStyle (true);

    for (auto* pad : { &crushPad, &spacePad, &delayPad, &whenTile.pad, &shapeTile.pad, &chopTile.pad })
    {
        pad->setDotShape (1);
        pad->setShowAllGuides (true);
    }

    kitLink.setPillStyle();
    link.setPillStyle();

    nameChild (folderButton, "folderButton");
    folderButton.setLookAndFeel (&pillLookAndFeel);
    folderButton.onClick = [this] { onFolderButton(); };
    // Added without being made visible, unlike the header controls.
    addChildComponent (folderButton);
    nameChild (closeButton, "closeButton");
    closeButton.setButtonText ("CLOSE");
    closeButton.setLookAndFeel (&pillLookAndFeel);
    closeButton.onClick = [this] { onCloseBrowserButton(); };
    addChildComponent (closeButton);

    nameChild (spacePad, "spacePad");
    spacePad.title = "SPACE  SHARED";
    spacePad.addDot ("PRE", "MIX", 0.1f, 0.25f);
    spacePad.addDot ("SIZE", "DAMP", 0.5f, 0.4f);
    spacePad.facePainter = [this] (juce::Graphics& g, juce::Rectangle<float> area, int) { paintSpacePad (g, area); };
    spacePad.readoutText = [this] (int dot) { return spacePadReadout (dot); };
    spacePad.onDotMoved = [this] (int dot, float x, float y) { onSpaceDot (dot, x, y); };
    // wireLoops wraps the move hook already on the pad, so onDotMoved has to be set before it;
    // assigning it afterwards would drop the loop recording.
    wireLoops (spacePad, [] { return GestureLoopStore::spaceLane; });
    applyLoopSwitch();
    addAndMakeVisible (spacePad);

    nameChild (delayPad, "delayPad");
    delayPad.title = "DELAY  SHARED";
    delayPad.addDot ("TIME", "MIX", 0.45f, 0.0f);
    delayPad.addDot ("FB", "AGE", 0.35f, 0.3f);
    delayPad.facePainter = [this] (juce::Graphics& g, juce::Rectangle<float> area, int) { paintDelayPad (g, area); };
    delayPad.readoutText = [this] (int dot) { return delayPadReadout (dot); };
    delayPad.onDotMoved = [this] (int dot, float x, float y) { onDelayDot (dot, x, y); };
    wireLoops (delayPad, [] { return GestureLoopStore::delayLane; });
    addAndMakeVisible (delayPad);

    // Comes last because it touches all the children and also lays them out.
    refreshFromModel();
}

void SoundTabView::nameChild (juce::Component& child, const char* name)
{
    child.setName (name);
    child.setComponentID (name);
}

// No tick may arrive during teardown, so the timer stops first, and the browser goes while the
// other members still exist. The buttons then let go of the look and feel, which is a member and
// must not be referenced once it is destroyed.
SoundTabView::~SoundTabView()
{
    stopTimer();
    browser.reset();

    for (auto* button : { &folderButton, &closeButton, &synthMute, &kitMute, &chordMute })
        button->setLookAndFeel (nullptr);
}

void SoundTabView::refreshFromModel()
{
    const auto linked = model.isVoiceLinked();
    const auto chordLinked = linked && model.isChordLinked();

    // With the voices linked, a colour slot such as 2 becomes the shared slot 5. The chord slot 4
    // stays selected unless the chord is linked too. After unlinking, 5 falls back to 0, while 4
    // is kept.
    if (linked && juce::isPositiveAndBelow (synthSlot, 4))
        synthSlot = sharedSlot;
    else if (chordLinked && synthSlot == chordSlot)
        synthSlot = sharedSlot;
    else if (! linked && synthSlot == sharedSlot)
        synthSlot = colourSlot1;

    link.setSelectedIndex (linked ? 0 : 1, false);

    if (model.isKitLinked())
        kitSlot = sharedSlot;
    else if (kitSlot > 3)
        kitSlot = colourSlot1;

    kitLink.setSelectedIndex (model.isKitLinked() ? 0 : 1, false);

    // Without dontSendNotification, showing the stored mutes could run the click handler and write
    // back to the document.
    synthMute.setToggleState (model.isSynthMuted(), juce::dontSendNotification);
    kitMute.setToggleState (model.isKitMuted(), juce::dontSendNotification);
    chordMute.setToggleState (model.isChordMuted(), juce::dontSendNotification);

    std::array<juce::Colour, numColourLanes> colours;

    for (int c = 0; c < numColourLanes; ++c)
        colours[(size_t) c] = juce::Colour (model.getColourConfig (c).colour);

    // The link mode is 0 for separate voices, 1 for linked colours and 2 when the chord is
    // included. The strip of the inactive section gets -1, so the two strips never both mark a
    // slot.
    setStrip (slots, colours, ! linked ? 0 : chordLinked ? 2 : 1, kitMode ? -1 : synthSlot);
    setStrip (kitSlots, colours, model.isKitLinked() ? 1 : 0, kitMode ? kitSlot : -1);

    auto& pads = voicePads;
    const auto& voice = voiceOfSlot (synthSlot);
    pads.synthFader.setValues (voice.level, voice.send);
    setFaderLoopState (pads.synthFader, GestureLoopStore::faderLane (synthSlot));
    const auto [pianoLevel, pianoSend] = pianoPairOfSlot (synthSlot);
    pads.pianoFader.setValues (pianoLevel, pianoSend);

    const auto accent = slotColour (synthSlot);
    setAccent (pads.synthFader, accent);
    setAccent (pads.pianoFader, accent);
    pads.skyline.setAccent (accent);
    pads.life.setAccent (accent);
    pads.life.refresh();
    pads.skyline.setPianoMode (sourceOfSlot (synthSlot) == ColourConfig::pianoSource);
    pads.skyline.syncShapeButtons();
    refreshPlaysChips();

    // An open browser hides the tiles of both sections and the two shared effects. Otherwise the
    // synth side shows exactly one fader: the piano's for a piano source, the synth's for any
    // other source.
    const auto browserOpen = browser != nullptr;
    const auto pianoShown = ! kitMode && sourceOfSlot (synthSlot) == ColourConfig::pianoSource;
    pads.skyline.setVisible (! kitMode && ! browserOpen);
    pads.life.setVisible (! kitMode && ! browserOpen);
    pads.synthFader.setVisible (! kitMode && ! pianoShown && ! browserOpen);
    pads.pianoFader.setVisible (pianoShown && ! browserOpen);

    for (auto* kitTile : std::initializer_list<juce::Component*> { &kitLoopTile, &chopTile, &kitFader, &crushPad })
        kitTile->setVisible (kitMode && ! browserOpen);

    spacePad.setVisible (! browserOpen);
    delayPad.setVisible (! browserOpen);

    // Hidden kit tiles may keep old values, since switching to the kit side runs this refresh
    // again.
    if (kitMode)
        refreshKitTiles();

    showDots (spacePad, model.getSpace(), spacePadFields);
    showDots (delayPad, model.getDelay(), delayPadFields);
    setPadLoopState (spacePad, GestureLoopStore::spaceLane);
    setPadLoopState (delayPad, GestureLoopStore::delayLane);

    raiseTimerForActiveLanes();

    whenTile.setVisible (true);
    shapeTile.setVisible (true);
    refreshChordTiles();

    for (auto* shown : std::initializer_list<juce::Component*> { &pads.skyline, &pads.life, &pads.synthFader, &pads.pianoFader, &spacePad, &delayPad })
        shown->repaint();

    // JUCE calls resized by itself only when the size changes, but which tiles need room also
    // depends on the section and the browser.
    resized();
    repaint();
}

void SoundTabView::raiseTimerForActiveLanes()
{
    const auto& loops = model.getGestureLoops();

    for (int lane = 0; lane < GestureLoopStore::numLanes; ++lane)
    {
        // One lane that is not off is enough, whichever slot it belongs to. This path never lowers
        // the rate.
        if (loops.getLane (lane).state.load() != GestureLane::off)
        {
            raiseTimerRate();
            return;
        }
    }
}

void SoundTabView::mouseDown (const juce::MouseEvent& e)
{
    // The section cannot change under an open browser.
    if (browser != nullptr)
        return;

    const auto wasKitMode = kitMode;

    // A press outside both header boxes keeps the section, and a press on the active one costs no
    // refresh.
    if (kitHeaderBox.contains (e.getPosition()))
        kitMode = true;
    else if (synthHeaderBox.contains (e.getPosition()))
        kitMode = false;

    if (kitMode != wasKitMode)
        refreshFromModel();
}

void SoundTabView::visibilityChanged()
{
    if (isVisible())
    {
        // Started directly rather than through setTimerRate, which does nothing when the rate
        // equals timerHz: at the initial 12 the timer would never start. The interval is 1000 /
        // 12, truncated to 83 ms.
        timerHz = idleTimerHz;
        startTimer (1000 / idleTimerHz);
    }
    else
    {
        stopTimer();
    }
}
}
