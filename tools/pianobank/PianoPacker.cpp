/*
 * Turns a zone plan into encoded zones: the samples of a plan entry are decoded to floats, brought
 * to equal length when they form a pair, and encoded again as one stream. The entries are handled
 * through runInParallel, where entry i writes only zones[i] and rates[i], so the workers need no
 * lock and the result keeps the plan's order. Whether the recordings share one sample rate can be
 * judged only afterwards, when each entry has stored its own.
 */
#include "tools/pianobank/PianoPacker.h"

#include "engine/piano/OggVorbisMemoryReader.h"
#include "engine/piano/PianoContainerFormat.h"

#include <algorithm>
#include <set>

namespace core::dsp::banktool
{
namespace
{
/** About the data rate of the sound font's own piano streams, so that encoding them again loses little. */
constexpr float encodeQuality = 0.8f;
constexpr int readBlockFrames = 4096;

/** The first channel of a sample's stream. */
std::vector<float> decodeSample (const Sf3File& font, std::size_t index, long& sampleRate)
{
    const auto& sample = font.sample (index);
    const auto stream = font.sampleStream (sample);
    OggVorbisMemoryReader reader (stream.begin(), stream.size());

    if (! reader.isOpen())
        throw std::runtime_error ("sample " + sample.name + " is not a readable Ogg Vorbis stream");

    sampleRate = reader.getSampleRate();
    const auto maxFrames = (std::size_t) (pianoContainer::maxZoneSeconds * (double) sampleRate);
    std::vector<float> frames;

    for (;;)
    {
        float** channels = nullptr;
        int numChannels = 0;
        const auto count = reader.read (channels, numChannels, readBlockFrames);

        if (count < 0)
            throw std::runtime_error ("sample " + sample.name + " is damaged");

        if (count == 0)
            break;

        frames.insert (frames.end(), channels[0], channels[0] + count);

        // Tested after each block, so an overlong stream is refused soon after it passes the limit
        // instead of being decoded to its end first.
        if (frames.size() > maxFrames)
            throw std::runtime_error ("sample " + sample.name + " is longer than the container allows");
    }

    if (frames.empty())
        throw std::runtime_error ("sample " + sample.name + " holds no audio");

    return frames;
}
}

std::vector<BankZone> packPianoZones (const Sf3File& font, const std::vector<PlannedZone>& plan, std::uint32_t& sampleRate)
{
    std::vector<BankZone> zones (plan.size());
    std::vector<long> rates (plan.size());

    runInParallel (plan.size(), [&] (std::size_t i)
    {
        const auto& source = plan[i];
        long rightRate = 0;
        // Decoding also fills rates[i], which the comparison with the right channel and the
        // encoder below both need.
        std::vector<std::vector<float>> channels { decodeSample (font, source.leftSample, rates[i]) };

        // The plan marks a mono sample by equal indices; it is decoded once and stays a single
        // channel.
        if (source.rightSample != source.leftSample)
        {
            channels.push_back (decodeSample (font, source.rightSample, rightRate));

            if (rightRate != rates[i])
                throw std::runtime_error ("the channels of root " + std::to_string (source.rootKey) + " differ in rate");

            // The pair's streams may end a few frames apart: the shorter one is padded with silence.
            const auto frames = std::max (channels[0].size(), channels[1].size());
            for (auto& channel : channels)
                channel.resize (frames, 0.0f);
        }

        auto& zone = zones[i];
        zone.rootKey = source.rootKey;
        zone.lowKey = source.lowKey;
        zone.highKey = source.highKey;
        zone.layer = source.layer;
        zone.velocityLow = source.velocityLow;
        zone.velocityHigh = source.velocityHigh;
        zone.tuneCents = source.tuneCents;
        // The last argument comes from the zone's place in the plan, so it does not depend on the
        // order in which the workers run.
        zone.payload = encodeVorbis (channels, rates[i], encodeQuality, (int) i + 1);
    });

    // An empty plan gives a set of size 0 and throws here too, before rates.front() would touch an
    // empty vector. One recording at 44100 among others at 48000 makes the size 2.
    if (std::set<long> (rates.begin(), rates.end()).size() != 1 || rates.front() < (long) pianoContainer::minSampleRate)
        throw std::runtime_error ("the recordings do not share one sample rate of at least 8000 Hz");

    sampleRate = (std::uint32_t) rates.front();
    return zones;
}
}
