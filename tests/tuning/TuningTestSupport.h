#pragma once

#include <gtest/gtest.h>

#include "support/TestHelpers.h"
#include "support/TuningRecords.h"
#include "tuning/library/ScalaFile.h"
#include "tuning/library/TuningLibrary.h"
#include "tuning/library/UserTuningDefaults.h"

#include <cstdlib>
#include <string>

namespace plaxels::test
{
inline juce::File tuningFixture (const juce::String& name)
{
    return juce::File (PLAXELS_TUNING_TEST_DATA).getChildFile (name);
}

/** A file's text as the Scala readers take it. */
inline std::string tuningTextOf (const juce::File& file)
{
    juce::MemoryBlock bytes;
    EXPECT_TRUE (file.loadFileAsData (bytes)) << file.getFullPathName();
    return tuningFileText (bytes);
}

/** A user tuning of count equal steps over the period, named, with the short name derived. */
inline UserTuningRecord equalRecord (const juce::String& name, int count, double period = 1200.0)
{
    UserTuningRecord record;
    record.name = name;
    record.shortName = deriveShortName (record);
    record.tuning = equalTuning (count, period);
    return record;
}

/** A scale text of a description line, a count line and one line per pitch. */
inline std::string scaleText (const std::string& count, std::initializer_list<const char*> pitches)
{
    auto text = "Test scale\n" + count + "\n";

    for (const auto* pitch : pitches)
        text += std::string (pitch) + "\n";

    return text;
}

/** The installed file of a Debian package whose name ends as given, found through dpkg; an
    empty file when the package or such a file is not there. */
inline juce::File packageFile (const juce::String& package, const juce::String& ending)
{
    juce::ChildProcess dpkg;

    if (! dpkg.start (juce::StringArray { "dpkg", "-L", package }))
        return {};

    const auto listing = dpkg.readAllProcessOutput();

    if (dpkg.getExitCode() != 0)
        return {};

    for (const auto& line : juce::StringArray::fromLines (listing))
        if (line.endsWith (ending) && juce::File (line).existsAsFile())
            return juce::File (line);

    return {};
}

/** Each test a HOME of its own, so that its tunings folder starts empty, and a registry and
    library of its own, so that its tuning indexes start right after the built-in systems. */
struct FreshTuningHome : ::testing::Test
{
    FreshTuningHome()
        : previousHome (testHome())
    {
        home = previousHome.getNonexistentChildFile ("home", {});
        home.createDirectory();
        ::setenv ("HOME", home.getFullPathName().toRawUTF8(), 1);
    }

    ~FreshTuningHome() override
    {
        ::setenv ("HOME", previousHome.getFullPathName().toRawUTF8(), 1);
        home.deleteRecursively();
    }

    juce::Array<juce::File> tuningFiles() const
    {
        auto files = userTuningsFolder().findChildFiles (juce::File::findFiles, false, "*");
        files.sort();
        return files;
    }

    juce::File previousHome, home;
    TuningRegistry registry;
    TuningLibrary library { registry };
};
}
