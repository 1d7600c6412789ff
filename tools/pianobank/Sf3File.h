#pragma once

#include "tools/pianobank/ByteSpan.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace core::dsp::banktool
{
/** The parts of an SF3 sound font (an SF2 file whose samples are Ogg Vorbis streams) that the
    piano packer reads: presets, instruments, their zones and the sample headers. Every offset,
    count and index in the file is checked before it is used; a damaged file throws
    std::runtime_error. */
class Sf3File
{
public:
    /** SF2 generator numbers the packer reads. */
    enum Generator : std::uint16_t
    {
        instrumentGenerator = 41,
        keyRange = 43,
        velocityRange = 44,
        coarseTune = 51,
        fineTune = 52,
        sampleId = 53,
        overridingRootKey = 58,
        numGenerators = 61
    };

    /** Sample type bits. */
    static constexpr std::uint16_t monoSample = 1, rightSample = 2, leftSample = 4, oggVorbisSample = 0x10;

    struct Zone
    {
        std::array<std::optional<std::uint16_t>, numGenerators> generators {};

        /** A range generator's low and high byte, or the fallback when the zone lacks it. */
        std::pair<int, int> range (Generator g, std::pair<int, int> fallback) const;

        /** A signed generator's amount, or the fallback when the zone lacks it. */
        int amount (Generator g, int fallback) const;
    };

    /** Zones in file order; the first is the global zone when it lacks the terminal generator. */
    struct ZoneList
    {
        std::string name;
        std::optional<Zone> global;
        std::vector<Zone> zones;
    };

    struct Preset : ZoneList
    {
        int program = 0, bank = 0;
    };

    struct Sample
    {
        std::string name;
        std::uint32_t start = 0, end = 0, sampleRate = 0;
        int originalPitch = 0, pitchCorrection = 0;
        std::uint16_t type = 0;
    };

    explicit Sf3File (const std::string& path);

    const Preset* findPreset (int bank, int program) const;
    const ZoneList& instrument (std::size_t index) const;
    const Sample& sample (std::size_t index) const;

    /** The compressed stream of an Ogg Vorbis sample. */
    ByteSpan sampleStream (const Sample& sample) const;

private:
    void readChunks (ByteSpan riff);
    void readPresetData (ByteSpan pdta);

    std::vector<std::uint8_t> bytes;
    ByteSpan sampleData;
    std::vector<Preset> presets;
    std::vector<ZoneList> instruments;
    std::vector<Sample> samples;
};
}
