/*
 * Lays out one sample of each HUD control at fixed coordinates, under the page name 'gallery'. The
 * constructor puts every control into its lasting state, resized places the controls and fills in
 * the pill areas, and paint draws what is no component: headers, pills, brackets and the tile
 * frame. The page's own look is hudLook, which children without a look of their own take from
 * their parent; the pill and tempo looks are set on single controls and taken off again in the
 * destructor. The positions in resized and paint belong together and have to be changed together.
 */
#include "pages/GalleryPage.h"

#include "pages/UiPage.h"

namespace plaxels::ui
{
namespace HudTheme = core::HudTheme;

namespace
{
const UiPage::Registration registration ("gallery", [] { return std::make_unique<GalleryPage>(); });

void squareGlyph (juce::Graphics& g, juce::Rectangle<float> r, const core::ui::SegmentedControl::GlyphContext& context)
{
    g.setColour (context.colour);
    g.fillRect (r);
}

void triangleGlyph (juce::Graphics& g, juce::Rectangle<float> r, const core::ui::SegmentedControl::GlyphContext& context)
{
    juce::Path p;
    p.addTriangle (r.getTopLeft(), { r.getRight(), r.getCentreY() }, r.getBottomLeft());
    g.setColour (context.colour);
    g.fillPath (p);
}

// The inset is half the stroke width, so the ring's outer edge stays inside r: in a 9 by 9 box the
// ellipse is 7.5 wide and the stroke brings it back to 9.
void ringGlyph (juce::Graphics& g, juce::Rectangle<float> r, const core::ui::SegmentedControl::GlyphContext& context)
{
    g.setColour (context.colour);
    g.drawEllipse (r.reduced (0.75f), 1.5f);
}

constexpr int margin = 16, buttonRowGap = 8;
}

GalleryPage::GalleryPage()
{
    HudTheme::loadHudFonts();
    setLookAndFeel (&hudLook);
    setUpButtons (hudButtons, hudLook);
    setUpButtons (pillButtons, pillLook);

    tempo.setRange (20.0, 300.0, 1.0);
    tempo.setTextValueSuffix (" BPM");
    tempo.setValue (120.0, juce::dontSendNotification);
    syncedTempo.setRange (20.0, 300.0, 1.0);
    syncedTempo.setValue (120.0, juce::dontSendNotification);
    // Text and fraction are given apart from the slider's value: 120 in the range 20 to 300 would
    // lie at about 0.36, not 0.4.
    syncedTempo.getProperties().set (HudTheme::property::valueText, "HOST SYNC");
    syncedTempo.getProperties().set (HudTheme::property::valueFrac, 0.4);

    for (auto* slider : { &tempo, &syncedTempo })
    {
        // Without a text box JUCE frames a bar slider in this colour; the bar draws its own track.
        slider->setColour (juce::Slider::textBoxOutlineColourId, juce::Colour());
        slider->setLookAndFeel (&tempoLook);
        addAndMakeVisible (*slider);
    }

    for (auto* combo : { &hudCombo, &pillCombo })
    {
        // Item ids count from 1 because JUCE keeps 0 for 'nothing selected', so id 2 below selects
        // "1/16".
        combo->addItemList ({ "1/32", "1/16", "1/8", "1/4", "1/2", "1 BAR" }, 1);
        combo->setSelectedId (2, juce::dontSendNotification);
        addAndMakeVisible (*combo);
    }

    // Only this box needs a look set; hudCombo takes hudLook from the page.
    pillCombo.setLookAndFeel (&pillLook);

    framedSegments.setSegments ({ "CANVAS", "SOUND", "SONG" });
    framedSegments.setSegmentGlyph (2, ringGlyph, 9.0f, 9.0f);
    framedSegments.setSegmentTooltip (0, "Draw plaxels");
    framedSegments.setSegmentTooltip (1, "Shape the voices");
    framedSegments.setSegmentTooltip (2, "Chain presets");

    pillSegments.setSegments ({ "FWD", "REV", "PEND", "PROB" });
    pillSegments.setPillStyle();
    pillSegments.setSelectedIndex (1, false);

    compactSegments.setSegments ({ "PLAY", "STOP", "LOOP" });
    compactSegments.setSegmentGlyph (0, triangleGlyph, 8.0f, 10.0f);
    compactSegments.setSegmentGlyph (1, squareGlyph, 9.0f, 9.0f);
    compactSegments.compact = true;
    compactSegments.setSelectedIndex (2, false);

    for (auto* control : { &framedSegments, &pillSegments, &compactSegments })
        addAndMakeVisible (*control);

    const juce::Colour none;
    // Two groups of four run through off, hover, down and on, the first without an accent and the
    // second in amber. For i = 6 the state is 2, which gives an amber pill held down. The areas
    // stay empty until resized sets them.
    for (size_t i = 0; i < pills.size(); ++i)
    {
        const auto state = i % 4;
        pills[i] = { {}, state == 3, state == 1, state == 2, i < 4 ? none : HudTheme::amber };
    }
}

// JUCE requires that no component still refers to a look when the look is destroyed. The page
// itself is the pressing case: its Component base outlives hudLook, which is a member.
GalleryPage::~GalleryPage()
{
    for (auto* row : { &hudButtons, &pillButtons })
        for (auto* button : row->all())
            button->setLookAndFeel (nullptr);

    for (auto* c : std::initializer_list<juce::Component*> { &tempo, &syncedTempo, &pillCombo })
        c->setLookAndFeel (nullptr);

    setLookAndFeel (nullptr);
}

void GalleryPage::setUpButtons (ButtonRow& row, juce::LookAndFeel& look)
{
    for (auto* button : row.all())
    {
        button->setLookAndFeel (&look);
        addAndMakeVisible (*button);
    }

    // These four keep their state when clicked; stop, play and twoLine stay plain push buttons.
    for (auto* toggle : { &row.off, &row.on, &row.colouredOn, &row.colouredOff })
        toggle->setClickingTogglesState (true);

    row.on.setToggleState (true, juce::dontSendNotification);
    row.colouredOn.setToggleState (true, juce::dontSendNotification);
    // juce::var has no constructor for an unsigned 32-bit value, so the ARGB bits are stored as an
    // int.
    row.colouredOn.getProperties().set (HudTheme::property::buttonColour, (int) HudTheme::amber.getARGB());
    row.colouredOff.getProperties().set (HudTheme::property::buttonColour, (int) HudTheme::amber.getARGB());
    row.stop.getProperties().set (HudTheme::property::buttonGlyph, "stop");
    row.play.getProperties().set (HudTheme::property::buttonGlyph, "play");
    row.twoLine.getProperties().set (HudTheme::property::buttonTwoLine, true);
}

void GalleryPage::resized()
{
    // Each row starts 24 below its header in paint: the header at 44 has its buttons at 68, the
    // one at 108 has them at 132. The same step holds for the pills, bars, frames and first
    // segmented controls.
    for (auto [row, y] : { std::pair { &hudButtons, 68 }, std::pair { &pillButtons, 132 } })
    {
        auto x = margin;
        for (auto* button : row->all())
        {
            const auto width = (button == &row->stop || button == &row->play) ? 44 : 72;
            button->setBounds (x, y, width, 28);
            x += width + buttonRowGap;
        }
    }

    for (size_t i = 0; i < pills.size(); ++i)
        pills[i].area = { (float) (margin + 92 * (int) i), 196.0f, 80.0f, 24.0f };

    tempo.setBounds (margin, 260, 170, 28);
    syncedTempo.setBounds (200, 260, 170, 28);
    // One lower and two shorter than the tempo bars, so both share the centre line at 274.
    hudCombo.setBounds (400, 261, 170, 26);
    pillCombo.setBounds (584, 261, 170, 26);

    framedSegments.setBounds (margin, 488, 360, 30);
    pillSegments.setBounds (400, 488, 360, 30);
    compactSegments.setBounds (margin, 530, 200, 30);
}

void GalleryPage::paint (juce::Graphics& g)
{
    g.fillAll (HudTheme::ink);

    const auto header = [&g] (int x, int y, const char* title, const char* subtitle)
    {
        HudTheme::drawSectionHeader (g, { x, y, 360, 20 }, title, subtitle, HudTheme::accent);
    };

    header (margin, 12, "HUD GALLERY", "LOOK AND FEEL");
    header (margin, 44, "HUD BUTTONS", "OFF ON COLOURED GLYPHS TWO LINES");
    header (margin, 108, "PILL BUTTONS", "");
    header (margin, 172, "PILLS", "OFF HOVER DOWN ON, NEUTRAL AND AMBER");
    header (margin, 236, "TEMPO BAR", "");
    header (400, 236, "COMBO BOXES", "HUD AND PILL");
    header (margin, 304, "FRAMES", "CORNER BRACKETS AND TILE");
    header (margin, 464, "SEGMENTED CONTROLS", "FRAMED, PILL, COMPACT");

    // The pills' flags never change after construction, so the mouse has no effect on them.
    for (const auto& pill : pills)
        HudTheme::paintPill (g, pill.area, pill.on, pill.hover, pill.down, pill.accent);

    HudTheme::drawCornerBrackets (g, { margin, 328, 360, 120 }, HudTheme::textDim, 1.0f);
    HudTheme::paintTileFrame (g, { 400.0f, 328.0f, 360.0f, 120.0f }, 1.0f, HudTheme::textFaint, 8.0f);
}
}
