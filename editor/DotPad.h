#pragma once

#include "editor/DotPadTouches.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace core::ui
{
/** The colour of dot slot i (clamped to 0..3): amber, sky, violet, mint. */
juce::Colour dotPadDotColour (int index) noexcept;

/** A two-dimensional controller: a framed field with up to four coloured dots, each a pair of
    values in 0..1 (x to the right, y upward). Every pointer that presses on the pad grabs the
    nearest free dot and drags it, so several pointers move several dots at once; dots set from
    code glide to their new place. Dots carry two-line captions that find a free spot, optional
    dashed guides and a value readout; a corner "REC" chip shows a gesture loop's state.

    The pad knows nothing of what its values mean. Its owner adds the dots once, sets the
    optional fields and hooks, drives positions with setDotPosition and listens to the hooks.
    Message thread only. */
class DotPad : public juce::Component,
               private juce::Timer
{
public:
    static constexpr int maxDots = 4;

    /** One dot. The owner may set colour, labelBelow, the steps and the area functions directly;
        positions go through addDot, setDotPosition or a pointer. */
    struct Dot
    {
        /** First caption line: the x axis. */
        juce::String name;
        /** Second caption line: the y axis. */
        juce::String label;
        /** Target position, 0..1. */
        float x = 0.5f, y = 0.5f;
        /** Shown as a centre marker when it differs from the slot colour. */
        juce::Colour colour;
        /** The caption tries below the dot before above it. */
        bool labelBelow = true;
        /** Number of steps of each axis; below 2 means continuous. */
        int stepsX = 0, stepsY = 0;
        /** The area the dot moves in, from the pad area; the pad area less the dot margin when empty. */
        std::function<juce::Rectangle<float> (juce::Rectangle<float>)> areaFn;
        /** The dot can be grabbed only inside this area, from the pad area; anywhere when empty. */
        std::function<juce::Rectangle<float> (juce::Rectangle<float>)> hitAreaFn;
    };

    /** Where one dot's caption goes, as the caption layout placed it. */
    struct Caption
    {
        int dot = 0;
        juce::Rectangle<float> box;
        float lineHeight = 0.0f;
        /** The wider of the name and the label in the caption's font. */
        float textWidth = 0.0f;
        bool held = false;
    };

    DotPad();
    ~DotPad() override;

    /** Paints the face under the dots: the graphics, the pad area and the held dot (or -1). */
    std::function<void (juce::Graphics&, juce::Rectangle<float>, int)> facePainter;
    /** A dot's value text for the readout row; no readout row without it. */
    std::function<juce::String (int)> readoutText;
    /** A pointer moved a dot to (x, y). */
    std::function<void (int, float, float)> onDotMoved;
    /** A pointer took a dot (true) or let it go (false). */
    std::function<void (int, bool)> onDotGrabbed;
    /** Paints over the face and under the dots, inside the pad area. */
    std::function<void (juce::Graphics&, juce::Rectangle<float>)> overlayPainter;
    /** The corner chip was clicked; the chip exists only while this is set. */
    std::function<void()> onChipClicked;

    std::array<Dot, maxDots> dots;
    /** Title row text; the owner repaints after changing it, dimmed or frameless. */
    juce::String title;
    /** Draws everything fainter. */
    bool dimmed = false;
    /** No frame, grid or tile header, for a pad inside a tile. */
    bool frameless = false;

    /** The glide's clock in milliseconds; tests replace it to step the glide exactly. */
    std::function<double()> clock { juce::Time::getMillisecondCounterHiRes };

    /** Fills the next slot with the values clamped to 0..1 (not quantised) and the slot colour,
        and returns its index; -1 when four dots exist. Does not repaint. */
    int addDot (const juce::String& name, const juce::String& label, float x, float y);

    /** Moves a dot from code: clamped, quantised to its steps, gliding when the pad shows, the dot
        is not held and it moves more than 0.06 on an axis, else at once. Calls no hook; an index
        outside the dots and the current target are ignored. */
    void setDotPosition (int index, float x, float y);

    int getDotCount() const noexcept { return dotCount; }

    /** Where the dot is drawn, on its way to the target while it glides; (0, 0) outside the dots. */
    juce::Point<float> getShownPosition (int index) const;

    /** Style setters repaint only when the value changes. */
    void setTileStyle (bool shouldUseTileStyle);
    bool isTileStyle() const noexcept { return tileStyle; }
    /** 0 circular dots, 1 boxed dots. */
    void setDotShape (int shape);
    int getDotShape() const noexcept { return dotShape; }
    /** Guides for every dot, not only for the held ones. */
    void setShowAllGuides (bool shouldShowAllGuides);
    bool getShowAllGuides() const noexcept { return showAllGuides; }
    /** The gesture loop's state shown by the chip and the frame: 0 none, 1 armed, 2 recording,
        3 playing. */
    void setLoopState (int state);
    int getLoopState() const noexcept { return loopState; }

    /** v when steps < 2; otherwise the centre of the step that v falls in, the outer steps taking
        everything beyond 0..1. */
    static float quantiseToSteps (float v, int steps) noexcept;

    /** The field the dots live in, below the title row and above the readout row. */
    juce::Rectangle<float> padArea() const;
    /** Empty without onChipClicked or below 56 px of height. */
    juce::Rectangle<float> cornerChipBounds() const;
    float dotRadius() const;
    /** The rectangle a dot's values map onto. */
    juce::Rectangle<float> dotArea (int index) const;
    /** The dot's centre at its shown position. */
    juce::Point<float> dotCentre (int index) const;
    bool isDotHeld (int index) const;
    /** The dot held by the pointer with the lowest source index, or -1. */
    int heldDot() const;
    /** The free dot nearest to the point among those whose grab area contains it, or -1. */
    int dotAt (juce::Point<float> position) const;
    /** Puts the dot under the point at once (quantised) and reports onDotMoved when its value
        changed. Ignored for an index outside the dots. */
    void moveDotTo (int index, juce::Point<float> position);
    /** Caption places in dot order; none when the pad area is below 150 × 60. */
    std::vector<Caption> layOutCaptions() const;

    /** Pointer handling by source index; the mouse handlers pass their event's source here. */
    void pointerDown (int source, juce::Point<float> position);
    void pointerDrag (int source, juce::Point<float> position);
    void pointerUp (int source);

    /** One glide step; the glide timer calls it every 16 ms while a dot glides. */
    void timerCallback() override;

    using juce::Timer::isTimerRunning;

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;

private:
    bool isTileLook() const noexcept { return tileStyle && ! frameless; }
    bool hasRows() const noexcept { return getHeight() >= 56; }
    float dotMargin() const { return dotRadius() + 3.0f; }
    void snapShownToTargets();

    void paintChip (juce::Graphics&, float intensity);
    void paintTileHeader (juce::Graphics&, float intensity);
    void paintReadouts (juce::Graphics&, float x, float rightLimit, float y, float height, float alpha);
    void paintDots (juce::Graphics&);
    void paintGuides (juce::Graphics&, int index, float alpha);
    void paintDot (juce::Graphics&, int index, float f);
    void paintCaptions (juce::Graphics&, const std::vector<Caption>&, float f);

    std::array<juce::Point<float>, maxDots> shown {};
    DotPadTouches touches;
    double glideClock = 0.0;
    int dotCount = 0;
    int dotShape = 0;
    int loopState = 0;
    bool tileStyle = false;
    bool showAllGuides = false;
    bool hasPainted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DotPad)
};
}
