/*
 * Checks how the sound tab presents its slots and link switches: the label of the selected slot,
 * the words, glyphs and tooltips of the two link controls, and the pixels of the link glyphs. A
 * test builds a rig, changes the model or taps chips, and reads back what the tab's components
 * report or paint. Changes made straight on the model reach the tab through refreshFromModel, so
 * that call comes before the taps that rely on them.
 */
#include "SoundTabFixture.h"

#include "editor/SegmentedControl.h"

#include <functional>

using namespace plaxels::test;

TEST (SoundTabLinks, TheSlotLabelNamesTheSelectedSlot)
{
    struct Case
    {
        std::function<void (SoundTabRig&)> select;
        const char* label;
    };

    // The colour cases unlink voices and kits before they tap; the chord and shared kit cases keep
    // the links as the rig has them. Some cases hold this lambda by reference, so it must outlive
    // them.
    const auto perColour = [] (SoundTabRig& r)
    {
        r.model.setVoiceLink (false);
        r.model.setKitLink (false);
        r.tab->refreshFromModel();
    };

    // Chips count from 0 and labels from 1, so chip 2 reads COLOUR 3. The last case taps a kit
    // chip and then a synth chip: the label follows the strip tapped last.
    const Case cases[] = {
        { [] (SoundTabRig&) {}, "ALL COLOURS" },
        { [] (SoundTabRig& r) { r.tapChip ("slots", 4); }, "CHORD" },
        { [&] (SoundTabRig& r) { perColour (r); r.tapChip ("slots", 2); }, "COLOUR 3" },
        { [&] (SoundTabRig& r) { perColour (r); r.tapChip ("kitSlots", 3); }, "KIT  COLOUR 4" },
        { [] (SoundTabRig& r) { r.tapChip ("kitSlots", 5); }, "KIT" },
        { [&] (SoundTabRig& r) { perColour (r); r.tapChip ("kitSlots", 0); r.tapChip ("slots", 4); }, "CHORD" },
    };

    for (const auto& c : cases)
    {
        SoundTabRig rig;
        c.select (rig);
        EXPECT_EQ (rig.tab->slotLabel(), juce::String (c.label));
    }
}

TEST (SoundTabLinks, TheLinkControlsShowWordsWhenWideAndTheirGlyphsAloneWhenNarrow)
{
    SoundTabRig rig;

    struct Case
    {
        const char* id;
        const char* words[2];
        const char* tooltips[2];
    };

    const Case cases[] = {
        { "link", { "ONE SYNTH", "PER COLOUR" }, { "One sound for the four colours", "Every colour has its own sound" } },
        { "kitLink", { "ONE KIT", "PER COLOUR" }, { "One sliced loop for every colour that plays the kit", "Every colour has its own kit" } },
    };

    for (const auto width : { 1200, 900 })
    {
        rig.tab->setSize (width, 648);

        for (const auto& c : cases)
        {
            auto& control = rig.child<core::ui::SegmentedControl> (c.id);

            for (int segment = 0; segment < 2; ++segment)
            {
                EXPECT_EQ (control.labelLayout (segment).text, width == 1200 ? juce::String (c.words[segment]) : juce::String())
                    << c.id << " at " << width;
                EXPECT_FALSE (control.labelLayout (segment).glyphArea.isEmpty()) << c.id << " has its glyph";
                // One control carries both tooltips, so the pointer has to be over a segment
                // before its text is read.
                control.mouseMove (mouseEventAt (control, control.segmentBounds (segment).getCentre()));
                EXPECT_EQ (control.getTooltip(), juce::String (c.tooltips[segment])) << c.id << " at " << width;
            }
        }
    }
}

TEST (SoundTabLinks, TheLinkGlyphsDrawTheLaneColoursJoinedForOneSoundAndApartForEach)
{
    SoundTabRig rig;
    rig.tab->setSize (900, 648);
    auto& control = rig.child<core::ui::SegmentedControl> ("link");
    juce::Image image (juce::Image::ARGB, control.getWidth(), control.getHeight(), true);
    {
        juce::Graphics g (image);
        control.paintEntireComponent (g, false);
    }

    const auto lane = [&] (int c) { return juce::Colour (rig.model.getColourConfig (c).colour); };

    for (int segment = 0; segment < 2; ++segment)
    {
        const auto glyph = control.labelLayout (segment).glyphArea;
        ASSERT_EQ (glyph.getWidth(), 30.0f);
        ASSERT_EQ (glyph.getHeight(), 11.0f);
        // Joined bars are 30 / 4 = 7.5 wide; with three gaps of 3 they are (30 - 9) / 4 = 5.25
        // wide. Both rest on the glyph size asserted above.
        const auto gap = segment == 0 ? 0.0f : 3.0f, bar = (30.0f - 3.0f * gap) / 4.0f;
        const auto y = juce::roundToInt (glyph.getCentreY());

        for (int c = 0; c < 4; ++c)
        {
            const auto x = (int) (glyph.getX() + (float) c * (bar + gap) + bar / 2.0f);
            EXPECT_EQ (image.getPixelAt (x, y), lane (c)) << "segment " << segment << " bar " << c;
        }

        if (segment == 1)
        {
            // 5.25 + 1 = 6.25 lies in the first gap, which runs from 5.25 to 8.25.
            EXPECT_NE (image.getPixelAt ((int) (glyph.getX() + bar + 1.0f), y), lane (0)) << "a gap after the first bar";
        }
    }
}
