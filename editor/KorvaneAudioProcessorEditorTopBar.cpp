/*
 * Builds the controls of the top bar: the transport, the view tabs, and the silent and MIDI
 * buttons. Each control gets its look, tooltip and callback and is then added to the content under
 * a name. Start values are set without notification, so building the bar runs none of the
 * handlers. The callbacks capture this and must not run once the editor is gone.
 */
#include "editor/KorvaneAudioProcessorEditor.h"

#include "editor/HudTheme.h"
#include "editor/TabGlyphs.h"
#include "processor/KorvaneAudioProcessor.h"

namespace property = core::HudTheme::property;

namespace
{
constexpr double minTempoBpm = 20.0, maxTempoBpm = 300.0;
}

void KorvaneAudioProcessorEditor::buildTransport()
{
    stopButton.getProperties().set (property::buttonGlyph, "stop");
    stopButton.setTooltip ("Stop (standalone transport; rewinds to bar 0)");
    stopButton.onClick = [this] { onStopClicked(); };

    playButton.getProperties().set (property::buttonGlyph, "play");
    playButton.setTooltip ("Play (standalone transport)");
    playButton.onClick = [this] { onPlayClicked(); };

    tempoSlider.setSliderStyle (juce::Slider::LinearBar);
    // Whole steps of 1 BPM: a requested tempo of 120.4 shows as 120.
    tempoSlider.setRange (minTempoBpm, maxTempoBpm, 1.0);
    tempoSlider.setTextBoxStyle (juce::Slider::NoTextBox, true, 0, 0);
    tempoSlider.setTextValueSuffix (" BPM");
    tempoSlider.setTooltip ("Tempo (standalone; drag)");
    // Without a text box JUCE frames a bar slider in this colour; the bar draws its own track.
    tempoSlider.setColour (juce::Slider::textBoxOutlineColourId, juce::Colour());
    // JUCE does not take ownership of a look, so it has to outlive the slider or be taken off it
    // first.
    tempoSlider.setLookAndFeel (&tempoLookAndFeel);
    tempoSlider.setValue (processor.getStandaloneTempoRequest().load(), juce::dontSendNotification);
    tempoSlider.onValueChange = [this] { onTempoChanged(); };

    const std::pair<juce::Component*, const char*> transport[] = {
        { &stopButton, "stopButton" }, { &playButton, "playButton" }, { &tempoSlider, "tempoSlider" }
    };

    for (const auto& [item, name] : transport)
    {
        // The slider keeps the look it was given above; the pill look is for the two buttons.
        if (item != &tempoSlider)
            item->setLookAndFeel (&pillLookAndFeel);

        addToContent (*item, name, ! hideTransport);
    }
}

void KorvaneAudioProcessorEditor::buildViewTabs()
{
    viewTabs.setName ("viewTabs");
    // Has to come before the tooltips and glyphs: it clears both, and their setters ignore an
    // index that has no label yet.
    viewTabs.setSegments ({ "PLAXELS", "SOUND", "SONG" });
    viewTabs.setSegmentTooltip (0, "The plaxels: the canvas and the colour lanes");
    viewTabs.setSegmentTooltip (1, "Sound: the voices and the chord");
    viewTabs.setSegmentTooltip (2, "Song: chain presets, each for a number of bars");

    namespace glyphs = Korvane::TabGlyphs;
    viewTabs.setSegmentGlyph (0, [this] (auto& g, auto box, const auto& context) { paintPlaxelsTabGlyph (g, box, context); },
                              glyphs::plaxelsWidth, glyphs::plaxelsHeight);
    viewTabs.setSegmentGlyph (1, glyphs::paintSound, glyphs::soundWidth, glyphs::soundHeight);
    viewTabs.setSegmentGlyph (2, glyphs::paintSong, glyphs::songWidth, glyphs::songHeight);
    viewTabs.setPillStyle();
    viewTabs.setSelectedIndex (0, false);
    // The segment index is used directly as the tab number, so the order of the labels has to
    // match the 0, 1 and 2 that setActiveTab tests.
    viewTabs.onChange = [this] (int index) { setActiveTab (index); };
    addToContent (viewTabs, "viewTabs", true);
}

void KorvaneAudioProcessorEditor::buildSilentAndMidi()
{
    silentButton.setLookAndFeel (&pillLookAndFeel);
    silentButton.getProperties().set (property::buttonColour, (int) Korvane::SilentModePulse::restingColour);
    silentButton.getProperties().set (property::buttonTwoLine, true);
    // JUCE flips the toggle state before it calls onClick, so the handler finds the new state on
    // the button.
    silentButton.setClickingTogglesState (true);
    silentButton.setTooltip ("Silent Mode: bypass the internal sound engines and run as a pure MIDI/OSC sequencer");
    silentButton.setToggleState (processor.getSilentMode().load(), juce::dontSendNotification);
    silentButton.onClick = [this] { onSilentModeClicked(); };
    addToContent (silentButton, "silentButton", true);

    midiButton.setLookAndFeel (&pillLookAndFeel);
    midiButton.setTooltip ("MIDI out: flashes on every note sent; tap to set channels per colour");
    // A click does not toggle this button; its on state is set from the lamp in updateMidiLamp.
    midiButton.onClick = [this] { onMidiButtonClicked(); };
    addToContent (midiButton, "midiButton", true);
}
