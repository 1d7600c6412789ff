#pragma once

#include <juce_opengl/juce_opengl.h>

#include <atomic>
#include <functional>
#include <set>
#include <utility>

/** For tests: books the GL objects that the background's own steps make and delete, by asking
    the driver about every name of every kind before and after each step, so that what is left
    after the last release can be counted. It is on only where the environment switch
    HX_PLAXELS_TEST_GL_CENSUS is set, and then slow; off, track only runs the step. Render thread,
    context current. */
class GLObjectLedger
{
public:
    GLObjectLedger();

    /** Runs the step (which may throw), booking the names it made as ours and forgetting those
        it deleted. */
    void track (const std::function<void()>& step);

    /** After the context's last release: adds how many of the names booked as ours are still
        alive to the process's count, then forgets them. */
    void closeContext();

    /** With the switch on, in this process: the contexts closed, the names booked as made in
        them and those they left alive. */
    static int contextsClosed() noexcept { return closed.load(); }
    static int objectsMade() noexcept { return made.load(); }
    static int objectsLeft() noexcept { return left.load(); }

private:
    using Name = std::pair<int, GLuint>;
    static std::set<Name> census();

    const bool enabled;
    std::set<Name> ours;
    static inline std::atomic<int> closed { 0 }, made { 0 }, left { 0 };
};
