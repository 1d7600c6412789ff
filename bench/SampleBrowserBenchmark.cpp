// The sample browser over a folder of 10,000 audio files and 200 sub-folders: one scan from the
// request to its answer on the message thread, and one paint of the list (rows 30 high, with play
// buttons, in the HUD font) scrolled to its middle. Targets: the scan well under a second, a
// paint under 2 ms.
// Run by hand: build/bench/SampleBrowserBenchmark

#include "editor/HudTheme.h"
#include "sound/SampleBrowserList.h"

#include <benchmark/benchmark.h>

#include <memory>

namespace
{
constexpr int fileCount = 10000;
constexpr int folderCount = 200;

/** The folder, made once for the whole program. */
const juce::File& bigFolder()
{
    static const juce::TemporaryFile folder ("browser-bench");
    // Runs on the first call only, and both benchmarks make that call before their timed loops, so
    // creating the files is never measured. It reads folder, which therefore has to be declared
    // first.
    static const bool made = []
    {
        const auto root = folder.getFile();
        root.createDirectory();
        const juce::StringArray extensions { "wav", "WAV", "flac", "aif", "ogg", "mp3" };

        for (int i = 0; i < folderCount; ++i)
            root.getChildFile (juce::String::formatted ("Kit %03d", i)).createDirectory();

        // 7919 shares no factor with 10000, so each number occurs exactly once but out of order:
        // 0, 7919, 5838 and so on. The files are thus not created in name order. They are empty,
        // and their extensions cycle with i.
        for (int i = 0; i < fileCount; ++i)
            root.getChildFile (juce::String::formatted ("loop %05d.", (i * 7919) % fileCount) + extensions[i % extensions.size()]).create();

        return true;
    }();
    juce::ignoreUnused (made);
    return folder.getFile();
}

// Runs the message loop in slices of 1 ms until the condition holds or 60 s have passed. It must
// be called on the message thread, where the awaited callbacks arrive. The last check also counts
// an answer delivered in the final slice.
bool pumpUntil (const std::function<bool()>& condition)
{
    const auto end = juce::Time::getMillisecondCounter() + 60000;

    while (! condition() && juce::Time::getMillisecondCounter() < end)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (1);

    return condition();
}

void scan (benchmark::State& state)
{
    const auto& folder = bigFolder();
    size_t items = 0;

    for (auto _ : state)
    {
        // Shared with the callback by value, so that an answer arriving after the wait has given
        // up still has valid memory to write to.
        auto answer = std::make_shared<std::vector<core::SampleBrowserModel::Item>>();
        auto answered = std::make_shared<bool> (false);
        core::SampleBrowserModel::scanAsync (folder, [answer, answered] (auto result)
        {
            *answer = std::move (result);
            *answered = true;
        });

        if (! pumpUntil ([answered] { return *answered; }))
            state.SkipWithError ("no answer");

        items = answer->size();
    }

    state.counters["items"] = (double) items;
}

void paintScrolledToTheMiddle (benchmark::State& state)
{
    Korvane::SampleBrowserState browserState ("Korvane");
    browserState.root = bigFolder();
    juce::AudioFormatManager formats;
    Korvane::PreviewPlayer preview;

    core::ui::SampleBrowserList::Style style;
    style.rowHeight = 30;
    style.accentColour = juce::Colour (0xFFE8B86F);
    style.font = [] (float height) { return core::HudTheme::hudFont (height, false); };
    core::ui::SampleBrowserList list (browserState, formats, &preview, 0, style);
    list.setBounds (0, 0, 360, 420);

    // The listing has to be complete before maxScroll is read below, as the scroll range follows
    // from the number of rows.
    if (! pumpUntil ([&list] { return ! list.isScanning(); }))
        state.SkipWithError ("no listing");

    // The wheel moves three rows per unit.
    juce::MouseWheelDetails wheel {};
    // A negative delta scrolls down. With rows 30 high a unit is 90 pixels, so a maxScroll of 9000
    // gives -50, which moves the list by 4500.
    wheel.deltaY = -list.maxScroll() / 2.0f / (3.0f * (float) style.rowHeight);
    list.mouseWheelMove ({ juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.0f, 0.0f, 0.0f, 0.0f, 0.0f, &list, &list,
                           juce::Time(), {}, juce::Time(), 0, false },
                         wheel);

    // A software image keeps the drawing on the CPU and needs no window. It is allocated once,
    // outside the timed loop.
    juce::Image image (juce::Image::ARGB, list.getWidth(), list.getHeight(), true, juce::SoftwareImageType());

    for (auto _ : state)
    {
        // A new context for each paint, so that no clip, font or colour set by one paint carries
        // over to the next.
        juce::Graphics g (image);
        list.paint (g);
    }

    // Both counters show what was painted: a scroll of 0 would mean that the list never left its
    // top.
    state.counters["rows"] = (double) list.getNumRows();
    state.counters["scroll"] = (double) list.getScroll();
}
}

// Wall time, because this thread mostly waits in the message loop and its CPU time would leave
// that wait out.
BENCHMARK (scan)->Unit (benchmark::kMillisecond)->UseRealTime()->MinTime (2.0);
BENCHMARK (paintScrolledToTheMiddle)->Unit (benchmark::kMicrosecond)->MinTime (1.0);

int main (int argc, char** argv)
{
    // Has to outlive the benchmark runs, which need the message manager to deliver the scan's
    // answers.
    const juce::ScopedJuceInitialiser_GUI juceInitialiser;
    core::HudTheme::loadHudFonts();

    benchmark::Initialize (&argc, argv);

    if (benchmark::ReportUnrecognizedArguments (argc, argv))
        return 1;

    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
