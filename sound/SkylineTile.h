#pragma once

#include "editor/PlaceholderView.h"

namespace Korvane
{
/** Stand-in for the tile that shapes the selected voice's timbre: partials, FILTER dot, PULL,
    shapes and dice. It keeps what the SOUND tab sets on it and logs the tab's calls. */
class SkylineTile : public core::ui::PlaceholderView
{
public:
    /** The look-and-feel goes to the tile's shape buttons. */
    explicit SkylineTile (juce::LookAndFeel& lookAndFeel);
    ~SkylineTile() override;

    /** Lights the shape button that matches the voice. */
    void syncShapeButtons();

    /** The slot's colour. */
    juce::Colour accent { 0xFFE8E4DA };
    /** The slot plays the sampled piano. */
    bool pianoMode = false;
    /** The dice switch of the UI tests has rolled. */
    bool diceOverrideApplied = false;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SkylineTile)
};
}
