/*
 * Collects what the GL background needs to draw the plane into one PlaneSnapshot and hands it over
 * in a single call. The values come from the pattern model, the playback engine, the note feedback
 * and the plane component's view. The lane loop that fills curvePhase has to run before the orb
 * loop, which reads those phases back, and brushColour has to be set before the HUD text and the
 * curve that depend on it. The timer callback calls this last in a tick, once the feedback clock
 * is up to date.
 */
#include "editor/KorvaneAudioProcessorEditor.h"

#include "canvas/SequencingPlaneComponent.h"
#include "editor/HudCornerTexts.h"
#include "processor/KorvaneAudioProcessor.h"
#include "visuals/OpenGLBackgroundComponent.h"

#include <cmath>

namespace texts = Korvane::HudCornerTexts;

namespace
{
constexpr int numLanes = PlaneSnapshot::numColours;

/** A lane that cannot be heard, as the plane shows it. */
std::uint32_t dimmedColour (std::uint32_t argb)
{
    const juce::Colour colour (argb);
    // Keeps 60% of the saturation and 40% of the brightness; hue and alpha stay. Full saturation
    // and brightness of 1.0 come out as 0.6 and 0.4.
    const auto faded = colour.withSaturation (juce::jmin (1.0f, colour.getSaturation() * 0.6f));
    return faded.withBrightness (juce::jmin (1.0f, faded.getBrightness() * 0.4f)).getARGB();
}
}

void KorvaneAudioProcessorEditor::publishPlaneSnapshot()
{
    if (glBackground == nullptr)
        return;

    auto& model = processor.getModel();
    auto& engine = processor.getEngine();
    const auto& feedback = processor.getNoteFeedback();
    const auto& plaxels = model.getPlaxels();
    PlaneSnapshot snapshot;

    snapshot.plaxels.reserve (plaxels.size());

    for (const auto& p : plaxels)
        snapshot.plaxels.push_back ({ p.x, p.y, p.width, p.height, p.colour, p.id });

    const auto solo = engine.soloColour();

    for (int lane = 0; lane < numLanes; ++lane)
    {
        // A solo colour of 0 or above overrides the mutes: with lane 2 soloed, lane 2 shows bright
        // even if it is muted and the other lanes dim.
        const auto audible = solo >= 0 ? lane == solo : ! engine.isMuted (lane);
        const auto colour = model.getColourConfig (lane).colour;
        snapshot.colours[(size_t) lane] = audible ? colour : dimmedColour (colour);
    }

    snapshot.brushColour = sequencingPlane->brushColour;
    const auto steps = model.getLoopStepsPerBar(), bars = model.getLoopBars();
    snapshot.loopStepsPerBar = juce::jmax (1, (int) steps);
    snapshot.loopBars = juce::jmax (1, (int) bars);
    // Here the raw steps and bars are used, not the ones limited to 1. Two bars with half of
    // stepsPerBarUnit steps each make a length of 1.0.
    snapshot.loopLengthBars = (double) steps * (double) bars / Korvane::PatternModel::stepsPerBarUnit;
    snapshot.beatsPerBar = juce::jmax (1, (int) model.getTimeSignature().quarterNotesPerBar());
    snapshot.gridRows = PlaneSnapshot::planeGridRows;
    snapshot.viewX0 = sequencingPlane->viewX0;
    snapshot.viewX1 = sequencingPlane->viewX1;
    snapshot.viewY0 = sequencingPlane->viewY0;
    snapshot.viewY1 = sequencingPlane->viewY1;
    snapshot.curveMode = model.getCurveDrawMode();
    snapshot.plaxelAlpha = snapshot.curveMode ? 0.35f : 1.0f;
    snapshot.hudTopLeft = snapshot.curveMode ? "DRAWING  CURVE  /  COLOUR " + juce::String (snapshot.brushColour + 1)
                                             : texts::grid();
    snapshot.hudTopRight = texts::position (engine.songPositionBars());
    snapshot.hudBottomLeft = texts::scale (model.getScaleSequence().enabled);
    snapshot.hudBottomRight = texts::plaxelCount ((int) plaxels.size());

    // Loaded once, so that all lanes pulse from the same instant.
    const auto nowMs = feedback.nowMs.load();
    const auto& modes = model.getPlayModes();

    for (int lane = 0; lane < numLanes; ++lane)
    {
        const auto i = (size_t) lane;
        const auto& record = feedback.lanes[lane];
        const auto sounding = record.sounding.load();
        // A sounding lane's level swings between 0.4 and 1.0 along a sine of the clock, one turn
        // in about 628 ms; a silent lane gets 0.
        snapshot.hits[i] = { sounding, record.plaxelId.load(), sounding ? std::sin (nowMs * 0.01f) * 0.3f + 0.7f : 0.0f,
                             record.velocity.load() };

        const auto info = engine.colourPlayheadInfo (lane);
        snapshot.playheadPhase[i] = info.displayPhase;
        snapshot.curvePhase[i] = engine.curvePhase (lane);
        snapshot.playheadRate[i] = engine.colourLoopsPerSecond (lane);
        snapshot.curveRate[i] = engine.curveLoopsPerSecond (lane);
        const auto mode = modes.perColour.load() ? modes.colourModes[i].load() : modes.mode.load();
        snapshot.pendulum[i] = mode == (std::int32_t) Korvane::PlayMode::Pendulum;
        snapshot.linearPhase[i] = info.phase;
        snapshot.stepCount[i] = info.stepCount;
        snapshot.currentStep[i] = info.step;
        snapshot.nextStep[i] = info.nextStep;
    }

    snapshot.timestampMs = juce::Time::getMillisecondCounterHiRes();

    // The brush colour is limited to a valid lane for this lookup only; the snapshot keeps the
    // value as the plane holds it.
    const auto& brush = model.getColourConfig (juce::jlimit (0, numLanes - 1, snapshot.brushColour));

    if (snapshot.curveMode)
        snapshot.curve = brush.pitchCurve;

    const auto range = (double) brush.curveHalfSpan();
    snapshot.centreLineY = 0.5f;
    snapshot.rangeTopY = 0.0f;
    snapshot.rangeBottomY = 1.0f;
    snapshot.rangeTopLabel = "+" + juce::String ((int) range) + " ST";
    snapshot.rangeBottomLabel = "-" + juce::String ((int) range) + " ST";

    // Every orb shows, stopped or playing; one whose phase is not finite draws nothing.
    for (int lane = 0; lane < numLanes; ++lane)
    {
        const auto phase = snapshot.curvePhase[(size_t) lane];
        const auto value = Korvane::PlaybackEngine::sampleLoopCurve (model.getColourConfig (lane).pitchCurve, phase);
        // Height runs downwards: a value of 0 sits at 0.5, +range at 0.0 and -range at 1.0, so 6
        // with a range of 12 gives 0.25. The range is the brush colour's for all orbs, the same
        // one the labels show.
        snapshot.orbs[(size_t) lane] = { phase, (float) (0.5 - value / range * 0.5),
                                         1.0f + 0.4f * feedback.laneFlashLevel (lane), true };
    }

    snapshot.planeEnabled = visualConfig.glPlane;
    snapshot.backgroundOpacity = visualConfig.opacity;

    glBackground->setPlaneSnapshot (snapshot);
}
