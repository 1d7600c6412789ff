/*
 * Reads a whole sound font into memory and resolves its tables into presets, instruments and
 * sample headers. The constructor checks the outer header, readChunks locates the sample data and
 * the preset data, and readPresetData follows the index chain from header to bag to generator
 * records. Zones keep plain indices to instruments and samples; these are checked at lookup, not
 * while loading. The audio stays compressed: sampleStream only cuts one sample's bytes out of
 * sampleData.
 */
#include "tools/pianobank/Sf3File.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <map>

namespace core::dsp::banktool
{
namespace
{
constexpr std::size_t chunkHeaderBytes = 8;

/** Calls visit for each chunk of a RIFF list body. Writers of some sound fonts leave out the
    pad byte after an odd-sized chunk, so a pad is skipped only where it is a zero byte. */
void forEachChunk (ByteSpan body, const std::function<void (const std::string&, ByteSpan)>& visit)
{
    std::size_t at = 0;

    // Fewer than 8 bytes left over cannot hold a chunk header and are ignored. The offset must not
    // pass the end of the body, as the unsigned difference would wrap.
    while (body.size() - at >= chunkHeaderBytes)
    {
        const auto id = body.text (at, 4, "chunk id");
        const auto size = body.u32 (at + 4, "chunk size");
        visit (id, body.sub (at + chunkHeaderBytes, size, ("chunk " + id).c_str()));
        at += chunkHeaderBytes + size;

        // A chunk of 5 bytes at offset 0 ends at 13. A zero byte there is padding and the next
        // header starts at 14; anything else is taken as the first letter of the next chunk id.
        if ((size & 1) != 0 && at < body.size() && body.u8 (at, "pad byte") == 0)
            ++at;
    }
}

/** A table of fixed-size records that ends with the format's terminal record. */
struct RecordTable
{
    RecordTable (ByteSpan span, std::size_t recordBytes, const char* name) : bytes (span), recordSize (recordBytes)
    {
        // At least the terminal record must be present, so count is 1 or more. With 38-byte
        // records, 114 bytes give a count of 3: two presets and the terminal.
        if (span.size() % recordBytes != 0 || span.size() < recordBytes)
            throw std::runtime_error (std::string (name) + " has a broken size");

        count = span.size() / recordBytes;
    }

    ByteSpan record (std::size_t index) const { return bytes.sub (index * recordSize, recordSize, "record"); }

    ByteSpan bytes;
    std::size_t recordSize;
    std::size_t count = 0;
};

/** The bag range [first, last) that record index of a header table owns. */
std::pair<std::size_t, std::size_t> bagRange (const RecordTable& headers, std::size_t index, std::size_t bagField,
                                              const RecordTable& bags, const char* name)
{
    // A header stores only where its bags start; the end is the start of the next header. The
    // caller must therefore leave out the terminal record, which closes the range of the last real
    // one.
    const std::size_t first = headers.record (index).u16 (bagField, name);
    const std::size_t last = headers.record (index + 1).u16 (bagField, name);

    // An end equal to bags.count is refused as well, because readZones reads the bag at that
    // position to find where the last zone's generators stop.
    if (first > last || last >= bags.count)
        throw std::runtime_error (std::string (name) + " has broken zone indices");

    return { first, last };
}

/** The zones of one preset or instrument: each bag's generators, the first zone made global
    when it lacks the terminal generator. */
void readZones (Sf3File::ZoneList& list, std::pair<std::size_t, std::size_t> bagsOfList, const RecordTable& bags,
                const RecordTable& generators, Sf3File::Generator terminal)
{
    for (auto bag = bagsOfList.first; bag < bagsOfList.second; ++bag)
    {
        const std::size_t first = bags.record (bag).u16 (0, "generator index");
        const std::size_t last = bags.record (bag + 1).u16 (0, "generator index");

        // Here an end equal to generators.count is fine: it is exclusive, and no record is read at
        // it.
        if (first > last || last > generators.count)
            throw std::runtime_error (list.name + " has broken generator indices");

        Sf3File::Zone zone;

        for (auto g = first; g < last; ++g)
        {
            const auto record = generators.record (g);
            const auto op = record.u16 (0, "generator");

            // Numbers from numGenerators upwards would fall outside the array and are skipped. A
            // generator that occurs twice in a zone keeps its last amount.
            if (op < Sf3File::numGenerators)
                zone.generators[op] = record.u16 (2, "generator amount");
        }

        // Only the first bag can become global. A later one without the terminal generator stays
        // in zones, so users of the list must test for that generator before reading it.
        if (bag == bagsOfList.first && ! zone.generators[terminal])
            list.global = zone;
        else
            list.zones.push_back (zone);
    }
}
}

int Sf3File::Zone::amount (Generator g, int fallback) const
{
    // The file stores signed amounts as 16 unsigned bits; 65486 is read as -50.
    return generators[g] ? (int) (std::int16_t) *generators[g] : fallback;
}

std::pair<int, int> Sf3File::Zone::range (Generator g, std::pair<int, int> fallback) const
{
    if (! generators[g])
        return fallback;

    // The low byte is the lower end: 0x7F3C gives 60..127. The order of the two ends is not
    // checked here; sampleZones does so for keys.
    return { *generators[g] & 0xff, *generators[g] >> 8 };
}

Sf3File::Sf3File (const std::string& path)
{
    std::ifstream in (path, std::ios::binary);

    if (! in)
        throw std::runtime_error ("cannot open " + path);

    bytes.assign (std::istreambuf_iterator<char> (in), std::istreambuf_iterator<char>());
    // Taken only after the vector is filled, since growth could move the buffer and leave the
    // pointer dangling.
    const ByteSpan file (bytes.data(), bytes.size());

    if (file.text (0, 4, "RIFF header") != "RIFF" || file.text (8, 4, "RIFF header") != "sfbk")
        throw std::runtime_error (path + " is not a sound font");

    const auto riffSize = file.u32 (4, "RIFF size");

    // The RIFF size counts the four-byte form type already read at offset 8. The body therefore
    // starts at 12 and is 4 bytes shorter: a size of 1004 leaves 1000. A size below 4 would wrap
    // in that subtraction.
    if (riffSize < 4)
        throw std::runtime_error (path + " has a broken RIFF size");

    readChunks (file.sub (12, riffSize - 4, "RIFF body"));
}

void Sf3File::readChunks (ByteSpan riff)
{
    // Held back until the walk is over, so the order of the two lists in the file does not matter
    // and nothing is parsed when the sample data is absent.
    std::optional<ByteSpan> pdta;

    forEachChunk (riff, [&] (const std::string& id, ByteSpan chunk)
    {
        if (id != "LIST")
            return;

        const auto type = chunk.text (0, 4, "LIST type");
        const auto body = chunk.sub (4, chunk.size() - 4, "LIST body");

        if (type == "pdta")
            pdta = body;
        else if (type == "sdta")
            forEachChunk (body, [&] (const std::string& sub, ByteSpan data)
            {
                if (sub == "smpl")
                    sampleData = data;
            });
    });

    if (! pdta || sampleData.size() == 0)
        throw std::runtime_error ("the sound font lacks its sample or preset data");

    readPresetData (*pdta);
}

void Sf3File::readPresetData (ByteSpan pdta)
{
    std::map<std::string, ByteSpan> chunks;
    forEachChunk (pdta, [&] (const std::string& id, ByteSpan chunk) { chunks[id] = chunk; });

    // Must come before the tables are built, because chunks[...] would quietly create an empty
    // entry for an absent chunk and lose the clear message.
    for (const auto* id : { "phdr", "pbag", "pgen", "inst", "ibag", "igen", "shdr" })
        if (chunks.count (id) == 0)
            throw std::runtime_error (std::string ("the sound font lacks its ") + id + " chunk");

    const RecordTable phdr (chunks["phdr"], 38, "phdr"), pbag (chunks["pbag"], 4, "pbag"), pgen (chunks["pgen"], 4, "pgen");
    const RecordTable inst (chunks["inst"], 22, "inst"), ibag (chunks["ibag"], 4, "ibag"), igen (chunks["igen"], 4, "igen");
    const RecordTable shdr (chunks["shdr"], 46, "shdr");

    // Stops before the terminal record, which describes no preset; this also keeps the index + 1
    // read in bagRange inside the table. The two loops below follow the same rule.
    for (std::size_t i = 0; i + 1 < phdr.count; ++i)
    {
        const auto record = phdr.record (i);
        Preset preset;
        preset.name = record.text (0, 20, "preset name");
        preset.program = record.u16 (20, "preset number");
        preset.bank = record.u16 (22, "preset bank");
        readZones (preset, bagRange (phdr, i, 24, pbag, "preset"), pbag, pgen, instrumentGenerator);
        presets.push_back (std::move (preset));
    }

    for (std::size_t i = 0; i + 1 < inst.count; ++i)
    {
        ZoneList instrument;
        instrument.name = inst.record (i).text (0, 20, "instrument name");
        readZones (instrument, bagRange (inst, i, 20, ibag, "instrument"), ibag, igen, sampleId);
        instruments.push_back (std::move (instrument));
    }

    for (std::size_t i = 0; i + 1 < shdr.count; ++i)
    {
        const auto record = shdr.record (i);
        Sample s;
        s.name = record.text (0, 20, "sample name");
        s.start = record.u32 (20, "sample start");
        s.end = record.u32 (24, "sample end");
        s.sampleRate = record.u32 (36, "sample rate");
        s.originalPitch = record.u8 (40, "sample pitch");
        // The byte is signed: 251 means -5 cents.
        s.pitchCorrection = (std::int8_t) record.u8 (41, "pitch correction");
        s.type = record.u16 (44, "sample type");
        samples.push_back (std::move (s));
    }
}

const Sf3File::Preset* Sf3File::findPreset (int bank, int program) const
{
    // When two presets share a bank and program, the first in the file wins. The pointer leads
    // into presets and is valid only as long as this object.
    for (const auto& preset : presets)
        if (preset.bank == bank && preset.program == program)
            return &preset;

    return nullptr;
}

const Sf3File::ZoneList& Sf3File::instrument (std::size_t index) const
{
    // The index comes straight from a generator amount in the file, so this is the first place
    // where it is compared with the table.
    if (index >= instruments.size())
        throw std::runtime_error ("a preset names instrument " + std::to_string (index) + ", which does not exist");

    return instruments[index];
}

const Sf3File::Sample& Sf3File::sample (std::size_t index) const
{
    if (index >= samples.size())
        throw std::runtime_error ("a zone names sample " + std::to_string (index) + ", which does not exist");

    return samples[index];
}

ByteSpan Sf3File::sampleStream (const Sample& s) const
{
    // For a compressed sample, start and end are byte offsets into sampleData: 1000 and 1600 give
    // a stream of 600 bytes. An end before the start would wrap in the subtraction below.
    if ((s.type & oggVorbisSample) == 0 || s.end < s.start)
        throw std::runtime_error ("sample " + s.name + " is not an Ogg Vorbis stream");

    return sampleData.sub (s.start, s.end - s.start, ("sample " + s.name).c_str());
}
}
