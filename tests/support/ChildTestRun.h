#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace plaxels::test
{
/** Runs the disabled tests of this program that match filter in a child process with the
    environment variable set (for switches read once per process) and expects exactly one to
    pass, none skipped. */
inline void expectChildTestPasses (const juce::String& variable, const juce::String& filter, int timeoutMs = 60000)
{
    const auto self = juce::File::getSpecialLocation (juce::File::currentExecutableFile);
    juce::ChildProcess child;
    ASSERT_TRUE (child.start (juce::StringArray { "env", variable, self.getFullPathName(),
                                                  "--gtest_also_run_disabled_tests", "--gtest_filter=" + filter }));

    const auto output = child.readAllProcessOutput();
    ASSERT_TRUE (child.waitForProcessToFinish (timeoutMs));
    EXPECT_EQ (child.getExitCode(), 0u) << output;
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test")) << output;
    EXPECT_FALSE (output.contains ("SKIPPED")) << output;
}
}
