#pragma once

#include <thread>

namespace core
{
/** Gives up the rest of the calling thread's time slice: the zero-length sleep that spin
    loops pause with between tries. */
inline void yieldThread() noexcept
{
    std::this_thread::yield();
}
}
