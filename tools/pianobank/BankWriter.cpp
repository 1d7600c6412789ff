/*
 * Turns planar float audio into Ogg Vorbis streams and packs such streams, with their key,
 * velocity and tuning fields, into one container file. encodeVorbis drives a VorbisEncoder in a
 * fixed order: set-up, header pages, blocks of samples drained as they go, then an empty write
 * that ends the stream. containerBytes checks and lays out the zones in memory, and writeContainer
 * puts the finished bytes on disk. runInParallel stands apart from both and spreads indexed jobs
 * over threads.
 */
#include "tools/pianobank/BankWriter.h"

#include "engine/piano/PianoContainerFormat.h"

#include <vorbis/vorbisenc.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <thread>

namespace core::dsp::banktool
{
namespace
{
// Frames handed to the encoder at a time; 10000 frames go in as 4096, 4096 and 1808.
constexpr int encodeBlockFrames = 4096;

/** The encoder's state, cleared in the reverse order of its set-up. */
struct VorbisEncoder
{
    VorbisEncoder (int numChannels, long sampleRate, float quality, int serialNumber)
    {
        vorbis_info_init (&info);

        if (vorbis_encode_init_vbr (&info, numChannels, sampleRate, quality) != 0)
        {
            // A constructor that throws never reaches the destructor, so info, the one member set
            // up so far, is cleared by hand.
            vorbis_info_clear (&info);
            throw std::runtime_error ("the Vorbis encoder refuses " + std::to_string (numChannels) + " channels at "
                                      + std::to_string (sampleRate) + " Hz");
        }

        vorbis_comment_init (&comment);
        // From here dsp refers to info, and block to dsp, so the members must stay at their
        // addresses until the destructor has run.
        vorbis_analysis_init (&dsp, &info);
        vorbis_block_init (&dsp, &block);
        ogg_stream_init (&stream, serialNumber);
    }

    ~VorbisEncoder()
    {
        ogg_stream_clear (&stream);
        vorbis_block_clear (&block);
        vorbis_dsp_clear (&dsp);
        vorbis_comment_clear (&comment);
        vorbis_info_clear (&info);
    }

    // A page only points into the stream's own memory, which later stream calls may reuse, so its
    // bytes are copied out at once.
    void appendPage (const ogg_page& page)
    {
        out.insert (out.end(), page.header, page.header + page.header_len);
        out.insert (out.end(), page.body, page.body + page.body_len);
    }

    void writeHeaders()
    {
        ogg_packet identification, comments, codebooks;
        vorbis_analysis_headerout (&dsp, &comment, &identification, &comments, &codebooks);
        ogg_stream_packetin (&stream, &identification);
        ogg_stream_packetin (&stream, &comments);
        ogg_stream_packetin (&stream, &codebooks);

        // The audio starts on a page of its own, as decoders expect.
        ogg_page page;
        // Flushing forces out pages that are not yet full; pageout would hold the short headers
        // back and mix them with audio.
        while (ogg_stream_flush (&stream, &page) != 0)
            appendPage (page);
    }

    /** Takes the encoder's finished blocks; the page of the last packet comes out by itself. */
    void drain()
    {
        ogg_packet packet;
        ogg_page page;

        while (vorbis_analysis_blockout (&dsp, &block) == 1)
        {
            vorbis_analysis (&block, nullptr);
            vorbis_bitrate_addblock (&block);

            // One analysed block can release no packet or several, and a packet may complete no
            // page, hence the nested loops.
            while (vorbis_bitrate_flushpacket (&dsp, &packet) != 0)
            {
                ogg_stream_packetin (&stream, &packet);

                while (ogg_stream_pageout (&stream, &page) != 0)
                    appendPage (page);
            }
        }
    }

    vorbis_info info {};
    vorbis_comment comment {};
    vorbis_dsp_state dsp {};
    vorbis_block block {};
    ogg_stream_state stream {};
    std::vector<std::uint8_t> out;
};

void putU32 (std::vector<std::uint8_t>& out, std::uint32_t value)
{
    // Lowest byte first, whatever the machine's own order: 48000 (0xBB80) becomes 80 BB 00 00.
    for (int shift = 0; shift < 32; shift += 8)
        out.push_back ((std::uint8_t) (value >> shift));
}

std::uint8_t byteField (int value, const char* name)
{
    if (value < 0 || value > 255)
        throw std::runtime_error (std::string ("a zone's ") + name + " does not fit in a byte");

    return (std::uint8_t) value;
}
}

std::vector<std::uint8_t> encodeVorbis (const std::vector<std::vector<float>>& channels, long sampleRate,
                                        float quality, int serialNumber)
{
    VorbisEncoder encoder ((int) channels.size(), sampleRate, quality, serialNumber);
    encoder.writeHeaders();

    // The first channel sets the length for all of them, so there must be at least one channel and
    // none may be shorter.
    const auto frames = channels.front().size();

    for (std::size_t at = 0; at < frames; at += encodeBlockFrames)
    {
        const auto count = std::min<std::size_t> (encodeBlockFrames, frames - at);
        auto** buffer = vorbis_analysis_buffer (&encoder.dsp, (int) count);

        for (std::size_t c = 0; c < channels.size(); ++c)
            std::copy_n (channels[c].begin() + (std::ptrdiff_t) at, count, buffer[c]);

        vorbis_analysis_wrote (&encoder.dsp, (int) count);
        encoder.drain();
    }

    // A count of zero marks the end of the input. The encoder then releases the blocks it was
    // still holding, and the last drain writes them with the end-of-stream mark.
    vorbis_analysis_wrote (&encoder.dsp, 0);
    encoder.drain();
    // A member of a local object is not moved implicitly on return; without std::move the whole
    // stream would be copied.
    return std::move (encoder.out);
}

std::vector<std::uint8_t> containerBytes (std::uint32_t sampleRate, const std::vector<BankZone>& zones)
{
    namespace format = core::dsp::pianoContainer;

    if (zones.empty() || zones.size() > format::maxZones)
        throw std::runtime_error ("a container holds 1.." + std::to_string (format::maxZones) + " zones");

    std::vector<std::uint8_t> bytes (format::magic, format::magic + format::magicBytes);
    putU32 (bytes, sampleRate);
    putU32 (bytes, (std::uint32_t) zones.size());

    for (const auto& zone : zones)
    {
        // Tuning is stored in 16 signed bits and the length in 32 unsigned bits; larger values
        // would be cut silently by the casts below.
        if (zone.tuneCents < -32768 || zone.tuneCents > 32767 || zone.payload.size() > UINT32_MAX)
            throw std::runtime_error ("a zone's tuning or length does not fit the container");

        for (auto field : { byteField (zone.rootKey, "root key"), byteField (zone.lowKey, "low key"),
                            byteField (zone.highKey, "high key"), byteField (zone.layer, "layer"),
                            byteField (zone.velocityLow, "low velocity"), byteField (zone.velocityHigh, "high velocity") })
            bytes.push_back (field);

        // Two's complement, low byte first: -50 cents is 0xFFCE and is stored as CE FF. With the
        // six bytes before it and the length after it, each zone has a 12-byte header ahead of its
        // stream.
        bytes.push_back ((std::uint8_t) (zone.tuneCents & 0xff));
        bytes.push_back ((std::uint8_t) ((zone.tuneCents >> 8) & 0xff));
        putU32 (bytes, (std::uint32_t) zone.payload.size());
        bytes.insert (bytes.end(), zone.payload.begin(), zone.payload.end());
    }

    return bytes;
}

void writeContainer (const std::string& path, std::uint32_t sampleRate, const std::vector<BankZone>& zones)
{
    // Built before any file is opened, so zones that do not fit throw without touching the disk.
    const auto bytes = containerBytes (sampleRate, zones);
    const auto partial = path + ".part";

    {
        std::ofstream out (partial, std::ios::binary | std::ios::trunc);
        out.write (reinterpret_cast<const char*> (bytes.data()), (std::streamsize) bytes.size());

        // Flushing brings out errors of buffered writes, and a failed open shows here too. The
        // enclosing block then closes the file before it is renamed.
        if (! out.flush())
            throw std::runtime_error ("cannot write " + partial);
    }

    if (std::rename (partial.c_str(), path.c_str()) != 0)
        throw std::runtime_error ("cannot move " + partial + " to " + path);
}

void runInParallel (std::size_t count, const std::function<void (std::size_t)>& job)
{
    std::atomic<std::size_t> next { 0 };
    std::exception_ptr failure;
    std::mutex failureLock;

    const auto work = [&]
    {
        // Each fetch and increment is atomic, so no index is handed out twice; the order in which
        // jobs finish is open, and jobs must tolerate running side by side.
        for (auto index = next++; index < count; index = next++)
        {
            try
            {
                job (index);
            }
            catch (...)
            {
                // An exception leaving a thread's function would end the program, so it is kept
                // here. Only the first is stored; moving next to count stops new jobs, while those
                // already running finish.
                const std::lock_guard<std::mutex> lock (failureLock);
                if (! failure)
                    failure = std::current_exception();
                next = count;
            }
        }
    };

    // hardware_concurrency may return 0 when unknown, which becomes 1. The calling thread is one
    // of the number, so 8 threads mean 7 helpers.
    const auto threads = std::clamp (std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> helpers;

    for (unsigned i = 1; i < threads; ++i)
        helpers.emplace_back (work);

    work();

    // The helpers use this function's locals by reference and must end before it returns. After
    // the joins, failure can be read without the lock.
    for (auto& helper : helpers)
        helper.join();

    if (failure)
        std::rethrow_exception (failure);
}
}
