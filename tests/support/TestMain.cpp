#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "support/GLTestWindow.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace
{
// Per-user files must never touch the real home folder: every test program gets its own.
std::string makeFreshHome()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "plaxels-test-XXXXXX").string();
    if (::mkdtemp (pattern.data()) == nullptr)
        std::abort();

    ::setenv ("HOME", pattern.c_str(), 1);
    ::unsetenv ("XDG_CONFIG_HOME");
    return pattern;
}
}

int main (int argc, char** argv)
{
    const auto home = makeFreshHome();
    plaxels::test::prepareXlibForGLThreads();

    ::testing::InitGoogleTest (&argc, argv);

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        result = RUN_ALL_TESTS();
    }

    std::error_code ignored;
    std::filesystem::remove_all (home, ignored);
    return result;
}
