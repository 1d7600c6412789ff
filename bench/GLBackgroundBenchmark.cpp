// Frame time of the OpenGL background at the canvas's size in a 1280 x 860 editor (981 x 672),
// 600 frames a case: (a) the plane alone (`enabled` off), (b) the sphere drawn directly, (c) the
// sphere through the bloom pipeline, each with the default settings, a snapshot of 4 x 16 plaxels
// and a pulse every 125 ms. A frame is the background's renderOpenGL followed by glFinish, timed
// on the render thread; the performance monitor runs as in the editor, and the blur passes it
// chose are listed over the frames. A last case times the visualiser's geometry and trail alone
// (no GL call). Targets within a run: that CPU part at most (a)'s median, and (c) at most 1.6
// times (b) in the frames that (c) drew at 5 passes (the same frames of (b), whose trails hold as
// many lines).
// Run by hand under a display: tools/with-display.sh build/bench/GLBackgroundBenchmark

#include "editor/HudTheme.h"
#include "support/GLTestWindow.h"
#include "visuals/GeometricVisualizer.h"
#include "visuals/OpenGLBackgroundComponent.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <string>
#include <vector>

using namespace juce::gl;

namespace
{
constexpr int canvasWidth = 981, canvasHeight = 672;
constexpr int framesPerCase = 600;
constexpr double pulseEveryMs = 125.0;

PlaneSnapshot editorSnapshot()
{
    PlaneSnapshot s;
    s.planeEnabled = true;
    s.hudTopLeft = "GRID  16x8  /  POLY 4";
    s.hudTopRight = "BAR 1  /  BEAT 1.1";
    s.hudBottomLeft = "SCALE  /  STATIC";
    s.hudBottomRight = "PLAXELS  64";
    juce::Random random (7);

    for (int colour = 0; colour < PlaneSnapshot::numColours; ++colour)
        for (int i = 0; i < 16; ++i)
            s.plaxels.push_back ({ 0.9f * random.nextFloat(), 0.9f * random.nextFloat(), 0.06f, 0.06f, colour, (int) s.plaxels.size() + 1 });

    return s;
}

struct Timings
{
    std::vector<double> ms;
    std::vector<int> passes;
};

double percentile (std::vector<double> values, double p)
{
    if (values.empty())
        return 0.0;

    std::sort (values.begin(), values.end());
    return values[(size_t) std::min ((double) values.size() - 1.0, p * (double) (values.size() - 1) + 0.5)];
}

/** The passes over the frames, run by run: "3 x 12, 5 x 588". */
std::string passRuns (const std::vector<int>& passes)
{
    std::string text;

    for (size_t i = 0; i < passes.size();)
    {
        auto j = i;

        while (j < passes.size() && passes[j] == passes[i])
            ++j;

        text += (text.empty() ? "" : ", ") + std::to_string (passes[i]) + " x " + std::to_string (j - i);
        i = j;
    }

    return text;
}

std::map<std::string, Timings> results;
std::string rendererName;

void backgroundFrame (benchmark::State& state, Korvane::VisualizationConfig config, const std::string& name)
{
    Korvane::OpenGLBackgroundComponent background;
    auto& renderer = static_cast<juce::OpenGLRenderer&> (background);
    background.setSize (canvasWidth, canvasHeight);
    background.setConfig (config);
    background.setPlaneSnapshot (editorSnapshot());

    // The background is never shown: its callbacks run on the test window's context.
    plaxels::test::GLTestWindow window (canvasWidth, canvasHeight, {
        [&] (juce::OpenGLContext&)
        {
            renderer.newOpenGLContextCreated();
            rendererName = (const char*) glGetString (GL_RENDERER);
        },
        {},
        [&] (juce::OpenGLContext&) { renderer.openGLContextClosing(); } });

    if (window.getUnavailableReason().isNotEmpty())
    {
        state.SkipWithError (window.getUnavailableReason().toRawUTF8());
        return;
    }

    auto& timings = results[name];
    juce::Random random (3);
    auto lastPulse = juce::Time::getMillisecondCounterHiRes();

    for (auto _ : state)
    {
        if (const auto now = juce::Time::getMillisecondCounterHiRes(); now - lastPulse >= pulseEveryMs)
        {
            background.pushPulse (random.nextInt (4), random.nextFloat(), random.nextFloat(), 0.8f);
            lastPulse = now;
        }

        double seconds = 0.0;

        window.runOnGLThread ([&] (juce::OpenGLContext&)
        {
            const auto start = std::chrono::steady_clock::now();
            renderer.renderOpenGL();
            glFinish();
            seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        });

        state.SetIterationTime (seconds);
        timings.ms.push_back (seconds * 1000.0);
        timings.passes.push_back (background.getRenderReport().blurPasses.load());
    }

    state.counters["median_ms"] = percentile (timings.ms, 0.5);
    state.counters["p95_ms"] = percentile (timings.ms, 0.95);
    state.SetLabel (rendererName + "; passes " + passRuns (timings.passes));
}

void visualiserGeometry (benchmark::State& state)
{
    GeometricVisualizer visualiser;
    auto& timings = results["visualiser CPU"];
    int frame = 0;

    for (auto _ : state)
    {
        // At 60 frames a second, a pulse every 125 ms.
        if (frame * 8 % 60 < 8)
            visualiser.addPulse (0.0f, 0.0f, 1.0f, frame % 4, 0.8f);

        const auto start = std::chrono::steady_clock::now();
        visualiser.buildFrame (0.42f, 1.0f, (float) frame / 60.0f);
        const auto seconds = std::chrono::duration<double> (std::chrono::steady_clock::now() - start).count();
        benchmark::DoNotOptimize (visualiser.getUploadFloats());
        state.SetIterationTime (seconds);
        timings.ms.push_back (seconds * 1000.0);
        ++frame;
    }

    state.counters["median_ms"] = percentile (timings.ms, 0.5);
    state.counters["p95_ms"] = percentile (timings.ms, 0.95);
}

Korvane::VisualizationConfig withSettings (bool enabled, bool bloom)
{
    Korvane::VisualizationConfig config;
    config.enabled = enabled;
    config.bloomEnabled = bloom;
    return config;
}

/** The medians of two cases over the frames in which the first drew at that many passes. */
std::pair<double, double> mediansAtPasses (const Timings& withPasses, const Timings& other, int passes)
{
    std::vector<double> first, second;

    for (size_t i = 0; i < withPasses.ms.size() && i < other.ms.size(); ++i)
        if (withPasses.passes[i] == passes)
        {
            first.push_back (withPasses.ms[i]);
            second.push_back (other.ms[i]);
        }

    return { percentile (first, 0.5), percentile (second, 0.5) };
}
}

BENCHMARK_CAPTURE (backgroundFrame, a_plane_only, withSettings (false, true), "a")
    ->Iterations (framesPerCase)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (backgroundFrame, b_sphere_direct, withSettings (true, false), "b")
    ->Iterations (framesPerCase)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (backgroundFrame, c_sphere_and_bloom, withSettings (true, true), "c")
    ->Iterations (framesPerCase)->UseManualTime()->Unit (benchmark::kMillisecond);
BENCHMARK (visualiserGeometry)->Iterations (framesPerCase)->UseManualTime()->Unit (benchmark::kMillisecond);

int main (int argc, char** argv)
{
    // Frames are timed one by one here: none waits for the display's rate.
    ::setenv ("HX_PLAXELS_TEST_UNPACED_GL", "1", 1);
    plaxels::test::prepareXlibForGLThreads();
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    core::HudTheme::loadHudFonts();

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    std::printf ("GL renderer: %s\n", rendererName.c_str());

    if (results.count ("a") != 0 && results.count ("b") != 0 && results.count ("c") != 0 && results.count ("visualiser CPU") != 0)
    {
        const auto planeMedian = percentile (results["a"].ms, 0.5);
        const auto cpuMedian = percentile (results["visualiser CPU"].ms, 0.5);
        const auto [bloomAtFive, directThen] = mediansAtPasses (results["c"], results["b"], 5);
        std::printf ("visualiser CPU median %.3f ms against (a) %.3f ms: %s\n", cpuMedian, planeMedian,
                     cpuMedian <= planeMedian ? "within" : "OVER");

        if (bloomAtFive > 0.0)
            std::printf ("(c) at 5 passes %.3f ms = %.2f x (b) %.3f ms in the same frames: %s\n", bloomAtFive,
                         bloomAtFive / directThen, directThen, bloomAtFive <= 1.6 * directThen ? "within 1.6" : "OVER 1.6");
        else
            std::printf ("(c) drew no frame at 5 passes\n");
    }

    benchmark::Shutdown();
    return 0;
}
