#pragma once

#include <juce_opengl/juce_opengl.h>

#include <atomic>

namespace plaxels::ui
{
/** A component drawn only through an attached OpenGL context, which clears it to one colour:
    it shows whether a dialog hides what OpenGL would paint over it. */
class FlatGLComponent : public juce::Component,
                        private juce::OpenGLRenderer
{
public:
    explicit FlatGLComponent (juce::Colour clearColour);
    ~FlatGLComponent() override;

    juce::OpenGLContext& getContext() noexcept { return context; }
    /** Frames rendered so far, on the context's thread. */
    int getFramesRendered() const noexcept { return frames.load(); }

private:
    void newOpenGLContextCreated() override {}
    void renderOpenGL() override;
    void openGLContextClosing() override {}

    juce::Colour colour;
    juce::OpenGLContext context;
    std::atomic<int> frames { 0 };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FlatGLComponent)
};
}
