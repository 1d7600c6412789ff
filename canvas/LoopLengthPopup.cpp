/*
 * Wraps the radial dial in a fixed-size panel: the mode picks the dial's title, whether it offers
 * GLOBAL and the panel's height, and the dial's reports pass through to the popup's own hooks.
 */
#include "canvas/LoopLengthPopup.h"

namespace Korvane
{
juce::String formatLoopLength (int steps, int bars)
{
    return core::ui::RadialLoopLengthSelector::lengthText (steps, bars, 16);
}

core::ui::RadialLoopLengthSelector::Options optionsForMode (LoopLengthPopup::Mode mode)
{
    core::ui::RadialLoopLengthSelector::Options options;
    options.allowGlobal = mode != LoopLengthPopup::Mode::Global;
    options.title = mode == LoopLengthPopup::Mode::Global      ? "Global Loop Length"
                  : mode == LoopLengthPopup::Mode::LaneCurve ? "Pitch Sequencer Length"
                                                             : "Loop Length";
    options.formatter = formatLoopLength;
    return options;
}

namespace
{
core::ui::RadialLoopLengthSelector::Options popupOptions (LoopLengthPopup::Mode mode, bool usingGlobal)
{
    auto options = optionsForMode (mode);
    // Dropped for the global loop, which has no other length to follow.
    options.usingGlobal = usingGlobal && mode != LoopLengthPopup::Mode::Global;
    return options;
}
}

LoopLengthPopup::LoopLengthPopup (Mode m, int steps, int bars, bool usingGlobal)
    : mode (m), selector (steps, bars, popupOptions (m, usingGlobal))
{
    // The hook is looked up at each report, not copied here, because the owner binds it after
    // construction; until then reports are dropped.
    selector.onChange = [this] (int s, int b)
    {
        if (onChange)
            onChange (s, b);
    };
    selector.onUseGlobal = [this]
    {
        if (onUseGlobal)
            onUseGlobal();
    };

    addAndMakeVisible (selector);
    // Comes after the selector is added and its options are set: they decide the height, and the
    // size change calls resized(), which lays the selector out.
    setSize (width, selector.getOptions().allowGlobal ? laneHeight : globalHeight);
}

LoopLengthPopup::~LoopLengthPopup() = default;

void LoopLengthPopup::resized()
{
    selector.setBounds (getLocalBounds());
}
}
