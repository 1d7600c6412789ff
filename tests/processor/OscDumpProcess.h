#pragma once

#include <juce_core/juce_core.h>
#include <juce_osc/juce_osc.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <string>
#include <thread>

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

namespace plaxels::test
{
/** liblo's oscdump listening on a free UDP port of this machine, its output read line by line
    on a thread of its own. Waits are generous: only a loaded machine makes them last. */
class OscDumpProcess
{
public:
    static constexpr int timeoutMs = 60000;

    OscDumpProcess()
    {
        {
            juce::DatagramSocket probe { false };
            probe.bindToPort (0, "127.0.0.1");
            port = probe.getBoundPort();
        }

        const auto portText = std::to_string (port);
        char* const argv[] = { const_cast<char*> ("oscdump"), const_cast<char*> ("-L"), const_cast<char*> (portText.c_str()), nullptr };
        int pipeEnds[2];

        if (::pipe2 (pipeEnds, O_CLOEXEC) != 0)
            return;

        child = ::fork();

        if (child == 0)
        {
            // oscdump ends with this program, whatever ends it.
            ::prctl (PR_SET_PDEATHSIG, SIGKILL);
            ::dup2 (pipeEnds[1], STDOUT_FILENO);
            ::execvp (argv[0], argv);
            ::_exit (127);
        }

        ::close (pipeEnds[1]);
        output = pipeEnds[0];

        if (child > 0)
            reader = std::thread ([this] { readOutput(); });
    }

    ~OscDumpProcess()
    {
        if (child > 0)
        {
            ::kill (child, SIGKILL);
            ::waitpid (child, nullptr, 0);
        }

        if (reader.joinable())
            reader.join();

        ::close (output);
    }

    /** Waits until oscdump printed at least count lines (or the timeout passed). */
    void waitForLines (int count)
    {
        std::unique_lock<std::mutex> hold (lock);
        arrived.wait_for (hold, std::chrono::milliseconds (timeoutMs), [&] { return lines.size() >= count; });
    }

    /** Sends numbered probes until oscdump prints the last one sent, and returns what it printed
        before, without the probes and their time tags. None when it never printed a probe. */
    std::optional<juce::StringArray> linesBeforeProbe()
    {
        juce::OSCSender probe;

        if (! probe.connect ("127.0.0.1", port))
            return std::nullopt;

        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds (timeoutMs);

        while (std::chrono::steady_clock::now() < deadline)
        {
            const auto last = "/probe i " + juce::String (++probes);
            probe.send ("/probe", probes);

            std::unique_lock<std::mutex> hold (lock);

            if (arrived.wait_for (hold, std::chrono::milliseconds (100), [&] { return lines.contains (last); }))
            {
                auto before = lines;
                lines.clear();

                for (int i = before.size(); --i >= 0;)
                    if (before[i].startsWith ("/probe "))
                        before.remove (i);

                return before;
            }
        }

        return std::nullopt;
    }

    int port = -1;

private:
    void readOutput()
    {
        std::string pending;
        char buffer[4096];

        for (ssize_t n; (n = ::read (output, buffer, sizeof (buffer))) != 0;)
        {
            if (n < 0)
            {
                if (errno == EINTR)
                    continue;
                break;
            }

            pending.append (buffer, (size_t) n);
            const std::lock_guard<std::mutex> hold (lock);

            for (size_t end; (end = pending.find ('\n')) != std::string::npos; pending.erase (0, end + 1))
                lines.add (juce::String (pending.substr (0, end)).fromFirstOccurrenceOf (" ", false, false));

            arrived.notify_all();
        }
    }

    pid_t child = -1;
    int output = -1;
    std::thread reader;
    std::mutex lock;
    std::condition_variable arrived;
    juce::StringArray lines;
    int probes = 0;
};
}
