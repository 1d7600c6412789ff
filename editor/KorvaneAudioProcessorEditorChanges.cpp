#include "editor/KorvaneAudioProcessorEditor.h"

#include "canvas/PitchSequencerComponent.h"
#include "canvas/PlayModeButtons.h"
#include "canvas/PlayModeXYPad.h"
#include "canvas/RailView.h"
#include "canvas/SequencingPlaneComponent.h"
#include "processor/KorvaneAudioProcessor.h"
#include "sound/SoundTabView.h"
#include "tuning/ScaleStripView.h"
#include "visuals/OpenGLBackgroundComponent.h"

// The change routing: which views each kind of document change refreshes.

void KorvaneAudioProcessorEditor::changeListenerCallback (juce::ChangeBroadcaster*)
{
    using Editor = KorvaneAudioProcessorEditor;
    using Model = Korvane::PatternModel;

    struct Route
    {
        std::uint32_t bits;
        void (*refresh) (Editor&);
    };

    // A view refreshes when any bit of its row is set, rows in this order; a view joins with a row.
    static constexpr Route routes[] = {
        { Model::plaxelsChanged | Model::soundChanged | Model::loopLengthChanged | Model::timeSignatureChanged | Model::drawModeChanged,
          [] (Editor& e) { e.sequencingPlane->repaint(); } },
        { Model::soundChanged | Model::drawModeChanged, [] (Editor& e) { e.pitchSequencer->markPathsDirty(); } },
        { Model::soundChanged | Model::loopLengthChanged | Model::timeSignatureChanged | Model::playModesChanged | Model::drawModeChanged,
          [] (Editor& e) { e.rail->refresh(); } },
        { Model::soundChanged, [] (Editor& e) { if (e.soundTab->isVisible()) e.soundTab->refreshFromModel(); } },
        { Model::globalScaleChanged | Model::scaleSequenceChanged, [] (Editor& e) { e.scaleStrip->refresh(); } },
        { Model::playModesChanged, [] (Editor& e) { e.playModeButtons->refresh(); e.xyPad->refreshFromModel(); } },
        // The lane colours are sound settings: the GL plane, the swatches and the PLAXELS glyph show them.
        { Model::soundChanged, [] (Editor& e) { e.glBackground->setThemeColours (e.laneColours()); e.colourSelector->repaint(); e.viewTabs.repaint(); } },
        { Model::playModesChanged | Model::drawModeChanged, [] (Editor& e) { e.updateRailProbabilityFlag(); } },
    };

    const auto bits = processor.getModel().takeDirtyBits();

    for (const auto& route : routes)
        if ((bits & route.bits) != 0)
            route.refresh (*this);
}
