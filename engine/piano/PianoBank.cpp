/*
 * Turns a container of Ogg Vorbis zones held in memory into a playable piano bank. buildBank
 * checks the headers and notes where the payloads lie, lets several threads decode them, then
 * groups the zones by root key and assigns a group to each key. Any failure gives up the whole
 * bank with a reason, which loadPianoBank logs before returning null. sharedPianoBank keeps loaded
 * banks so that later callers with the same container get the same one.
 */
#include "engine/piano/PianoBank.h"

#include "engine/piano/PianoContainerFormat.h"
#include "engine/piano/PianoZoneDecoding.h"

#include <juce_core/juce_core.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

namespace core::dsp
{
namespace
{
namespace format = pianoContainer;

constexpr int maxDecodeWorkers = 16;
constexpr int maxSharedDecodeWorkers = 8;

std::uint32_t readU32 (const std::uint8_t* bytes) noexcept
{
    // Lowest byte first: the bytes 1, 2, 0, 0 give 1 + 2 * 256 = 513. Widening to unsigned before
    // the shift keeps a high top byte from running into a sign bit.
    return (std::uint32_t) bytes[0] | (std::uint32_t) bytes[1] << 8 | (std::uint32_t) bytes[2] << 16
         | (std::uint32_t) bytes[3] << 24;
}

// The encoded bytes of one zone, a view into the container, which must therefore stay in place
// until decoding ends.
struct Payload
{
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
};

/** What the decode workers share: the zones to fill, the next zone to take and the failure flag. */
struct DecodeJob
{
    std::vector<PianoZone>& zones;
    const std::vector<Payload>& payloads;
    const std::int64_t maxFrames;
    std::atomic<std::size_t> nextZone { 0 };
    std::atomic<bool> failed { false };

    // Written only by the worker that raised the failure flag, and read after the join.
    std::size_t failedZone = 0;
    ZoneDecodeResult failure = ZoneDecodeResult::decoded;
};

// Takes zones one at a time until none are left or a worker has failed. The flag is looked at only
// between zones, so a decode already under way is finished first.
void decodePianoSamplesWorker (DecodeJob& job) noexcept
{
    while (! job.failed.load())
    {
        // The atomic step hands each index to a single worker, so the workers write to different
        // zones and need no lock.
        const auto index = job.nextZone.fetch_add (1);

        if (index >= job.zones.size())
            return;

        const auto& payload = job.payloads[index];
        const auto result = decodeZoneSamples (payload.data, payload.size, job.maxFrames, job.zones[index]);

        if (result != ZoneDecodeResult::decoded)
        {
            // exchange returns the previous value, so only the first worker to fail records its
            // zone and reason; later failures do not overwrite them.
            if (! job.failed.exchange (true))
            {
                job.failedZone = index;
                job.failure = result;
            }

            return;
        }
    }
}

// The second half of a sentence that buildBank begins with "zone 5 ", for example.
juce::String describe (ZoneDecodeResult failure)
{
    switch (failure)
    {
        case ZoneDecodeResult::unreadable:   return "is not a readable Ogg Vorbis stream";
        case ZoneDecodeResult::empty:        return "holds no samples";
        case ZoneDecodeResult::tooLong:      return "lasts longer than " + juce::String (format::maxZoneSeconds) + " s";
        case ZoneDecodeResult::outOfMemory:  return "does not fit in memory";
        case ZoneDecodeResult::decoded:      break;
    }

    return {};
}

/** Runs the decode on workerCount threads, the caller being the last; a thread that cannot be
    started leaves its share to the others. */
void decodeZones (DecodeJob& job, int workerCount)
{
    // workerCount must be at least 1, or the subtraction below wraps to a huge size; buildBank
    // clamps it before the call.
    std::vector<std::thread> helpers;
    helpers.reserve ((std::size_t) workerCount - 1);

    for (int i = 1; i < workerCount; ++i)
    {
        try
        {
            helpers.emplace_back (decodePianoSamplesWorker, std::ref (job));
        }
        catch (const std::exception&)
        {
            break;
        }
    }

    // The caller decodes too, so the job gets done even if no helper could be started.
    decodePianoSamplesWorker (job);

    // The helpers hold a reference to job, which lives in buildBank's frame, and failedZone may be
    // read only once they have ended.
    for (auto& helper : helpers)
        helper.join();
}

/** Groups the zones by root key, at most maxZones each in container order, sorted by velocity. */
void groupZones (PianoBank& bank)
{
    // The groups store pointers into bank.zones, so that vector must not grow or be reordered from
    // here on.
    for (const auto& zone : bank.zones)
    {
        auto group = std::find_if (bank.keyGroups.begin(), bank.keyGroups.end(),
                                   [&] (const PianoKeyGroup& g) { return g.rootKey == zone.rootKey; });

        if (group == bank.keyGroups.end())
        {
            bank.keyGroups.push_back ({});
            group = std::prev (bank.keyGroups.end());
            group->rootKey = zone.rootKey;
        }

        if (group->zoneCount < PianoKeyGroup::maxZones)
            group->zones[(std::size_t) group->zoneCount++] = &zone;
    }

    // Only the filled slots are sorted. Zones with an equal lower velocity keep their container
    // order, and zones[0], which fillKeyTable reads, becomes the one starting at the lowest
    // velocity.
    for (auto& group : bank.keyGroups)
        std::stable_sort (group.zones.begin(), group.zones.begin() + group.zoneCount,
                          [] (const PianoZone* a, const PianoZone* b) { return a->velocityLow < b->velocityLow; });

    // Rising root order is what makes the lower root win a tie in fillKeyTable.
    std::sort (bank.keyGroups.begin(), bank.keyGroups.end(),
               [] (const PianoKeyGroup& a, const PianoKeyGroup& b) { return a.rootKey < b.rootKey; });
}

/** Each key plays the group whose first zone covers it, else the one with the nearest root; the
    lower group wins a tie. */
void fillKeyTable (PianoBank& bank)
{
    for (int key = 0; key < (int) bank.keyToGroup.size(); ++key)
    {
        int best = 0, bestDistance = std::numeric_limits<int>::max();

        for (int g = 0; g < (int) bank.keyGroups.size(); ++g)
        {
            const auto& group = bank.keyGroups[(std::size_t) g];
            const auto& first = *group.zones[0];
            // Covering the key counts as -1 and so beats even a root that matches the key exactly,
            // at distance 0.
            const auto distance = key >= first.lowKey && key <= first.highKey ? -1 : std::abs (group.rootKey - key);

            // Strictly less keeps the earlier group: for key 54 between roots 48 and 60, with
            // neither covering it, both distances are 6 and 48 stays.
            if (distance < bestDistance)
            {
                best = g;
                bestDistance = distance;
            }
        }

        bank.keyToGroup[(std::size_t) key] = (std::uint8_t) best;
    }
}

/** The bank, or none with the reason in failure. */
std::shared_ptr<const PianoBank> buildBank (const std::uint8_t* data, std::size_t size, int workerCount, juce::String& failure)
{
    // Comes before any other look at the data, as the magic and the two numbers after it are read
    // without further length checks.
    if (data == nullptr || size < format::headerBytes)
    {
        failure = "the container is missing or shorter than its header";
        return {};
    }

    if (std::memcmp (data, format::magic, format::magicBytes) != 0)
    {
        failure = "the container does not start with " + juce::String (format::magic);
        return {};
    }

    const auto sampleRate = readU32 (data + format::magicBytes);
    const auto zoneCount = readU32 (data + format::magicBytes + 4);

    if (sampleRate < format::minSampleRate)
    {
        failure = "its sample rate " + juce::String (sampleRate) + " Hz is below " + juce::String (format::minSampleRate) + " Hz";
        return {};
    }

    if (zoneCount < 1 || zoneCount > format::maxZones)
    {
        failure = "its zone count " + juce::String (zoneCount) + " is outside 1.." + juce::String (format::maxZones);
        return {};
    }

    auto bank = std::make_shared<PianoBank>();
    bank->sampleRate = sampleRate;
    // Sized once, before decoding and grouping, because both work with references or pointers to
    // its elements.
    bank->zones.resize (zoneCount);
    std::vector<Payload> payloads (zoneCount);

    // In 64 bits and against the bytes left, so that no length can wrap past the end.
    const std::uint64_t end = size;
    std::uint64_t at = format::headerBytes;

    for (std::uint32_t i = 0; i < zoneCount; ++i)
    {
        const auto* header = data + at;
        // at never passes end, so this difference cannot wrap, and the length field is read only
        // if the whole zone header is there.
        const bool headerFits = end - at >= format::zoneHeaderBytes;
        const auto length = headerFits ? (std::uint64_t) readU32 (header + 8) : 0;

        if (! headerFits || length > end - at - format::zoneHeaderBytes)
        {
            failure = "zone " + juce::String (i) + " reaches past the end of the container";
            return {};
        }

        at += format::zoneHeaderBytes;

        auto& zone = bank->zones[i];
        zone.rootKey = header[0];
        zone.lowKey = header[1];
        zone.highKey = header[2];
        zone.layer = header[3];
        zone.velocityLow = header[4];
        zone.velocityHigh = header[5];
        // The two bytes form a signed 16-bit number, low byte first: 0xFB, 0xFF is 0xFFFB, which
        // reads as -5 cents.
        zone.tuneCents = (float) (std::int16_t) (header[6] | header[7] << 8);
        payloads[i] = { data + at, (std::size_t) length };
        at += length;

        // Root keys must be valid table indices. This is checked for all zones before the costly
        // decoding starts.
        if (zone.rootKey >= (int) bank->keyToGroup.size())
        {
            failure = "zone " + juce::String (i) + " has root key " + juce::String (zone.rootKey) + ", which is no MIDI note";
            return {};
        }
    }

    // The frame limit is the allowed duration at this sample rate, held low enough that a zone
    // with padding at both ends still has a frame count that fits in 32 bits.
    const auto maxFrames = std::min<std::int64_t> ((std::int64_t) (format::maxZoneSeconds * sampleRate),
                                                    std::numeric_limits<std::int32_t>::max() - 2 * PianoZone::paddingFrames);
    DecodeJob job { bank->zones, payloads, maxFrames };
    decodeZones (job, std::clamp (workerCount, 1, maxDecodeWorkers));

    if (job.failed.load())
    {
        failure = "zone " + juce::String (job.failedZone) + " " + describe (job.failure);
        return {};
    }

    // The order matters: fillKeyTable relies on sorted groups that hold at least one zone.
    groupZones (*bank);
    fillKeyTable (*bank);
    return bank;
}
}

std::shared_ptr<const PianoBank> loadPianoBank (const std::uint8_t* data, std::size_t size, int workerCount)
{
    juce::String failure;
    std::shared_ptr<const PianoBank> bank;

    // Running out of memory while building ends as an ordinary failure with a reason, not as an
    // exception for the caller.
    try
    {
        bank = buildBank (data, size, workerCount, failure);
    }
    catch (const std::bad_alloc&)
    {
        failure = "the bank does not fit in memory";
    }

    if (bank == nullptr)
        juce::Logger::writeToLog ("Piano bank unavailable, the piano stays silent: " + failure);

    return bank;
}

std::shared_ptr<const PianoBank> sharedPianoBank (const PianoContainer& container)
{
    static std::mutex mutex;
    static std::map<std::pair<const std::uint8_t*, std::size_t>, std::shared_ptr<const PianoBank>> banks;

    // Held during the decode as well, so a second caller waits and gets the finished bank instead
    // of decoding it again. Callers may thus block for as long as a load takes.
    const std::lock_guard<std::mutex> lock (mutex);
    // Banks are found by address and size, not by content. A new entry starts as null and stays
    // null if loading fails, so the next call tries again.
    auto& bank = banks[{ container.data, container.size }];

    // hardware_concurrency may return 0 when the number is unknown; the clamp then gives one
    // worker.
    if (bank == nullptr)
        bank = loadPianoBank (container.data, container.size,
                              std::clamp ((int) std::thread::hardware_concurrency(), 1, maxSharedDecodeWorkers));

    return bank;
}
}
