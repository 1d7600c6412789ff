#pragma once

#include <juce_core/juce_core.h>

namespace core
{
/** The program's version, the project's own, which the plug-in bundle carries as well. */
juce::String programVersion();

/** The texts of the About page, supplied by the dialog's creator. */
struct AboutInfo
{
    /** Also the settings dialog's title, followed by " Settings". */
    juce::String productName;
    juce::String versionText;
    juce::String linkUrl;
    juce::String linkText;
    juce::String closingLine;
    juce::StringArray quickStartItems;
    juce::StringArray featureItems;
};
}
