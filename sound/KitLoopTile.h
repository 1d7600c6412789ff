#pragma once

#include "editor/PlaceholderView.h"

class KorvaneAudioProcessor;

namespace Korvane
{
class PatternModel;

/** Stand-in for the tile that shows the selected kit slot's loop and its slices. */
class KitLoopTile : public core::ui::PlaceholderView
{
public:
    KitLoopTile (KorvaneAudioProcessor& processor, PatternModel& model, juce::LookAndFeel& lookAndFeel);
    ~KitLoopTile() override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (KitLoopTile)
};
}
