#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace core::ui
{
/** A dial on which a loop length is picked as steps per bar and bars: the outer ring gives the
    bars along a 320-degree arc, snapped to the common bar counts, the inner ring one segment per
    step count. Steppers below change either number by one and a summary states the length.
    An optional GLOBAL button gives up the own length: the dial is then drawn faded until the
    user picks a value. It knows nothing of lanes or documents and reports through its hooks. */
class RadialLoopLengthSelector : public juce::Component
{
public:
    struct Options
    {
        /** The largest step count, and the number of inner-ring segments. */
        int maxSteps = 16;
        int maxBars = 64;
        /** Steps of a plain bar: the loop lasts steps × bars / defaultSteps bars. */
        int defaultSteps = 16;
        /** Shows the GLOBAL button. */
        bool allowGlobal = false;
        /** Starts in the using-global state (only with allowGlobal). */
        bool usingGlobal = false;
        juce::String title { "Loop Length" };
        /** Ticked on the outer ring; ring picks snap to them. */
        std::vector<int> barChoices { 1, 2, 4, 8, 16, 32, 64 };
        /** Lit step segments, the steps value, the active GLOBAL button. */
        juce::Colour accent { 0xFF4A9EFF };
        /** The bars arc, the knob ring and the bars value. */
        juce::Colour accentDark { 0xFF1F6FD0 };
        juce::String centreLabel { "STEPS / BAR" };
        juce::String stepsLabel { "steps" };
        juce::String barsLabel { "bars" };
        /** Shows the second summary line. */
        bool showStepsDescription = true;
        /** Replaces the built-in summary text when set. */
        std::function<juce::String (int steps, int bars)> formatter;
    };

    /** Where the dial's parts lie, in the selector's coordinates. */
    struct Layout
    {
        /** Diameter D of the dial, and the scale D / 246 of its drawing. */
        int diameter = 0;
        float scale = 0.0f;
        juce::Point<int> centre;
        float outerRadius = 0.0f, outerThickness = 0.0f;
        float innerRadius = 0.0f, innerThickness = 0.0f;
        float knobRadius = 0.0f;
        juce::Rectangle<int> stepsMinus, stepsValue, stepsPlus, barsMinus, barsValue, barsPlus;
        juce::Rectangle<int> summaryLine, descriptionLine;
    };

    /** The dial, its steppers and summary lines laid out in a dial area. */
    static Layout computeLayout (juce::Rectangle<int> dialArea);

    /** What a press at a position acts on. */
    enum class Zone : int
    {
        none = 0,
        innerRing = 1,
        outerRing = 2,
        stepsMinus = 3,
        stepsPlus = 4,
        barsMinus = 5,
        barsPlus = 6
    };

    /** Values outside the limits are clamped; a step count below 1 starts at the largest. */
    RadialLoopLengthSelector (int steps, int bars, Options options);
    ~RadialLoopLengthSelector() override;

    /** After every change of either value by the user. */
    std::function<void (int steps, int bars)> onChange;
    /** When the user presses GLOBAL while not using global. */
    std::function<void()> onUseGlobal;

    int getSteps() const noexcept { return steps; }
    int getBars() const noexcept { return bars; }
    bool isUsingGlobal() const noexcept { return usingGlobal; }
    const Options& getOptions() const noexcept { return options; }
    const Layout& getLayout() const noexcept { return layout; }
    juce::Rectangle<int> getTitleArea() const noexcept { return titleArea; }
    /** Empty without the GLOBAL button. */
    juce::Rectangle<int> getGlobalArea() const noexcept { return globalArea; }

    /** Stores the values (clamped), leaves the using-global state, repaints and reports them;
        nothing happens when they are the current ones and global is not in force. */
    void setValue (int newSteps, int newBars);

    /** The angle of a position clockwise from 12 o'clock around the dial's centre, 0..2 pi. */
    double angleAt (juce::Point<float> position) const noexcept;
    Zone zoneAt (juce::Point<float> position) const noexcept;
    /** The inner-ring segment at an angle: 1 starts at 12 o'clock, clockwise. */
    int stepsForAngle (double angle) const noexcept;
    /** The outer ring's bar count at an angle, snapped to the bar choices. */
    int barsForAngle (double angle) const noexcept;
    /** The first bar choice within 1 of the value, else the value. */
    int snapToBarChoice (int value) const noexcept;

    /** The formatter's text when set, else lengthText with the options' default steps. */
    juce::String loopSummaryText (int stepCount, int barCount) const;
    /** "Straight n-step bar" for 1, 2, 4, 8 and 16 steps, else "n-step polyrhythm". */
    static juce::String stepsDescription (int stepCount);
    /** "steps × bars = " and the length steps × bars / stepsPerBar: "1 bar", "3 bars" or one
        decimal as in "0.9 bars". */
    static juce::String lengthText (int stepCount, int barCount, int stepsPerBar);

    /** The summary's two lines as drawn now: "Using global" and no second line while global is
        in force; the second line is empty when the options hide it. */
    juce::String summaryLine() const;
    juce::String descriptionLine() const;

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    struct RingGesture
    {
        Zone zone = Zone::none;
        bool dragged = false;
        juce::Point<int> start;
        double startAngle = 0.0;
    };

    /** The value a ring gesture gives at an angle applied, when it differs from the current one. */
    void applyRingValue (Zone ring, double angle);
    void pressStepper (Zone stepper);

    void paintGlobalButton (juce::Graphics&) const;
    void paintLoopDial (juce::Graphics&, float alpha) const;
    void paintBarsRing (juce::Graphics&, float alpha) const;
    void paintStepsRing (juce::Graphics&, float alpha) const;
    void paintDialCentre (juce::Graphics&, float alpha) const;
    void paintStepperButton (juce::Graphics&, juce::Rectangle<int> box, const juce::String& sign) const;
    void paintStepperValue (juce::Graphics&, juce::Rectangle<int> box, int value, juce::Colour colour,
                            const juce::String& unit) const;
    void paintSummary (juce::Graphics&, float alpha) const;

    Options options;
    int steps = 1;
    int bars = 1;
    bool usingGlobal = false;
    Layout layout;
    RingGesture drag;
    juce::Rectangle<int> titleArea, globalArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RadialLoopLengthSelector)
};
}
