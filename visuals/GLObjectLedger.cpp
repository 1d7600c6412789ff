/*
 * Takes a census of the live GL names before and after a step and books the difference, then
 * counts at the context's end which booked names survived. The totals are static and atomic,
 * shared by every ledger in the process, while the set of booked names belongs to one ledger.
 */
#include "visuals/GLObjectLedger.h"

#include "platform/EnvironmentSwitch.h"

#include <algorithm>
#include <iterator>

using namespace juce::gl;

namespace
{
/** Far above the names a context of the background hands out. */
constexpr GLuint highestName = 4096;
}

GLObjectLedger::GLObjectLedger() : enabled (core::environmentValue ("HX_PLAXELS_TEST_GL_CENSUS").isNotEmpty()) {}

std::set<GLObjectLedger::Name> GLObjectLedger::census()
{
    using Query = GLboolean (*) (GLuint);
    // GL numbers each kind separately, so buffer 1 and texture 1 can both exist; the index in this
    // array tells them apart in a Name.
    const Query kinds[] = { [] (GLuint n) { return glIsBuffer (n); },      [] (GLuint n) { return glIsVertexArray (n); },
                            [] (GLuint n) { return glIsTexture (n); },     [] (GLuint n) { return glIsFramebuffer (n); },
                            [] (GLuint n) { return glIsRenderbuffer (n); }, [] (GLuint n) { return glIsProgram (n); },
                            [] (GLuint n) { return glIsShader (n); } };
    std::set<Name> alive;

    // 7 kinds times 4096 names make 28672 queries per census, and track takes two.
    for (int kind = 0; kind < (int) std::size (kinds); ++kind)
        for (GLuint name = 1; name <= highestName; ++name)
            if (kinds[kind] (name) == GL_TRUE)
                alive.emplace (kind, name);

    return alive;
}

void GLObjectLedger::track (const std::function<void()>& step)
{
    if (! enabled)
    {
        step();
        return;
    }

    const auto before = census();
    const auto book = [this, &before]
    {
        const auto after = census();

        for (const auto& name : before)
            if (after.count (name) == 0)
                ours.erase (name);

        for (const auto& name : after)
            if (before.count (name) == 0 && ours.insert (name).second)
                ++made;
    };

    try
    {
        step();
    }
    catch (...)
    {
        // A step that threw may have made objects before it failed, so they are booked before the
        // exception goes on.
        book();
        throw;
    }

    book();
}

void GLObjectLedger::closeContext()
{
    if (! enabled)
        return;

    const auto alive = census();
    left += (int) std::count_if (ours.begin(), ours.end(), [&alive] (const Name& name) { return alive.count (name) > 0; });
    ++closed;
    // Another context may hand out the same numbers again, so old entries would pass for its own.
    ours.clear();
}
