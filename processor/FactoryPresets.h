#pragma once

#include "processor/PresetManager.h"

#include <vector>

namespace Korvane
{
/** The six presets shipped inside the program, in their install order, with their folders. */
std::vector<core::FactoryPreset> factoryPresets();
}
