/*
 * Changes single fields of a voice from a comma-separated text, and fetches such a text from the
 * environment. applyTestSynthOverrides splits the list into keys and values and hands each pair to
 * applyItem, which converts the value, limits it and stores it in the voice or its sky parameters.
 */
#include "processor/TestSynthOverrides.h"

#include "engine/synth/RandomTimbre.h"
#include "platform/EnvironmentSwitch.h"

#include <cstdint>
#include <cstdlib>

namespace Korvane
{
namespace
{
constexpr int lastStartShape = startBell;
constexpr int lastLifeShape = lifeStab;

/** The C library's unsigned read: leading white space and a sign, then the digits. */
std::uint32_t readSeed (const juce::String& text) noexcept
{
    // The 64-bit result is cut to its low 32 bits: "4294967297" gives seed 1 and "-1" gives
    // 4294967295. Text without digits gives 0.
    return static_cast<std::uint32_t> (std::strtoull (text.toRawUTF8(), nullptr, 10));
}

// Each item writes straight into the voice, so order matters: "skyroll=7,skycut=0.3" ends with cut
// at 0.3 whatever the roll chose.
void applyItem (VoiceParams& voice, const juce::String& key, const juce::String& value)
{
    auto& sky = voice.sky;

    if (key == "level")
        voice.level = clamp01 (value.getFloatValue());
    else if (key == "send")
        voice.send = clamp01 (value.getFloatValue());
    else if (key == "skystart")
        sky.applyStartShape (juce::jlimit (0, lastStartShape, core::parseLeadingInteger (value)));
    else if (key == "skylife")
        sky.applyLifeShape (juce::jlimit (0, lastLifeShape, core::parseLeadingInteger (value)));
    else if (key == "skyroll")
    {
        auto seed = readSeed (value);
        generateRandomTimbre (sky, seed, false);
    }
    else if (key == "skypull")
        sky.pull = clamp01 (value.getFloatValue());
    else if (key == "skycut")
        sky.cut = clamp01 (value.getFloatValue());
    else if (key == "skypeak")
        sky.peak = clamp01 (value.getFloatValue());
    else if (key == "skyhold")
        sky.hold = clamp01 (value.getFloatValue());
    else if (key == "skytouch")
        sky.touch = clamp01 (value.getFloatValue());
    else if (key == "skylinger")
        sky.linger = clampNanSafe (value.getFloatValue(), 0.0f, SkyParameters::maxLingerSeconds);
}
}

void applyTestSynthOverrides (VoiceParams& voice, const juce::String& list)
{
    if (list.isEmpty())
        return;

    for (const auto& item : juce::StringArray::fromTokens (list, ",", {}))
    {
        const auto equals = item.indexOfChar ('=');
        const auto key = (equals < 0 ? item : item.substring (0, equals)).trim().toLowerCase();
        // The value keeps its spaces and case. An item without "=" gets an empty one, so a bare
        // "level" sets the level to 0.
        const auto value = equals < 0 ? juce::String() : item.substring (equals + 1);
        applyItem (voice, key, value);
    }
}

const juce::String& testSynthSwitch()
{
    static const juce::String value = core::environmentValue ("HX_PLAXELS_TEST_SYNTH");
    return value;
}
}
