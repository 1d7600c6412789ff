#pragma once

#include "canvas/PlaneBatches.h"

#include <juce_opengl/juce_opengl.h>

#include <memory>
#include <optional>

class GLShaderPipeline;

/** Draws the plaxel plane with OpenGL 3.3 core over whatever the bound framebuffer holds: the
    backdrop and grid, the plaxels, the outlines of the plaxels that sound now, the playheads, in
    curve mode the curve with its veil and guide lines, the curve playhead orbs, and the HUD texts.

    Lives on the OpenGL render thread: its owner calls initialise when the context has been
    created, render once per frame, and release while the context is still current before it
    goes away. Every call needs the context current; the renderer takes no locks and reads only
    the snapshot it is given. A renderer whose programs did not all link draws nothing until it
    is initialised again.

    The environment switch HX_PLAXELS_TEST_BROKEN_SHADER, read by every initialise, breaks the
    fragment source of the program it names ("line", "plaxel", "circle" or "textured"), so that
    tests can see a compile failure. */
class PlaxelsPlaneRenderer
{
public:
    PlaxelsPlaneRenderer();
    ~PlaxelsPlaneRenderer();

    /** Builds the four programs, the vertex arrays, buffers and the text texture. A program that
        fails is logged ("PlaxelsPlaneRenderer: <kind> shader compile failed: " and the driver's
        text) and left out; the others are still built. The pipeline is not used. Releases what an
        earlier initialise built first. */
    void initialise (juce::OpenGLContext& context, GLShaderPipeline* pipeline);

    /** Draws one frame into a render target of width x height physical pixels, blending over it
        with no depth test; leaves that GL state as it set it. Does nothing unless ready and both
        sizes are positive. */
    void render (int width, int height, const PlaneSnapshot& snapshot);

    /** Deletes every GL object and forgets what was uploaded; harmless when nothing exists. */
    void release();

    /** All four programs linked. */
    bool isReady() const noexcept { return ready; }

    /** How often the cached layers were rebuilt; tests read them to see what a frame redid. */
    struct CacheCounters
    {
        int gridBuilds = 0;
        /** Full redraws of the text image. */
        int textRedraws = 0;
        /** Redraws of the status text's region alone. */
        int statusRedraws = 0;
        int textureAllocations = 0;
        /** The region of the text image uploaded last. */
        juce::Rectangle<int> lastTextUpload;
    };

    const CacheCounters& getCacheCounters() const noexcept { return counters; }

private:
    /** A batch's vertex array and buffer. */
    struct BatchObjects
    {
        GLuint vertexArray = 0;
        GLuint buffer = 0;
    };

    /** What the uploaded grid was built from. */
    struct GridKey
    {
        int width, height, loopStepsPerBar, loopBars;
        double loopLengthBars;
        int beatsPerBar, gridRows;
        float viewX0, viewX1, viewY0, viewY1, backgroundOpacity;

        bool operator== (const GridKey& other) const noexcept;
    };

    std::unique_ptr<juce::OpenGLShaderProgram> buildProgram (const char* kind, const char* vertexSource,
                                                             const char* fragmentSource);
    void createTextTexture();
    void upload (const BatchObjects& objects, const PlaneBatch& batch);
    void draw (const juce::OpenGLShaderProgram* program, const BatchObjects& objects, GLenum primitive,
               int firstVertex, int vertexCount);

    juce::Font textFont (float height) const;
    void updateTextTexture (int width, int height, const PlaneSnapshot& snapshot);
    void redrawTextImage (int width, int height, const PlaneSnapshot& snapshot);
    void redrawStatusText (int width, int height, const PlaneSnapshot& snapshot);
    void uploadTextImage (juce::Rectangle<int> region);

    std::unique_ptr<juce::OpenGLShaderProgram> lineProgram, plaxelProgram, circleProgram, texturedProgram;
    PlaneBatches batches;
    BatchObjects gridObjects, plaxelObjects, lineObjects, triangleObjects, orbObjects, textQuadObjects;
    GLuint textTexture = 0;

    int textImageWidth = 0, textImageHeight = 0;
    int textureWidth = 0, textureHeight = 0;
    juce::Image textImage;
    /** The HUD's regular face, loaded again for this renderer alone (see textFont). */
    juce::Typeface::Ptr textFace;
    juce::String textKey, statusText;
    std::optional<GridKey> gridKey;

    juce::OpenGLContext* context = nullptr;
    bool ready = false;
    CacheCounters counters;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PlaxelsPlaneRenderer)
};
