/*
 * Pins the editor's layout to exact numbers at chosen window sizes. A rig holds a live editor; a
 * test may resize it, then reads child bounds by name, in unscaled content units, through
 * expectBounds, or asks a view which form it has taken. The expected numbers follow one rule: the
 * scale is the smaller of width / 1200 and height / 700 but not below 1, and the content is the
 * window divided by that scale. The transport changes the top bar, so tests that need it build
 * their rig through rigWithTransport.
 */
#include "canvas/PlayModeButtons.h"
#include "editor/EditorRig.h"
#include "editor/SegmentedControl.h"
#include "support/ScopedEnvironment.h"

#include <map>

using namespace plaxels::test;
using Bounds = juce::Rectangle<int>;

namespace
{
/** The standalone transport shows in a plug-in only with HX_STANDALONE_TRANSPORT set. */
std::unique_ptr<EditorRig> rigWithTransport()
{
    // The guard lives until the return value is built, so the editor is constructed with the
    // variable set. Later resizes happen after the guard has gone, so the choice has to be made
    // during construction.
    const ScopedEnvironment transport ({ { "HX_STANDALONE_TRANSPORT", "1" } });
    return std::make_unique<EditorRig>();
}

// A mismatch does not stop the loop, so one run reports all the wrong views of a size; where names
// that size in the message.
void expectBounds (EditorRig& rig, const std::map<juce::String, Bounds>& expected, const std::string& where)
{
    for (const auto& [name, bounds] : expected)
        EXPECT_EQ (rig.bounds (name), bounds) << where << ": " << name;
}

// Holds for a content width of 1200 at heights 807 and 700, and for a window at scale 2. The gaps
// count as much as the sizes: the tabs end at 456 + 280 = 736 and the slot starts 4 further on, at
// 740.
const std::map<juce::String, Bounds> transportAt1200 {
    { "stopButton", { 8, 12, 44, 28 } },  { "playButton", { 56, 12, 44, 28 } },  { "tempoSlider", { 110, 12, 80, 28 } },
    { "playModeButtons", { 200, 12, 246, 28 } }, { "viewTabs", { 456, 12, 280, 28 } }, { "presetSlot", { 740, 12, 170, 28 } },
    { "midiButton", { 1068, 12, 52, 28 } }, { "silentButton", { 1124, 12, 64, 28 } },
};
}

TEST (EditorLayout, OpensAt1280By860OnAContentOf1200By807)
{
    EditorRig rig;
    EXPECT_EQ (rig.editor->getWidth(), 1280);
    EXPECT_EQ (rig.editor->getHeight(), 860);
    // The smaller ratio wins: 1280 / 1200 is about 1.067, 860 / 700 about 1.229. The content
    // height is then 860 * 1200 / 1280 = 806.25, expected below as 807, rounded up.
    EXPECT_NEAR (rig.editor->getUiScale(), 1280.0f / 1200.0f, 1.0e-5f);
    EXPECT_EQ (rig.content().getLocalBounds(), Bounds (0, 0, 1200, 807));
    EXPECT_TRUE (rig.editor->isResizable());

    auto* limits = rig.editor->getConstrainer();
    ASSERT_NE (limits, nullptr);
    EXPECT_EQ (limits->getMinimumWidth(), 480);
    EXPECT_EQ (limits->getMinimumHeight(), 320);
    EXPECT_EQ (limits->getMaximumWidth(), 7680);
    EXPECT_EQ (limits->getMaximumHeight(), 4320);

    // In a plug-in the host drives the transport: the top bar is laid out without it.
    for (const auto* name : { "stopButton", "playButton", "tempoSlider" })
        EXPECT_FALSE (rig.view (name).isVisible()) << name;

    // The strip is 120 high and ends at the content's bottom, so it starts at 807 - 120 = 687, and
    // the GL background stops 5 above it, at 52 + 630 = 682. The rail ends 100 above the bottom,
    // at 707, which leaves room for the logo.
    expectBounds (rig, { { "playModeButtons", { 8, 12, 246, 28 } }, { "viewTabs", { 264, 12, 280, 28 } },
                         { "presetSlot", { 548, 12, 170, 28 } }, { "midiButton", { 1068, 12, 52, 28 } },
                         { "silentButton", { 1124, 12, 64, 28 } }, { "rail", { 920, 57, 280, 650 } },
                         { "scaleStrip", { 0, 687, 920, 120 } }, { "glBackground", { 0, 52, 920, 630 } },
                         { "soundTab", { 0, 52, 1200, 755 } }, { "songTab", { 0, 52, 1200, 755 } },
                         { "controlButtons", { 0, 0, 0, 0 } } },
                  "1280 x 860");
    // The logo keeps 5 units from the rail above and from the bottom: 707 + 5 = 712 and 712 + 90 =
    // 802.
    EXPECT_EQ (rig.editor->getLogoArea(), Bounds (1023, 712, 73, 90));
}

TEST (EditorLayout, WorkedExamplesWithTheTransportShown)
{
    auto rig = rigWithTransport();

    for (const auto* name : { "stopButton", "playButton", "tempoSlider" })
        EXPECT_TRUE (rig->view (name).isVisible()) << name;

    rig->editor->setSize (1280, 860);
    expectBounds (*rig, transportAt1200, "1200 x 807");

    // The 107 units of lost content height leave the top bar alone. The rail shrinks from 650 to
    // 543 and the background from 630 to 523, while the strip keeps its 120 and moves up.
    rig->editor->setSize (1200, 700);
    expectBounds (*rig, transportAt1200, "1200 x 700");
    expectBounds (*rig, { { "rail", { 920, 57, 280, 543 } }, { "scaleStrip", { 0, 580, 920, 120 } },
                          { "glBackground", { 0, 52, 920, 523 } } },
                  "1200 x 700");
    EXPECT_EQ (rig->editor->getLogoArea(), Bounds (1023, 605, 73, 90));

    // The canvas stack fills the GL background.
    for (const auto* layer : { "backgroundVisual", "gateFlash", "sequencingPlane", "pitchSequencer", "hudOverlay" })
        EXPECT_EQ (rig->bounds (layer), Bounds (0, 52, 920, 523)) << layer;

    rig->editor->setSize (480, 320);
    // Both ratios are below 1 here, yet the content is not shrunk: it is laid out at 480 x 320
    // with the smaller compact sizes instead.
    EXPECT_EQ (rig->editor->getUiScale(), 1.0f);
    EXPECT_EQ (rig->content().getLocalBounds(), Bounds (0, 0, 480, 320));
    expectBounds (*rig, { { "stopButton", { 4, 7, 32, 22 } }, { "playButton", { 38, 7, 32, 22 } },
                          { "tempoSlider", { 74, 7, 50, 22 } }, { "playModeButtons", { 128, 7, 72, 22 } },
                          { "viewTabs", { 204, 7, 106, 22 } }, { "presetSlot", { 314, 7, 82, 22 } },
                          { "midiButton", { 400, 7, 22, 22 } }, { "silentButton", { 424, 7, 48, 22 } },
                          { "rail", { 260, 38, 220, 244 } }, { "scaleStrip", { 0, 200, 260, 120 } },
                          { "glBackground", { 0, 36, 260, 159 } } },
                  "480 x 320");
    EXPECT_EQ (rig->editor->getLogoArea(), Bounds (357, 285, 26, 32));
    EXPECT_EQ (rig->view<juce::Button> ("midiButton").getButtonText(), juce::String());
    EXPECT_TRUE (rig->view<core::ui::SegmentedControl> ("viewTabs").compact);
    EXPECT_EQ (rig->view<Korvane::PlayModeButtons> ("playModeButtons").getSizeClass(), 2);
}

TEST (EditorLayout, LargerWindowsScaleTheContentUniformly)
{
    auto rig = rigWithTransport();

    rig->editor->setSize (2400, 1400);
    EXPECT_EQ (rig->editor->getUiScale(), 2.0f);
    EXPECT_EQ (rig->content().getLocalBounds(), Bounds (0, 0, 1200, 700));
    expectBounds (*rig, transportAt1200, "2400 x 1400");
    // Bounds read by name stay in content units, so the scale has to be checked in screen
    // coordinates: 920 * 2 = 1840.
    EXPECT_EQ (rig->view ("rail").getScreenBounds().getX(), 1840) << "the content is drawn at scale 2";

    // Only the height binds: a wider window widens the content.
    rig->editor->setSize (2600, 1400);
    // 2600 / 1200 is about 2.17 and loses to 1400 / 700 = 2, so the content is 1300 wide and the
    // 280-wide rail moves to 1300 - 280 = 1020.
    EXPECT_EQ (rig->editor->getUiScale(), 2.0f);
    EXPECT_EQ (rig->content().getLocalBounds(), Bounds (0, 0, 1300, 700));
    EXPECT_EQ (rig->bounds ("rail"), Bounds (1020, 57, 280, 543));
}

TEST (EditorLayout, TheTopBarSqueezesThroughItsForms)
{
    // Glyph-only tabs are 3 * (54 - 34) = 60 units narrower, which accounts for the order of the
    // forms. At 700 the budget of 176 + 60 = 236 still holds the 226 form; at 660, 136 + 60 = 196
    // holds the 190 form; at 620 neither fits, and the 72 chip form fits into 96 with the labels
    // on.
    struct Case
    {
        int width;
        int sizeClass, playModesWidth, segmentWidth;
        bool glyphsOnly, midiLabelled;
    };

    // Compact content (height 500) with the transport shown: the play modes' budget is width - 524.
    const Case cases[] = {
        { 900, 0, 226, 92, false, true },  // roomy tabs
        { 800, 0, 226, 54, false, true },
        { 700, 0, 226, 34, true, true },   // cramped: the tabs give up their labels first
        { 660, 1, 190, 34, true, true },
        { 620, 2, 72, 54, false, true },   // the chip form, and the tabs get their labels back
        { 560, 2, 72, 54, false, false },  // no room for the MIDI label
        { 520, 2, 72, 34, true, false },
    };

    auto rig = rigWithTransport();

    for (const auto& c : cases)
    {
        // One rig is resized through the cases from wide to narrow, so a form must follow from the
        // current width: labels dropped at 700 have to come back at 620.
        rig->editor->setSize (c.width, 500);
        const auto where = "width " + std::to_string (c.width);
        EXPECT_EQ (rig->view<Korvane::PlayModeButtons> ("playModeButtons").getSizeClass(), c.sizeClass) << where;
        EXPECT_EQ (rig->bounds ("playModeButtons").getWidth(), c.playModesWidth) << where;
        // Three equal segments and 4 units around them: 3 * 54 + 4 = 166.
        EXPECT_EQ (rig->bounds ("viewTabs").getWidth(), 3 * c.segmentWidth + 4) << where;
        EXPECT_EQ (rig->view<core::ui::SegmentedControl> ("viewTabs").compact, c.glyphsOnly) << where;
        EXPECT_EQ (rig->view<juce::Button> ("midiButton").getButtonText(), juce::String (c.midiLabelled ? "MIDI" : ""))
            << where;
        EXPECT_EQ (rig->bounds ("midiButton").getWidth(), c.midiLabelled ? 40 : 22) << where;
    }
}

TEST (EditorLayout, ThePresetSlotStaysCentredWhileItFitsBetweenTheTabsAndMidi)
{
    EditorRig rig;

    // Wide class: a 300-unit slot centred on the window.
    rig.editor->setSize (1600, 700);
    // The height holds the scale at 1, so the content is 1600 wide and the slot starts at (1600 -
    // 300) / 2 = 650.
    EXPECT_EQ (rig.bounds ("presetSlot"), Bounds (650, 12, 300, 28));

    rig.editor->setSize (1200, 700);
    // A centred 300-unit slot would start at 450, but the tabs end at 264 + 280 = 544. The slot
    // starts 4 after them and narrows to 170.
    EXPECT_EQ (rig.bounds ("presetSlot"), Bounds (548, 12, 170, 28)) << "pushed right of the tabs";
}
