#pragma once

#include "support/HostShot.h"
#include "support/ScopedEnvironment.h"

#include <cstdlib>

namespace plaxels::uitest
{
/** A fresh HOME for one run of the UI test host's editor page: its tunings folder starts empty;
    the files a test hands to the import lie in its "chosen" folder. */
struct FreshHome
{
    FreshHome()
    {
        home = juce::File::createTempFile ("home");
        home.createDirectory();
        chosen = home.getChildFile ("chosen");
        chosen.createDirectory();
    }

    ~FreshHome() { home.deleteRecursively(); }

    juce::File tunings() const { return home.getChildFile (".config/Halvorix/tunings"); }

    juce::StringArray tuningFiles() const
    {
        juce::StringArray names;

        for (const auto& file : tunings().findChildFiles (juce::File::findFiles, false, "*"))
            names.add (file.getFileName());

        names.sort (false);
        return names;
    }

    /** A copy of a file of the yoshimi-data package in the chosen folder, under another name when
        given; an empty file when the package lacks it. */
    juce::File choose (const juce::String& packaged, const juce::String& as = {}) const
    {
        const juce::File source ("/usr/share/yoshimi/examples/" + packaged);
        const auto target = chosen.getChildFile (as.isEmpty() ? packaged : as);
        EXPECT_TRUE (source.copyFileTo (target)) << packaged << ": yoshimi-data is installed by tools/setup-debian.sh";
        return target;
    }

    /** A page of the UI test host (the editor at 1200 × 700 unless named), run with this HOME. */
    HostRun run (const juce::String& actions, const juce::String& page = "editor") const
    {
        const plaxels::test::ScopedEnvironment environment ({ { "HX_STANDALONE_TRANSPORT", "1" }, { "HX_UITEST_FREEZE", "1" } });
        const juce::String previous (std::getenv ("HOME"));
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
        juce::StringArray arguments { "--page=" + page, "--after=200", "--actions=" + actions };

        if (page == "editor")
            arguments.add ("--size=1200x700");

        auto result = runHost (arguments);
        ::setenv ("HOME", previous.toRawUTF8(), 1);
        return result;
    }

    juce::File home, chosen;
};
}
