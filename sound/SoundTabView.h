#pragma once

#include "editor/PlaceholderView.h"

class KorvaneAudioProcessor;

namespace Korvane
{
/** Stand-in for the SOUND tab, where each colour's voice and kit and the chord voice are shaped. */
class SoundTabView : public core::ui::PlaceholderView
{
public:
    /** Stand-in for a chord tile of the tab. */
    class ChordTile : public core::ui::PlaceholderView
    {
    public:
        explicit ChordTile (const juce::String& title);
        ~ChordTile() override;

        /** Opens the floating panel of a chip group. */
        void openPopOut (int group);

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordTile)
    };

    explicit SoundTabView (KorvaneAudioProcessor& processor);
    ~SoundTabView() override;

    /** Re-reads links, mutes, slot selections and every tile from the document. */
    void refreshFromModel();
    /** Selects the slot of the colour (clamped to 0..3) and applies the tab's test switches. */
    void applyUiTestOverrides (int colour);

    /** The "SHAPE + STRUM" tile. */
    ChordTile& getShapeTile() noexcept { return shapeTile; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    ChordTile shapeTile { "SHAPE + STRUM" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundTabView)
};
}
