/*
 * Checks the mode and listener list of the control buttons, then the default values of the
 * visualization config and that its copies are independent. The config defaults matter beyond this
 * file, since the background layer's tests work out their numbers from them.
 */
#include "processor/document/PatternModel.h"
#include "visuals/ControlButtons.h"
#include "visuals/VisualizationConfig.h"

#include <gtest/gtest.h>

namespace
{
struct CountingListener : Korvane::ControlButtons::Listener
{
    void controlButtonsChanged (bool) override { ++calls; }
    int calls = 0;
};
}

TEST (ControlButtons, KeepsAModeZeroToThreeAndAListThatRemovesEveryEqualEntry)
{
    Korvane::PatternModel model;
    Korvane::ControlButtons buttons (model);
    EXPECT_EQ (buttons.getMode(), 0);

    // Each pair is a value to set and the mode expected afterwards, applied in order to the same
    // object. An out-of-range value is ignored and not clamped: -1 leaves the 3 from before, where
    // clamping would give 0.
    const std::pair<int, int> modes[] = { { 3, 3 }, { 4, 3 }, { -1, 3 }, { 1, 1 } };

    for (const auto& [value, kept] : modes)
    {
        buttons.setMode (value);
        EXPECT_EQ (buttons.getMode(), kept) << value;
    }

    CountingListener a, b;
    buttons.addListener (&a);
    buttons.addListener (&b);
    // Adding a listener twice keeps two entries in the order of the calls, while a null one is
    // left out. A single removal then takes out both entries for a.
    buttons.addListener (&a);
    buttons.addListener (nullptr);
    EXPECT_EQ (buttons.getListeners(), (std::vector<Korvane::ControlButtons::Listener*> { &a, &b, &a }));

    buttons.removeListener (&a);
    EXPECT_EQ (buttons.getListeners(), (std::vector<Korvane::ControlButtons::Listener*> { &b }));
    EXPECT_EQ (a.calls + b.calls, 0) << "nothing here notifies the listeners";
}

TEST (VisualizationConfig, DefaultsAndCopies)
{
    const Korvane::VisualizationConfig config;
    EXPECT_TRUE (config.enabled);
    EXPECT_FLOAT_EQ (config.opacity, 0.4f);
    EXPECT_TRUE (config.showSphere);
    EXPECT_FLOAT_EQ (config.wireframeBrightness, 0.7f);
    EXPECT_FLOAT_EQ (config.reactionIntensity, 0.8f);
    EXPECT_FLOAT_EQ (config.bloomIntensity, 0.5f);
    EXPECT_TRUE (config.bloomEnabled);
    EXPECT_FLOAT_EQ (config.rotationSpeed, 1.0f);
    EXPECT_FLOAT_EQ (config.particleIntensity, 0.5f);
    EXPECT_FLOAT_EQ (config.fractalComplexity, 0.5f);
    EXPECT_FLOAT_EQ (config.waveformIntensity, 0.8f);
    EXPECT_TRUE (config.showParticles && config.showFractals && config.showWaveforms && config.showConnections);
    EXPECT_TRUE (config.glPlane);

    // Changing the copy must leave the source at its defaults, so both are read again afterwards.
    auto copy = config;
    copy.opacity = 0.9f;
    copy.glPlane = false;
    EXPECT_FLOAT_EQ (config.opacity, 0.4f);
    EXPECT_TRUE (config.glPlane);
    EXPECT_FLOAT_EQ (copy.opacity, 0.9f);
    EXPECT_FALSE (copy.glPlane);
}
