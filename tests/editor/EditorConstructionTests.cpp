/*
 * Opens the real editor on a processor and checks what its construction leaves behind: the order
 * and visibility of the views, the properties of the top bar, the hooks between controls and
 * processor, and the effect of the start-up environment variables. A variable must be set before
 * the editor is made, so the scoped environment is declared ahead of the rig and outlives it. Most
 * tests find views by component ID, which makes those IDs part of what is tested. Hooks and timer
 * callbacks are called directly, so a result can be read on the next line.
 */
#include "canvas/PlayModeXYPad.h"
#include "canvas/RailView.h"
#include "editor/EditorRig.h"
#include "editor/HudTheme.h"
#include "panels/PresetDrawer.h"
#include "panels/PresetSlot.h"
#include "sound/SoundTabView.h"
#include "support/ScopedEnvironment.h"
#include "support/TestHelpers.h"
#include "visuals/OpenGLBackgroundComponent.h"

using namespace plaxels::test;
namespace property = core::HudTheme::property;

namespace
{
/** Whether clicks land on the component itself, and on its children. */
std::pair<bool, bool> takesClicks (const juce::Component& c)
{
    // JUCE returns the two flags through reference parameters. A pair lets a test compare both at
    // once.
    bool self = false, children = false;
    c.getInterceptsMouseClicks (self, children);
    return { self, children };
}

// JUCE keeps children from back to front, so the joined IDs also give the painting order. A child
// without an ID would leave an empty entry and show up as a double space.
juce::StringArray childIds (juce::Component& parent)
{
    juce::StringArray ids;

    for (auto* child : parent.getChildren())
        ids.add (child->getComponentID());

    return ids;
}
}

TEST (EditorConstruction, AddsTheViewsInTheirOrderFromTheBottom)
{
    EditorRig rig;

    // The whole list is compared, so adding, removing or moving a view means changing this text.
    // The order matters because a later child covers the earlier ones and is offered clicks first,
    // which is why presetDrawer comes last.
    EXPECT_EQ (childIds (rig.content()).joinIntoString (" "),
               juce::String ("glBackground presetSlot controlButtons stopButton playButton tempoSlider playModeButtons rail "
                             "scaleStrip songTab soundTab viewTabs silentButton midiButton presetDrawer"));
    EXPECT_EQ (childIds (rig.view ("glBackground")).joinIntoString (" "),
               juce::String ("backgroundVisual gateFlash sequencingPlane pitchSequencer hudOverlay"));
    EXPECT_EQ (childIds (rig.view ("rail")).joinIntoString (" "), juce::String ("colourSelector xyPad plaxelsButton curveButton lane0 lane1 lane2 lane3 "
                                                                           "loopLengthChip syncAllButton clearButton clearAllButton prbChip"));

    // Hidden until their tab or their slot opens them; the software overlays only without the GPU plane.
    for (const auto* hidden : { "songTab", "soundTab", "presetDrawer", "gateFlash", "hudOverlay" })
        EXPECT_FALSE (rig.view (hidden).isVisible()) << hidden;

    // These layers lie over or under the canvas and let clicks through. If gateFlash or hudOverlay
    // took them, the views behind could not be reached.
    for (const auto* layer : { "backgroundVisual", "gateFlash", "hudOverlay" })
        EXPECT_EQ (takesClicks (rig.view (layer)), std::make_pair (false, false)) << layer;

    // The content component passes clicks to its children but takes none itself, so a click
    // between the views is not caught by it.
    EXPECT_EQ (takesClicks (rig.content()), std::make_pair (false, true));
    EXPECT_EQ (takesClicks (rig.view ("pitchSequencer")), std::make_pair (false, false)) << "clicks only in curve mode";
    EXPECT_TRUE (rig.view<core::ui::PresetSlot> ("presetSlot").pillStyle);

    auto& gl = rig.view<Korvane::OpenGLBackgroundComponent> ("glBackground");
    // The flag shows that a configuration was applied during construction, so the values below are
    // what the editor passed on.
    EXPECT_TRUE (gl.configChanged);
    EXPECT_FLOAT_EQ (gl.getConfig().opacity, 0.4f);
    EXPECT_TRUE (gl.getConfig().glPlane);
    const std::array<juce::Colour, 4> laneColours { juce::Colour (0xffff00ff), juce::Colour (0xff00ffff),
                                                    juce::Colour (0xffffff00), juce::Colour (0xffff3366) };
    EXPECT_EQ (gl.getThemeColours(), laneColours);
}

TEST (EditorConstruction, BuildsTheTopBarItemsAsTheirTableSays)
{
    const ScopedEnvironment transport ({ { "HX_STANDALONE_TRANSPORT", "1" } });
    // The function runs on the processor before the editor exists. That is why the Silent Mode
    // button can start lit and the tempo bar can start at 96, without a timer tick.
    EditorRig rig ([] (KorvaneAudioProcessor& processor)
    {
        processor.setSilentMode (true);
        processor.getStandaloneTempoRequest().store (96.0);
    });

    struct ButtonCase
    {
        const char* name;
        const char* text;
        const char* tooltip;
        // Null means that the button has no glyph. The property is then absent, and an absent
        // property reads as an empty string.
        const char* glyph;
    };

    const ButtonCase buttons[] = {
        { "stopButton", "STOP", "Stop (standalone transport; rewinds to bar 0)", "stop" },
        { "playButton", "PLAY", "Play (standalone transport)", "play" },
        { "silentButton", "Silent Mode", "Silent Mode: bypass the internal sound engines and run as a pure MIDI/OSC sequencer", nullptr },
        { "midiButton", "MIDI", "MIDI out: flashes on every note sent; tap to set channels per colour", nullptr },
    };

    for (const auto& b : buttons)
    {
        auto& button = rig.view<juce::TextButton> (b.name);
        EXPECT_EQ (button.getButtonText(), juce::String (b.text)) << b.name;
        EXPECT_EQ (button.getTooltip(), juce::String (b.tooltip)) << b.name;
        EXPECT_EQ (button.getProperties()[property::buttonGlyph].toString(), juce::String (b.glyph != nullptr ? b.glyph : ""))
            << b.name;
        EXPECT_NE (dynamic_cast<core::ui::PillLookAndFeel*> (&button.getLookAndFeel()), nullptr) << b.name;
    }

    auto& silent = rig.view<juce::TextButton> ("silentButton");
    // The property holds the colour as a signed int, and with full alpha that number is negative.
    // It goes back through int to the unsigned value before it is compared.
    EXPECT_EQ ((juce::uint32) (int) silent.getProperties()[property::buttonColour], 0xFF4AD0E0u);
    EXPECT_TRUE ((bool) silent.getProperties()[property::buttonTwoLine]);
    EXPECT_TRUE (silent.getClickingTogglesState());
    EXPECT_TRUE (silent.getToggleState()) << "starts from the processor's Silent Mode";
    // Only the presence of the property is tested here: the MIDI button must have no colour of its
    // own, unlike the Silent Mode button.
    EXPECT_FALSE (rig.view<juce::TextButton> ("midiButton").getProperties().contains (property::buttonColour));
    EXPECT_TRUE (rig.view<juce::TextButton> ("stopButton").getToggleState()) << "stopped: STOP is lit";
    EXPECT_FALSE (rig.view<juce::TextButton> ("playButton").getToggleState());

    auto& tempo = rig.view<juce::Slider> ("tempoSlider");
    EXPECT_EQ (tempo.getSliderStyle(), juce::Slider::LinearBar);
    EXPECT_EQ (tempo.getTextBoxPosition(), juce::Slider::NoTextBox);
    EXPECT_EQ (tempo.getTooltip(), juce::String ("Tempo (standalone; drag)"));
    EXPECT_NE (dynamic_cast<Korvane::TempoBarLookAndFeel*> (&tempo.getLookAndFeel()), nullptr);
    EXPECT_EQ (tempo.getTextFromValue (tempo.getValue()), juce::String ("96 BPM"));

    // Whole numbers 20..300 only.
    const std::pair<double, const char*> values[] = { { 12.0, "20 BPM" }, { 155.6, "156 BPM" }, { 999.0, "300 BPM" } };

    for (const auto& [value, shown] : values)
    {
        // The slider limits and rounds the value itself: 12 rises to 20, 155.6 rounds to 156 and
        // 999 falls to 300. No notification is sent, so the hooks stay out of this check.
        tempo.setValue (value, juce::dontSendNotification);
        EXPECT_EQ (tempo.getTextFromValue (tempo.getValue()), juce::String (shown)) << value;
    }

    auto& tabs = rig.view<core::ui::SegmentedControl> ("viewTabs");
    EXPECT_EQ (tabs.getName(), juce::String ("viewTabs"));
    EXPECT_EQ (tabs.getNumSegments(), 3);
    EXPECT_EQ (tabs.getSelectedIndex(), 0);
    const char* labels[] = { "PLAXELS", "SOUND", "SONG" };

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (tabs.labelLayout (i).text, juce::String (labels[i]));
        EXPECT_FALSE (tabs.labelLayout (i).glyphArea.isEmpty()) << labels[i];
    }
}

TEST (EditorConstruction, TheTransportHooksWriteTheProcessorsRequests)
{
    const ScopedEnvironment transport ({ { "HX_STANDALONE_TRANSPORT", "1" } });
    EditorRig rig;
    auto& play = rig.view<juce::TextButton> ("playButton");
    auto& stop = rig.view<juce::TextButton> ("stopButton");

    // Calling the hook directly does not toggle the button as a real click might. The lit states
    // seen below are therefore set by the hook, which has to switch both buttons together.
    play.onClick();
    EXPECT_TRUE (rig.processor.getStandaloneStartRequest().load());
    EXPECT_TRUE (play.getToggleState());
    EXPECT_FALSE (stop.getToggleState());

    stop.onClick();
    EXPECT_FALSE (rig.processor.getStandaloneStartRequest().load());
    EXPECT_FALSE (play.getToggleState());
    EXPECT_TRUE (stop.getToggleState());

    // The synchronous notification runs the slider's hook before setValue returns, so the
    // processor's request can be read at once.
    rig.view<juce::Slider> ("tempoSlider").setValue (141.0, juce::sendNotificationSync);
    EXPECT_EQ (rig.processor.getStandaloneTempoRequest().load(), 141.0);

    // A request from elsewhere reaches the top bar on the timer's next tick.
    rig.processor.getStandaloneStartRequest().store (true);
    rig.processor.getStandaloneTempoRequest().store (88.0);
    // The tick is run by hand instead of waiting for the timer. It carries the processor's
    // requests to the controls, the opposite direction to the hooks above.
    rig.editor->timerCallback();
    EXPECT_TRUE (play.getToggleState());
    EXPECT_EQ (rig.view<juce::Slider> ("tempoSlider").getValue(), 88.0);
}

TEST (EditorConstruction, SilentModeFollowsItsToggleIntoTheProcessorAndTheEngine)
{
    EditorRig rig;
    auto& silent = rig.view<juce::TextButton> ("silentButton");

    // A real click toggles the button before onClick runs, and calling onClick alone does not. The
    // state is set first, because the hook takes the new mode from the button.
    silent.setToggleState (true, juce::dontSendNotification);
    silent.onClick();
    EXPECT_TRUE (rig.processor.getSilentMode().load());
    // The processor and the engine each keep a Silent Mode flag, and the hook has to bring both
    // into line.
    EXPECT_TRUE (rig.processor.getEngine().isSilentMode());

    silent.setToggleState (false, juce::dontSendNotification);
    silent.onClick();
    EXPECT_FALSE (rig.processor.getSilentMode().load());
    EXPECT_FALSE (rig.processor.getEngine().isSilentMode());
}

TEST (EditorConstruction, ListensToTheDocumentOnlyWhileItIsOpen)
{
    // One processor outlives three editors. A listener left behind by a closed editor would take
    // the dirty bits in the second half of a round.
    KorvaneAudioProcessor processor;
    auto& model = processor.getModel();
    // Holding this pointer keeps the typeface alive, so the comparison at the end cannot match a
    // new object at a reused address.
    const auto typeface = core::HudTheme::hudFont (12.0f, false).getTypefacePtr();

    for (int round = 0; round < 3; ++round)
    {
        auto editor = std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditorIfNeeded());
        model.markDirty (Korvane::PatternModel::plaxelsChanged);
        // The editor reacts in the message loop, so the loop has to run before the word is read.
        // takeDirtyBits answers everythingChanged for an empty word, which here means that the
        // editor had already emptied it.
        pumpMessages (40);
        EXPECT_EQ (model.takeDirtyBits(), (std::uint32_t) Korvane::PatternModel::everythingChanged)
            << "the editor took the word: it was empty";
        closeEditor (processor, editor);

        // With the editor closed, the same mark and wait must leave the bit in place, so the word
        // still holds exactly what was marked.
        model.markDirty (Korvane::PatternModel::plaxelsChanged);
        pumpMessages (40);
        EXPECT_EQ (model.takeDirtyBits(), (std::uint32_t) Korvane::PatternModel::plaxelsChanged) << "no listener took it";
    }

    EXPECT_EQ (core::HudTheme::hudFont (12.0f, false).getTypefacePtr(), typeface) << "the faces are made once";
}

TEST (EditorConstruction, StartUpSwitchesPresetTheDocumentAndTheViews)
{
    {
        // Each block has its own scope, so its rig and then its variable are gone before the next
        // one starts. Here colour c gets mode c, so the fourth colour gets mode 3, Probability,
        // and the rail must show it.
        const ScopedEnvironment switches ({ { "HX_UITEST_PLAYMODE", "per" } });
        EditorRig rig;
        const auto& modes = rig.processor.getModel().getPlayModes();
        EXPECT_TRUE (modes.perColour);

        for (int colour = 0; colour < 4; ++colour)
            EXPECT_EQ ((int) modes.colourModes[colour], colour);

        EXPECT_TRUE (rig.view<Korvane::RailView> ("rail").isProbabilityActive()) << "colour 4 plays Probability";
    }
    {
        const ScopedEnvironment switches ({ { "HX_UITEST_PLAYMODE", "prb" } });
        EditorRig rig;
        EXPECT_EQ ((int) rig.processor.getModel().getPlayModes().mode, 3);
        EXPECT_FALSE (rig.processor.getModel().getPlayModes().perColour);
    }
    {
        // The three numbers are hold, linger and touch, in that order. They go to all six voices:
        // one for each of the four colours, the shared voice and the chord voice.
        const ScopedEnvironment switches ({ { "HX_PLAXELS_UITEST_HOLD", "0.3,0.2,0.9" } });
        EditorRig rig;
        auto& model = rig.processor.getModel();
        const VoiceParams* voices[] = { &model.getColourConfig (0).voice, &model.getColourConfig (1).voice,
                                        &model.getColourConfig (2).voice, &model.getColourConfig (3).voice,
                                        &model.getSharedVoice(), &model.getChordVoice() };

        for (const auto* voice : voices)
        {
            EXPECT_FLOAT_EQ (voice->sky.hold, 0.3f);
            EXPECT_FLOAT_EQ (voice->sky.linger, 0.2f);
            EXPECT_FLOAT_EQ (voice->sky.touch, 0.9f);
        }
    }
    {
        const ScopedEnvironment switches ({ { "HX_PLAXELS_UITEST_SOURCE", "piano" } });
        EditorRig rig;
        auto& model = rig.processor.getModel();

        for (int colour = 0; colour < 4; ++colour)
            EXPECT_EQ ((int) model.getColourConfig (colour).voiceSource, 3) << colour;

        EXPECT_EQ (model.getSharedVoiceSource(), 3);
    }
    {
        // The first variable gives follow 0.7, a melody window of 8 and shape 3, and it also sets
        // trigger mode 1, which its text does not name. The second opens a pop-out group by
        // number.
        const ScopedEnvironment switches ({ { "HX_PLAXELS_UITEST_CHORD", "0.7,8,3" }, { "HX_PLAXELS_UITEST_CHORDPOP", "2" } });
        EditorRig rig;
        const auto chord = rig.processor.getModel().getChordSettings();
        EXPECT_EQ (chord.triggerMode, 1);
        EXPECT_FLOAT_EQ (chord.follow, 0.7f);
        EXPECT_EQ (chord.melodyWindow, 8);
        EXPECT_EQ (chord.shape, 3);

        auto& soundTab = rig.view<Korvane::SoundTabView> ("soundTab");
        // These are assertions because the caption is read through the pointer found next, which
        // would be null without an open pop-out.
        ASSERT_TRUE (soundTab.getShapeTile().isPopOutOpen());
        EXPECT_EQ (soundTab.getShapeTile().getPopOutGroup(), 2);
        ASSERT_NE (plaxels::test::findIn<Korvane::SoundTabView::PopOut> (soundTab), nullptr);
        EXPECT_EQ (plaxels::test::findIn<Korvane::SoundTabView::PopOut> (soundTab)->caption, "FOLLOW THE MELODY");
    }
    // The number selects the group, so 1 opens OCTAVE. Text that is not a number still opens a
    // pop-out, the one for CHORD SHAPE.
    for (const auto [value, caption] : { std::pair ("1", "OCTAVE"), { "abc", "CHORD SHAPE" } })
    {
        const ScopedEnvironment switches ({ { "HX_PLAXELS_UITEST_CHORDPOP", value } });
        EditorRig rig;
        auto* popOut = plaxels::test::findIn<Korvane::SoundTabView::PopOut> (rig.view<Korvane::SoundTabView> ("soundTab"));
        ASSERT_NE (popOut, nullptr) << value;
        EXPECT_EQ (popOut->caption, caption) << value;
    }
    {
        const ScopedEnvironment switches ({ { "HX_PLAXELS_UITEST_DRAWER", "1" } });
        EditorRig rig;
        // A fixed size makes the bounds predictable: a drawer 300 wide in 1200 is centred at (1200
        // - 300) / 2 = 450.
        rig.editor->setSize (1200, 700);
        auto& drawer = rig.view<core::ui::PresetDrawer> ("presetDrawer");
        EXPECT_TRUE (drawer.isVisible());
        EXPECT_GT (drawer.getOpenTarget(), 0.5f);
        EXPECT_EQ (rig.bounds ("presetDrawer"), juce::Rectangle<int> (450, 46, 300, 458));
        EXPECT_EQ (rig.content().getChildren().getLast(), &drawer) << "in front";
    }
}

TEST (EditorConstruction, TheHoldSwitchKeepsTouchWithoutAThirdValue)
{
    const ScopedEnvironment switches ({ { "HX_PLAXELS_UITEST_HOLD", "0.5" } });
    // The processor is made by hand here, because touch has to be read before an editor exists and
    // applies the switch.
    KorvaneAudioProcessor processor;
    const auto touch = processor.getModel().getSharedVoice().sky.touch;
    auto editor = std::unique_ptr<juce::AudioProcessorEditor> (processor.createEditorIfNeeded());

    EXPECT_FLOAT_EQ (processor.getModel().getSharedVoice().sky.hold, 0.5f);
    // The missing second value sets linger to 0, while the missing third leaves touch as it was.
    // The two are not handled alike.
    EXPECT_FLOAT_EQ (processor.getModel().getSharedVoice().sky.linger, 0.0f);
    EXPECT_FLOAT_EQ (processor.getModel().getSharedVoice().sky.touch, touch);
    closeEditor (processor, editor);
}
