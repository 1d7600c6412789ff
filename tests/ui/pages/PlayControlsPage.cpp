/*
 * Runs the colour selector, the play-mode buttons and the probability pad against a live processor
 * whose model and engine they share. The constructor fills the document, sets the hooks and only
 * then creates the host, which starts playing at once; the destructor stops the host before it
 * undoes the rest. Clicks reach the engine directly through the hooks, model edits come back
 * through the change listener, and playback state is polled by the timer. Three registrations open
 * the same page in size classes 0, 1 and 2.
 */
#include "pages/PlayControlsPage.h"

#include "pages/UiPage.h"

namespace plaxels::ui
{
namespace HudTheme = core::HudTheme;

namespace
{
const UiPage::Registration wide ("playcontrols", [] { return std::make_unique<PlayControlsPage> (0); });
const UiPage::Registration medium ("playcontrols-medium", [] { return std::make_unique<PlayControlsPage> (1); });
const UiPage::Registration narrow ("playcontrols-narrow", [] { return std::make_unique<PlayControlsPage> (2); });

constexpr int numColours = Korvane::PatternModel::numColours;

// Positions and sizes are fractions of the pattern. In lane 1 the last step is at x = 15/16 =
// 0.9375 and y = 0.02 + 0.06 * 15 = 0.92, so with its height of 0.03 it still ends inside at 0.95.
// Its width of 0.04 is less than a step's 0.0625, which leaves a gap between notes.
void addPlaxels (Korvane::PatternModel& model)
{
    for (int k = 0; k < 4; ++k)
        model.addPlaxel (0.25f * (float) k, 0.1f + 0.2f * (float) k, 0.05f, 0.05f, 0);

    for (int step = 0; step < 16; ++step)
        model.addPlaxel ((float) step / 16.0f, 0.02f + 0.06f * (float) step, 0.04f, 0.03f, 1);

    for (int k = 0; k < 4; ++k)
        model.addPlaxel (0.125f + 0.25f * (float) k, 0.15f + 0.2f * (float) k, 0.05f, 0.05f, 2);

    model.addPlaxel (0.0f, 0.3f, 0.4f, 0.1f, 3);
    model.addPlaxel (0.5f, 0.6f, 0.4f, 0.1f, 3);
}
}

PlayControlsPage::PlayControlsPage (int sizeClass)
{
    HudTheme::loadHudFonts();
    setLookAndFeel (&look);

    addPlaxels (model);
    for (int lane = 0; lane < numColours; ++lane)
        engine.setMidiRoute (lane, lane + 1, 0);
    // A fixed seed gives the engine's random choices the same starting point in each run.
    engine.seedRandom (30);

    bindSelector();
    bindPlayModes();
    playModes.setSizeClass (sizeClass);

    for (auto* child : std::initializer_list<juce::Component*> { &selector, &playModes, &probabilityPad })
        addAndMakeVisible (*child);

    model.addChangeListener (this);
    host = std::make_unique<RealTimeHost> (processor);
    startTimer (timerMs);
}

PlayControlsPage::~PlayControlsPage()
{
    // Destroying the host joins its thread, so no block is running while the listeners are taken
    // off.
    host.reset();
    model.removeChangeListener (this);
    selector.removeListener (this);
    // The look is a member and dies before the Component base does, so the pointer to it has to be
    // cleared here.
    setLookAndFeel (nullptr);
}

void PlayControlsPage::bindSelector()
{
    selector.noteFeedback = &processor.getNoteFeedback();
    selector.addListener (this);
    selector.toggleMute = [this] (int colour) { engine.toggleMute (colour); };
    selector.toggleSolo = [this] (int colour) { engine.toggleSolo (colour); };
    selector.isMuted = [this] (int colour) { return engine.isMuted (colour); };
    selector.getSoloColour = [this] { return engine.soloColour(); };
}

void PlayControlsPage::bindPlayModes()
{
    // The hook below runs only on a change, so the starting value is read from the model here.
    probabilityActive = Korvane::usesProbabilityMode (model.getPlayModes());

    playModes.selectedColour = [this] { return selector.getSelectedColour(); };
    // The flag passed in is ignored and all modes are read again, because one lane leaving
    // Probability does not mean that no other lane plays it.
    playModes.onProbabilityModeChanged = [this] (bool)
    {
        probabilityActive = Korvane::usesProbabilityMode (model.getPlayModes());
    };
    playModes.onPlayModeChanged = [this] (int colour)
    {
        // A negative colour resyncs the whole engine, a valid one just its own lane, and one at or
        // past numColours does nothing.
        if (colour < 0)
            engine.resyncToHost();
        else if (colour < numColours)
            engine.resyncColour (colour);
    };
}

void PlayControlsPage::colourSelected (int colour)
{
    // The clamp keeps the brush on an existing lane. The play-mode controls ask the selector for
    // its colour, so they need a refresh when it changes.
    brushColour = juce::jlimit (0, numColours - 1, colour);
    playModes.refresh();
}

void PlayControlsPage::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if ((model.takeDirtyBits() & Korvane::PatternModel::playModesChanged) != 0)
    {
        playModes.refresh();
        probabilityPad.refreshFromModel();
    }
}

void PlayControlsPage::timerCallback()
{
    auto& feedback = processor.getNoteFeedback();
    // Counting from the page's creation keeps the number small enough for a float: at 86,400,000
    // ms, one day, neighbouring floats are already 8 ms apart.
    feedback.nowMs = (float) (juce::Time::getMillisecondCounterHiRes() - startMs);
    // The result is not needed here; the call empties the host's fixed-size queue, which would
    // otherwise fill up and lose events.
    host->midiLog();

    // One more repaint after the dots went out, so that the last one painted is not left lit.
    auto lit = false;
    for (int colour = 0; colour < numColours; ++colour)
        lit = lit || selector.gateLevel (colour) > 0.001f;

    if (lit || selectorWasLit)
        selector.repaint();

    selectorWasLit = lit;

    float phases[numColours];
    for (int colour = 0; colour < numColours; ++colour)
        phases[colour] = engine.colourLoopPhase (colour);

    playModes.setGlobalPhase (engine.globalPlayPhase());
    playModes.setColourPhases (phases);
}

void PlayControlsPage::paint (juce::Graphics& g)
{
    g.fillAll (HudTheme::ink);
    HudTheme::drawSectionHeader (g, { 16, 12, 560, 20 }, "PLAY CONTROLS", "SWATCHES, PLAY MODES, PROBABILITY PAD", HudTheme::accent);
}

void PlayControlsPage::resized()
{
    selector.setBounds (16, 48, 240, 56);
    // The width follows from the size class, which the constructor therefore sets before the page
    // is laid out.
    playModes.setBounds (288, 48, Korvane::PlayModeButtons::preferredWidth (playModes.getSizeClass(), unit), 30);
    probabilityPad.setBounds (16, 128, 240, 200);
}
}
