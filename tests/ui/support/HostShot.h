#pragma once

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

namespace plaxels::uitest
{
/** A PNG of one page as the UI test host shows it, read back; invalid when the host failed. */
inline juce::Image shotOfTheHost (const juce::String& page, int width, int height)
{
    const auto file = juce::File::createTempFile (".png");
    juce::ChildProcess host;
    const juce::StringArray command { PLAXELS_UI_HOST, "--page=" + page,
                                      "--size=" + juce::String (width) + "x" + juce::String (height),
                                      "--shot=" + file.getFullPathName(), "--after=300" };

    if (! host.start (command, juce::ChildProcess::wantStdErr))
        return {};

    const auto errors = host.readAllProcessOutput();
    EXPECT_EQ (host.getExitCode(), 0u) << errors;
    auto image = juce::ImageFileFormat::loadFrom (file);
    file.deleteFile();
    return image;
}
}
