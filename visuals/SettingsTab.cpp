#include "visuals/SettingsTab.h"

namespace Korvane
{
SettingsTab::SettingsTab (VisualizationConfig& c, PatternModel&) : PlaceholderView ("SettingsTab"), config (c) {}

SettingsTab::~SettingsTab() = default;
}
