/*
 * Keeps the tile's buttons and the voice they edit in step. An edit starts from a copy of the
 * voice that source returns, goes out through onChange and is followed by syncShapeButtons, which
 * reads source again, so the owner must have stored the new voice by the time onChange returns.
 * The preset light and the undo arrow come from comparing voices, not from remembering which
 * button was pressed. A roll notes two voices: undoVoice, which undo restores, and rolledVoice,
 * which must still match the current voice for undo to stay on offer.
 */
#include "sound/SkylineTile.h"

#include "engine/synth/RandomTimbre.h"
#include "platform/EnvironmentSwitch.h"

#include <cmath>

namespace Korvane
{
namespace
{
const char* const shapeNames[SkylineTile::numShapes] = { "PLUCK", "SAW", "SQUARE", "ORGAN", "BELL", "PIANO" };
const char* const shapeIds[SkylineTile::numShapes] = { "skylinePluck", "skylineSaw", "skylineSquare",
                                                       "skylineOrgan", "skylineBell", "skylinePiano" };
// The piano at index 5 is left out: it is lit by pianoMode and has no partials to compare.
constexpr int numStartShapes = 5;
/** How close a voice must be to a preset's pull and partials for its button to light. */
constexpr float presetTolerance = 1.0e-4f;

const SkyParameters& defaultVoice()
{
    static const SkyParameters voice;
    return voice;
}

/** The start shapes as their buttons compare them: each on a default voice, which has the
    PLUCK life. */
const std::array<SkyParameters, numStartShapes>& startShapePresets()
{
    static const auto presets = []
    {
        std::array<SkyParameters, numStartShapes> voices;

        for (int i = 0; i < numStartShapes; ++i)
            voices[(size_t) i].applyStartShape (i);

        return voices;
    }();

    return presets;
}

bool matchesPartials (const SkyParameters& a, const SkyParameters& b)
{
    // Written as "not less than" so that a NaN on either side counts as a difference; a plain
    // "greater or equal" would let it pass as a match.
    if (! (std::abs (a.pull - b.pull) < presetTolerance))
        return false;

    for (int i = 0; i < SkyParameters::numPartials; ++i)
        if (! (std::abs (a.partialLevels[i] - b.partialLevels[i]) < presetTolerance)
            || ! (std::abs (a.partialDecays[i] - b.partialDecays[i]) < presetTolerance))
            return false;

    return true;
}

/** Every field a roll writes, and the used points of both curves, exactly equal. */
bool sameRolledVoice (const SkyParameters& a, const SkyParameters& b)
{
    if (a.pull != b.pull || a.cut != b.cut || a.peak != b.peak || a.curvePointCount != b.curvePointCount
        || a.lifeLength != b.lifeLength || a.hold != b.hold || a.lifeRate != b.lifeRate || a.linger != b.linger
        || a.touch != b.touch)
        return false;

    for (int i = 0; i < SkyParameters::numPartials; ++i)
        if (a.partialLevels[i] != b.partialLevels[i] || a.partialDecays[i] != b.partialDecays[i])
            return false;

    // The count is limited before it indexes the curves, so a voice with a bad count cannot read
    // past their ends.
    const auto points = juce::jlimit (0, SkyParameters::maxCurvePoints, (int) a.curvePointCount);

    for (int i = 0; i < points; ++i)
        if (a.strokeCurve[i] != b.strokeCurve[i] || a.levelCurve[i] != b.levelCurve[i])
            return false;

    return true;
}
}

// Setting the lowest bit keeps the first seed from being zero, whatever the clock returns.
SkylineTile::SkylineTile (juce::LookAndFeel& buttonLook) : seed (seedClock() | 1u)
{
    for (int i = 0; i < numShapes; ++i)
    {
        auto& button = shapeButtons[(size_t) i];
        button.setButtonText (shapeNames[i]);
        button.setComponentID (shapeIds[i]);
        button.setLookAndFeel (&buttonLook);
        button.setTooltip (i == pianoShape ? "The sampled grand piano, sculpted by the stroke and the FILTER dot"
                                           : "Start the sound from this shape");
        button.onClick = [this, i] { onShapeButton (i); };
        addAndMakeVisible (button);
    }

    diceButton.setComponentID ("skylineDice");
    diceButton.setTooltip ("Roll a random sound");
    diceButton.onClick = [this] { onDiceButton(); };
    addAndMakeVisible (diceButton);

    undoButton.showsUndo = true;
    undoButton.setComponentID ("skylineUndo");
    undoButton.setTooltip ("Back to the sound before the dice");
    undoButton.onClick = [this] { onUndoButton(); };
    // Added hidden, unlike the other buttons; syncShapeButtons shows it once there is a roll to
    // take back.
    addChildComponent (undoButton);
}

SkylineTile::~SkylineTile()
{
    // The look belongs to the caller, so the buttons let go of it before they are destroyed.
    for (auto& button : shapeButtons)
        button.setLookAndFeel (nullptr);
}

void SkylineTile::setAccent (juce::Colour colour)
{
    if (colour != accent)
    {
        accent = colour;
        repaint();
    }
}

void SkylineTile::setPianoMode (bool shouldShowPiano)
{
    if (shouldShowPiano != pianoMode)
    {
        pianoMode = shouldShowPiano;
        diceOverrideApplied = false;
        repaint();
    }
}

void SkylineTile::setLoopState (int state)
{
    if (state != loopState)
    {
        loopState = state;
        repaint();
    }
}

void SkylineTile::setLoopDot (bool drives, float cut, float peak)
{
    if (drives != loopDrivesDot || cut != loopCut || peak != loopPeak)
    {
        loopDrivesDot = drives;
        loopCut = cut;
        loopPeak = peak;
        repaint();
    }
}

const SkyParameters& SkylineTile::currentParameters() const
{
    // Both branches give a reference: the default voice is a static, so it outlives the call.
    return source != nullptr ? source() : defaultVoice();
}

SkyParameters SkylineTile::copyParameters() const
{
    auto voice = currentParameters();

    if (loopDrivesDot && dragZone != dotZone)
    {
        voice.cut = loopCut;
        voice.peak = loopPeak;
    }

    return voice;
}

void SkylineTile::applyParameters (const SkyParameters& voice)
{
    if (onChange != nullptr)
        onChange (voice);

    syncShapeButtons();
}

void SkylineTile::syncShapeButtons()
{
    // The flag is set before rolling because rollDice comes back here through applyParameters; set
    // afterwards, the two would call each other without end. It waits for both hooks, as a roll
    // needs a voice to read and somewhere to send the result.
    if (! diceOverrideApplied && source != nullptr && onChange != nullptr)
    {
        diceOverrideApplied = true;

        if (const auto value = core::environmentValue ("HX_PLAXELS_UITEST_DICE"); value.isNotEmpty())
        {
            // Makes rollDice treat this as the first roll of a series and keep the present voice
            // for undo.
            undoAvailable = false;
            rollDice ((std::uint32_t) core::parseLeadingInteger (value));
            // The nested call has already set the lights and the undo button.
            return;
        }
    }

    const auto& voice = currentParameters();
    int lit = pianoMode ? pianoShape : -1;

    for (int i = 0; lit < 0 && i < numStartShapes; ++i)
        if (matchesPartials (voice, startShapePresets()[(size_t) i]))
            lit = i;

    for (int i = 0; i < numShapes; ++i)
        shapeButtons[(size_t) i].setToggleState (i == lit, juce::dontSendNotification);

    // Can only withdraw undo, not bring it back: once the voice has moved on, returning to the
    // rolled values by hand leaves the arrow hidden.
    if (undoAvailable)
        undoAvailable = sameRolledVoice (voice, rolledVoice);

    undoButton.setVisible (undoAvailable);
    repaint();
}

void SkylineTile::rollDice (std::uint32_t rollSeed)
{
    auto voice = currentParameters();

    // Only the first roll of a series keeps the voice: undo goes back to before the dice.
    if (! undoAvailable)
        undoVoice = voice;

    generateRandomTimbre (voice, rollSeed, pianoMode);
    seed = rollSeed;
    rolledVoice = voice;
    // Must be set, with rolledVoice, before applyParameters, whose sync compares the two voices
    // and shows the arrow.
    undoAvailable = true;

    // A seed of 0x00070001 gives 7 after the shift, 1 after mod 6, and so face 2.
    if (const auto face = dieFaceFor (seed); face != diceButton.dieFace)
    {
        diceButton.dieFace = face;
        diceButton.repaint();
    }

    applyParameters (voice);
}

void SkylineTile::onShapeButton (int index)
{
    auto voice = currentParameters();

    if (index == pianoShape)
    {
        voice.resetLife();
    }
    else
    {
        voice.applyStartShape (index);

        // Leaving the piano also restores the PLUCK life; between two start shapes the life is
        // left as it was edited.
        if (pianoMode)
            voice.applyLifeShape (lifePluck);
    }

    if (onChange != nullptr)
        onChange (voice);

    syncShapeButtons();

    // pianoMode is not changed here. The hook runs only when the press asks for the other mode:
    // the piano button outside piano mode, or a start shape within it.
    if ((index == pianoShape) != pianoMode && onPianoSwitch != nullptr)
        onPianoSwitch (index == pianoShape);
}

void SkylineTile::onDiceButton()
{
    rollDice (seed);
}

void SkylineTile::onUndoButton()
{
    if (! undoAvailable)
        return;

    // Cleared before the voice goes out, so the sync hides the arrow and the next roll starts a
    // new series.
    undoAvailable = false;

    if (onChange != nullptr)
        onChange (undoVoice);

    syncShapeButtons();
}
}
