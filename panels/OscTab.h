#pragma once

#include "editor/PlaceholderView.h"
#include "engine/output/OscOutputConfig.h"
#include "panels/SourceLanes.h"

#include <functional>
#include <vector>

namespace core
{
/** Stand-in for the OSC page of the settings dialog: it names itself and has one button,
    "OSC CHANGED", that calls onChange, as an edit of the record would. */
class OscTab : public ui::PlaceholderView
{
public:
    OscTab (osc::OscOutputConfig& config, const std::vector<juce::String>& sourceNames, std::function<bool()> isConnected,
            osc::SourceLanes lanes);
    ~OscTab() override;

    /** Called after every edit; may be empty. */
    std::function<void()> onChange;
    /** Whether the output is connected; may be empty. */
    std::function<bool()> isConnected;

    void resized() override;

private:
    juce::TextButton changedButton { "OSC CHANGED" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscTab)
};
}
