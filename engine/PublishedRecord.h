#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <type_traits>

namespace Korvane
{
/** A settings record handed from one writer thread to one reader thread without a lock.

    The record has two halves and a counter. The writer fills the half the reader is not using
    and then increments the counter (release); the reader copies the half named by the lowest
    bit of the counter and keeps the copy only when the counter did not move during the copy.
    Both halves are stored as atomic 32-bit words that are copied one by one (release stores,
    acquire loads), so a racing copy is never a data race: at worst it is detected and thrown
    away.

    Exactly one thread may publish; exactly one thread may read. */
template <typename Record>
class PublishedRecord
{
public:
    static_assert (std::is_trivially_copyable_v<Record>, "a published record is copied as raw words");

    /** Both halves start as the given record. */
    explicit PublishedRecord (const Record& initial = Record {}) noexcept
    {
        const auto words = toWords (initial);
        for (auto& half : halves)
            for (size_t i = 0; i < wordCount; ++i)
                half[i].store (words[i], std::memory_order_relaxed);
    }

    /** Writer thread: stores the record in the idle half, then makes it current. */
    void publish (const Record& record) noexcept
    {
        const auto next = counter.load (std::memory_order_relaxed) + 1;
        auto& half = halves[next & 1];
        const auto words = toWords (record);

        // Release stores: a reader whose copy sees any of these words also sees the previous
        // counter increment when it checks the counter again, and so drops that copy.
        for (size_t i = 0; i < wordCount; ++i)
            half[i].store (words[i], std::memory_order_release);

        counter.store (next, std::memory_order_release);
    }

    /** Reader thread: copies the current half into destination and returns true, or leaves
        destination untouched and returns false when a publish overlapped the copy. */
    bool read (Record& destination) const noexcept
    {
        const auto before = counter.load (std::memory_order_acquire);
        const auto& half = halves[before & 1];

        std::array<std::uint32_t, wordCount> words;
        for (size_t i = 0; i < wordCount; ++i)
            words[i] = half[i].load (std::memory_order_acquire);

        if (counter.load (std::memory_order_relaxed) != before)
            return false;

        std::memcpy (static_cast<void*> (&destination), words.data(), sizeof (Record));
        return true;
    }

    /** The number of publishes so far (modulo 2^32). */
    std::uint32_t getCounter() const noexcept { return counter.load (std::memory_order_acquire); }

private:
    static constexpr size_t wordCount = (sizeof (Record) + sizeof (std::uint32_t) - 1) / sizeof (std::uint32_t);

    static std::array<std::uint32_t, wordCount> toWords (const Record& record) noexcept
    {
        std::array<std::uint32_t, wordCount> words {};
        std::memcpy (words.data(), &record, sizeof (Record));
        return words;
    }

    std::array<std::array<std::atomic<std::uint32_t>, wordCount>, 2> halves;
    std::atomic<std::uint32_t> counter { 0 };

    PublishedRecord (const PublishedRecord&) = delete;
    PublishedRecord& operator= (const PublishedRecord&) = delete;
};

/** The reader's side of a PublishedRecord for code that runs in blocks: the record is copied
    once per block, at its first use, and the copy of the previous block is kept when a
    publish overlapped the copy. */
template <typename Record>
class BlockCopy
{
public:
    explicit BlockCopy (const Record& initial = Record {}) noexcept : copy (initial) {}

    /** The record for the current block. */
    const Record& get (const PublishedRecord<Record>& source) noexcept
    {
        if (stale)
        {
            source.read (copy);
            stale = false;
        }

        return copy;
    }

    /** Ends the block: the next get copies afresh. */
    void invalidate() noexcept { stale = true; }

private:
    Record copy;
    bool stale = true;
};
}
