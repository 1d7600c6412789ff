#pragma once

#include "canvas/PlayModeGlyphs.h"
#include "editor/SegmentedControl.h"
#include "processor/document/PlayMode.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace Korvane
{
class PatternModel;

/** The top bar's play-mode control: a scope (one mode for all colours, or one per colour) and the
    mode (Forward, Reverse, Pendulum, Probability) of all lanes or of the selected colour's lane.

    Three size classes: 0 a scope control beside a mode control, 1 a small scope chip beside the
    mode control, 2 the scope chip beside a chip that steps through the modes. Every mode is shown
    as a glyph along which a dot travels at the playhead's phase; in per-colour scope each colour
    using a mode shows a marker of its own.

    Edits go through the document's play-mode setters (which publish change bit 32), then the
    probability hook when whether some lane plays Probability flipped, then the play-mode hook.
    Message thread only. */
class PlayModeButtons : public juce::Component
{
public:
    static constexpr int numColours = numColourLanes;
    /** The smallest phase change that is shown. */
    static constexpr float phaseStep = 1.0f / 64.0f;

    /** A pill that taps, hovers and paints its content over a faint fill. */
    class Chip : public juce::Component,
                 public juce::TooltipClient
    {
    public:
        std::function<void()> onTap;

        void mouseEnter (const juce::MouseEvent&) override;
        void mouseExit (const juce::MouseEvent&) override;
        void mouseDown (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

        bool isHovered() const noexcept { return hovered; }

    protected:
        /** Paints what the chip shows over its pill. */
        virtual void paintContent (juce::Graphics&, juce::Rectangle<float> pill) = 0;
        /** A box of the size centred in the pill. */
        static juce::Rectangle<float> centredBox (juce::Rectangle<float> pill, float width, float height) noexcept;

    private:
        bool hovered = false;
    };

    /** The scope chip of size classes 1 and 2. */
    class ScopeChip : public Chip
    {
    public:
        std::function<void (juce::Graphics&, juce::Rectangle<float>)> paintGlyph;

        juce::String getTooltip() override;

    private:
        void paintContent (juce::Graphics&, juce::Rectangle<float> pill) override;
    };

    /** The chip of size class 2 that shows the current mode and steps to the next one. */
    class CycleChip : public Chip
    {
    public:
        std::function<PlayMode()> getMode;
        std::function<float()> getPhase;
        std::function<juce::Colour()> getColour;

        juce::String getTooltip() override;

    private:
        void paintContent (juce::Graphics&, juce::Rectangle<float> pill) override;
    };

    explicit PlayModeButtons (PatternModel& model);
    ~PlayModeButtons() override;

    /** The colour whose mode per-colour edits address (clamped to 0..3; 0 while empty). */
    std::function<int()> selectedColour;
    /** An edit flipped whether some lane plays Probability; called with the new answer. */
    std::function<void (bool usesProbability)> onProbabilityModeChanged;
    /** After every edit: the colour whose own mode was set, or -1 for the global mode or the
        scope. */
    std::function<void (int colour)> onPlayModeChanged;

    //==============================================================================
    /** Switches the scope; nothing happens when it is already in force. The modes keep their
        values either way. */
    void setPerColour (bool perColour);
    /** Sets the mode of the scope in force (the selected colour's in per-colour scope), also when
        it already has that mode. */
    void setPlayMode (PlayMode mode);
    /** The next mode after the current one; Probability is followed by Forward. */
    void cycleToNextMode();
    /** Re-reads the selections and the accent from the document. */
    void refresh();

    PlayMode currentPlayMode() const noexcept;
    int selectedColourIndex() const;

    /** The playhead phases of the last timer tick (clamped to 0..1); the shown mode repaints only
        for a move of phaseStep or more of the phase that the scope in force shows. */
    void setGlobalPhase (float phase);
    void setColourPhases (const float (&phases)[numColours]);

    /** 72 for class 2 and above, 4 × unit + 30 for class 1, 5 × unit + 26 for class 0 and below. */
    static int preferredWidth (int sizeClass, int unit) noexcept;
    /** Shows the children of the class (clamped to 0..2) and lays them out; nothing happens when
        it is the class in force. */
    void setSizeClass (int newSizeClass);
    int getSizeClass() const noexcept { return sizeClass; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    bool isPerColour() const noexcept;
    PlayMode colourMode (int colour) const noexcept;
    juce::Colour laneColour (int colour) const;
    LaneColours laneColours() const;
    void paintModeSegmentGlyph (juce::Graphics&, juce::Rectangle<float>, const core::ui::SegmentedControl::GlyphContext&,
                                PlayMode segmentMode);
    /** After an edit: the probability hook when its answer moved from before, then the mode hook. */
    void afterEdit (bool probabilityBefore, int colour);
    void repaintModeDisplay();

    PatternModel& model;
    core::ui::SegmentedControl scopeControl, modeControl;
    ScopeChip scopeChip;
    CycleChip cycleChip;
    bool narrowest = false;
    int sizeClass = 0;
    float globalPhase = 0.0f;
    float colourPhases[numColours] {};

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayModeButtons)
};
}
