#pragma once

#include "processor/BlobVersions.h"
#include "processor/document/PatternModel.h"

#include <juce_core/juce_core.h>

#include <cstdint>

namespace Korvane
{
class BlobReader;

/** The model blob: the whole document as one flat, versioned, little-endian record.

    Sections follow one another without lengths, tags or padding, so a field is found only by
    reading everything before it, and new fields are only ever appended under a new version.
    serialize writes the current version (StateManagerWriter.cpp); deserialize reads every version
    from the oldest supported one, upgrading older layouts on the way in (StateManagerLoader.cpp).
    The versions and what each brought are the table of BlobVersions.h. */
class StateManager
{
public:
    /** "KRVB" read as a big-endian number; stored little-endian like every field. */
    static constexpr std::int32_t blobMagic = 0x4B525642;
    static constexpr std::int32_t currentVersion = blobVersion::current;
    static constexpr std::int32_t oldestVersion = blobVersion::oldest;

    /** Replaces the block's contents with the document's blob. While the host drives the scale
        the blob holds the user's own scale sequence and tuning. Message thread. */
    static void serialize (const PatternModel& model, juce::MemoryBlock& destination);

    /** What a load does with the user tuning a blob carries. */
    enum class UserTuning
    {
        /** Found or registered in the user tuning library, which writes its file when that
            changes anything: a document that is loaded plays its tuning. */
        registerInLibrary,
        /** Left out of the library, with the stored tuning index kept as it is: for reading a
            preset aside from the document, which must write no tuning file. */
        leaveLibraryAlone
    };

    /** Loads a blob of any supported version into the document. False, with one logged line,
        when the start of the data is unusable (nothing is changed then, or only the global loop
        when the plaxel count is bad) or when loading failed part-way; every other problem is
        logged or clamped and the rest of the blob is still read, and sections missing at the
        end keep their defaults.

        The caller holds the model's spin lock for the whole call, so only setters that take no
        lock and the model's unlocked forms are used. */
    static bool deserialize (PatternModel& model, const char* data, int size,
                             UserTuning userTuning = UserTuning::registerInLibrary);

    /** A voice record: a marker, the partials, filter and life values, then the curve pairs
        (at most 64). */
    static void writeSkyParameters (juce::OutputStream& out, const SkyParameters& sky);
    /** A kit record without fold and pump; flags as 32-bit words. */
    static void writeKitParameters (juce::OutputStream& out, const KitParameters& kit);
    /** The 24-value block that once held a whole synthesis record: only level and send remain. */
    static void writeLegacySynthBlock (juce::OutputStream& out, const VoiceParams& voice);

    /** Reads a voice record over sky and sanitises it; with fewer bytes left than the record's
        fixed part nothing is read and sky stays as it is. */
    static void readSkyParameters (BlobReader& in, SkyParameters& sky);
    /** A kit record, every value clamped; fold and pump take their defaults. */
    static KitParameters readKitParameters (BlobReader& in);
    /** A level block of a version's length: its level and send over the default voice. */
    static VoiceParams readLegacySynthBlock (BlobReader& in, int version);

    struct LevelAndSend
    {
        float level;
        float send;
    };

    /** A level and send pair; levels of versions before 43 are mapped from their older scale. */
    static LevelAndSend readLegacyVoiceLevels (BlobReader& in, int version);

private:
    class Loader;

    StateManager() = delete;
};
}
