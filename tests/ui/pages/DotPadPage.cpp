/*
 * Builds the dot pad test page and registers it under four names that differ in the starting loop
 * state and dimming. The constructor fills both pads from the tables below, wires the buttons, and
 * only then applies the starting state through the same setters the buttons use. Those setters and
 * moveDots treat both pads alike, whereas a click on a chip changes its own pad alone, so the
 * pads' loop states can differ from each other and from the lit button.
 */
#include "pages/DotPadPage.h"

#include "pages/UiPage.h"

namespace plaxels::ui
{
namespace HudTheme = core::HudTheme;

namespace
{
const UiPage::Registration idle ("dotpad", [] { return std::make_unique<DotPadPage> (0); });
const UiPage::Registration recording ("dotpad-recording", [] { return std::make_unique<DotPadPage> (2); });
const UiPage::Registration playing ("dotpad-playing", [] { return std::make_unique<DotPadPage> (3); });
const UiPage::Registration dimmed ("dotpad-dimmed", [] { return std::make_unique<DotPadPage> (0, true); });

// home is where a dot starts and returns to; away is where moveDots sends it on every other click.
struct DotPlaces
{
    const char* name;
    const char* label;
    juce::Point<float> home, away;
};

const DotPlaces framedDots[] = {
    { "LEVEL", "SEND", { 0.25f, 0.7f }, { 0.7f, 0.4f } },
    { "TONE", "DRIVE", { 0.625f, 0.8f }, { 0.125f, 0.3f } },
    { "TIME", "FEEDBACK", { 0.75f, 0.3f }, { 0.3f, 0.75f } },
    { "SIZE", "DAMP", { 0.2f, 0.2f }, { 0.85f, 0.85f } },
};

const DotPlaces tileDots[] = {
    { "SIZE", "MIX", { 0.3f, 0.75f }, { 0.8f, 0.2f } },
    { "DECAY", "DAMP", { 0.75f, 0.6f }, { 0.25f, 0.3f } },
    { "PRE", "WIDTH", { 0.2f, 0.25f }, { 0.6f, 0.85f } },
    { "TONE", "DIFF", { 0.6f, 0.35f }, { 0.4f, 0.55f } },
};

/** The page's pads: 368 × 293, so that both pad areas are 264 high and the grid falls on pixels. */
constexpr int padWidth = 368, padHeight = 293, padTop = 40, buttonTop = 349;

// Taking the table as an array of exactly maxDots entries makes one of another length fail to
// compile; moveDots relies on that when it indexes both tables.
void addDots (core::ui::DotPad& pad, const DotPlaces (&places)[core::ui::DotPad::maxDots])
{
    for (const auto& dot : places)
        pad.addDot (dot.name, dot.label, dot.home.x, dot.home.y);

    // Shows the name's first letter and both coordinates to two decimals: LEVEL at (0.25, 0.7)
    // reads "L 0.25 0.70".
    pad.readoutText = [&pad] (int index)
    {
        const auto& dot = pad.dots[(size_t) index];
        return dot.name.substring (0, 1) + " " + juce::String (dot.x, 2) + " " + juce::String (dot.y, 2);
    };
}
}

const juce::Colour DotPadPage::faceColour { 0xFF1E3B38 };

// Takes the lower right part of the area after an inset of 6 on each side. An area of 212 × 112
// leaves 200 × 100, from which 110 is cut at the left and 60 at the top, giving 90 × 40. The face
// painter uses this too, so callers get the very rectangle that is filled.
juce::Rectangle<float> DotPadPage::faceZone (juce::Rectangle<float> padArea)
{
    const auto inner = padArea.reduced (6.0f);
    return inner.withTrimmedLeft (inner.getWidth() * 0.55f).withTrimmedTop (inner.getHeight() * 0.6f);
}

DotPadPage::DotPadPage (int loopState, bool dimmed)
{
    HudTheme::loadHudFonts();
    setLookAndFeel (&look);

    framedPad.title = "VOICE MIX";
    framedPad.setShowAllGuides (true);
    addDots (framedPad, framedDots);
    // Dots are reached by index here, so this has to follow addDots.
    framedPad.dots[1].stepsX = 4;
    framedPad.dots[2].colour = HudTheme::accent;
    framedPad.facePainter = [] (juce::Graphics& g, juce::Rectangle<float> area, int)
    {
        g.setColour (faceColour);
        g.fillRect (faceZone (area));
    };

    tilePad.title = "SPACE";
    tilePad.setTileStyle (true);
    tilePad.setDotShape (1);
    addDots (tilePad, tileDots);

    for (auto* pad : { &framedPad, &tilePad })
    {
        // Steps through 0, 1, 2, 3 and back to 0, as (3 + 1) % 4 is 0.
        pad->onChipClicked = [pad] { pad->setLoopState ((pad->getLoopState() + 1) % 4); };
        addAndMakeVisible (*pad);
    }

    const char* loopNames[] = { "OFF", "ARMED", "REC", "PLAY" };

    for (int state = 0; state < 4; ++state)
    {
        auto& button = loopButtons[(size_t) state];
        button.setButtonText (loopNames[state]);
        button.setClickingTogglesState (true);
        button.setRadioGroupId (1);
        button.onClick = [this, state] { setLoopState (state); };
        addAndMakeVisible (button);
    }

    dimButton.setClickingTogglesState (true);
    dimButton.onClick = [this] { setDimmed (dimButton.getToggleState()); };
    moveButton.onClick = [this] { moveDots(); };
    addAndMakeVisible (dimButton);
    addAndMakeVisible (moveButton);

    setLoopState (loopState);
    // Setting the toggle without notification does not run onClick, so setDimmed is called
    // separately to reach the pads.
    dimButton.setToggleState (dimmed, juce::dontSendNotification);
    setDimmed (dimmed);
}

DotPadPage::~DotPadPage()
{
    setLookAndFeel (nullptr);
}

void DotPadPage::setLoopState (int state)
{
    // Switching one button on turns off the others in its radio group. No notification is sent, as
    // onClick would call this method again.
    loopButtons[(size_t) state].setToggleState (true, juce::dontSendNotification);
    framedPad.setLoopState (state);
    tilePad.setLoopState (state);
}

void DotPadPage::setDimmed (bool shouldBeDimmed)
{
    for (auto* pad : { &framedPad, &tilePad })
    {
        pad->dimmed = shouldBeDimmed;
        // dimmed is a plain field, so the pad has to be told to repaint.
        pad->repaint();
    }
}

void DotPadPage::moveDots()
{
    // Flipped first, so the first click sends the dots away. Positions come from the tables, not
    // from where the dots are, so dragged dots land on them too.
    movedAway = ! movedAway;

    for (int i = 0; i < core::ui::DotPad::maxDots; ++i)
    {
        const auto framed = movedAway ? framedDots[i].away : framedDots[i].home;
        const auto tile = movedAway ? tileDots[i].away : tileDots[i].home;
        framedPad.setDotPosition (i, framed.x, framed.y);
        tilePad.setDotPosition (i, tile.x, tile.y);
    }
}

void DotPadPage::resized()
{
    // In a width of 800 the pads span 16 to 384 and 416 to 784. They end at 40 + 293 = 333, which
    // puts the buttons 16 below at 349.
    framedPad.setBounds (16, padTop, padWidth, padHeight);
    tilePad.setBounds (416, padTop, padWidth, padHeight);

    auto x = 16;
    for (auto* button : { &loopButtons[0], &loopButtons[1], &loopButtons[2], &loopButtons[3], &dimButton, &moveButton })
    {
        button->setBounds (x, buttonTop, 72, 28);
        x += 80;
    }
}

void DotPadPage::paint (juce::Graphics& g)
{
    g.fillAll (HudTheme::ink);
    HudTheme::drawSectionHeader (g, { 16, 12, 500, 20 }, "DOT PADS", "FRAMED AND TILE, LOOP STATES, DIMMED", HudTheme::accent);
}
}
