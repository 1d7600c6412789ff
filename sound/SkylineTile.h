#pragma once

#include "processor/document/SkyParameters.h"
#include "sound/HitInfo.h"
#include "sound/SkyIconButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <cstdint>
#include <functional>
#include <optional>

namespace Korvane
{
/** Where the parts of the skyline picture lie for one voice, in pixels of the tile (span and
    pull are ratios). Computed for each paint and pointer event, never stored. */
struct SkylineGeometry
{
    float top = 0, barsBottom = 0, decayTop = 0, decayBottom = 0, pullY = 0;
    float left = 0, right = 0, width = 0, barWidth = 0;
    /** The stretched ratio of partial 16. */
    float span = 1;
    float pull = 0;
    float dotX = 0, dotY = 0;

    /** The frequency ratio of partial 1..16 stretched by pull: partial^(1 + 0.3 pull). */
    static float stretchedRatio (int partial, float pull) noexcept;
    float ratioOf (int partial) const noexcept { return stretchedRatio (partial, pull); }
    /** The centre x of a ratio: partial 1's bar starts at left, partial 16's ends at right. */
    float xOfRatio (float ratio) const noexcept;
    /** The point of the FILTER dot at dot values x (cut) and y (peak). */
    juce::Point<float> dotPoint (float x, float y) const noexcept
    {
        return { left + barWidth / 2.0f + (width - barWidth) * x, barsBottom - 10.0f - (barsBottom - top - 16.0f) * y };
    }
    /** The left edge of partial 1..16's bar. */
    float barLeft (int partial) const noexcept { return xOfRatio (ratioOf (partial)) - barWidth / 2.0f; }
};

/** The SOUND tab's timbre tile for the selected voice slot: the sixteen partials as bars
    (loudness above, ring time below) to drag, the FILTER dot (cut across, resonance up), the PULL
    slider from string to bell, and while a note of the slot sounds how loud each partial is at
    that moment. Shape buttons start the sound from a preset, the die rolls a random one and
    undo brings back the sound from before the dice. With PIANO on, the bars show the sampled
    piano's own harmonics and the picture only moves the FILTER dot.

    It knows nothing of the document: it reads and writes the voice through its hooks, which its
    owner binds to whatever slot is selected when they run. Message thread only. */
class SkylineTile : public juce::Component
{
public:
    static constexpr int numShapes = 6;
    static constexpr int pianoShape = 5;

    /** The voice shown and edited; the default voice when empty. */
    std::function<const SkyParameters&()> source;
    /** Receives every edited voice. */
    std::function<void (const SkyParameters&)> onChange;
    /** The slot's newest note; no live overlay when empty. */
    std::function<SkyLive()> live;
    /** A shape button turned PIANO on (true) or off (false). */
    std::function<void (bool)> onPianoSwitch;
    /** Fills the amplitudes and decays of the sampled piano for a MIDI key; false while the piano
        is not loaded. */
    std::function<bool (int, SkyParameters&)> pianoHarmonics;
    /** The REC button was tapped; without it the button is hidden. */
    std::function<void()> onLoopButton;
    /** The FILTER dot was grabbed (true) or let go (false). */
    std::function<void (bool)> onPress;
    /** Paints the recorded FILTER-dot loop over the picture: its area and the map from dot values
        to points. */
    std::function<void (juce::Graphics&, juce::Rectangle<float>, std::function<juce::Point<float> (float, float)>)> paintLoop;

    /** The dice's first seed, from the millisecond counter when a tile is built; tests replace
        it to fix the rolls. */
    static inline std::function<std::uint32_t()> seedClock = juce::Time::getMillisecondCounter;

    explicit SkylineTile (juce::LookAndFeel& buttonLook);
    ~SkylineTile() override;

    //==============================================================================
    /** The slot colour; repaints on a change. */
    void setAccent (juce::Colour colour);
    juce::Colour getAccent() const noexcept { return accent; }
    /** The slot plays the sampled piano; a change repaints and lets the dice's start-up switch
        apply again. */
    void setPianoMode (bool shouldShowPiano);
    bool isPianoMode() const noexcept { return pianoMode; }
    /** The FILTER dot's gesture loop: 0 off, 1 armed, 2 recording, 3 playing. */
    void setLoopState (int state);
    int getLoopState() const noexcept { return loopState; }
    /** While a playing loop drives the dot it is drawn at (cut, peak) unless the dot is held. */
    void setLoopDot (bool drives, float cut, float peak);
    bool isLoopDrivingDot() const noexcept { return loopDrivesDot; }

    /** The voice from source, or the default voice. */
    const SkyParameters& currentParameters() const;
    /** The voice as drawn: the current one, with the loop's cut and peak while a loop drives the
        dot and the dot is not held. */
    SkyParameters copyParameters() const;
    /** Hands a voice to onChange, then syncShapeButtons. */
    void applyParameters (const SkyParameters& voice);
    /** Applies the dice's start-up switch once, lights the button of the preset the voice equals,
        ends the dice's undo when the voice moved on since the roll and shows undo accordingly. */
    void syncShapeButtons();

    //==============================================================================
    /** Rolls a new voice from seed; the first roll of a series keeps the voice before it for undo. */
    void rollDice (std::uint32_t seed);
    /** The die's face for a dice seed: (seed >> 16) mod 6, plus 1. */
    static int dieFaceFor (std::uint32_t seed) noexcept { return (int) ((seed >> 16) % 6) + 1; }
    void onShapeButton (int index);
    void onDiceButton();
    void onUndoButton();

    //==============================================================================
    SkylineGeometry skylineGeometry (const SkyParameters& voice) const;
    /** The point of the FILTER dot at dot values x (cut) and y (peak), in the picture of the
        current voice. */
    juce::Point<float> filterDotPosition (float x, float y) const;
    juce::Rectangle<float> loopButtonBounds() const;
    /** Edits the voice for a press or drag at a point, by the zone the press chose. */
    void dragTo (juce::Point<float> point);

    /** The header's text after the title, for the voice as drawn. */
    juce::String readoutText();
    /** How much of partial 1..16's bar is lit (0..1) for the note live at this moment; empty
        when no note is live. */
    std::optional<std::array<float, SkyParameters::numPartials>> liveGains();

    juce::TextButton& getShapeButton (int index) { return shapeButtons[(size_t) juce::jlimit (0, numShapes - 1, index)]; }
    SkyIconButton& getDiceButton() noexcept { return diceButton; }
    SkyIconButton& getUndoButton() noexcept { return undoButton; }
    bool isUndoAvailable() const noexcept { return undoAvailable; }
    std::uint32_t getSeed() const noexcept { return seed; }
    bool isNarrow() const noexcept { return narrow; }
    int getPianoKey() const noexcept { return pianoKey; }
    juce::Rectangle<int> getSkylineArea() const noexcept { return skylineArea; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;

private:
    /** What a paint works from: the drawn voice (the piano's partials in piano mode) and the live
        note's loudness and filter at this moment. */
    struct Picture
    {
        SkyParameters voice;
        bool pianoLoading = false;
        /** The filter's reach in harmonics, before the life's stroke. */
        float cutoff = 1;
        bool live = false;
        /** While live: seconds since the hit, the life's loudness factor and the stroke's cutoff. */
        float sinceHit = 0, loudness = 0, liveCutoff = 1;
    };

    enum DragZone
    {
        noZone = 0,
        amplitudeZone = 1,
        decayZone = 2,
        pullZone = 3,
        dotZone = 4
    };

    /** Updates pianoKey from a live note in piano mode, then works out the picture. */
    Picture makePicture();
    /** The voice whose geometry the pointer works in: in piano mode drawn without pull. */
    SkyParameters pointerVoice() const;
    float liveGain (const Picture& picture, int partial) const;
    juce::String readoutFor (const Picture& picture) const;

    void paintHeader (juce::Graphics&, const Picture&);
    void paintLoopButton (juce::Graphics&);
    void paintPicture (juce::Graphics&, const Picture&);
    void paintPartials (juce::Graphics&, const Picture&, const SkylineGeometry&);
    void paintFilter (juce::Graphics&, const Picture&, const SkylineGeometry&);
    void paintFooter (juce::Graphics&, const SkylineGeometry&);

    std::array<juce::TextButton, numShapes> shapeButtons;
    SkyIconButton diceButton, undoButton;
    std::uint32_t seed;
    SkyParameters undoVoice, rolledVoice;
    bool undoAvailable = false;
    bool diceOverrideApplied = false;
    bool pianoMode = false;
    int pianoKey = 60;
    int loopState = 0;
    bool loopDrivesDot = false;
    float loopCut = 1.0f, loopPeak = 0.0f;
    juce::Colour accent { 0xFFE8E4DA };
    juce::Rectangle<int> headerArea, skylineArea;
    bool narrow = false;
    int dragZone = noZone;
    int lastHarmonic = -1;
    float lastValue = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SkylineTile)
};
}
