// Frame time of the GPU plane with 4 x 256 plaxels, every colour sounding and playing, and the
// transport text changing on every frame: render followed by glFinish, timed on the render thread,
// at the canvas's usual size and at twice that. The target is under 8 ms per frame.
// Run by hand under a display: tools/with-display.sh build/bench/PlaneRendererBenchmark

#include "canvas/PlaxelsPlaneRenderer.h"
#include "editor/HudTheme.h"
#include "support/GLTestWindow.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdio>
#include <string>

using namespace juce::gl;

namespace
{
constexpr int plaxelsPerColour = 256;

PlaneSnapshot busySnapshot()
{
    PlaneSnapshot s;
    s.planeEnabled = true;
    s.hudTopLeft = "GRID  16x8  /  POLY 4";
    s.hudBottomLeft = "SCALE  /  STATIC";
    s.hudBottomRight = "PLAXELS  " + juce::String (PlaneSnapshot::numColours * plaxelsPerColour);

    juce::Random random (29);

    for (int colour = 0; colour < PlaneSnapshot::numColours; ++colour)
    {
        for (int i = 0; i < plaxelsPerColour; ++i)
        {
            const auto width = 0.01f + 0.05f * random.nextFloat(), height = 0.01f + 0.05f * random.nextFloat();
            s.plaxels.push_back ({ (1.0f - width) * random.nextFloat(), (1.0f - height) * random.nextFloat(), width,
                                   height, colour, (int) s.plaxels.size() + 1 });
        }

        s.hits[(size_t) colour] = { true, s.plaxels.back().id, 0.85f, 100 };
        s.playheadPhase[(size_t) colour] = 0.2f * (float) (colour + 1);
    }

    return s;
}

std::string rendererName;

void planeFrame (benchmark::State& state)
{
    const auto width = (int) state.range (0), height = (int) state.range (1);
    auto snapshot = busySnapshot();
    PlaxelsPlaneRenderer renderer;

    plaxels::test::GLTestWindow window (width, height, {
        [&] (juce::OpenGLContext& c)
        {
            renderer.initialise (c, nullptr);
            rendererName = (const char*) glGetString (GL_RENDERER);
        },
        [&] (juce::OpenGLContext&, int w, int h) { renderer.render (w, h, snapshot); },
        [&] (juce::OpenGLContext&) { renderer.release(); } });

    if (window.getUnavailableReason().isNotEmpty() || ! renderer.isReady())
    {
        state.SkipWithError (window.getUnavailableReason().isNotEmpty() ? window.getUnavailableReason().toRawUTF8()
                                                                         : "the plane's programs did not link");
        return;
    }

    // The first frame draws the whole text layer and builds the grid; later ones only what moves.
    window.renderFrame();
    int frame = 0;

    for (auto _ : state)
    {
        snapshot.hudTopRight = "BAR " + juce::String (frame / 16 + 1) + "  /  BEAT " + juce::String (frame % 4 + 1)
                             + "." + juce::String (frame % 16 / 4 + 1);
        ++frame;

        double seconds = 0.0;

        window.runOnGLThread ([&] (juce::OpenGLContext&)
        {
            const auto start = std::chrono::steady_clock::now();
            renderer.render (width, height, snapshot);
            glFinish();
            seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        });

        state.SetIterationTime (seconds);
    }

    state.SetLabel (rendererName);
}
}

BENCHMARK (planeFrame)->Args ({ 920, 523 })->Args ({ 1840, 1046 })->UseManualTime()->Unit (benchmark::kMillisecond)
    ->MinTime (2.0);

int main (int argc, char** argv)
{
    plaxels::test::prepareXlibForGLThreads();
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    core::HudTheme::loadHudFonts();

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    std::printf ("GL renderer: %s\n", rendererName.c_str());
    benchmark::Shutdown();
    return 0;
}
