#include "visuals/SettingsTab.h"

namespace Korvane
{
SettingsTab::SettingsTab (VisualizationConfig&, PatternModel&) : PlaceholderView ("SettingsTab") {}

SettingsTab::~SettingsTab() = default;
}
