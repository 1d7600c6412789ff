#pragma once

#include "support/HostAudio.h"
#include "support/ScopedEnvironment.h"

#include <initializer_list>
#include <utility>
#include <vector>

/** Runs of the UI test host's editor at 1200 × 700 on the SOUND tab, opened by a real click. */
namespace plaxels::uitest::soundtab
{
// The SOUND tab's button in the top bar, and the tab's top in the window, at 1200 × 700.
constexpr const char* tabClick = "click 596,26";
constexpr int tabTop = 52;
// One plaxel on each lane, a quarter of the loop after the one before, as the playing page has:
// notes at 0.04, 0.54, 1.04 and 1.54 s of each two-second bar, 0.2 s long.
constexpr const char* plaxelsOnAllLanes = "add-plaxel 0.02,0.2,0.1,0.2,0; add-plaxel 0.27,0.35,0.1,0.2,1; "
                                          "add-plaxel 0.52,0.5,0.1,0.2,2; add-plaxel 0.77,0.65,0.1,0.2,3";
constexpr double laneNoteSeconds[4] = { 0.04, 0.54, 1.04, 1.54 };
// A note of 40 ms at the loop's start, the rest of the two-second bar silent.
constexpr const char* shortNote = "add-plaxel 0,0.3,0.02,0.2,0";

using Environment = std::vector<std::pair<const char*, const char*>>;

/** Sets the variables for its lifetime, beside the two every run of the tab has. */
struct TabEnvironment
{
    explicit TabEnvironment (const Environment& extra)
    {
        for (const auto& [name, value] : extra)
            ::setenv (name, value, 1);

        names = extra;
    }

    ~TabEnvironment()
    {
        for (const auto& entry : names)
            ::unsetenv (entry.first);
    }

    test::ScopedEnvironment fixed { { "HX_STANDALONE_TRANSPORT", "1" }, { "HX_UITEST_FREEZE", "1" } };
    Environment names;
};

inline juce::StringArray editorArguments (const char* size = "1200x700")
{
    return { "--page=editor", juce::String ("--size=") + size, "--after=100" };
}

/** The editor on the SOUND tab after a real click on it, then the script. */
inline HostRun run (const juce::String& script = {}, const Environment& extra = {})
{
    const TabEnvironment environment (extra);
    auto arguments = editorArguments();
    arguments.add ("--actions=" + juce::String (tabClick) + (script.isEmpty() ? "" : "; " + script));
    return runHost (arguments);
}

/** The same, its last step writing the audio of the blocks played. */
inline AudioRun runForAudio (const juce::String& script, const Environment& extra = {})
{
    const TabEnvironment environment (extra);
    return runHostForAudio (editorArguments(), juce::String (tabClick) + "; " + script);
}

/** The same, keeping the PNGs of its bare 'shot' steps as well. */
inline AudioShots runForAudioWithShots (const juce::String& script, const Environment& extra = {})
{
    const TabEnvironment environment (extra);
    return runHostWithShotsForAudio (editorArguments(), juce::String (tabClick) + "; " + script);
}

/** One run of the shown tab, linked as a fresh document is, whose report several tests read. */
inline const HostRun& shownTab()
{
    static const HostRun shown = run();
    return shown;
}

inline juce::String point (juce::Point<int> p)
{
    return juce::String (p.x) + "," + juce::String (p.y);
}

inline juce::String clickAt (juce::Point<int> p)
{
    return "click " + point (p);
}

/** A click in the middle of a component of the shown tab. */
inline juce::String clickOn (const juce::String& componentId)
{
    return clickAt (shownTab().bounds (componentId).getCentre());
}

/** A click on one segment of a two-segment control of the shown tab. */
inline juce::String clickSegment (const juce::String& componentId, int segment)
{
    const auto b = shownTab().bounds (componentId);
    return clickAt ({ b.getX() + b.getWidth() * (2 * segment + 1) / 4, b.getCentreY() });
}

/** A press, a drag in two steps and a release, as a pointer moves. */
inline juce::String drag (juce::Point<int> from, juce::Point<int> to)
{
    return "press " + point (from) + "; move " + point ((from + to) / 2) + "; move " + point (to) + "; release " + point (to);
}

/** The point a report line of the form 'KEY X,Y' names. */
inline juce::Point<int> pointOf (const HostRun& run, const juce::String& key)
{
    const auto xy = juce::StringArray::fromTokens (run.value (key), ",", {});
    return { xy[0].getIntValue(), xy[1].getIntValue() };
}

/** The numbers of a report line. */
inline std::vector<float> fieldsOf (const HostRun& run, const juce::String& key)
{
    std::vector<float> values;

    for (const auto& field : juce::StringArray::fromTokens (run.value (key), " ", {}))
        values.push_back (field.getFloatValue());

    return values;
}
}
