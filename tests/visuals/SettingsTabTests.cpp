/*
 * Runs the settings page against a real document and a real visualization record and checks both
 * sides of each edit. Sliders and toggles write the record and report through onConfigChanged;
 * themes and swatches write the document's colours and report through onColoursChanged. Neither
 * path may touch the other's data, so the tests look at the hook counts, the record's fields and
 * the document's change bits together. Controls are found by component id, which makes the ids
 * part of what is tested. Rebuilding the page on the same data stands for closing and reopening
 * it.
 */
#include <gtest/gtest.h>

#include "processor/document/PatternModel.h"
#include "support/ComponentSearch.h"
#include "support/TestHelpers.h"
#include "visuals/LaneThemes.h"
#include "visuals/SettingsTab.h"

using Korvane::PatternModel;
using Korvane::SettingsTab;
using Korvane::VisualizationConfig;
using Bounds = juce::Rectangle<int>;

namespace
{
/** The record's sixteen fields, for comparing whole records. */
std::vector<float> fieldsOf (const VisualizationConfig& c)
{
    // Flags become 0 or 1 so one vector comparison covers the record. A field left out of this
    // list would escape the tests that say nothing else moved.
    return { (float) c.enabled, c.opacity, (float) c.showSphere, c.wireframeBrightness, c.reactionIntensity, c.bloomIntensity,
             (float) c.bloomEnabled, c.rotationSpeed, c.particleIntensity, c.fractalComplexity, c.waveformIntensity,
             (float) c.showParticles, (float) c.showFractals, (float) c.showWaveforms, (float) c.showConnections, (float) c.glPlane };
}

/** A page on a document and a record, with the hooks counted. */
struct Page
{
    explicit Page (const VisualizationConfig& initial = {}) : config (initial) { build(); }

    void build()
    {
        // Empties the change bits first, so whatever building the page marks in the document shows
        // up in the next bits() call.
        model.takeDirtyBits();
        page = std::make_unique<SettingsTab> (config, model);
        page->setSize (600, 760);
        page->onConfigChanged = [this] (const VisualizationConfig& c)
        {
            ++configCalls;
            // Compares addresses, not contents: the page edits the record it was given and hands
            // that same object to the hook, rather than a copy.
            EXPECT_EQ (&c, &config) << "the owner's own record";
        };
        page->onColoursChanged = [this] { ++colourCalls; };
    }

    template <typename Type = juce::Component>
    Type& control (const juce::String& id)
    {
        // A missing id and a control of another type both end in the exception, as a reference
        // can't stand for nothing. Google Test then fails that one test and carries on with the
        // others.
        auto* found = dynamic_cast<Type*> (plaxels::test::findWithId (*page, id));

        if (found == nullptr)
            throw std::runtime_error (("no control " + id).toStdString());

        return *found;
    }

    juce::ComboBox& themes() { return control<juce::ComboBox> ("themeCombo"); }

    /** What the theme box shows. */
    juce::String themeShown()
    {
        auto& combo = themes();
        // Id 0 is JUCE's value for no selection. The box then shows its placeholder text, which is
        // how the page displays colours that belong to no theme.
        return combo.getSelectedId() == 0 ? combo.getTextWhenNothingSelected() : combo.getText();
    }
    Korvane::ColorSwatchButton& swatch (const juce::String& id) { return control<Korvane::ColorSwatchButton> (id); }

    /** The change bits set since the last call, 0 for none. */
    std::uint32_t bits()
    {
        // Reading also clears the bits. The value everythingChanged is turned into 0 here, so the
        // tests see it as no particular change.
        const auto b = model.takeDirtyBits();
        return b == PatternModel::everythingChanged ? 0u : b;
    }

    // The page works on the document and the record by reference, so both are declared before it
    // and outlive it when members are destroyed in reverse order.
    PatternModel model;
    VisualizationConfig config;
    std::unique_ptr<SettingsTab> page;
    int configCalls = 0, colourCalls = 0;
};

const char* const sliderIds[] = { "opacitySlider", "wireframeSlider", "reactionSlider", "bloomIntensitySlider",
                                  "rotationSlider", "particleSlider", "fractalSlider", "waveformSlider" };
}

TEST (SettingsTab, BuildingShowsTheRecordAndTheDocumentAndChangesNeither)
{
    VisualizationConfig initial;
    initial.opacity = 0.25f;
    initial.rotationSpeed = 1.5f;
    initial.showFractals = false;
    initial.glPlane = false;
    Page p (initial);

    EXPECT_EQ (fieldsOf (p.config), fieldsOf (initial));
    EXPECT_EQ (p.bits(), 0u);
    EXPECT_EQ (p.configCalls + p.colourCalls, 0);

    EXPECT_DOUBLE_EQ (p.control<juce::Slider> ("opacitySlider").getValue(), 0.25);
    EXPECT_DOUBLE_EQ (p.control<juce::Slider> ("rotationSlider").getValue(), 1.5);
    EXPECT_FALSE (p.control<juce::Button> ("fractalsToggle").getToggleState());
    EXPECT_TRUE (p.control<juce::Button> ("enableToggle").getToggleState());
    EXPECT_EQ (p.control<juce::Button> ("enableToggle").getButtonText(), juce::String ("Enable Background Visualization"));
    EXPECT_EQ (p.themeShown(), juce::String ("Cyberpunk")) << "a fresh document's colours are the first theme's";
    // Lane 3 and segment 7 are the last of their rows, so a row that is filled one short or
    // shifted shows here.
    EXPECT_EQ (p.swatch ("laneSwatch3").getColour(), juce::Colour (0xFFFF3366));
    EXPECT_EQ (p.swatch ("scaleSwatch7").getColour(), juce::Colour (0xFF6E5A4E));

    for (const auto* id : sliderIds)
    {
        auto& slider = p.control<juce::Slider> (id);
        EXPECT_EQ (slider.getSliderStyle(), juce::Slider::LinearHorizontal) << id;
        EXPECT_EQ (slider.getTextBoxPosition(), juce::Slider::TextBoxRight) << id;
        EXPECT_TRUE (slider.isTextBoxEditable()) << id;
        EXPECT_EQ (slider.getTextBoxWidth(), 60) << id;
        EXPECT_EQ (slider.getTextBoxHeight(), 20) << id;
        EXPECT_DOUBLE_EQ (slider.getInterval(), 0.01) << id;
        // Rotation speed is the one slider that runs to 2.0; the rest stop at 1.0.
        EXPECT_DOUBLE_EQ (slider.getMaximum(), juce::String (id) == "rotationSlider" ? 2.0 : 1.0) << id;
    }
}

TEST (SettingsTab, EachControlWritesItsFieldKeepsTheGpuPlaneFlagAndReportsOnce)
{
    struct Case
    {
        const char* id;
        // Used for sliders only; rows for toggles put 0 there and are clicked instead.
        double sliderValue;
        std::function<bool (const VisualizationConfig&)> changed;
    };

    // A slider row needs a value other than the default, because JUCE sends no notification when a
    // slider is set to the value it already has. The predicates compare exactly, so the page must
    // store the slider's double as the nearest float, 0.83 as 0.83f.
    const Case cases[] = {
        { "enableToggle", 0, [] (const VisualizationConfig& c) { return ! c.enabled; } },
        { "opacitySlider", 0.83, [] (const VisualizationConfig& c) { return c.opacity == 0.83f; } },
        { "sphereToggle", 0, [] (const VisualizationConfig& c) { return ! c.showSphere; } },
        { "wireframeSlider", 0.1, [] (const VisualizationConfig& c) { return c.wireframeBrightness == 0.1f; } },
        { "reactionSlider", 0.2, [] (const VisualizationConfig& c) { return c.reactionIntensity == 0.2f; } },
        { "bloomIntensitySlider", 0.3, [] (const VisualizationConfig& c) { return c.bloomIntensity == 0.3f; } },
        { "rotationSlider", 1.75, [] (const VisualizationConfig& c) { return c.rotationSpeed == 1.75f; } },
        { "bloomToggle", 0, [] (const VisualizationConfig& c) { return ! c.bloomEnabled; } },
        { "particleSlider", 0.9, [] (const VisualizationConfig& c) { return c.particleIntensity == 0.9f; } },
        { "fractalSlider", 0.05, [] (const VisualizationConfig& c) { return c.fractalComplexity == 0.05f; } },
        { "waveformSlider", 0.0, [] (const VisualizationConfig& c) { return c.waveformIntensity == 0.0f; } },
        { "particlesToggle", 0, [] (const VisualizationConfig& c) { return ! c.showParticles; } },
        { "fractalsToggle", 0, [] (const VisualizationConfig& c) { return ! c.showFractals; } },
        { "waveformsToggle", 0, [] (const VisualizationConfig& c) { return ! c.showWaveforms; } },
        { "connectionsToggle", 0, [] (const VisualizationConfig& c) { return ! c.showConnections; } },
    };

    for (const auto& c : cases)
    {
        VisualizationConfig initial;
        // Set against its default, so an edit that rebuilt the record from defaults would switch
        // the flag back on and be caught.
        initial.glPlane = false;
        Page p (initial);

        if (auto* slider = dynamic_cast<juce::Slider*> (&p.control (c.id)))
            slider->setValue (c.sliderValue, juce::sendNotificationSync);
        else
            p.control<juce::Button> (c.id).triggerClick();

        // A triggered click is delivered through the message queue, so nothing has happened until
        // it is pumped. Slider changes arrive at once, and for them the pump would bring out a
        // late second report.
        plaxels::test::pumpMessages();
        EXPECT_EQ (p.configCalls, 1) << c.id;
        EXPECT_TRUE (c.changed (p.config)) << c.id;
        EXPECT_FALSE (p.config.glPlane) << "the page never writes the GPU plane flag: " << c.id;

        // Only that field moved.
        auto others = fieldsOf (p.config), defaults = fieldsOf (initial);
        int differing = 0;
        for (size_t i = 0; i < others.size(); ++i)
            differing += others[i] != defaults[i] ? 1 : 0;
        // Counts across all sixteen fields. Together with the predicate above it proves that the
        // right field moved and that no neighbour moved with it.
        EXPECT_EQ (differing, 1) << c.id;
        EXPECT_EQ (p.bits(), 0u) << "the document is not touched: " << c.id;
    }
}

TEST (SettingsTab, ASliderMovedThroughTenStepsReportsEachStepOnce)
{
    Page p;
    auto& opacity = p.control<juce::Slider> ("opacitySlider");
    std::vector<float> reported;
    // Takes the place of the counting hook and keeps the opacity at the time of each report.
    p.page->onConfigChanged = [&] (const VisualizationConfig& c) { reported.push_back (c.opacity); };

    // Half-steps, as a drag between value steps delivers them: each value reports once.
    for (int k = 1; k <= 20; ++k)
        opacity.setValue (0.4 + 0.005 * k, juce::sendNotificationSync);

    ASSERT_EQ (reported.size(), 10u);
    for (size_t i = 0; i < reported.size(); ++i)
        EXPECT_FLOAT_EQ (reported[i], 0.41f + 0.01f * (float) i) << i;
}

TEST (SettingsTab, ResetToDefaultsReportsOnceWithEveryDefaultAndLeavesTheColours)
{
    // Moves every field away from its default, so one that the reset forgot would stand out in the
    // comparison.
    VisualizationConfig changed;
    changed.enabled = false;
    changed.opacity = 0.9f;
    changed.showSphere = false;
    changed.wireframeBrightness = 0.1f;
    changed.reactionIntensity = 0.1f;
    changed.bloomIntensity = 0.1f;
    changed.bloomEnabled = false;
    changed.rotationSpeed = 2.0f;
    changed.particleIntensity = 0.1f;
    changed.fractalComplexity = 0.1f;
    changed.waveformIntensity = 0.1f;
    changed.showParticles = changed.showFractals = changed.showWaveforms = changed.showConnections = false;
    changed.glPlane = false;
    Page p (changed);
    // Gives the document colours that aren't a fresh document's, to show that the reset leaves
    // them alone. The call count and change bits it causes are cleared next, so the later zeros
    // belong to the reset.
    p.page->applyTheme (8);
    p.colourCalls = 0;
    p.bits();

    std::vector<std::vector<float>> reported;
    // Keeps the fields as they are at the moment of the report. The report must come after the
    // whole record is reset, and setting the controls to match must not add one per control.
    p.page->onConfigChanged = [&] (const VisualizationConfig& c) { reported.push_back (fieldsOf (c)); };
    p.control<juce::Button> ("resetButton").triggerClick();
    plaxels::test::pumpMessages();

    ASSERT_EQ (reported.size(), 1u);
    EXPECT_EQ (reported[0], fieldsOf (VisualizationConfig {})) << "every default, the GPU plane on";
    EXPECT_EQ (fieldsOf (p.config), fieldsOf (VisualizationConfig {}));
    // The controls have to follow the record, since the page would otherwise go on showing the old
    // values.
    EXPECT_TRUE (p.control<juce::Button> ("connectionsToggle").getToggleState());
    EXPECT_DOUBLE_EQ (p.control<juce::Slider> ("rotationSlider").getValue(), 1.0);
    EXPECT_EQ (p.colourCalls, 0);
    EXPECT_EQ (p.bits(), 0u);
    EXPECT_EQ (p.model.getColourConfig (0).colour, 0xFF0077B6u) << "the colours stay";
}

TEST (SettingsTab, AThemeSetsTheDocumentAndTheSwatchesAndIsChosenAgainWhenThePageReopens)
{
    Page p;
    auto& combo = p.themes();
    EXPECT_EQ (combo.getNumItems(), 9);
    // Box ids are the theme index plus one, because id 0 means nothing selected. Id 9 is therefore
    // index 8, Ocean.
    combo.setSelectedId (9, juce::sendNotificationSync);

    const auto& ocean = Korvane::laneThemes()[8];
    ASSERT_EQ (ocean.name, juce::String ("Ocean"));
    // These two literals pin the theme table itself. The loops below only compare document and
    // swatches with that table and would accept a wrong entry in it.
    EXPECT_EQ (p.model.getColourConfig (0).colour, 0xFF0077B6u);
    EXPECT_EQ (p.model.getScaleSequence().segmentColours[7], 0xFF7A7B6Eu);

    for (int i = 0; i < 4; ++i)
    {
        EXPECT_EQ (p.model.getColourConfig (i).colour, ocean.laneColours[(size_t) i]) << i;
        EXPECT_EQ (p.swatch ("laneSwatch" + juce::String (i)).getColour(), juce::Colour (ocean.laneColours[(size_t) i])) << i;
    }

    for (int j = 0; j < 8; ++j)
    {
        EXPECT_EQ (p.model.getScaleSequence().segmentColours[j], ocean.segmentColours[(size_t) j]) << j;
        EXPECT_EQ (p.swatch ("scaleSwatch" + juce::String (j)).getColour(), juce::Colour (ocean.segmentColours[(size_t) j])) << j;
    }

    EXPECT_EQ (p.themeShown(), juce::String ("Ocean"));
    EXPECT_EQ (p.colourCalls, 1);
    EXPECT_EQ (p.configCalls, 0);
    // A theme writes twelve colours, yet the document marks a single kind of change and the page
    // reports once.
    EXPECT_EQ (p.bits(), (std::uint32_t) PatternModel::soundChanged);

    // The nearest indices outside 0 to 8, one on each side. Nothing is clamped to the first or
    // last theme, unlike the lane index of setLaneColour.
    for (const auto outside : { -1, 9 })
        p.page->applyTheme (outside);

    EXPECT_EQ (p.colourCalls, 1) << "an index outside the list does nothing";
    EXPECT_EQ (p.bits(), 0u);

    // The new page gets nothing but the document and the record, so it has to recognise the theme
    // from the stored colours.
    p.build();
    EXPECT_EQ (p.themeShown(), juce::String ("Ocean"));
    EXPECT_EQ (p.themes().getSelectedId(), 9);
}

TEST (SettingsTab, AnySwatchEditShowsCustomEvenWhenTheColourIsATheme)
{
    Page p;
    p.page->applyTheme (8);
    const juce::Colour oceanLane1 (0xFF0077B6), oceanSegment8 (0xFF7A7B6E);
    // The first two edits write the very colour that Ocean already has in that place. The box must
    // turn to Custom because a swatch was edited, not because the colours stopped matching.
    const std::pair<const char*, juce::Colour> edits[] = { { "laneSwatch0", oceanLane1 }, { "scaleSwatch7", oceanSegment8 },
                                                           { "laneSwatch2", juce::Colour (0xFF102030) } };

    for (const auto& [id, colour] : edits)
    {
        // Puts the theme back in the box without a notification, so each edit starts from a named
        // theme while the colours in the document stay as they are.
        p.themes().setSelectedId (9, juce::dontSendNotification);
        p.colourCalls = 0;
        // Calls the hook the page installed on the swatch, in place of a user picking a colour.
        p.swatch (id).onColourChanged (colour);
        EXPECT_EQ (p.themes().getSelectedId(), 0) << id;
        EXPECT_EQ (p.themeShown(), juce::String ("Custom")) << id;
        EXPECT_EQ (p.colourCalls, 1) << id;
    }

    EXPECT_EQ (p.model.getColourConfig (2).colour, 0xFF102030u);
    // Covers the theme and the three edits together, as the bits weren't read in between.
    EXPECT_EQ (p.bits(), (std::uint32_t) PatternModel::soundChanged);

    // A lane outside 0..3 is the nearest lane.
    p.page->setLaneColour (7, juce::Colour (0xFF445566));
    EXPECT_EQ (p.model.getColourConfig (3).colour, 0xFF445566u);

    // Lanes 2 and 3 now differ from Ocean. A theme is shown again only if four lane and eight
    // segment colours all fit, so ten that fit aren't enough.
    p.build();
    EXPECT_EQ (p.themeShown(), juce::String ("Custom")) << "twelve colours that match no theme";
}

TEST (SettingsTab, LaysItsControlsOutOnTheRowWidth)
{
    Page p;
    // Rows start 20 in from each side, which leaves 560 of 600. Sliders begin at 185 and run to
    // the row's end: 580 - 185 = 395. Paired toggles take half a row each, 280. The reset button
    // is centred: (600 - 120) / 2 = 240. Lane swatches step by 44 and scale swatches by 28, and
    // both groups end at 568, which is 12 inside the row.
    const std::pair<const char*, Bounds> at600[] = {
        { "enableToggle", { 20, 73, 560, 25 } },       { "opacitySlider", { 185, 103, 395, 20 } },
        { "sphereToggle", { 20, 133, 560, 25 } },      { "rotationSlider", { 185, 253, 395, 20 } },
        { "bloomToggle", { 20, 318, 560, 25 } },       { "resetButton", { 240, 348, 120, 30 } },
        { "waveformSlider", { 185, 473, 395, 20 } },   { "particlesToggle", { 20, 503, 280, 20 } },
        { "fractalsToggle", { 300, 503, 280, 20 } },   { "connectionsToggle", { 300, 528, 280, 20 } },
        { "themeCombo", { 32, 597, 160, 28 } },        { "laneSwatch0", { 400, 591, 36, 36 } },
        { "laneSwatch3", { 532, 591, 36, 36 } },       { "scaleSwatch0", { 348, 651, 24, 24 } },
        { "scaleSwatch7", { 544, 651, 24, 24 } },
    };

    for (const auto& [id, bounds] : at600)
        EXPECT_EQ (p.control (id).getBounds(), bounds) << id;

    // At 204 a slider would get 204 - 20 - 185 = -1, the first width to go below zero, and at 100
    // it would get -105. Both must come out as 0.
    for (const auto width : { 204, 100 })
    {
        p.page->setSize (width, 760);
        EXPECT_EQ (p.control ("opacitySlider").getWidth(), 0) << width;
    }

    // A row of 30 - 40 is held at zero width.
    p.page->setSize (30, 760);
    for (const auto* id : { "enableToggle", "bloomToggle", "particlesToggle", "waveformsToggle" })
        EXPECT_EQ (p.control (id).getWidth(), 0) << id;
    // Swatches keep their size and are placed from the row's right end, so they slide off to the
    // left. The empty row ends at 20; less 12 and the 168 that four swatches and three gaps take,
    // that gives -160.
    EXPECT_EQ (p.control ("laneSwatch0").getX(), -160);
}

TEST (SettingsTab, TheNineThemesStartWithAFreshDocumentsColours)
{
    const auto& themes = Korvane::laneThemes();
    juce::StringArray names;
    for (const auto& theme : themes)
        names.add (theme.name);

    // The order matters as much as the names: applyTheme and the theme box address themes by
    // position, so inserting one in the middle would shift those after it.
    EXPECT_EQ (names, (juce::StringArray { "Cyberpunk", "Steampunk", "Classic", "Neon", "Pastel", "Mono", "Earth", "Sunset", "Ocean" }));

    // The first theme must equal a new document's colours in all twelve places, or a fresh page
    // would open showing Custom instead of Cyberpunk.
    const PatternModel fresh;
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ (themes[0].laneColours[(size_t) i], fresh.getColourConfig (i).colour) << i;
    EXPECT_TRUE (std::equal (themes[0].segmentColours.begin(), themes[0].segmentColours.end(), fresh.getScaleSequence().segmentColours));
}
