#pragma once

#include "processor/document/ColourLanes.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <optional>

struct Plaxel;

namespace Korvane
{
class PatternModel;
class PlaybackEngine;
class NoteFeedback;

/** The surface the pattern is drawn on: it turns pointer, touch and key input into edits of the
    document's plaxels (create, move, resize, delete) through the model's plaxel operations, and
    keeps the view window (zoom and pan) and the brush colour, which the editor hands to the GPU
    plane each tick. It paints nothing itself.

    Plaxels are held by id only, so an edit made elsewhere between two events (a lane cleared, a
    preset loaded) can never leave it pointing at a moved or freed record; the model ignores ids
    it no longer knows. Message thread only. */
class SequencingPlaneComponent : public juce::Component
{
public:
    /** What a press does; the numbers are also what handleAt returns. */
    enum class DragMode
    {
        none = 0,
        create = 1,
        move = 2,
        left = 3,
        right = 4,
        top = 5,
        bottom = 6,
        topLeft = 7,
        topRight = 8,
        bottomLeft = 9,
        bottomRight = 10
    };

    /** The deepest zoom: the smallest view span on either axis. */
    static constexpr float minSpan = 1.0f / 16.0f;
    /** The smallest side a drawn, moved or resized plaxel keeps, in plane units. */
    static constexpr float minDrawSize = 0.03f;
    /** The grab distance of the edges, as a share of the visible horizontal span. */
    static constexpr float handleTolerance = 0.02f;
    /** The zoom factor of one wheel step is 1 - this * deltaY; the pan moves by this * deltaX
        (deltaY) of the span. */
    static constexpr float wheelStep = 0.3f;

    /** The engine may be null: deletions then stop no sound. */
    SequencingPlaneComponent (PatternModel& model, PlaybackEngine* engine);
    ~SequencingPlaneComponent() override;

    /** Called with the plaxel's colour when a left press lands on a plaxel of another colour
        than the brush. */
    std::function<void (int colour)> onColourPicked;
    /** The lanes' note feedback, set once by the editor. */
    NoteFeedback* noteFeedback = nullptr;

    /** Stores the colour of new plaxels, clamped to 0..3. */
    void setBrushColour (int colour);
    int brushColour = 0;

    /** The visible part of the plane, in plane units: 0 <= x0 < x1 <= 1, the same for y. */
    float viewX0 = 0.0f, viewX1 = 1.0f, viewY0 = 0.0f, viewY1 = 1.0f;

    /** Kept for the editor, which sets it while the GPU plane is off; the canvas paints nothing
        either way. */
    void setSoftwarePaint (bool shouldPaint);
    bool isSoftwarePaint() const noexcept { return softwarePaint; }

    /** The beat flash, 0..1, written every timer tick. */
    float gateFlashLevel = 0.0f;

    /** Store the phase; repaint only when it moved a pixel of the view window since the last
        repaint, or was never painted. */
    void setGlobalPlayhead (float phase);
    void setColourPlayhead (int colour, float phase);

    //==============================================================================
    /** Component pixels to plane units (unclamped). */
    float screenToPlaneX (float x) const noexcept;
    float screenToPlaneY (float y) const noexcept;

    /** The id of the last added plaxel containing the plane point, edges included. */
    std::optional<int> plaxelAt (float x, float y) const;

    /** Which edge, corner or the body of the plaxel a press at the plane point grabs. */
    DragMode handleAt (const Plaxel& plaxel, float x, float y) const noexcept;

    /** 1 / the horizontal span, or 1 when the span is not positive. */
    float zoomFactor() const noexcept;

    /** Pushes the view window back inside the plane, keeping its spans (at most 1). */
    void clampView() noexcept;
    void resetView() noexcept;

    //==============================================================================
    /** The handlers' logic, by pointer source index, position in component pixels and the
        modifiers of the event; the mouse overrides forward to these. */
    void pressAt (int source, juce::Point<float> position, juce::ModifierKeys modifiers);
    void dragAt (int source, juce::Point<float> position);
    void releaseAt (int source, juce::Point<float> position);
    void doubleClickAt (int source, juce::Point<float> position);
    /** True when the key was used. */
    bool keyAt (const juce::KeyPress& key);
    void wheelAt (juce::Point<float> position, juce::ModifierKeys modifiers, float deltaX, float deltaY);

    bool isPinching() const noexcept { return pinching; }
    DragMode getDragMode() const noexcept { return dragMode; }

    //==============================================================================
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseDoubleClick (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    /** False while the canvas has no area: no pixel maps onto the plane then. */
    bool hasArea() const noexcept;
    juce::Point<float> clampedPlanePoint (juce::Point<float> position) const noexcept;
    void beginPinch (int source, juce::Point<float> position);
    void pinchTo (juce::Point<float> a, juce::Point<float> b);
    /** Takes the window when every edge is finite, then clamps it; else keeps the old one. */
    void setViewIfFinite (float x0, float x1, float y0, float y1) noexcept;
    void dragCreation (juce::Point<float> plane);
    void dragPressed (juce::Point<float> plane);
    void deletePlaxel (int id, int colour);
    /** True, and the phase stored as painted, when it moved a pixel or was never painted. */
    bool repaintsFor (float phase, std::optional<float>& painted) noexcept;

    PatternModel& model;
    PlaybackEngine* engine;
    bool softwarePaint = false;
    std::optional<float> paintedGlobalPhase;
    std::array<std::optional<float>, numColourLanes> paintedColourPhases;

    int activeSource = -1;
    DragMode dragMode = DragMode::none;
    std::optional<int> pressedId;
    int pressedColour = 0;
    float pressX = 0.0f, pressY = 0.0f;
    float startX = 0.0f, startY = 0.0f, startWidth = 0.0f, startHeight = 0.0f;
    bool creating = false;
    float createStartX = 0.0f, createStartY = 0.0f;
    std::optional<int> createdId;
    /** Where the active source was last seen, in pixels: the first finger of a pinch. */
    juce::Point<float> activePoint;

    bool pinching = false;
    int pinchSourceA = -1, pinchSourceB = -1;
    /** The two pinch fingers as their sources last reported them, in pixels. */
    juce::Point<float> pinchPointA, pinchPointB;
    float pinchStartDistance = 0.0f;
    float pinchStartCentreX = 0.0f, pinchStartCentreY = 0.0f;
    std::array<float, 4> pinchStartView { 0.0f, 1.0f, 0.0f, 1.0f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequencingPlaneComponent)
};
}
