/*
 * Supplies the HUD's fonts: two embedded monospaced faces, or an installed system family while
 * those are not available. loadHudFonts has to run before hudFont can return the embedded faces;
 * until then hudFont falls back without failing. Both routes apply the same kerning, so spacing
 * follows one rule.
 */
#include "editor/HudTheme.h"

#include <HudFontData.h>

#include <mutex>

namespace core::HudTheme
{
namespace
{
// A fraction of the font height: at height 12 each character gets 0.48 extra.
constexpr float kerning = 0.04f;

// Filled once by loadHudFonts and never cleared: every HUD font shares these faces.
juce::Typeface::Ptr hudRegularFace;
juce::Typeface::Ptr hudBoldFace;
std::once_flag facesLoaded;

bool isInstalled (const juce::String& family)
{
    return juce::Font::findAllTypefaceNames().contains (family);
}

// JUCE resolves a family that is not installed to some other face, so a name counts only when
// the system lists it.
juce::String fallbackFamily()
{
    for (const auto* family : { "Cascadia Mono", "Consolas" })
        if (isInstalled (family))
            return family;

   #if JUCE_LINUX
    return juce::Font::getDefaultMonospacedFontName();
   #else
    return "Consolas";
   #endif
}
}

void loadHudFonts()
{
    // Repeated or concurrent calls are harmless: one caller loads the faces and the others wait
    // for it.
    std::call_once (facesLoaded, []
    {
        hudRegularFace = juce::Typeface::createSystemTypefaceFor (HudFontData::IBMPlexMonoRegular_ttf,
                                                                  (size_t) HudFontData::IBMPlexMonoRegular_ttfSize);
        hudBoldFace = juce::Typeface::createSystemTypefaceFor (HudFontData::IBMPlexMonoBold_ttf,
                                                               (size_t) HudFontData::IBMPlexMonoBold_ttfSize);
    });
}

juce::Font fallbackHudFont (float height, bool bold)
{
    // Listing the installed typefaces is slow, so the family is looked up once and kept for the
    // life of the process.
    static const auto family = fallbackFamily();
    juce::Font font (family, height, bold ? juce::Font::bold : juce::Font::plain);
    font.setExtraKerningFactor (kerning);
    return font;
}

juce::Font hudFont (float height, bool bold)
{
    const auto& face = bold ? hudBoldFace : hudRegularFace;

    // Null before loadHudFonts has run, or when a face could not be created.
    if (face == nullptr)
        return fallbackHudFont (height, bold);

    juce::Font font (face);
    // A font made from a typeface starts at JUCE's default height, so the height must be set here.
    font.setHeight (height);
    font.setExtraKerningFactor (kerning);
    return font;
}

juce::Font sansFont (float height, int styleFlags)
{
    return juce::Font (juce::Font::getDefaultSansSerifFontName(), height, styleFlags);
}

float hudTextWidth (const juce::Font& font, const juce::String& str)
{
    return font.getStringWidthFloat (str);
}
}
