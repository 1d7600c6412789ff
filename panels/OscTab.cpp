/*
 * Binds a page of controls straight to the output's record and scrolls it when it is taller than
 * the dialog. Toggles, fields, rate buttons and route rows write to the record first and then call
 * changed, which passes through Content's onChange to the tab's own. layoutControls is the one
 * source of vertical positions: resized uses it to place controls, paint to rebuild the drawn
 * texts, and the tab to learn the height it must give the content. A timer compares the connection
 * with what the status line last showed, and repaints that line when they differ.
 */
#include "panels/OscTab.h"

#include "editor/HudTheme.h"
#include "panels/OscTextField.h"

namespace core
{
namespace
{
constexpr int margin = 20;
constexpr int rowHeight = 26, rowStep = 28;
constexpr int rateStepHz = 10;
constexpr int maxPortDigits = 5;
constexpr int scrollBarRoom = 9;
constexpr int statusCheckMs = 250;
const auto titleColour = HudTheme::withAlpha (HudTheme::text, 0.75f);
const auto captionColour = HudTheme::withAlpha (HudTheme::text, 0.5f);
const juce::String defaultHost { "127.0.0.1" };

const char* const helpLines[] {
    "Blank address = our own /hx address, values 0..1.",
    "Fill one in to send to the receiver's own address,",
    "scaled MIN..MAX (MIN > MAX inverts, MIN = MAX pins).",
    "{i} = source number, {i+1} = 1-based. FLT/INT sets the type.",
};

void styleTitle (juce::Label& label, const juce::String& text)
{
    label.setText (text, juce::dontSendNotification);
    label.setFont (HudTheme::hudFont (11.0f, true));
    label.setColour (juce::Label::textColourId, titleColour);
}

juce::String rateText (int hz)
{
    return juce::String (hz) + " Hz";
}
}

OscTab::Content::Content (osc::OscOutputConfig& configToEdit, const std::vector<juce::String>& names,
                          std::function<bool()> connected, osc::SourceLanes sourceLanes)
    : isConnected (std::move (connected)), config (configToEdit), sourceNames (names), lanes (sourceLanes)
{
    addToggle (enableToggle, config.enabled);

    styleTitle (hostLabel, "Host:");
    styleEditor (hostField, config.host);
    styleTitle (portLabel, "Port:");
    styleEditor (portField, juce::String (config.port));
    // Digits only, so no sign can be typed, and five of them fit an int; the range itself is
    // enforced in commitHostPort.
    portField.setInputRestrictions (maxPortDigits, "0123456789");

    addToggle (eventsToggle, config.sendEvents);
    addToggle (continuousToggle, config.sendContinuous);
    addToggle (combinedToggle, config.sendCombinedXy);

    styleTitle (rateLabel, "Rate:");
    rateValue.setText (rateText (config.tickRateHz()), juce::dontSendNotification);
    rateValue.setFont (HudTheme::hudFont (12.0f, true));
    rateValue.setColour (juce::Label::textColourId, HudTheme::text);
    rateValue.setJustificationType (juce::Justification::centred);
    rateDown.onClick = [this] { stepRate (-rateStepHz); };
    rateUp.onClick = [this] { stepRate (rateStepHz); };

    for (auto* control : std::initializer_list<juce::Component*> { &hostLabel, &hostField, &portLabel, &portField, &rateLabel,
                                                                   &rateDown, &rateValue, &rateUp })
        addAndMakeVisible (*control);

    // Names beyond maxSources get neither a toggle nor route rows, which keeps the indices into
    // the record's per-source arrays in range.
    const auto numSources = juce::jmin (maxSources, (int) sourceNames.size());

    for (int source = 0; source < numSources; ++source)
    {
        // Held by pointer because addToggle's callback keeps a reference to the toggle, which must
        // stay put while the vector grows.
        auto& toggle = *sourceToggles.emplace_back (std::make_unique<juce::ToggleButton> (sourceNames[(size_t) source]));
        addToggle (toggle, config.sourceEnabled[(size_t) source]);
    }

    for (int source = 0; source < numSources; ++source)
    {
        const auto& name = sourceNames[(size_t) source];
        // The routes lie in one flat array, lanesPerSource to a source. The step is the same
        // whichever lanes are shown, so a lane without a row keeps its slot and its stored route.
        auto* routes = config.routes.data() + source * osc::OscOutputConfig::lanesPerSource;

        if (lanes.xy)
        {
            addRouteRow (name + " X", routes[0]);
            addRouteRow (name + " Y", routes[1]);
        }

        if (lanes.trig)
            addRouteRow (name + " TRIG", routes[osc::OscOutputConfig::trigLane]);
    }

    if (lanes.loopPos)
        addRouteRow ("LOOP POS", config.positionRoute);

    startTimer (statusCheckMs);
}

OscTab::Content::~Content() = default;

void OscTab::Content::addToggle (juce::ToggleButton& toggle, bool& flag)
{
    toggle.setToggleState (flag, juce::dontSendNotification);
    // flag refers into the record, which is why the record must outlive the page. The state is set
    // before onClick is assigned and without notification, so building the page reports no edit.
    toggle.onClick = [this, &toggle, &flag]
    {
        flag = toggle.getToggleState();
        changed();
        repaint();
    };
    addAndMakeVisible (toggle);
}

void OscTab::Content::addRouteRow (const juce::String& label, osc::Route& route)
{
    auto& row = *routeRows.emplace_back (std::make_unique<OscRouteRow> (label, route));
    row.onChange = [this]
    {
        changed();
        repaint();
    };
    addAndMakeVisible (row);
}

void OscTab::Content::styleEditor (juce::TextEditor& field, const juce::String& text)
{
    styleOscTextField (field, 13.0f, 0.35f, text, [this] { commitHostPort(); });
}

// Serves both fields: leaving either one reads and checks the two together, so a host and port
// pair is reported as one change.
void OscTab::Content::commitHostPort()
{
    const auto host = hostField.getText().trim();
    // Text without digits reads as 0 and is clamped like any other number. The field is rewritten
    // even when the port did not change, so an out-of-range entry never stays on screen.
    const auto port = juce::jlimit (osc::OscOutputConfig::minPort, osc::OscOutputConfig::maxPort, portField.getText().getIntValue());
    portField.setText (juce::String (port), juce::dontSendNotification);

    if (host == config.host && port == config.port)
        return;

    // A blank host falls back to the local machine, and the field then shows that address.
    config.host = host.isEmpty() ? defaultHost : host;
    hostField.setText (config.host, juce::dontSendNotification);
    config.port = port;
    changed();
    repaint();
}

void OscTab::Content::stepRate (int delta)
{
    using Config = osc::OscOutputConfig;
    // Steps from tickRateHz(), the rate the constructor displayed, so the first click moves on
    // from the number on screen. At a limit the value stays as it is, but the edit is still
    // reported.
    config.continuousHz = juce::jlimit (Config::minTickHz, Config::maxTickHz, config.tickRateHz() + delta);
    rateValue.setText (rateText (config.continuousHz), juce::dontSendNotification);
    changed();
    repaint();
}

void OscTab::Content::changed()
{
    if (onChange)
        onChange();
}

// Walks the page from top to bottom with c as the running y. The texts and the returned height
// come out the same for either value of place; only the setBounds calls depend on it. The width
// affects the controls alone: 500 gives w = 460 and half = 230.
int OscTab::Content::layoutControls (bool place)
{
    const auto w = juce::jmax (120, getWidth() - 2 * margin);
    const auto half = w / 2;

    textItems.clear();
    textItems.push_back ({ TextItem::title, "OSC OUTPUT", 15 });
    textItems.push_back ({ TextItem::rule, {}, 85 });

    if (place)
    {
        enableToggle.setBounds (20, 47, 260, 28);
        hostLabel.setBounds (20, 97, 44, 28);
        hostField.setBounds (68, 97, 190, 28);
        portLabel.setBounds (272, 97, 44, 28);
        portField.setBounds (318, 97, 64, 28);
        eventsToggle.setBounds (20, 135, 130, 28);
        continuousToggle.setBounds (160, 135, 150, 28);
        rateLabel.setBounds (318, 135, 44, 28);
        rateDown.setBounds (360, 135, 24, 28);
        rateValue.setBounds (386, 135, 52, 28);
        rateUp.setBounds (440, 135, 24, 28);
        combinedToggle.setBounds (margin, 173, w, 26);
    }

    auto c = 203;

    if (! sourceToggles.empty())
    {
        textItems.push_back ({ TextItem::rule, {}, 203 });
        textItems.push_back ({ TextItem::heading, "SOURCES", 215 });

        // Fills two columns row by row: with w = 460, toggle 3 lands in the right column of the
        // second row, at x 250, y 273. Without place the loop ends at once.
        for (size_t k = 0; place && k < sourceToggles.size(); ++k)
            sourceToggles[k]->setBounds (margin + half * (int) (k % 2), 241 + 32 * (int) (k / 2), half - 10, 28);

        // Rounds up to whole rows: five toggles take three, so c becomes 241 + 96 = 337.
        c = 241 + 32 * (((int) sourceToggles.size() + 1) / 2);
    }

    if (! routeRows.empty())
    {
        textItems.push_back ({ TextItem::rule, {}, c });
        textItems.push_back ({ TextItem::heading, "ADDRESS MAP", c + 12 });

        for (int line = 0; line < (int) std::size (helpLines); ++line)
            textItems.push_back ({ TextItem::help, helpLines[line], c + 34 + 15 * line });

        // The last of the four help lines ends at c + 93, which leaves six pixels before the first
        // row. Another help line needs 15 more here.
        c += 99;

        for (auto& row : routeRows)
        {
            if (place)
                row->setBounds (margin, c, w, rowHeight);

            c += rowStep;
        }
    }

    // The status line takes 20 pixels from statusY, and the line of defaults runs from statusY +
    // 22 to statusY + 40, that is c + 52; the returned height adds four below it.
    statusY = c + 12;
    return c + 56;
}

void OscTab::Content::resized()
{
    layoutControls (true);
}

void OscTab::Content::paint (juce::Graphics& g)
{
    const auto w = juce::jmax (120, getWidth() - 2 * margin);
    g.fillAll (HudTheme::ink);
    // Refreshes textItems and statusY before they are drawn; place is false so that painting moves
    // no child component.
    layoutControls (false);

    for (const auto& item : textItems)
    {
        switch (item.kind)
        {
            case TextItem::rule:
                g.setColour (HudTheme::textFaint);
                g.fillRect (margin, item.y, w, 1);
                break;

            case TextItem::title:
                g.setColour (HudTheme::text);
                g.setFont (HudTheme::hudFont (14.0f, true));
                g.drawText (item.text, margin, item.y, w, 24, juce::Justification::centredLeft, true);
                break;

            case TextItem::heading:
                g.setColour (titleColour);
                g.setFont (HudTheme::hudFont (11.0f, true));
                g.drawText (item.text, margin, item.y, w, 20, juce::Justification::centredLeft, true);
                break;

            case TextItem::help:
                g.setColour (captionColour);
                g.setFont (HudTheme::hudFont (10.0f, false));
                g.drawText (item.text, margin, item.y, w, 14, juce::Justification::centredLeft, true);
                break;
        }
    }

    paintStatus (g, w);
    g.setColour (captionColour);
    g.setFont (HudTheme::hudFont (10.0f, false));
    g.drawText ("Defaults: /hx/<plugin>/<source>/<n>/{trig,x,y}  -  values 0..1", margin, statusY + 22, w, 18,
                juce::Justification::centredLeft, true);
}

void OscTab::Content::timerCallback()
{
    // While disabled, the line's text does not depend on the connection, so nothing is asked or
    // redrawn. Otherwise only the status strip is repainted, and paintStatus updates
    // shownConnected, which ends the difference.
    if (config.enabled && isConnected && isConnected() != shownConnected)
        repaint (margin, statusY, juce::jmax (120, getWidth() - 2 * margin), 20);
}

void OscTab::Content::paintStatus (juce::Graphics& g, int w)
{
    g.setFont (HudTheme::hudFont (11.0f, true));
    // A missing callback counts as connected. The value is recorded even while disabled, so the
    // timer compares against the latest paint.
    shownConnected = ! isConnected || isConnected();

    if (! config.enabled)
    {
        g.setColour (captionColour);
        g.drawText ("DISABLED - enable to start sending", margin, statusY, w, 20, juce::Justification::centredLeft, true);
    }
    else if (isConnected && ! isConnected())
    {
        g.setColour (HudTheme::amber);
        g.drawText ("CONNECT FAILED - check host (use a raw IP)", margin, statusY, w, 20, juce::Justification::centredLeft, true);
    }
    else
    {
        g.setColour (HudTheme::accent);
        g.drawText ("SENDING -> " + config.host + ":" + juce::String (config.port), margin, statusY, w, 20,
                    juce::Justification::centredLeft, true);
    }
}

//==============================================================================
OscTab::OscTab (osc::OscOutputConfig& config, const std::vector<juce::String>& sourceNames, std::function<bool()> isConnected,
                osc::SourceLanes lanes)
    : content (config, sourceNames, std::move (isConnected), lanes)
{
    // Looks up the tab's onChange at each call, so the owner can assign or replace it after
    // construction.
    content.onChange = [this]
    {
        if (onChange)
            onChange();
    };
    // The false leaves ownership with this class: content is a member, and the viewport, declared
    // after it, is destroyed before it.
    viewport.setViewedComponent (&content, false);
    viewport.setScrollBarsShown (true, false);
    addAndMakeVisible (viewport);
}

OscTab::~OscTab() = default;

void OscTab::paint (juce::Graphics& g)
{
    g.fillAll (HudTheme::ink);
}

void OscTab::resized()
{
    const auto width = getWidth(), height = getHeight();
    viewport.setBounds (getLocalBounds());
    // The current position is kept in both calls, so a resize does not jump back to the top of a
    // scrolled page.
    content.setBounds (content.getX(), content.getY(), width, juce::jmax (1, height));
    const auto need = content.layoutControls (false);
    // Content taller than the view gives up nine pixels of width to the scroll bar: a 480 by 400
    // view with need = 600 gets content of 471 by 600. A shorter page is stretched to the view's
    // height.
    content.setBounds (content.getX(), content.getY(), height >= need ? width : juce::jmax (160, width - scrollBarRoom),
                       juce::jmax (height, need));
}
}
