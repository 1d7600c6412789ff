#pragma once

#include "editor/PlaceholderView.h"
#include "visuals/VisualizationConfig.h"

#include <functional>

namespace Korvane
{
class PatternModel;

/** Stand-in for the visual settings page of the settings dialog, which edits the owner's record
    in place and reports each edit through its hooks. */
class SettingsTab : public core::ui::PlaceholderView
{
public:
    SettingsTab (VisualizationConfig& config, PatternModel& model);
    ~SettingsTab() override;

    /** Called with the record after every edit. */
    std::function<void (const VisualizationConfig&)> onConfigChanged;
    /** Called after a colour theme was applied. */
    std::function<void()> onColoursChanged;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsTab)
};
}
