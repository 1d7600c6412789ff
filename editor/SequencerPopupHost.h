#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace core::ui
{
/** What a view finds by walking up its parents when it hands over a popup for the owner to show
    beside an anchor and to keep until it closes; the editor window is one. */
class SequencerPopupHost
{
public:
    virtual ~SequencerPopupHost() = default;

    /** Takes the popup and shows it next to the anchor; null is ignored. */
    virtual void showSequencerPopup (std::unique_ptr<juce::Component> popup, juce::Component& anchor) = 0;
};
}
