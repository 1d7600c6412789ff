#pragma once

#include <atomic>

namespace core
{
/** A single-number field that one thread writes and another reads without a lock.

    Every access is one relaxed atomic load or store, so a reader never sees a torn value; no
    order between two such fields is promised. Unlike std::atomic it can be copied, so records
    holding it stay plain values: a copy loads the source once and stores into the target once. */
template <typename Value>
class RelaxedAtomic
{
public:
    RelaxedAtomic() noexcept : value (Value {}) {}
    RelaxedAtomic (Value initial) noexcept : value (initial) {}
    RelaxedAtomic (const RelaxedAtomic& other) noexcept : value (other.load()) {}

    RelaxedAtomic& operator= (const RelaxedAtomic& other) noexcept
    {
        store (other.load());
        return *this;
    }

    RelaxedAtomic& operator= (Value newValue) noexcept
    {
        store (newValue);
        return *this;
    }

    Value load() const noexcept { return value.load (std::memory_order_relaxed); }
    void store (Value newValue) noexcept { value.store (newValue, std::memory_order_relaxed); }
    operator Value() const noexcept { return load(); }

private:
    std::atomic<Value> value;
};
}
