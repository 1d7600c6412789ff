#pragma once

#include <juce_opengl/juce_opengl.h>

#include <array>
#include <memory>

/** The blur passes for a quality of the performance monitor: below 0 one pass; otherwise, with
    the quality capped at 1, 5 from 0.8, 4 from 0.6, 3 from 0.4, 2 from 0.2, else 1. */
int blurPassesForQuality (float quality) noexcept;

/** The bloom post-process of the OpenGL background. The scene is drawn into a full-size
    framebuffer; its bright parts go into a half-size one, are blurred there by a separable
    9-tap Gaussian in two half-size ping-pong framebuffers, and background, scene and glow are
    composited into the framebuffer that was bound before the scene began. It also compiles the
    visualiser's program (compileProgram).

    Render thread only, with the context current for every call. A pipeline counts as initialised
    from the moment initialise stores the context, even when that initialise then throws: release
    deletes whatever was made, and compileProgram stays usable.

    The environment switch HX_PLAXELS_TEST_BROKEN_SHADER, read by every compileProgram, breaks the
    program it names: "BrightPass", "Blur", "Composite" or "GeometricVisualizer" fail to compile,
    the same names followed by ":link" fail to link. HX_PLAXELS_TEST_BROKEN_FRAMEBUFFER leaves the
    scene framebuffer incomplete: "start" in every creation, "resize" in every one after the
    first. */
class GLShaderPipeline
{
public:
    static constexpr float defaultBloomIntensity = 0.5f;
    static constexpr float brightThreshold = 0.5f;
    static constexpr int defaultBlurPasses = 3;

    GLShaderPipeline() = default;
    ~GLShaderPipeline();

    /** Stores the context and the size, then compiles the three programs, makes the framebuffers
        and the fullscreen quad, and logs the outcome. Throws std::exception (after logging
        "GLShaderPipeline initialization failed: " and its text) when a step fails. */
    void initialise (juce::OpenGLContext& context, int width, int height);

    /** Compiles and links a program, logging "Shader compiled successfully: " and the name, or
        the error's three lines; throws std::runtime_error when a stage fails. */
    std::unique_ptr<juce::OpenGLShaderProgram> compileProgram (juce::OpenGLContext& context, const juce::String& vertexSource,
                                                               const juce::String& fragmentSource, const juce::String& name);

    /** Makes the framebuffers again at a new size; nothing when the size is the one stored.
        Throws std::runtime_error, unlogged, when a framebuffer cannot be completed. */
    void resize (int width, int height);

    /** Stored clamped to 0..1. */
    void setBloomIntensity (float intensity) noexcept;
    /** Sets the blur passes by blurPassesForQuality. */
    void setQuality (float quality) noexcept;

    /** Binds the scene framebuffer, cleared to transparent black, remembering the framebuffer and
        viewport it replaces. */
    void beginScene();
    /** Binds the remembered framebuffer again. */
    void endScene();
    /** Bright pass, blur and composite into the remembered framebuffer and viewport. */
    void applyBloom();
    /** Deletes every GL object and forgets the context; harmless when nothing was made. */
    void release();

    bool isInitialised() const noexcept { return context != nullptr; }
    /** Compiling one of the three programs failed the last time they were compiled. */
    bool hasFailed() const noexcept { return failed; }
    float getBloomIntensity() const noexcept { return bloomIntensity; }
    int getBlurPasses() const noexcept { return blurPasses; }
    int getHalfWidth() const noexcept { return halfWidth; }
    int getHalfHeight() const noexcept { return halfHeight; }

private:
    struct Target
    {
        GLuint framebuffer = 0, texture = 0;
    };

    void createShaders();
    void createFramebuffers();
    void createFramebuffer (Target& target, int w, int h, const juce::String& name);
    void deleteFramebuffers();
    void createFullscreenQuad();
    void drawFullscreenQuad();
    void runBlurPasses (GLuint sourceTexture, int passes);

    Target scene, bright;
    std::array<Target, 2> blur;
    int width = 0, height = 0;
    int sceneWidth = 0, sceneHeight = 0;
    int halfWidth = 0, halfHeight = 0;
    std::unique_ptr<juce::OpenGLShaderProgram> brightPassProgram, blurProgram, compositeProgram;
    float bloomIntensity = defaultBloomIntensity;
    float threshold = brightThreshold;
    int blurPasses = defaultBlurPasses;
    bool failed = false;
    juce::OpenGLContext* context = nullptr;
    GLint savedFramebuffer = 0;
    std::array<GLint, 4> savedViewport {};
    GLuint quadVertexArray = 0, quadBuffer = 0;
    /** How often the framebuffers were made, for the broken-framebuffer switch. */
    int framebufferCreations = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GLShaderPipeline)
};
