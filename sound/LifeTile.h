#pragma once

#include "processor/document/SkyParameters.h"
#include "sound/HitInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <vector>

namespace Korvane
{
/** Where the hold point and the linger controls of a life lie in the plot. */
struct LifeCurveGeometry
{
    /** The life at its hold point. */
    juce::Point<float> holdPoint;
    /** +1 when the linger track runs to the right edge, -1 to the left. */
    float direction = 1.0f;
    float trackStart = 0.0f, trackEdge = 0.0f;
    /** The track length that four seconds of linger fill. */
    float usableLength = 0.0f;
    float barLength = 0.0f;
    juce::Rectangle<float> lingerHandle;
};

/** The SOUND tab's tile for the life of the selected voice: how its filter stroke (across,
    BRIGHT to DARK) and its loudness (up, LOUD to QUIET) move from the moment a note starts, drawn
    as one path. The user starts it from a shape, stretches its time, drags the hold point (where
    the life waits while the key is held), the linger handle (how long it keeps waiting after the
    release) and the touch handle (how much softer notes are darker), or draws a new life by hand:
    the time the drawing took becomes the life's length. The notes that sound move along it.

    It knows nothing of the document: it reads and writes the voice through its hooks, which its
    owner binds to the selected slot. Message thread only. */
class LifeTile : public juce::Component
{
public:
    static constexpr int numShapes = 4;

    /** A point of a freehand drawing. */
    struct DrawnPoint
    {
        float stroke = 0.0f;
        float level = 0.0f;
        /** From clock. */
        double timeMs = 0.0;
    };

    /** The voice shown; a default voice when empty. */
    std::function<const SkyParameters&()> source;
    /** Receives every edited copy of the voice. */
    std::function<void (const SkyParameters&)> onChange;
    /** The slot's live notes; none when empty. */
    std::function<SkyLives()> lives;
    /** The millisecond clock a drawing's points are timed with; tests step it. */
    std::function<double()> clock { juce::Time::getMillisecondCounterHiRes };

    explicit LifeTile (juce::LookAndFeel& buttonLook);
    ~LifeTile() override;

    /** The slot colour; repaints on a change. */
    void setAccent (juce::Colour colour);
    juce::Colour getAccent() const noexcept { return accent; }

    /** Shows the voice's time stretch on the LEN button and lights the shape its life equals. */
    void refresh();
    /** Gives the voice life shape i (PLUCK, SWELL, WAH, STAB). */
    void applyShape (int shape);
    /** Steps the time stretch x1/2, x1, x2, x4 and round again. */
    void cycleStretch();
    const SkyParameters& currentParameters() const;

    /** The plot of the life: stroke across from the right, level up from the bottom. */
    juce::Rectangle<float> curveArea() const;
    juce::Rectangle<float> touchHandleBounds() const;
    LifeCurveGeometry curveGeometry() const;
    /** The point of a stroke and level in the plot. */
    juce::Point<float> plotPoint (float stroke, float level) const;

    /** The header's text after the title: duration, hold point and linger. */
    juce::String summaryText() const;
    /** The linger handle's label: the linger, or "HOLD" without one. */
    juce::String lingerLabelText() const;
    /** The phases of the time dots: every 0.1 s of the shown duration, every 0.5 s above 6 s. */
    std::vector<float> timeDotPhases() const;

    juce::TextButton& getShapeButton (int shape) { return shapeButtons[(size_t) juce::jlimit (0, numShapes - 1, shape)]; }
    juce::TextButton& getLenButton() noexcept { return lenButton; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    /** The shown duration in seconds: the length at the voice's stretch. */
    float duration() const;
    /** The life at phase 0..1 in the plot. */
    juce::Point<float> lifePoint (const SkyParameters& voice, float phase) const;
    DrawnPoint drawnPointAt (juce::Point<float> position) const;
    /** The drawing resampled into a life on a copy of the voice. */
    SkyParameters lifeFromDrawing() const;
    void dragHold (SkyParameters& voice, juce::Point<float> position) const;
    void edit (const SkyParameters& voice);

    void paintHeader (juce::Graphics&);
    void paintGrid (juce::Graphics&, juce::Rectangle<float> plot);
    void paintTouch (juce::Graphics&, const SkyParameters&, juce::Rectangle<float> plot);
    void paintPath (juce::Graphics&, const SkyParameters&);
    void paintMarkers (juce::Graphics&, const SkyParameters&, juce::Rectangle<float> plot);
    void paintLinger (juce::Graphics&, const SkyParameters&, juce::Rectangle<float> plot);
    void paintHold (juce::Graphics&, juce::Rectangle<float> plot);
    void paintLiveNotes (juce::Graphics&, const SkyParameters&);

    std::array<juce::TextButton, numShapes> shapeButtons;
    juce::TextButton lenButton;
    juce::Colour accent { 0xFFE8E4DA };
    juce::Rectangle<int> headerArea;
    juce::Rectangle<float> bodyArea;
    std::vector<DrawnPoint> strokeRecording, strokePreview;
    juce::Point<float> pressPoint;
    bool holdDrag = false, lingerDrag = false, drawing = false, touchDrag = false;
    float lingerGrabOffset = 0.0f, touchGrabOffset = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LifeTile)
};
}
