/*
 * Carries control events from the tab into the model and the processor. Slot choices change the
 * tab's own selection and then refresh the tiles, while mutes and effect dots are stored in the
 * model first and then pushed to the engines. The two test functions set the same state from
 * environment variables.
 */
#include "sound/SoundTabView.h"

#include "platform/EnvironmentSwitch.h"
#include "processor/KorvaneAudioProcessor.h"
#include "sound/SharedPadFields.h"

namespace Korvane
{
void SoundTabView::onLinkChanged (int segment)
{
    // Segment 0 means linked; the limit makes a negative segment count as 0 too.
    applyLink (juce::jlimit (0, 1, segment) == 0);
}

void SoundTabView::onKitLinkChanged (int segment)
{
    applyKitLink (segment == 0);
}

void SoundTabView::onSynthSlotSelected (int slot)
{
    // The mode and slot are set before the refresh, which then shows the new selection.
    kitMode = false;
    synthSlot = slot;
    refreshFromModel();
}

bool SoundTabView::isSynthSlotDimmed (int slot) const
{
    return ! slotPlays (false, slot);
}

void SoundTabView::onKitSlotSelected (int slot)
{
    kitMode = true;
    kitSlot = slot;
    refreshFromModel();
}

bool SoundTabView::isKitSlotDimmed (int slot) const
{
    const auto* loop = processor.getKitPlayer().getLoop (juce::jlimit (0, KorvaneAudioProcessor::numKitSlots - 1, slot));
    // A kit slot needs both a playing slot and a loaded loop to appear bright; a null loop counts
    // as not loaded.
    return ! (slotPlays (true, slot) && loop != nullptr && loop->loaded);
}

void SoundTabView::onMuteClicked()
{
    model.setMutes (synthMute.getToggleState(), kitMute.getToggleState());
    model.setChordMuted (chordMute.getToggleState());
    processor.pushSynthParameters();
    processor.pushKitParameters();
}

void SoundTabView::onSpaceDot (int dot, float x, float y)
{
    // Starts from the current settings, so the other dots keep their values.
    model.setSpace (withDotValues (model.getSpace(), spacePadFields, dot, x, y));
    processor.pushSynthParameters();
}

void SoundTabView::onDelayDot (int dot, float x, float y)
{
    model.setDelay (withDotValues (model.getDelay(), delayPadFields, dot, x, y));
    processor.pushSynthParameters();
}

void SoundTabView::applyMuteSwitch()
{
    const auto value = core::environmentValue ("HX_PLAXELS_UITEST_MUTE").toLowerCase();

    if (value.isEmpty())
        return;

    // The value describes all three mutes at once: "kit" mutes the kit and unmutes synth and
    // chord, and an unknown word unmutes all three.
    const auto all = value == "all", both = value == "both";
    model.setMutes (all || both || value == "synth", all || both || value == "kit");
    model.setChordMuted (all || value == "chord");
    // The engines hear of the mutes only through a push, as after a click on a mute button.
    processor.pushSynthParameters();
    processor.pushKitParameters();
}

void SoundTabView::applyUiTestOverrides (int colour)
{
    struct Switches
    {
        juce::String link, kitLink, source, slot;
    };

    // Read once for the run, but applied again on each call with the given colour.
    static const Switches switches {
        core::environmentValue ("HX_PLAXELS_UITEST_LINK").toLowerCase(),
        core::environmentValue ("HX_PLAXELS_UITEST_KITLINK").toLowerCase(),
        core::environmentValue ("HX_PLAXELS_UITEST_SOURCE").toLowerCase(),
        core::environmentValue ("HX_PLAXELS_UITEST_SLOT").toLowerCase(),
    };

    if (switches.link.isNotEmpty())
        applyLink (switches.link != "each");

    if (switches.kitLink.isNotEmpty())
        applyKitLink (switches.kitLink != "per");

    if (switches.source == "kit")
        kitMode = true;

    // Depends on the kit link and the source, so it is worked out after both switches above.
    const auto colourKit = kitMode && ! model.isKitLinked();

    if (colourKit)
        kitSlot = juce::jlimit (0, numColourLanes - 1, colour);

    if (switches.slot == "chord")
    {
        kitMode = false;
        synthSlot = chordSlot;
    }
    else if (switches.slot.isNotEmpty())
    {
        // A number outside the colour lanes is moved to the nearest valid one, and it overrides
        // the colour chosen above for the kit.
        const auto number = juce::jlimit (0, numColourLanes - 1, core::parseLeadingInteger (switches.slot));

        if (colourKit)
            kitSlot = number;

        synthSlot = number;
    }
    else if (synthSlot == chordSlot)
    {
        // The chord slot stays selected.
        return;
    }
    else
    {
        synthSlot = juce::jlimit (0, numColourLanes - 1, colour);
    }

    refreshFromModel();
}
}
