#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

/** The one look of every view: palette, fonts and the painters the views share.
    Views take their colours and fonts only from here. Message thread only. */
namespace core::HudTheme
{
/** Black ground and popup-menu fill. */
inline const juce::Colour ink { 0xFF000000 };
/** Text, hairlines and, with a lowered alpha, faint fills. */
inline const juce::Colour text { 0xFFE8E4DA };
/** Warm secondary accent of some views. */
inline const juce::Colour amber { 0xFFE8B86F };
/** Toggled items, focus outlines, ticks, links, value bars. */
inline const juce::Colour accent { 0xFF6FE3D6 };
/** Secondary text and lines. */
inline const juce::Colour textDim { 0x8CE8E3D9 };
/** Idle outlines. */
inline const juce::Colour textFaint { 0x38E8E3D9 };
/** Faintest fills. */
inline const juce::Colour textGhost { 0x14E8E3D9 };
/** Fill behind toggled or pressed items. */
inline const juce::Colour accentGlow { 0x2E6FE3D6 };

/** Component properties the painters read at paint time, so that views restyle single buttons
    and sliders without a look-and-feel of their own. */
namespace property
{
/** int holding an ARGB colour: HUD and pill buttons are drawn in it instead of the palette. */
inline const juce::Identifier buttonColour { "hudButtonColour" };
/** "stop" or "play": the HUD button text painter draws that glyph instead of the text. */
inline const juce::Identifier buttonGlyph { "hudButtonGlyph" };
/** Present (any value): the button text is split at its first space onto two lines. */
inline const juce::Identifier buttonTwoLine { "hudButtonTwoLine" };
/** String shown by the tempo bar instead of the slider's value; dims the bar. */
inline const juce::Identifier valueText { "hudValueText" };
/** Number 0..1: the tempo bar's fill while valueText is present. */
inline const juce::Identifier valueFrac { "hudValueFrac" };
}

/** The alpha byte of a fraction: round (f × 255), 0 for f ≤ 0 (and not-a-number), 255 for f ≥ 1. */
juce::uint8 alphaByte (float fraction) noexcept;

/** The colour with its alpha replaced by alphaByte (fraction); fractions outside 0..1 saturate. */
juce::Colour withAlpha (juce::Colour colour, float fraction) noexcept;

/** Creates the two embedded faces once per process; later calls do nothing. The editor calls
    it before its first paint. */
void loadHudFonts();

/** A font in the HUD face at the given height, with the HUD's extra kerning. Before
    loadHudFonts it is fallbackHudFont. */
juce::Font hudFont (float height, bool bold);

/** The monospaced face used while the embedded faces are not loaded: the first installed of
    "Cascadia Mono" and "Consolas", else (on Linux) the system's default monospaced face. */
juce::Font fallbackHudFont (float height, bool bold);

/** The platform's default sans-serif face at the given height and style flags (juce::Font::bold
    and so on): what a font of no named typeface is, for the few texts that are not in the HUD
    face. */
juce::Font sansFont (float height, int styleFlags = juce::Font::plain);

/** Width of the text in the font: the one place that measures text. */
float hudTextWidth (const juce::Font& font, const juce::String& str);

/** A rectangle with all four corners cut at 45 degrees by cut (not clamped to the rectangle). */
juce::Path chamferedRectPath (juce::Rectangle<float> r, float cut);

/** Fills and strokes chamferedRectPath (r, cut), with mitred joins and butt ends. */
void drawChamferedPanel (juce::Graphics& g, juce::Rectangle<float> r, juce::Colour fill,
                         juce::Colour stroke, float cut, float strokeWidth);

/** Dot, rule, title and an optional "/ subtitle" (drawn as given) centred in the row.
    Returns the x just right of what was drawn, where the caller may continue the row. */
float drawSectionHeader (juce::Graphics& g, juce::Rectangle<int> row, const juce::String& title,
                         const juce::String& subtitle, juce::Colour accentColour);

/** Eight strips, each 22 long and thickness thick, along the area's four corners. */
void drawCornerBrackets (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour colour, float thickness);

/** A tile's gradient fill, top highlight and, when the outline colour is not fully transparent,
    its outline. Intensities above 1 saturate the alphas. */
void paintTileFrame (juce::Graphics& g, juce::Rectangle<float> r, float intensity, juce::Colour outline,
                     float radius);

/** A pill (corner radius h / 2) in the neutral look when the accent is fully transparent,
    otherwise tinted with the accent. */
void paintPill (juce::Graphics& g, juce::Rectangle<float> r, bool on, bool hover, bool down,
                juce::Colour accentColour);
}
