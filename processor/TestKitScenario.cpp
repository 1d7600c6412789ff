/*
 * Turns a comma-separated text into the settings of a test kit, and fetches such a text from the
 * environment. parse starts from the defaults and lets each item after the path set its field, so
 * the last of repeated keys wins.
 */
#include "processor/TestKitScenario.h"

#include "platform/EnvironmentSwitch.h"

namespace Korvane
{
TestKitScenario TestKitScenario::parse (const juce::String& value)
{
    TestKitScenario scenario;
    const auto items = juce::StringArray::fromTokens (value, ",", "");

    if (items.isEmpty())
        return scenario;

    // The path keeps its case, unlike the keys and settings below.
    scenario.path = items[0].trim();

    for (int i = 1; i < items.size(); ++i)
    {
        const auto& item = items[i];
        const auto equals = item.indexOfChar ('=');
        const auto key = (equals < 0 ? item : item.substring (0, equals)).trim().toLowerCase();
        // Splits at the first "=": " Grid = 16" gives "grid" and "16". A bare "mute" gives an
        // empty setting, yet muteGiven still becomes true.
        const auto setting = equals < 0 ? juce::String() : item.substring (equals + 1).trim().toLowerCase();

        if (key == "plane")
            scenario.planeSlices = setting == "slice";
        else if (key == "gate")
            scenario.gateSlices = setting == "slice";
        else if (key == "curve")
            scenario.curveSlices = setting == "slice";
        else if (key == "grid")
            scenario.grid = setting.getIntValue();
        else if (key == "fold")
            scenario.fold = setting.getFloatValue();
        else if (key == "pump")
            scenario.pump = setting.getFloatValue();
        else if (key == "layer")
            scenario.layered = setting.getIntValue() != 0;
        else if (key == "mute")
        {
            scenario.mute = setting;
            scenario.muteGiven = true;
        }
    }

    return scenario;
}

const juce::String& testKitSwitch()
{
    static const juce::String value = core::environmentValue ("HX_PLAXELS_TEST_KIT");
    return value;
}
}
