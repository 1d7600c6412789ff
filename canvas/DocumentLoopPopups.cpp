/*
 * Builds the loop-length popups and binds their hooks to the document. The opening values are read
 * from the model once, and each pick is written straight back through the hooks. For a lane, a
 * length below 1 stands for following the global loop.
 */
#include "canvas/DocumentLoopPopups.h"

#include "processor/document/PatternModel.h"

namespace Korvane
{
namespace
{
/** Writes one of a lane's two loop pairs: the curve loop or the plaxel loop. */
void storeLaneLoop (PatternModel& model, int lane, bool curve, int steps, int bars)
{
    // Works on a copy read at the moment of the pick, so the lane's other settings go back as they
    // are now, not as they were when the popup opened.
    auto config = model.getColourConfig (lane);
    (curve ? config.curveLoopSteps : config.plaxelLoopSteps) = steps;
    (curve ? config.curveLoopBars : config.plaxelLoopBars) = bars;
    model.setColourConfig (lane, config);
}
}

std::unique_ptr<LoopLengthPopup> createGlobalLoopPopup (PatternModel& model)
{
    auto popup = std::make_unique<LoopLengthPopup> (LoopLengthPopup::Mode::Global, model.getLoopStepsPerBar(),
                                                    model.getLoopBars(), false);
    popup->onChange = [&model] (int steps, int bars) { model.setLoopLength (steps, bars); };
    return popup;
}

std::unique_ptr<LoopLengthPopup> createLaneLoopPopup (PatternModel& model, int lane, bool curve)
{
    // Clamped before the hooks capture it, so that they write to the same lane that was read.
    lane = juce::jlimit (0, PatternModel::numColours - 1, lane);
    const auto& config = model.getColourConfig (lane);
    auto steps = curve ? config.curveLoopSteps : config.plaxelLoopSteps;
    auto bars = curve ? config.curveLoopBars : config.plaxelLoopBars;
    // One value below 1 is enough: 0 steps with 4 bars still follows the global loop.
    const auto followsGlobal = steps < 1 || bars < 1;

    if (followsGlobal)
    {
        steps = model.getLoopStepsPerBar();
        bars = model.getLoopBars();
    }

    auto popup = std::make_unique<LoopLengthPopup> (curve ? LoopLengthPopup::Mode::LaneCurve : LoopLengthPopup::Mode::LanePlaxels,
                                                    steps, bars, followsGlobal);
    popup->onChange = [&model, lane, curve] (int newSteps, int newBars)
    {
        // The lower limit of 1 keeps a pick from being stored as a value that means following the
        // global loop.
        storeLaneLoop (model, lane, curve, juce::jlimit (1, (int) ColourConfig::maxLoopStepsPerBar, newSteps),
                       juce::jlimit (1, (int) ColourConfig::maxLoopBars, newBars));
    };
    popup->onUseGlobal = [&model, lane, curve] { storeLaneLoop (model, lane, curve, 0, 0); };
    return popup;
}
}
