#pragma once

#include "editor/PlaceholderView.h"

class KorvaneAudioProcessor;

namespace Korvane
{
/** Stand-in for the SONG tab, where songs are chained from presets. */
class SongTabView : public core::ui::PlaceholderView
{
public:
    explicit SongTabView (KorvaneAudioProcessor& processor);
    ~SongTabView() override;

    void paint (juce::Graphics&) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongTabView)
};
}
