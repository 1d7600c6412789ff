#pragma once

#include "engine/piano/PianoVoicePool.h"
#include "support/PianoTestBanks.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace pianotest
{
using Korvane::LayerToneSettings;
using Korvane::PianoVoicePool;
using Korvane::SkyParameters;

constexpr double rate = 48000.0;
constexpr int blockSize = 512;
constexpr int numLanes = PianoVoicePool::numLanes;

/** A synthetic bank that the build wrote, decoded once for the test program. */
inline std::shared_ptr<const core::dsp::PianoBank> testBank (const std::string& name)
{
    static std::map<std::string, std::shared_ptr<const core::dsp::PianoBank>> banks;
    auto& bank = banks[name];

    if (bank == nullptr)
        bank = plaxels::test::loadBytes (plaxels::test::readPianoTestBank (name), 4);

    return bank;
}

/** Level 1 and an open filter along the whole life, held as long as the key is. */
inline LayerToneSettings steadyTone()
{
    SkyParameters sky;
    sky.curvePointCount = 0;
    sky.cut = 1.0f;
    sky.touch = 0.0f;
    sky.hold = 1.0f;
    return LayerToneSettings::fromSky (sky);
}

/** What the five lanes of a pool rendered, left and right. */
struct Recording
{
    const std::vector<float>& left (int lane) const { return channels[(size_t) lane][0]; }
    const std::vector<float>& right (int lane) const { return channels[(size_t) lane][1]; }

    std::array<std::array<std::vector<float>, 2>, numLanes> channels;
};

/** A prepared pool on a synthetic bank that the build wrote, steady lanes at gain 1, and notes
    planned at samples of its own timeline. */
struct PianoRig
{
    explicit PianoRig (const std::string& bankName = "layout", double sampleRate = rate, int maxBlock = blockSize)
        : bank (testBank (bankName))
    {
        pool->prepare (sampleRate, maxBlock);
        pool->setBank (bank);

        for (auto& lane : lanes)
            lane.tone = steadyTone();
    }

    void start (int sample, int key, float velocity, int lane = 0, float detune = 0.0f)
    {
        plan.push_back ({ sample, true, key, velocity, lane, detune });
    }

    void release (int sample, int key, int lane = 0)
    {
        plan.push_back ({ sample, false, key, 0.0f, lane, 0.0f });
    }

    /** Renders numSamples more samples in blocks of at most size, each planned note given to
        the pool in the block that holds its sample. */
    Recording render (int numSamples, int size = blockSize)
    {
        Recording recording;

        for (int done = 0; done < numSamples; done += size)
        {
            const auto n = std::min (size, numSamples - done);

            for (const auto& note : plan)
            {
                if (note.sample < now || note.sample >= now + n)
                    continue;

                if (note.start)
                    pool->startNote (note.key, note.detune, note.velocity, note.lane, note.sample - now);
                else
                    pool->markNoteOff (note.key, note.lane, note.sample - now);
            }

            pool->renderBlock (n, lanes);
            now += n;

            for (int lane = 0; lane < numLanes; ++lane)
                for (int c = 0; c < 2; ++c)
                {
                    const auto* samples = pool->getLaneBuffer (lane).getReadPointer (c);
                    recording.channels[(size_t) lane][(size_t) c].insert (recording.channels[(size_t) lane][(size_t) c].end(),
                                                                          samples, samples + n);
                }
        }

        return recording;
    }

    /** The index of the voice playing key, -1 when none does. */
    int voicePlaying (int key) const
    {
        for (int i = 0; i < PianoVoicePool::numVoices; ++i)
            if (pool->getVoice (i).active && pool->getVoice (i).key == key)
                return i;

        return -1;
    }

    struct Note
    {
        int sample;
        bool start;
        int key;
        float velocity;
        int lane;
        float detune;
    };

    std::shared_ptr<const core::dsp::PianoBank> bank;
    std::unique_ptr<PianoVoicePool> pool = std::make_unique<PianoVoicePool>();
    PianoVoicePool::Lane lanes[numLanes];
    std::vector<Note> plan;
    int now = 0;
};

inline float peak (const std::vector<float>& x, size_t from, size_t to)
{
    float m = 0.0f;
    for (auto i = from; i < std::min (to, x.size()); ++i)
        m = std::max (m, std::abs (x[i]));
    return m;
}

inline int samplesOf (double seconds) { return (int) std::lround (seconds * rate); }
}
