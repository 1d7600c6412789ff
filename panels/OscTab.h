#pragma once

#include "engine/output/OscOutputConfig.h"
#include "panels/OscRouteRow.h"
#include "panels/SourceLanes.h"

#include <functional>
#include <memory>
#include <vector>

namespace core
{
/** The OSC page of the settings dialog: the output on or off, the receiver's host and port,
    what is sent and how often, which sources send, and the address map's route rows, with a
    status line and the default address scheme under them, in a vertically scrolling viewport.
    It edits the record in place and reports every edit through onChange; the status line reads
    the connection through isConnected when it paints. Message thread only. */
class OscTab : public juce::Component
{
public:
    /** The page's controls and texts, as tall as they need. */
    class Content : public juce::Component,
                    private juce::Timer
    {
    public:
        static constexpr int maxSources = osc::OscOutputConfig::numSources;

        /** Edits config, which must outlive the page; builds a toggle per source name (at most
            16) and the route rows the lanes ask for. */
        Content (osc::OscOutputConfig& config, const std::vector<juce::String>& sourceNames,
                 std::function<bool()> isConnected, osc::SourceLanes lanes);
        ~Content() override;

        /** Called after every edit; may be empty. */
        std::function<void()> onChange;
        /** Whether the output is connected; may be empty (then it never reads as failed). */
        std::function<bool()> isConnected;

        /** Rebuilds the painted texts and the status line's y, places the controls when place
            is set, and returns the content's height. */
        int layoutControls (bool place);

        void paint (juce::Graphics&) override;
        void resized() override;

    private:
        struct TextItem
        {
            enum Kind { rule, title, heading, help };
            Kind kind;
            juce::String text;
            int y;
        };

        void commitHostPort();
        void stepRate (int delta);
        void styleEditor (juce::TextEditor& field, const juce::String& text);
        void addRouteRow (const juce::String& label, osc::Route& route);
        void addToggle (juce::ToggleButton& toggle, bool& flag);
        void changed();
        void paintStatus (juce::Graphics&, int width);
        /** A host name connects when its lookup answers, after the edit that started it: the
            status line is drawn again when the connection no longer is what it shows. */
        void timerCallback() override;

        osc::OscOutputConfig& config;
        std::vector<juce::String> sourceNames;
        osc::SourceLanes lanes;
        juce::ToggleButton enableToggle { "Enable OSC Output" };
        juce::Label hostLabel, portLabel;
        juce::TextEditor hostField, portField;
        juce::ToggleButton eventsToggle { "Events (hit)" }, continuousToggle { "Continuous (x/y)" },
            combinedToggle { "Also send combined /xy (TouchDesigner, Max)" };
        juce::Label rateLabel, rateValue;
        juce::TextButton rateDown { "<" }, rateUp { ">" };
        std::vector<std::unique_ptr<juce::ToggleButton>> sourceToggles;
        std::vector<std::unique_ptr<OscRouteRow>> routeRows;
        std::vector<TextItem> textItems;
        int statusY = 0;
        /** What the status line last showed of the connection. */
        bool shownConnected = true;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Content)
    };

    /** Builds the content with the same arguments and shows it in a viewport that scrolls
        vertically only. */
    OscTab (osc::OscOutputConfig& config, const std::vector<juce::String>& sourceNames, std::function<bool()> isConnected,
            osc::SourceLanes lanes);
    ~OscTab() override;

    /** Called after every edit; may be empty. */
    std::function<void()> onChange;

    Content& getContent() noexcept { return content; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    Content content;
    juce::Viewport viewport;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OscTab)
};
}
