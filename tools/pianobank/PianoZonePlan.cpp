/*
 * Works out which samples of a preset go into the piano container, and for which keys and
 * velocities. planPianoZones groups the preset's instruments into layers, gives each layer a
 * velocity range, and turns the instruments' zones into planned zones, joining left with right
 * samples and merging repeats. The layer numbers set by layeredInstruments are used as indices
 * into the list from layerVelocities, so both must work on the same ordered instruments. A font
 * that does not fit this scheme ends in an exception, not in a partial plan.
 */
#include "tools/pianobank/PianoZonePlan.h"

#include <algorithm>
#include <map>
#include <optional>
#include <string>

namespace core::dsp::banktool
{
namespace
{
constexpr std::pair<int, int> fullRange { 0, 127 };

struct InstrumentUse
{
    std::size_t instrument = 0;
    // Starts inverted so that the first span replaces both ends through min and max; spans 0..40
    // and 30..80 then give 0..80.
    int velocityLow = 127, velocityHigh = 0;
    int layer = 0;
    /** The preset's tuning of the instrument, added to the instrument's own. */
    int tuneCents = 0;
};

/** Coarse and fine tune of a zone in cents, each taken from the global zone where it has none. */
int zoneTuneCents (const Sf3File::Zone& zone, const std::optional<Sf3File::Zone>& global)
{
    const auto inherited = [&] (Sf3File::Generator g) { return zone.amount (g, global ? global->amount (g, 0) : 0); };
    // Coarse tune counts semitones, so coarse -1 with fine 20 gives -80 cents.
    return inherited (Sf3File::coarseTune) * 100 + inherited (Sf3File::fineTune);
}

/** The instruments the preset plays, each with the union of its velocity spans, in layers. */
std::vector<InstrumentUse> layeredInstruments (const Sf3File::Preset& preset)
{
    const auto globalVelocities = preset.global ? preset.global->range (Sf3File::velocityRange, fullRange) : fullRange;
    std::map<std::size_t, InstrumentUse> uses;

    for (const auto& zone : preset.zones)
    {
        if (! zone.generators[Sf3File::instrumentGenerator])
            continue;

        const auto index = (std::size_t) *zone.generators[Sf3File::instrumentGenerator];
        const auto velocities = zone.range (Sf3File::velocityRange, globalVelocities);
        const auto tune = zoneTuneCents (zone, preset.global);
        // Must be read before uses[index], which creates a missing entry; otherwise an
        // instrument's first zone would be compared with the default tuning of 0.
        const auto known = uses.count (index) != 0;
        auto& use = uses[index];

        if (known && use.tuneCents != tune)
            throw std::runtime_error (preset.name + " plays one instrument in two tunings");

        use.instrument = index;
        use.tuneCents = tune;
        use.velocityLow = std::min (use.velocityLow, velocities.first);
        use.velocityHigh = std::max (use.velocityHigh, velocities.second);
    }

    std::vector<InstrumentUse> result;
    for (const auto& entry : uses)
        result.push_back (entry.second);

    // The map yields instruments by ascending index, and the stable sort keeps that order among
    // equal low velocities, so the plan is the same on each run.
    std::stable_sort (result.begin(), result.end(), [] (const auto& a, const auto& b) { return a.velocityLow < b.velocityLow; });

    int layer = -1, layerTop = -1;

    for (auto& use : result)
    {
        // A new layer opens only where a span starts above everything seen so far. Spans 0..50,
        // 40..80 and 81..127 get layers 0, 0 and 1: 40 is not above 50, but 81 is above 80. With
        // layerTop at -1 the first instrument opens layer 0.
        if (use.velocityLow > layerTop)
            ++layer;

        layerTop = std::max (layerTop, use.velocityHigh);
        use.layer = layer;
    }

    return result;
}

/** The layers' velocity ranges: each starts above the one below and ends at its spans' top. */
std::vector<std::pair<int, int>> layerVelocities (const std::vector<InstrumentUse>& uses)
{
    std::vector<std::pair<int, int>> layers;

    for (const auto& use : uses)
    {
        // Layer numbers rise without holes, so a number equal to the list's size means its first
        // instrument. Spans 0..50 and 60..127 give 1..50 and 51..127: the upper layer takes over
        // the gap, and velocity 0 is left out.
        if (use.layer == (int) layers.size())
            layers.push_back ({ layers.empty() ? 1 : layers.back().second + 1, use.velocityHigh });

        layers.back().second = std::max (layers.back().second, use.velocityHigh);
    }

    // The loudest layer is stretched to the top, so no velocity up to 127 is left without a layer.
    if (! layers.empty())
        layers.back().second = 127;

    return layers;
}

struct SampleZone
{
    std::pair<int, int> keys;
    int rootKey = 0, tuneCents = 0;
    std::size_t sample = 0;
    std::uint16_t channel = 0;
};

/** The instrument's zones that play a sample, with their keys and the sample's pitch. */
std::vector<SampleZone> sampleZones (const Sf3File& font, const Sf3File::ZoneList& instrument)
{
    const auto globalKeys = instrument.global ? instrument.global->range (Sf3File::keyRange, fullRange) : fullRange;
    std::vector<SampleZone> result;

    for (const auto& zone : instrument.zones)
    {
        // A zone without a sample has nothing to play. Only the first such zone acts as the global
        // one; later ones end here.
        if (! zone.generators[Sf3File::sampleId])
            continue;

        SampleZone z;
        z.sample = *zone.generators[Sf3File::sampleId];
        const auto& sample = font.sample (z.sample);
        z.keys = zone.range (Sf3File::keyRange, globalKeys);
        // An amount above 127, such as 65535 for a stored -1, counts as no override, and the
        // sample's own pitch is used.
        const auto overridden = zone.generators[Sf3File::overridingRootKey];
        z.rootKey = overridden && *overridden <= 127 ? (int) *overridden : sample.originalPitch;
        z.tuneCents = sample.pitchCorrection + zoneTuneCents (zone, instrument.global);
        // Drops the other type bits, such as oggVorbisSample, so that the channel can be compared
        // for equality: 0x14 becomes 4, the left channel.
        z.channel = sample.type & (Sf3File::monoSample | Sf3File::leftSample | Sf3File::rightSample);

        // The keys are unsigned bytes and the root cannot be negative, so only the upper limits
        // and the order need a test. A sample pitch of 255 without an override is refused here.
        if (z.rootKey > 127 || z.keys.first > z.keys.second || z.keys.second > 127)
            throw std::runtime_error (instrument.name + ": sample " + sample.name + " has no usable root or key range");

        result.push_back (z);
    }

    return result;
}

std::string describe (const PlannedZone& z)
{
    return "root " + std::to_string (z.rootKey) + " of layer " + std::to_string (z.layer);
}

/** Adds a zone, merging it into the zone of its root and layer that plays the same samples. */
void addZone (std::vector<PlannedZone>& zones, const PlannedZone& zone)
{
    // At most one zone per root and layer can be in the list, because a second one is merged or
    // refused, so the first match settles the matter.
    for (auto& existing : zones)
    {
        if (existing.rootKey != zone.rootKey || existing.layer != zone.layer)
            continue;

        if (existing.leftSample != zone.leftSample || existing.rightSample != zone.rightSample
            || existing.tuneCents != zone.tuneCents)
            throw std::runtime_error (describe (zone) + " has two different recordings");

        // Ranges may overlap or touch: 60..62 and 63..64 merge to 60..64, while 64..65 would leave
        // out key 63 and throws.
        if (zone.lowKey > existing.highKey + 1 || zone.highKey < existing.lowKey - 1)
            throw std::runtime_error (describe (zone) + " covers keys with a gap between them");

        existing.lowKey = std::min (existing.lowKey, zone.lowKey);
        existing.highKey = std::max (existing.highKey, zone.highKey);
        return;
    }

    zones.push_back (zone);
}
}

std::vector<PlannedZone> planPianoZones (const Sf3File& font, int bank, int program)
{
    const auto* preset = font.findPreset (bank, program);

    if (preset == nullptr)
        throw std::runtime_error ("the sound font has no preset " + std::to_string (bank) + ":" + std::to_string (program));

    const auto uses = layeredInstruments (*preset);
    const auto velocities = layerVelocities (uses);
    std::vector<PlannedZone> zones;

    for (const auto& use : uses)
    {
        const auto& instrument = font.instrument (use.instrument);
        const auto parts = sampleZones (font, instrument);

        // A partner must have exactly the same keys and root; the first match in file order is
        // taken, and parts.end() means there is none.
        const auto partnerOf = [&parts] (const SampleZone& part, std::uint16_t channel)
        {
            return std::find_if (parts.begin(), parts.end(), [&] (const SampleZone& other)
            {
                return other.channel == channel && other.keys == part.keys && other.rootKey == part.rootKey;
            });
        };

        for (const auto& part : parts)
        {
            const auto& name = font.sample (part.sample).name;

            // A right sample adds no zone of its own, since its left partner brings it in below.
            // It is still checked, so that a lone right sample is reported and not silently lost.
            if (part.channel == Sf3File::rightSample)
            {
                if (partnerOf (part, Sf3File::leftSample) == parts.end())
                    throw std::runtime_error (instrument.name + ": " + name + " has no left channel");

                continue;
            }

            PlannedZone zone;
            zone.rootKey = part.rootKey;
            zone.lowKey = part.keys.first;
            zone.highKey = part.keys.second;
            zone.layer = use.layer;
            zone.velocityLow = velocities[(std::size_t) use.layer].first;
            zone.velocityHigh = velocities[(std::size_t) use.layer].second;
            // The part already carries the sample's correction and the instrument's tuning; the
            // preset's is added last.
            zone.tuneCents = part.tuneCents + use.tuneCents;
            // Equal indices stand for mono, and packPianoZones then encodes one channel. A left
            // sample replaces the right index below.
            zone.leftSample = zone.rightSample = part.sample;

            if (part.channel == Sf3File::leftSample)
            {
                const auto partner = partnerOf (part, Sf3File::rightSample);

                if (partner == parts.end())
                    throw std::runtime_error (instrument.name + ": " + name + " has no right channel");

                zone.rightSample = partner->sample;
            }
            else if (part.channel != Sf3File::monoSample)
            {
                throw std::runtime_error (instrument.name + ": " + name + " is neither mono nor left nor right");
            }

            addZone (zones, zone);
        }
    }

    std::stable_sort (zones.begin(), zones.end(), [] (const auto& a, const auto& b)
    {
        return a.rootKey != b.rootKey ? a.rootKey < b.rootKey : a.layer < b.layer;
    });

    // Compares all pairs, including each zone with itself, which is harmless. Root 60 with keys
    // 59..61 in layer 0 and 60..61 in layer 1 is refused, since key 59 would sound at some
    // velocities only.
    for (const auto& zone : zones)
        for (const auto& other : zones)
            if (other.rootKey == zone.rootKey && (other.lowKey != zone.lowKey || other.highKey != zone.highKey))
                throw std::runtime_error ("the layers of root " + std::to_string (zone.rootKey) + " cover different keys");

    return zones;
}
}
