#pragma once

#include "panels/AboutInfo.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace core
{
/** The "About" page of the settings dialog: the product's name and version, a link to the
    maker's site, the "QUICK START" steps and "KEY FEATURES" at the largest size that fits, and a
    closing line. Everything it shows comes from the AboutInfo it was given. */
class AboutTab : public juce::Component
{
public:
    explicit AboutTab (const AboutInfo& info);
    ~AboutTab() override;

    const AboutInfo& getInfo() const noexcept { return info; }
    juce::HyperlinkButton& getLink() noexcept { return link; }

    /** One heading or item of the lists as laid out at a size: a marker ("1.", or empty for a
        bullet) in its box, and the text in its box. Headings have no marker. */
    struct ListLine
    {
        bool heading = false;
        juce::String marker, text;
        juce::Rectangle<float> markerBox, textBox;
    };

    struct ListLayout
    {
        std::vector<ListLine> lines;
        /** From the area's top to the end of the last item's gap. */
        float height = 0.0f;
    };

    /** The lists laid out from the top of the area at font size s. */
    ListLayout layoutLists (juce::Rectangle<float> area, float size) const;

    /** Paints the lists into the area at size s (with a null g only measures); returns the
        height they take, rounded. */
    int paintLists (juce::Graphics* g, juce::Rectangle<float> area, float size) const;

    /** The largest of 16, 15.5, ... 9.5 at which the lists fit a tab of this height, else 9.5. */
    float listSizeFor (int tabWidth, int tabHeight) const;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Where the lists are painted in a tab of this size. */
    static juce::Rectangle<float> listArea (int tabWidth, int tabHeight);

private:
    static juce::AttributedString itemText (const juce::String& text, float size);

    AboutInfo info;
    juce::HyperlinkButton link;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AboutTab)
};
}
