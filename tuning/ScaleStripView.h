#pragma once

#include "tuning/ScaleSequencerStrip.h"

class KorvaneAudioProcessor;

namespace Korvane
{
/** Stand-in for the view that holds the scale-sequencer strip and binds it to the processor. */
class ScaleStripView : public core::ui::PlaceholderView
{
public:
    explicit ScaleStripView (KorvaneAudioProcessor& processor);
    ~ScaleStripView() override;

    core::ScaleSequencerStrip& getStrip() noexcept { return strip; }
    /** The view's master copy of the strip's callbacks: the owner changes it, then hands the whole
        record to the strip. */
    core::ScaleSequencerStrip::Callbacks callbacks;

    /** Follows the host scale and ticks the strip. */
    void refresh();

    void resized() override;

private:
    core::ScaleSequencerStrip strip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScaleStripView)
};
}
