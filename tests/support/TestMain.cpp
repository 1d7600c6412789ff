#include <gtest/gtest.h>
#include <juce_events/juce_events.h>

#include "support/GLTestWindow.h"

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>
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

/** Ends the program with the test's name when one test runs longer than its limit, so that a test
    that hangs (a display that never answers, a thread that never ends) fails the run at once
    instead of holding it until an outer timeout. PLAXELS_TEST_TIMEOUT_S sets the limit; 0 turns
    the watchdog off. */
class TestWatchdog : public ::testing::EmptyTestEventListener
{
public:
    explicit TestWatchdog (std::chrono::seconds limitToUse) : limit (limitToUse)
    {
        thread = std::thread ([this] { watch(); });
    }

    ~TestWatchdog() override
    {
        {
            std::lock_guard<std::mutex> lock (mutex);
            finished = true;
        }
        wake.notify_all();
        thread.join();
    }

    void OnTestStart (const ::testing::TestInfo& info) override
    {
        std::lock_guard<std::mutex> lock (mutex);
        current = std::string (info.test_suite_name()) + "." + info.name();
        deadline = std::chrono::steady_clock::now() + limit;
        running = true;
        wake.notify_all();
    }

    void OnTestEnd (const ::testing::TestInfo&) override
    {
        std::lock_guard<std::mutex> lock (mutex);
        running = false;
        wake.notify_all();
    }

private:
    void watch()
    {
        std::unique_lock<std::mutex> lock (mutex);
        while (! finished)
        {
            if (! running)
            {
                wake.wait (lock);
                continue;
            }

            const auto until = deadline;
            if (wake.wait_until (lock, until) == std::cv_status::timeout && running && deadline == until)
            {
                std::fprintf (stderr, "\n*** %s ran longer than %lld s: ending the program\n",
                              current.c_str(), static_cast<long long> (limit.count()));
                std::fflush (stderr);
                std::_Exit (124);
            }
        }
    }

    const std::chrono::seconds limit;
    std::mutex mutex;
    std::condition_variable wake;
    std::string current;
    std::chrono::steady_clock::time_point deadline;
    bool running = false, finished = false;
    std::thread thread;
};

std::chrono::seconds testTimeLimit()
{
    // Generous beside ctest's 120 s, for the sanitizer builds that run whole programs without ctest.
    const char* text = std::getenv ("PLAXELS_TEST_TIMEOUT_S");
    return std::chrono::seconds (text != nullptr && *text != 0 ? std::atol (text) : 300);
}
}

int main (int argc, char** argv)
{
    const auto home = makeFreshHome();
    plaxels::test::prepareXlibForGLThreads();

    ::testing::InitGoogleTest (&argc, argv);

    if (const auto limit = testTimeLimit(); limit.count() > 0)
        ::testing::UnitTest::GetInstance()->listeners().Append (new TestWatchdog (limit)); // gtest owns it

    int result = 0;
    {
        juce::ScopedJuceInitialiser_GUI juceInitialiser;
        result = RUN_ALL_TESTS();
    }

    std::error_code ignored;
    std::filesystem::remove_all (home, ignored);
    return result;
}
