/*
 * Fills a dialog with one colour and closes it from a button that finds the dialog through its own
 * parents.
 */
#include "pages/SampleDialogContent.h"

#include "editor/HudDialog.h"

namespace plaxels::ui
{
SampleDialogContent::SampleDialogContent (int width, int height, juce::Colour fillColour) : fill (fillColour)
{
    closeButton.onClick = [this] { core::ui::dismissEnclosingDialog (*this); };
    addAndMakeVisible (closeButton);
    setSize (width, height);
}

SampleDialogContent::~SampleDialogContent() = default;

void SampleDialogContent::paint (juce::Graphics& g)
{
    g.fillAll (fill);
}

void SampleDialogContent::resized()
{
    // At 300 x 200 the button starts at (190, 160), leaving 10 pixels free to its right and below.
    closeButton.setBounds (getWidth() - 110, getHeight() - 40, 100, 30);
}
}
