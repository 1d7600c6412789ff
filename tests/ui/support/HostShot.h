#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace plaxels::uitest
{
/** What one run of the UI test host left: the lines it printed and the PNG it wrote. */
struct HostRun
{
    juce::StringArray lines;
    juce::Image shot;

    /** The rest of the first line that starts with the key and a space; empty when none does. */
    juce::String value (const juce::String& key) const
    {
        for (const auto& line : lines)
            if (line.startsWith (key + " "))
                return line.substring (key.length() + 1);

        return {};
    }

    /** The bounds a report line "component ID x y w h ..." gives; empty when there is none. */
    juce::Rectangle<int> bounds (const juce::String& componentId) const
    {
        const auto fields = juce::StringArray::fromTokens (value ("component " + componentId), " ", {});
        return fields.size() < 4 ? juce::Rectangle<int>()
                                 : juce::Rectangle<int> (fields[0].getIntValue(), fields[1].getIntValue(),
                                                         fields[2].getIntValue(), fields[3].getIntValue());
    }
};

/** Runs the UI test host with the arguments, asking it for a report and a PNG; the host inherits
    this program's environment. The launcher's words, if any, come before the host's path. */
inline HostRun runHost (juce::StringArray arguments, const juce::StringArray& launcher = {})
{
    const auto file = juce::File::createTempFile (".png");
    arguments.insert (0, PLAXELS_UI_HOST);

    for (int i = launcher.size(); --i >= 0;)
        arguments.insert (0, launcher[i]);
    arguments.add ("--report");
    arguments.add ("--shot=" + file.getFullPathName());

    HostRun run;
    juce::ChildProcess host;

    if (! host.start (arguments, juce::ChildProcess::wantStdOut | juce::ChildProcess::wantStdErr))
        return run;

    const auto output = host.readAllProcessOutput();
    EXPECT_EQ (host.getExitCode(), 0u) << output;
    run.lines = juce::StringArray::fromLines (output);
    run.shot = juce::ImageFileFormat::loadFrom (file);
    file.deleteFile();
    return run;
}

/** What a run of the host whose script's bare 'shot' and 'layer-shot' steps write PNGs left:
    the run and the PNGs in order (invalid ones where the host wrote none). */
struct ScriptedShots
{
    HostRun run;
    std::vector<juce::Image> shots;
};

/** Runs the host with the arguments and the script (as --actions). */
inline ScriptedShots runHostWithShots (juce::StringArray arguments, const juce::String& script)
{
    const auto folder = juce::File::createTempFile ("shots");
    folder.createDirectory();
    auto steps = juce::StringArray::fromTokens (script, ";", "");
    int shots = 0;

    for (auto& step : steps)
        if (step.trim() == "shot" || step.trim() == "layer-shot")
            step = step.trim() + " " + folder.getChildFile (juce::String (shots++) + ".png").getFullPathName();

    arguments.add ("--actions=" + steps.joinIntoString (";"));
    ScriptedShots result { runHost (arguments), {} };

    for (int i = 0; i < shots; ++i)
        result.shots.push_back (juce::ImageFileFormat::loadFrom (folder.getChildFile (juce::String (i) + ".png")));

    folder.deleteRecursively();
    return result;
}

/** A PNG of one page as the UI test host shows it, read back; invalid when the host failed. */
inline juce::Image shotOfTheHost (const juce::String& page, int width, int height)
{
    return runHost ({ "--page=" + page, "--size=" + juce::String (width) + "x" + juce::String (height), "--after=300" }).shot;
}
}
