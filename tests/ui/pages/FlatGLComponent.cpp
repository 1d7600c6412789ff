/*
 * Attaches an OpenGL context to the component and, at each frame rendered, clears it to the one
 * colour and counts the frame.
 */
#include "pages/FlatGLComponent.h"

namespace plaxels::ui
{
FlatGLComponent::FlatGLComponent (juce::Colour clearColour) : colour (clearColour)
{
    context.setRenderer (this);
    context.setOpenGLVersionRequired (juce::OpenGLContext::openGL3_2);
    context.setContinuousRepainting (false);
    context.attachTo (*this);
}

FlatGLComponent::~FlatGLComponent()
{
    context.detach();
}

void FlatGLComponent::renderOpenGL()
{
    juce::OpenGLHelpers::clear (colour);
    ++frames;
}
}
