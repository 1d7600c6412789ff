#pragma once

#include "canvas/ColorSelectorComponent.h"
#include "canvas/PlayModeButtons.h"
#include "canvas/PlayModeXYPad.h"
#include "editor/HudLookAndFeel.h"
#include "pages/RealTimeHost.h"
#include "processor/KorvaneAudioProcessor.h"

#include <memory>

namespace plaxels::ui
{
/** The colour selector, the play-mode controls and the probability pad bound to a processor as
    the editor binds them, on a document with a few plaxels in every lane while a host thread
    plays it at 120 BPM. Lane i sends its MIDI on channel i + 1. Every lane's pitches fall from
    left to right: lane 0 four short notes on the beats, lane 1 one on each of the 16 steps,
    lane 2 four between the beats, lane 3 two long ones. Laid out for 800 × 400. */
class PlayControlsPage : public juce::Component,
                         private Korvane::ColorSelectorComponent::Listener,
                         private juce::ChangeListener,
                         private juce::Timer
{
public:
    /** The play-mode controls' unit, as the editor's widest layout gives it. */
    static constexpr int unit = 52;
    static constexpr int timerMs = 33;

    explicit PlayControlsPage (int sizeClass = 0);
    ~PlayControlsPage() override;

    KorvaneAudioProcessor& getProcessor() noexcept { return processor; }
    RealTimeHost& getHost() noexcept { return *host; }
    Korvane::ColorSelectorComponent& getSelector() noexcept { return selector; }
    Korvane::PlayModeButtons& getPlayModeButtons() noexcept { return playModes; }
    Korvane::PlayModeXYPad& getProbabilityPad() noexcept { return probabilityPad; }

    /** The colour a canvas drag would add its plaxel in. */
    int getBrushColour() const noexcept { return brushColour; }
    /** Whether some lane plays Probability, as the probability hook last left it. */
    bool isProbabilityActive() const noexcept { return probabilityActive; }

    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void colourSelected (int colour) override;
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;
    void bindSelector();
    void bindPlayModes();

    core::HudTheme::LookAndFeel look;
    KorvaneAudioProcessor processor;
    Korvane::PatternModel& model = processor.getModel();
    Korvane::PlaybackEngine& engine = processor.getEngine();
    Korvane::ColorSelectorComponent selector { model };
    Korvane::PlayModeButtons playModes { model };
    Korvane::PlayModeXYPad probabilityPad { model };
    int brushColour = 0;
    bool probabilityActive = false;
    bool selectorWasLit = false;
    const double startMs = juce::Time::getMillisecondCounterHiRes();
    // Last, so that no block runs while the rest is built or torn down.
    std::unique_ptr<RealTimeHost> host;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlayControlsPage)
};
}
