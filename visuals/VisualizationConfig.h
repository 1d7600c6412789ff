#pragma once

namespace Korvane
{
/** The settings of the visual background: whether it runs, the look of the OpenGL sphere and its
    bloom, the layers of the software background, and whether the GPU draws the plaxel plane.
    The editor holds one for its life and never saves it; the visual settings page edits it in
    place and the backgrounds take copies. */
struct VisualizationConfig
{
    bool enabled = true;
    /** Sphere brightness and the alpha of every software layer; copied into each plane snapshot. */
    float opacity = 0.4f;
    bool showSphere = true;
    float wireframeBrightness = 0.7f;
    /** Strength of the note pulses. */
    float reactionIntensity = 0.8f;
    float bloomIntensity = 0.5f;
    bool bloomEnabled = true;
    /** 0..2. */
    float rotationSpeed = 1.0f;
    float particleIntensity = 0.5f;
    float fractalComplexity = 0.5f;
    float waveformIntensity = 0.8f;
    bool showParticles = true;
    bool showFractals = true;
    bool showWaveforms = true;
    /** Drawn only while showParticles is on too. */
    bool showConnections = true;
    /** True: the GPU draws the plaxel plane. False: the canvas paints it and the editor shows its
        HUD and gate-flash overlays. Not on the settings page. */
    bool glPlane = true;
};
}
