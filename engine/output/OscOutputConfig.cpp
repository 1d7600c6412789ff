/*
 * Converts the OSC output settings to XML and back, and compares them. Writing leaves out enabled
 * sources and default routes, and reading starts from a default object, so what was left out comes
 * back unchanged. Numbers outside their range are clamped on reading, and elements naming an
 * unknown source or lane are skipped. A new setting has to be added to toXml, fromXml and
 * operator== alike, or it is lost on saving or its changes go unnoticed.
 */
#include "engine/output/OscOutputConfig.h"

#include "platform/EnvironmentSwitch.h"

#include <cmath>

namespace core::osc
{
namespace
{
constexpr const char* rootTag = "OscOutput";
constexpr const char* sourceTag = "Source";
constexpr const char* routeTag = "Route";
/** The src of the position route's element. */
constexpr int positionSource = -1;
/** The src of an element without one: matches no slot. */
constexpr int missingSource = -99;

/** Leading white space, a sign and the leading digits; no digits read 0. */
int readInteger (const juce::XmlElement& e, const char* name, int fallback)
{
    return e.hasAttribute (name) ? parseLeadingInteger (e.getStringAttribute (name)) : fallback;
}

/** Decimal text; what is not a finite number reads 0. */
float readDecimal (const juce::XmlElement& e, const char* name, float fallback)
{
    if (! e.hasAttribute (name))
        return fallback;

    // Tested after narrowing to float, so a value such as 1e300, finite as a double but too large
    // for a float, also reads 0.
    const auto value = (float) e.getDoubleAttribute (name);
    return std::isfinite (value) ? value : 0.0f;
}

void writeOscRoute (juce::XmlElement& root, const Route& route, int source, int lane)
{
    // A route without an address keeps the range and type the user gave it all the same.
    if (route == Route {})
        return;

    auto* e = root.createNewChildElement (routeTag);
    e->setAttribute ("src", source);
    e->setAttribute ("lane", lane);
    e->setAttribute ("addr", route.address);
    e->setAttribute ("min", (double) route.min);
    e->setAttribute ("max", (double) route.max);

    // Left out for float routes, since fromXml reads a missing attribute as false.
    if (route.isInt)
        e->setAttribute ("int", 1);
}
}

std::unique_ptr<juce::XmlElement> OscOutputConfig::toXml() const
{
    auto root = std::make_unique<juce::XmlElement> (rootTag);
    root->setAttribute ("enabled", enabled ? 1 : 0);
    root->setAttribute ("host", host);
    root->setAttribute ("port", port);
    root->setAttribute ("sendEvents", sendEvents ? 1 : 0);
    root->setAttribute ("sendContinuous", sendContinuous ? 1 : 0);
    root->setAttribute ("sendCombinedXy", sendCombinedXy ? 1 : 0);
    root->setAttribute ("continuousHz", continuousHz);

    for (int source = 0; source < numSources; ++source)
    {
        // Only the exceptions are stored: fromXml begins with the sources on and needs to hear
        // just about those that are off.
        if (! sourceEnabled[(size_t) source])
        {
            auto* e = root->createNewChildElement (sourceTag);
            e->setAttribute ("i", source);
            e->setAttribute ("enabled", 0);
        }
    }

    // Splits the flat index back into its pair: index 7 is source 7 / 3 = 2 and lane 7 % 3 = 1.
    // fromXml joins them again.
    for (int index = 0; index < numRoutes; ++index)
        writeOscRoute (*root, routes[(size_t) index], index / lanesPerSource, index % lanesPerSource);

    // The lane is a mere filler here, as fromXml ignores it for this source number.
    writeOscRoute (*root, positionRoute, positionSource, 0);
    return root;
}

void OscOutputConfig::fromXml (const juce::XmlElement& root)
{
    if (! root.hasTagName (rootTag))
        return;

    // What the element lacks takes its default: sources on, routes without address.
    OscOutputConfig read;
    read.enabled = root.getBoolAttribute ("enabled", read.enabled);
    read.host = root.getStringAttribute ("host", read.host);
    // A port of 99999 becomes 65535 and one of 0 becomes 1, while a missing attribute keeps the
    // default 7000.
    read.port = juce::jlimit (minPort, maxPort, readInteger (root, "port", read.port));
    read.sendEvents = root.getBoolAttribute ("sendEvents", read.sendEvents);
    read.sendContinuous = root.getBoolAttribute ("sendContinuous", read.sendContinuous);
    read.sendCombinedXy = root.getBoolAttribute ("sendCombinedXy", read.sendCombinedXy);
    read.continuousHz = juce::jlimit (minTickHz, maxTickHz, readInteger (root, "continuousHz", read.continuousHz));

    for (const auto* e : root.getChildWithTagNameIterator (sourceTag))
    {
        // Without the attribute this gives -99, which fails the range test below, so the element
        // is ignored instead of switching source 0.
        const auto source = readInteger (*e, "i", missingSource);

        if (source >= 0 && source < numSources)
            read.sourceEnabled[(size_t) source] = e->getBoolAttribute ("enabled", true);
    }

    for (const auto* e : root.getChildWithTagNameIterator (routeTag))
    {
        const auto source = readInteger (*e, "src", missingSource);
        const auto lane = readInteger (*e, "lane", 0);
        Route* slot = nullptr;

        // The position route is matched first because its source number lies outside the table.
        // Source 2 with lane 2 lands in slot 2 * 3 + 2 = 8.
        if (source == positionSource)
            slot = &read.positionRoute;
        else if (source >= 0 && source < numSources && lane >= 0 && lane < lanesPerSource)
            slot = &read.routes[(size_t) (source * lanesPerSource + lane)];

        if (slot == nullptr)
            continue;

        // The four fields are all set, with defaults for missing attributes, so when two elements
        // name the same slot the later one wins entirely.
        slot->address = e->getStringAttribute ("addr");
        slot->min = readDecimal (*e, "min", 0.0f);
        slot->max = readDecimal (*e, "max", 1.0f);
        slot->isInt = e->getBoolAttribute ("int", false);
    }

    *this = read;
}

bool OscOutputConfig::operator== (const OscOutputConfig& other) const noexcept
{
    // Route ranges are compared exactly, without a tolerance, so the smallest edit counts as a
    // change.
    return enabled == other.enabled && host == other.host && port == other.port
        && sendEvents == other.sendEvents && sendContinuous == other.sendContinuous
        && sendCombinedXy == other.sendCombinedXy && continuousHz == other.continuousHz
        && sourceEnabled == other.sourceEnabled && routes == other.routes && positionRoute == other.positionRoute;
}
}
