/*
 * Builds the kit tiles, turns their edits into kit parameters and runs the loop browser. Most
 * edits pass through editKit, which copies the slot's parameters, changes them and hands them to
 * onKitEdited to store, push and show. The height and curve modes take another path, because they
 * belong to the colours and not to the kit. kitSlot is the shared selection behind all of this,
 * and each reader limits or checks it before using it as an index. The browser pointer doubles as
 * the open flag: null means closed.
 */
#include "sound/SoundTabView.h"

#include "editor/HudTheme.h"
#include "processor/KorvaneAudioProcessor.h"
#include "sound/KitFaces.h"
#include "sound/ValueText.h"

namespace Korvane
{
void SoundTabView::buildKitTiles()
{
    // The order of these four rows gives the row numbers 0 to 3 that refreshKitTiles uses.
    chopTile.addRow ({ "HEIGHT = PITCH", "HEIGHT = SLICE" }, [this] (int chip) { setKitHeightMode (chip); });
    chopTile.addRow ({ "CURVE = PITCH", "CURVE = SLICE" }, [this] (int chip) { setKitCurveMode (chip); });
    chopTile.addRow ({ "GATE = SLICE", "GATE = PLAXEL" }, [this] (int chip) { setKitGate (chip); });
    chopTile.addRow ({ "CHOKE OFF", "CHOKE ON" }, [this] (int chip) { setKitChoke (chip); });

    auto& envelopePad = chopTile.pad;
    envelopePad.addDot ("ATTACK", "DECAY", 0.5f, 0.5f);
    envelopePad.facePainter = [this] (juce::Graphics& g, juce::Rectangle<float> area, int) { paintEnvelopePad (g, area); };
    envelopePad.readoutText = [this] (int dot) { return envelopePadReadout (dot); };
    envelopePad.onDotMoved = [this] (int dot, float x, float y) { onEnvelopeDot (dot, x, y); };

    kitFader.meter = [this] { return kitMeter(); };
    kitFader.onChange = [this] (float level, float send) { onKitLevelSend (level, send); };

    crushPad.title = "CRUSH";
    crushPad.repaint();
    crushPad.addDot ("FOLD", "PUMP", 0.0f, 0.0f);
    crushPad.facePainter = [this] (juce::Graphics& g, juce::Rectangle<float> area, int) { paintCrushPad (g, area); };
    crushPad.readoutText = [this] (int dot) { return crushPadReadout (dot); };
    crushPad.onDotMoved = [this] (int dot, float x, float y) { onCrushDot (dot, x, y); };

    // The written return type makes the lambda pass on the reference; without it, the lambda would
    // return a copy.
    kitLoopTile.source = [this]() -> const KitParameters& { return kitOfCurrentSlot(); };
    kitLoopTile.sink = [this] (const KitParameters& kit) { onKitEdited (kit); };
    kitLoopTile.onLoad = [this] { onKitLoad(); };

    for (auto [tile, id] : { std::pair<juce::Component*, const char*> (&kitLoopTile, "kitLoopTile"), { &chopTile, "chopTile" },
                             { &kitFader, "kitFader" }, { &crushPad, "crushPad" } })
    {
        nameChild (*tile, id);
        addChildComponent (tile);
    }
}

// Limits the selection to the processor's kit slots, so it can serve as an index there.
int SoundTabView::kitPlayerSlot() const noexcept
{
    return juce::jlimit (0, KorvaneAudioProcessor::numKitSlots - 1, kitSlot);
}

// The shared slot covers a group of colours, any other slot just its own. refreshKitTiles takes
// the front of this list, so it must not be empty.
std::vector<int> SoundTabView::kitSlotColours() const
{
    return kitSlot == sharedSlot ? slotColours (sharedSlot) : std::vector<int> { juce::jlimit (0, numColourLanes - 1, kitSlot) };
}

const KitParameters& SoundTabView::kitOfCurrentSlot() const
{
    return processor.kitParametersAt (kitPlayerSlot());
}

void SoundTabView::refreshKitTiles()
{
    const auto& kit = kitOfCurrentSlot();
    // The first colour stands for the whole group, which works because setKitColourModes writes
    // the same mode to each colour in it.
    const auto& first = model.getColourConfig (kitSlotColours().front());
    const auto colour = slotColour (kitSlot);

    // A stored mode other than 1 shows as the first chip.
    chopTile.setSelected (0, first.kitHeightMode == 1 ? 1 : 0);
    chopTile.setSelected (1, first.kitCurveMode == 1 ? 1 : 0);
    chopTile.setSelected (2, kit.gatePlaxel ? 1 : 0);
    chopTile.setSelected (3, kit.choke ? 1 : 0);
    chopTile.pad.setDotPosition (0, kit.attack, kit.decay);

    kitFader.setValues (kit.level, kit.send);
    kitFader.accent = colour;
    crushPad.setDotPosition (0, kit.fold, kit.pump);

    // The tile's fields are set before its refresh, so that it works with the new slot, lanes and
    // colour.
    kitLoopTile.kitIndex = kitPlayerSlot();
    kitLoopTile.lanes = kitSlotColours();
    kitLoopTile.tileColour = colour;
    kitLoopTile.getLoadButton().getProperties().set (core::HudTheme::property::buttonColour, (int) colour.getARGB());
    kitLoopTile.refresh();

    for (auto* shown : std::initializer_list<juce::Component*> { &chopTile.pad, &kitFader, &crushPad })
        shown->repaint();
}

void SoundTabView::onKitEdited (const KitParameters& kit)
{
    // The processor's store marks the sound changed (bit 2) and posts one change message.
    processor.storeKitParameters (kitPlayerSlot(), kit);
    // The push follows the store so that the new values reach the player, and the refresh then
    // reads them back for the tiles.
    processor.pushKitParameters();
    refreshKitTiles();
}

// The change is made on a copy, so the stored parameters stay as they are until onKitEdited
// replaces them.
void SoundTabView::editKit (const std::function<void (KitParameters&)>& change)
{
    auto kit = kitOfCurrentSlot();
    change (kit);
    onKitEdited (kit);
}

// The member pointer lets the height and curve rows share one loop. Each colour's config is read
// and written back whole, so its other fields survive. No kit parameters change, so nothing is
// stored or pushed to the kit here.
void SoundTabView::setKitColourModes (int chip, std::int32_t ColourConfig::*mode)
{
    for (const auto colour : kitSlotColours())
    {
        auto config = model.getColourConfig (colour);
        config.*mode = chip == 1 ? 1 : 0;
        model.setColourConfig (colour, config);
    }

    refreshKitTiles();
}

void SoundTabView::setKitHeightMode (int chip)
{
    setKitColourModes (chip, &ColourConfig::kitHeightMode);
}

void SoundTabView::setKitCurveMode (int chip)
{
    setKitColourModes (chip, &ColourConfig::kitCurveMode);
}

void SoundTabView::setKitGate (int chip)
{
    editKit ([chip] (KitParameters& kit) { kit.gatePlaxel = chip == 1; });
}

void SoundTabView::setKitChoke (int chip)
{
    editKit ([chip] (KitParameters& kit) { kit.choke = chip == 1; });
}

// The pad's x is the attack and its y the decay, both stored as dot positions; kitEnvelopeTimes
// turns them into times for the readout.
void SoundTabView::onEnvelopeDot (int, float x, float y)
{
    editKit ([x, y] (KitParameters& kit)
             {
                 kit.attack = x;
                 kit.decay = y;
             });
}

juce::String SoundTabView::envelopePadReadout (int) const
{
    const auto times = kitEnvelopeTimes (kitOfCurrentSlot());
    return "ATK " + formatMilliseconds (times.attack) + "  DEC " + formatMilliseconds (times.decay);
}

void SoundTabView::paintEnvelopePad (juce::Graphics& g, juce::Rectangle<float> area)
{
    paintKitEnvelopeFace (g, area, kitOfCurrentSlot(), slotColour (kitSlot), slotHitInfo (kitSlot, false));
}

// Follows the envelope of the last hit, scaled by the fader level and the hit strength. With an
// envelope of 0.5 and a level of 0.8, a full hit shows 0.4 and a hit of strength 0 still shows
// 0.12, since 0.3 of the height does not depend on strength. No hit or an invalid envelope gives
// 0.
float SoundTabView::kitMeter() const
{
    const auto hit = slotHitInfo (kitSlot, false);

    if (hit.msSinceHit < 0.0f)
        return 0.0f;

    const auto& kit = kitOfCurrentSlot();
    const auto at = kitEnvelopeAt (kit, hit);
    return (at.valid ? at.value : 0.0f) * kit.level * (0.3f + 0.7f * hit.level);
}

void SoundTabView::onKitLevelSend (float level, float send)
{
    editKit ([level, send] (KitParameters& kit)
             {
                 kit.level = level;
                 kit.send = send;
             });
}

void SoundTabView::onCrushDot (int, float x, float y)
{
    editKit ([x, y] (KitParameters& kit)
             {
                 kit.fold = x;
                 kit.pump = y;
             });
}

juce::String SoundTabView::crushPadReadout (int) const
{
    const auto& kit = kitOfCurrentSlot();
    return "FOLD " + formatPercent (kit.fold) + "  PUMP " + formatPercent (kit.pump);
}

void SoundTabView::paintCrushPad (juce::Graphics& g, juce::Rectangle<float> area)
{
    const auto tempo = processor.getEngine().readDisplay().tempo;
    const auto& player = processor.getKitPlayer();
    const auto slot = kitPlayerSlot();
    // The tempo becomes the length of a beat, 500 ms at 120, and the floor of 1 keeps a zero tempo
    // from dividing by zero. The last argument is the player's current pump: its depth times its
    // envelope.
    paintCrushFace (g, area, kitOfCurrentSlot(), slotColour (kitSlot), 60000.0 / juce::jmax (tempo, 1.0),
                    player.getPumpDepth (slot) * player.getPumpEnvelope (slot));
}

void SoundTabView::onKitLoad()
{
    openKitBrowser();
}

void SoundTabView::openKitBrowser()
{
    // A second request leaves the open browser as it is.
    if (browser != nullptr)
        return;

    const auto& text = core::HudTheme::text;
    core::ui::SampleBrowserList::Style style;
    style.rowColour = core::HudTheme::ink;
    style.folderRowColour = text.withAlpha ((juce::uint8) 0x0F);
    style.buttonColour = text.withAlpha ((juce::uint8) 0x0A);
    style.textColour = text;
    // The accent is the slot's colour if kitSlot is a colour lane, and the text colour otherwise,
    // so no config is looked up with an index out of range.
    style.accentColour = juce::isPositiveAndBelow (kitSlot, numColourLanes) ? juce::Colour (model.getColourConfig (kitSlot).colour) : text;
    style.rowHeight = 30;
    style.font = [] (float height) { return core::HudTheme::hudFont (height, false); };

    browser = std::make_unique<core::ui::SampleBrowserList> (processor.getBrowserState(), processor.getFormatManager(),
                                                             &processor.getPreviewPlayer(), 0, style);
    nameChild (*browser, "kitBrowser");
    browser->currentLoopPath = processor.kitParametersAt (kitPlayerSlot()).folder;
    // The safe pointer turns a pick into nothing if the tab has been deleted.
    browser->onPick = [safe = juce::Component::SafePointer<SoundTabView> (this)] (const juce::File& file)
    {
        if (auto* tab = safe.getComponent())
            tab->kitLoopPicked (file);
    };

    addAndMakeVisible (*browser);
    folderButton.setButtonText ("FOLDER...");
    folderButton.setVisible (true);
    closeButton.setVisible (true);

    // The browser takes the place of these controls. closeKitBrowser does not show them again
    // itself; it ends with refreshFromModel.
    for (auto* area : std::initializer_list<juce::Component*> { &voicePads.skyline, &voicePads.life, &voicePads.synthFader, &voicePads.pianoFader,
                                                                 &kitLoopTile, &chopTile, &kitFader, &crushPad, &spacePad, &delayPad })
        area->setVisible (false);

    resized();
    repaint();
}

void SoundTabView::kitLoopPicked (const juce::File& file)
{
    // Loads into the slot selected at the moment of the pick.
    processor.loadKitLoop (kitPlayerSlot(), file);

    // The list is inside its own tap handler now: it goes one message later.
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<SoundTabView> (this)]
                                     {
                                         // The tab may be deleted before the message arrives, so
                                         // it is checked again here.
                                         if (auto* tab = safe.getComponent())
                                             tab->closeKitBrowser();
                                     });
}

void SoundTabView::closeKitBrowser()
{
    // Makes a repeated close harmless, for instance when the close button is pressed before the
    // message queued by a pick arrives.
    if (browser == nullptr)
        return;

    // The browser goes first, so the refresh at the end already sees the tab as closed.
    browser.reset();
    folderButton.setVisible (false);
    closeButton.setVisible (false);
    refreshFromModel();
}

void SoundTabView::onFolderButton()
{
    // The folder choice belongs to the open list; without one the button does nothing.
    if (browser != nullptr)
        browser->chooseRootFolder();
}

void SoundTabView::onCloseBrowserButton()
{
    closeKitBrowser();
}
}
