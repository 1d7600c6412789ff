#pragma once

#include <array>
#include <atomic>
#include <cstdint>

namespace Korvane
{
/** A note pulse for the background's sphere: the lane and a point on the unit sphere. */
struct PulseEvent
{
    std::int32_t lane = 0;
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float intensity = 0.0f;
};

/** The 32-slot single-producer single-consumer ring that carries note pulses from the message
    thread to the render thread. One slot always stays free, so it holds at most 31 pulses; a push
    into a full ring is dropped. Neither side locks or allocates. */
class PulseRing
{
public:
    static constexpr int numSlots = 32;

    /** Producer: false when the ring was full and the pulse was dropped. */
    bool push (const PulseEvent& pulse) noexcept
    {
        const auto write = writeIndex.load (std::memory_order_relaxed);
        const auto next = (write + 1) % numSlots;

        if (next == readIndex.load (std::memory_order_acquire))
            return false;

        slots[(size_t) write] = pulse;
        writeIndex.store (next, std::memory_order_release);
        return true;
    }

    /** Consumer: takes the oldest pulse; false when there is none. */
    bool pop (PulseEvent& pulse) noexcept
    {
        const auto read = readIndex.load (std::memory_order_relaxed);

        if (read == writeIndex.load (std::memory_order_acquire))
            return false;

        pulse = slots[(size_t) read];
        readIndex.store ((read + 1) % numSlots, std::memory_order_release);
        return true;
    }

private:
    std::array<PulseEvent, numSlots> slots {};
    std::atomic<int> readIndex { 0 }, writeIndex { 0 };
};
}
