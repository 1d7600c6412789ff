/*
 * Edits a MidiOutputConfig through rows of buttons and labels. The constructor fills the controls
 * from config; after that each edit takes the same path: write config, refresh what depends on it,
 * then call changed, so config is already up to date when onChange runs. An empty ccSourceNames
 * drops the CC slots and selects the shorter row spacing, while routeAll swaps the per-track
 * channel controls for a shared one. paint draws headings and track names to match the positions
 * that resized gives the controls, so the two must be changed together.
 */
#include "panels/MidiTab.h"

#include "editor/HudTheme.h"

namespace core
{
namespace
{
const auto titleColour = HudTheme::withAlpha (HudTheme::text, 0.75f);
const auto captionColour = HudTheme::withAlpha (HudTheme::text, 0.5f);

void styleLabel (juce::Label& label, const juce::String& text, float height, bool bold, juce::Colour colour,
                 juce::Justification justification = juce::Justification::centredLeft)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (HudTheme::hudFont (height, bold));
    label.setColour (juce::Label::textColourId, colour);
    label.setJustificationType (justification);
}

juce::String octaveText (int offset)
{
    // juce::String supplies the minus sign itself, so only zero and up need a prefix: 0 gives "+0"
    // and -2 gives "-2".
    return (offset >= 0 ? "+" : "") + juce::String (offset);
}
}

const std::vector<std::pair<int, juce::String>>& ccNamedList()
{
    // Built once on first use and kept, so the returned reference stays valid. showCcNumberMenu
    // lists the entries in this order, which is not numeric throughout.
    static const std::vector<std::pair<int, juce::String>> list {
        { 1, "Mod Wheel" }, { 2, "Breath" },      { 4, "Foot" },       { 5, "Porta Time" },
        { 7, "Volume" },    { 10, "Pan" },        { 11, "Expression" }, { 71, "Resonance" },
        { 74, "Cutoff" },   { 91, "Reverb" },     { 93, "Chorus" },     { 64, "Sustain" },
    };
    return list;
}

juce::String ccButtonText (int number)
{
    // 74 gives "CC 74 Cutoff"; a number absent from the list, such as 20, gives just "CC 20".
    for (const auto& [named, name] : ccNamedList())
        if (named == number)
            return "CC " + juce::String (number) + " " + name;

    return "CC " + juce::String (number);
}

MidiTab::MidiTab (MidiOutputConfig& configToEdit, const std::vector<juce::String>& names, int count,
                  const std::vector<juce::String>& sourceNames)
    : config (configToEdit), trackNames (names), ccSourceNames (sourceNames), trackCount (juce::jlimit (1, maxTracks, count))
{
    buildSharedControls();

    for (int track = 0; track < trackCount; ++track)
        buildTrackRow (track);

    // Runs last because addAndMakeVisible has just shown the controls, including those that
    // routeAll hides.
    updateEnablement();
}

MidiTab::~MidiTab() = default;

void MidiTab::buildSharedControls()
{
    routeAll.setToggleState (config.routeAll, juce::dontSendNotification);
    routeAll.onClick = [this]
    {
        config.routeAll = routeAll.getToggleState();
        updateEnablement();
        changed();
    };
    styleLabel (sharedTitle, "Ch:", 11.0f, true, titleColour);
    styleLabel (sharedChannel, juce::String (config.sharedChannel), 13.0f, true, HudTheme::text, juce::Justification::centred);
    sharedDown.onClick = [this] { stepSharedChannel (-1); };
    sharedUp.onClick = [this] { stepSharedChannel (1); };

    for (auto* control : std::initializer_list<juce::Component*> { &routeAll, &sharedTitle, &sharedDown, &sharedChannel, &sharedUp })
        addAndMakeVisible (*control);
}

void MidiTab::buildTrackRow (int track)
{
    auto& row = rows[(size_t) track];
    const auto& route = config.tracks[track];

    row.enable.setToggleState (route.enabled, juce::dontSendNotification);
    // The handlers keep the track index and look the row up again when clicked, since the local
    // references end with this method.
    row.enable.onClick = [this, track]
    {
        config.tracks[track].enabled = rows[(size_t) track].enable.getToggleState();
        changed();
    };
    styleLabel (row.channelTitle, "Ch:", 10.0f, false, captionColour);
    styleLabel (row.channel, juce::String (route.channel), 12.0f, true, HudTheme::text, juce::Justification::centred);
    row.channelDown.onClick = [this, track] { stepTrackChannel (track, -1); };
    row.channelUp.onClick = [this, track] { stepTrackChannel (track, 1); };
    styleLabel (row.octaveTitle, "Oct:", 10.0f, false, captionColour);
    styleLabel (row.octave, octaveText (route.octaveOffset), 12.0f, true, HudTheme::text, juce::Justification::centred);
    row.octaveDown.onClick = [this, track] { stepTrackOctave (track, -1); };
    row.octaveUp.onClick = [this, track] { stepTrackOctave (track, 1); };

    for (auto* control : std::initializer_list<juce::Component*> { &row.enable, &row.channelTitle, &row.channelDown, &row.channel,
                                                                   &row.channelUp, &row.octaveTitle, &row.octaveDown, &row.octave,
                                                                   &row.octaveUp })
        addAndMakeVisible (*control);

    // Without source names the slots are never filled or added as children, as buildCcSlot needs a
    // name to show.
    if (! ccSourceNames.empty())
        for (int slot = 0; slot < MidiTrackRoute::numCcSlots; ++slot)
            buildCcSlot (track, slot);
}

void MidiTab::buildCcSlot (int track, int slot)
{
    auto& cc = rows[(size_t) track].cc[(size_t) slot];
    const auto& stored = config.tracks[track].cc[slot];

    styleLabel (cc.label, "CC out " + juce::String (slot + 1), 10.0f, false, captionColour);
    cc.enable.setToggleState (stored.enabled, juce::dontSendNotification);
    cc.enable.onClick = [this, track, slot]
    {
        config.tracks[track].cc[slot].enabled = rows[(size_t) track].cc[(size_t) slot].enable.getToggleState();
        changed();
    };
    // A stored number outside 0..127 shows as stored until a menu choice replaces it.
    cc.number.setButtonText (ccButtonText (stored.number));
    cc.number.onClick = [this, track, slot] { showCcNumberMenu (track, slot); };
    // Only the caption is clamped; an out-of-range stored source stays in config until the button
    // is clicked.
    cc.source.setButtonText (ccSourceNames[(size_t) clampedSource (track, slot)]);
    cc.source.onClick = [this, track, slot] { cycleCcSource (track, slot); };

    for (auto* control : std::initializer_list<juce::Component*> { &cc.label, &cc.enable, &cc.number, &cc.source })
        addAndMakeVisible (*control);
}

void MidiTab::setTrackColours (std::vector<juce::Colour> colours)
{
    trackColours = std::move (colours);
    repaint();
}

void MidiTab::updateEnablement()
{
    // Controls are hidden rather than greyed out. The octave controls are in neither list below
    // because the offset stays per track in both modes.
    const auto shared = config.routeAll;

    for (auto* control : std::initializer_list<juce::Component*> { &sharedTitle, &sharedChannel, &sharedDown, &sharedUp })
        control->setVisible (shared);

    for (int track = 0; track < trackCount; ++track)
    {
        auto& row = rows[(size_t) track];

        for (auto* control : std::initializer_list<juce::Component*> { &row.enable, &row.channelTitle, &row.channel,
                                                                       &row.channelDown, &row.channelUp })
            control->setVisible (! shared);

        for (auto& cc : row.cc)
            for (auto* control : std::initializer_list<juce::Component*> { &cc.label, &cc.enable, &cc.number, &cc.source })
                control->setVisible (! ccSourceNames.empty());
    }

    // The Enable and Channel headings are painted, not child components, so they need a repaint to
    // appear or vanish with routeAll.
    repaint();
}

void MidiTab::stepSharedChannel (int delta)
{
    // Stepping below 1 or past numChannels leaves the value at the limit; changed still runs then.
    config.sharedChannel = juce::jlimit (1, MidiOutputConfig::numChannels, config.sharedChannel + delta);
    sharedChannel.setText (juce::String (config.sharedChannel), juce::dontSendNotification);
    changed();
}

void MidiTab::stepTrackChannel (int track, int delta)
{
    auto& channel = config.tracks[track].channel;
    channel = juce::jlimit (1, MidiOutputConfig::numChannels, channel + delta);
    rows[(size_t) track].channel.setText (juce::String (channel), juce::dontSendNotification);
    changed();
}

void MidiTab::stepTrackOctave (int track, int delta)
{
    auto& offset = config.tracks[track].octaveOffset;
    // A stored offset outside the limits is shown as it is until a step brings it back into range.
    offset = juce::jlimit (-MidiOutputConfig::maxOctaveOffset, MidiOutputConfig::maxOctaveOffset, offset + delta);
    rows[(size_t) track].octave.setText (octaveText (offset), juce::dontSendNotification);
    changed();
}

void MidiTab::setCcNumber (int track, int slot, int number)
{
    const auto clamped = juce::jlimit (0, 127, number);
    config.tracks[track].cc[slot].number = clamped;
    rows[(size_t) track].cc[(size_t) slot].number.setButtonText (ccButtonText (clamped));
    changed();
}

void MidiTab::showCcNumberMenu (int track, int slot)
{
    const auto current = config.tracks[track].cc[slot].number;
    // The menu is asynchronous and can still be open when the tab is deleted; the SafePointer then
    // turns null and the choice is dropped.
    const SafePointer<MidiTab> self (this);
    // Makes one callback per number, holding track, slot and number by value because it runs after
    // this method has returned.
    const auto choose = [self, track, slot] (int number)
    {
        return [self, track, slot, number]
        {
            if (self != nullptr)
                self->setCcNumber (track, slot, number);
        };
    };

    juce::PopupMenu menu;

    // The current number is ticked here and again under All: 74 has a tick in both this list and
    // the 64-79 range. A stored number outside 0..127 has no tick.
    for (const auto& [number, name] : ccNamedList())
        menu.addItem ("CC " + juce::String (number) + "  " + name, true, number == current, choose (number));

    menu.addSeparator();
    juce::PopupMenu all;

    for (int start = 0; start < 128; start += 16)
    {
        juce::PopupMenu range;

        for (int number = start; number < start + 16; ++number)
            range.addItem ("CC " + juce::String (number), true, number == current, choose (number));

        all.addSubMenu (juce::String (start) + "-" + juce::String (start + 15), range);
    }

    menu.addSubMenu ("All (0-127)", all);
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&rows[(size_t) track].cc[(size_t) slot].number));
}

void MidiTab::cycleCcSource (int track, int slot)
{
    if (ccSourceNames.empty())
        return;

    // Starts from the clamped index, the one the caption shows: with three sources a stored 9
    // counts as 2, and (2 + 1) % 3 goes to 0.
    const auto next = (clampedSource (track, slot) + 1) % (int) ccSourceNames.size();
    config.tracks[track].cc[slot].source = next;
    rows[(size_t) track].cc[(size_t) slot].source.setButtonText (ccSourceNames[(size_t) next]);
    changed();
}

int MidiTab::clampedSource (int track, int slot) const noexcept
{
    // Needs at least one source name, as the upper limit would be -1 otherwise; both callers are
    // reached only with a list that is not empty.
    return juce::jlimit (0, (int) ccSourceNames.size() - 1, config.tracks[track].cc[slot].source);
}

void MidiTab::changed()
{
    if (onChange)
        onChange();
}

juce::String MidiTab::trackName (int track) const
{
    // Covers a names list shorter than trackCount: with two names, the row at index 2 becomes
    // "Track 3".
    return (size_t) track < trackNames.size() ? trackNames[(size_t) track] : "Track " + juce::String (track + 1);
}

int MidiTab::rowY (int track) const noexcept
{
    // resized and paint both take row positions from here, which keeps each painted name level
    // with its controls.
    return firstRowY + track * (ccSourceNames.empty() ? rowStep : rowStepWithCc);
}

void MidiTab::resized()
{
    routeAll.setBounds (20, 47, 100, 28);
    sharedTitle.setBounds (140, 47, 30, 28);
    sharedDown.setBounds (172, 47, 28, 28);
    sharedChannel.setBounds (202, 47, 36, 28);
    sharedUp.setBounds (240, 47, 28, 28);

    for (int track = 0; track < trackCount; ++track)
    {
        auto& row = rows[(size_t) track];
        const auto y = rowY (track);

        row.enable.setBounds (120, y, 40, 30);
        row.channelTitle.setBounds (175, y, 25, 30);
        row.channelDown.setBounds (200, y, 28, 30);
        row.channel.setBounds (230, y, 30, 30);
        row.channelUp.setBounds (262, y, 28, 30);
        row.octaveTitle.setBounds (300, y, 30, 30);
        row.octaveDown.setBounds (330, y, 28, 30);
        row.octave.setBounds (360, y, 36, 30);
        row.octaveUp.setBounds (398, y, 28, 30);

        for (int slot = 0; slot < MidiTrackRoute::numCcSlots; ++slot)
        {
            auto& cc = row.cc[(size_t) slot];
            // Slots sit below the row's 30 high main line: slot 0 at y + 32, slot 1 at y + 62,
            // with a gap of 2 between slots. Their columns follow the line above, so number ends
            // at 290 like channelUp and source at 426 like octaveUp.
            const auto slotY = y + 32 + 30 * slot;
            cc.label.setBounds (36, slotY, 80, 28);
            cc.enable.setBounds (120, slotY, 40, 28);
            cc.number.setBounds (175, slotY, 115, 28);
            cc.source.setBounds (300, slotY, 126, 28);
        }
    }
}

void MidiTab::paint (juce::Graphics& g)
{
    const auto w = juce::jmax (0, getWidth() - 40);
    const auto step = ccSourceNames.empty() ? rowStep : rowStepWithCc;

    g.fillAll (HudTheme::ink);
    g.setColour (HudTheme::text);
    g.setFont (HudTheme::hudFont (14.0f, true));
    g.drawText ("MIDI OUTPUT", 20, 15, w, 24, juce::Justification::centredLeft, true);
    g.setColour (HudTheme::textFaint);
    g.fillRect (20, 85, w, 1);

    g.setColour (titleColour);
    g.setFont (HudTheme::hudFont (11.0f, true));
    g.drawText ("Track", 20, 97, 80, 20, juce::Justification::centredLeft, true);

    if (! config.routeAll)
    {
        g.drawText ("Enable", 110, 97, 60, 20, juce::Justification::centred, true);
        g.drawText ("Channel", 180, 97, 100, 20, juce::Justification::centred, true);
    }

    g.drawText ("Octave", 300, 97, 100, 20, juce::Justification::centred, true);
    g.setFont (HudTheme::hudFont (12.0f, true));

    for (int track = 0; track < trackCount; ++track)
    {
        const auto y = rowY (track);
        // Set for each row, because the separator below leaves the colour at textGhost. Tracks
        // beyond the end of trackColours fall back to the text colour.
        g.setColour ((size_t) track < trackColours.size() ? trackColours[(size_t) track] : HudTheme::text);
        g.drawText (trackName (track), 20, y, 80, 30, juce::Justification::centredLeft, true);

        // The separator lies 4 above the next row and is left out after the last.
        if (track < trackCount - 1)
        {
            g.setColour (HudTheme::textGhost);
            g.fillRect (20, y + step - 4, w, 1);
        }
    }
}
}
