/*
 * Lists the presets embedded in the program, each as a name, its data, the data's size and a
 * folder.
 */
#include "processor/FactoryPresets.h"

#include "FactoryPresetData.h"

namespace Korvane
{
std::vector<core::FactoryPreset> factoryPresets()
{
    // The literal outlives the call, so an entry may keep the pointer.
    constexpr const char* labResults = "Lab Results";

    // Init passes a null folder, which sets it apart from the five that share one.
    return {
        { "Init", FactoryPresetData::Init_xml, FactoryPresetData::Init_xmlSize, nullptr },
        { "Drifter", FactoryPresetData::Drifter_xml, FactoryPresetData::Drifter_xmlSize, labResults },
        { "Rising Pitches", FactoryPresetData::Rising_Pitches_xml, FactoryPresetData::Rising_Pitches_xmlSize, labResults },
        { "Prime Numbers", FactoryPresetData::Prime_Numbers_xml, FactoryPresetData::Prime_Numbers_xmlSize, labResults },
        { "ARp as a weapon", FactoryPresetData::ARp_as_a_weapon_xml, FactoryPresetData::ARp_as_a_weapon_xmlSize, labResults },
        { "Adrift Synths", FactoryPresetData::Adrift_Synths_xml, FactoryPresetData::Adrift_Synths_xmlSize, labResults },
    };
}
}
