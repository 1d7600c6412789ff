#pragma once

#include "processor/document/ColourLanes.h"

#include <juce_opengl/juce_opengl.h>

#include <array>
#include <memory>
#include <utility>
#include <vector>

class GLShaderPipeline;

/** The animated wireframe of the OpenGL background: a slowly turning sphere of 40 x 20 grid lines
    that ripples like a liquid surface and morphs into a supershape as the music gets busier, four
    nested polyhedra in the lane colours, and light waves running across the sphere from where a
    note landed. Each frame's lines stay for 25 frames and are drawn again, fading, as a trail;
    everything is drawn as additive lines in one upload and one draw call.

    Render thread only. The geometry (buildFrame) needs no GL, so that it can be tested and timed
    apart; initialise, draw, redraw and release need the context current. */
class GeometricVisualizer
{
public:
    struct Vec3
    {
        float x = 0.0f, y = 0.0f, z = 0.0f;
    };

    struct Rgb
    {
        float r = 0.0f, g = 0.0f, b = 0.0f;
    };

    static constexpr int longitudes = 40;
    static constexpr int latitudes = 20;
    static constexpr int sphereVertexCount = longitudes * latitudes;
    static constexpr int sphereEdgeCount = latitudes * longitudes + longitudes * (latitudes - 1);
    static constexpr int numPolyhedra = 4;
    static constexpr int polyhedronEdgeCount = 6 + 12 + 12 + 30;
    static constexpr int linesPerFrame = sphereEdgeCount + polyhedronEdgeCount;
    static constexpr int vertexFloats = 7;
    static constexpr int trailFrames = 25;
    static constexpr int maxPulses = 8;
    static constexpr float sphereRadius = 0.7f;
    static constexpr float lineWidth = 1.5f;
    static constexpr float pulseLifeSeconds = 3.0f;

    /** A nested wireframe: unit vertices, edges by index, its scale, its turning rates about x, y
        and z (radians per second at rotation speed 1) and its lane. */
    struct Polyhedron
    {
        std::vector<Vec3> vertices;
        std::vector<std::pair<int, int>> edges;
        float scale = 1.0f;
        float rateX = 0.0f, rateY = 0.0f, rateZ = 0.0f;
        int lane = 0;
    };

    /** Where a note landed: a light wave that runs from that point across the sphere. */
    struct SpherePulse
    {
        bool active = false;
        Vec3 direction;
        Rgb colour;
        float intensity = 0.0f;
        /** Animation time of the first frame that drew it; -1 until then. */
        float startTime = -1.0f;
        int lane = 0;
    };

    GeometricVisualizer();
    ~GeometricVisualizer();

    /** Compiles the program through the pipeline ("GeometricVisualizer"; a failure throws
        std::runtime_error) and makes the vertex array and buffer. */
    void initialise (juce::OpenGLContext& context, GLShaderPipeline& pipeline);

    /** One frame: the geometry for the animation time, then its upload and draw. Nothing
        without a program, a vertex array and a context. */
    void draw (int width, int height, float brightness, float rotationSpeed, float time);
    /** Draws what the last frame uploaded once more, with no step of the animation. */
    void redraw (int width, int height);

    /** The geometry of one frame, without GL: retires old pulses, builds the sphere and the
        polyhedra into the trail and composes the upload from the trail. */
    void buildFrame (float brightness, float rotationSpeed, float time);

    /** Applies colours waiting from setThemeColours, then takes the next of the eight pulse slots
        (overwriting what it held) with the intensity × 1.5 clamped to 0.4..1. */
    void addPulse (float x, float y, float z, int lane, float intensity);
    void setReactionLevel (float level) noexcept;
    /** The lane colours for the polyhedra and the pulses, from the next addPulse on. */
    void setThemeColours (const std::array<juce::Colour, Korvane::numColourLanes>& colours);

    void release();

    /** The supershape radius (the superformula with a = b = 1) at an angle. */
    static float superformulaRadius (float angle, float m, float n1, float n2, float n3) noexcept;
    /** 0.82 to the power of a trail frame's age. */
    static float trailFade (int age) noexcept;

    const std::vector<std::pair<int, int>>& getSphereEdges() const noexcept { return sphereEdges; }
    const std::array<Polyhedron, numPolyhedra>& getPolyhedra() const noexcept { return polyhedra; }
    const std::array<SpherePulse, maxPulses>& getPulses() const noexcept { return pulses; }
    const std::array<Rgb, Korvane::numColourLanes>& getLaneColours() const noexcept { return laneColours; }
    /** The floats the last frame handed to GL, 7 a vertex, oldest trail frame first. */
    const float* getUploadFloats() const noexcept { return upload.data(); }
    int getUploadVertexCount() const noexcept { return uploadFloatCount / vertexFloats; }
    /** The upload buffer's size in floats: room for every trail frame, made once. */
    size_t getUploadCapacity() const noexcept { return upload.size(); }
    float getSmoothedReaction() const noexcept { return smoothedReaction; }

private:
    struct Wave
    {
        Vec3 direction;
        Rgb colour;
        float amplitude = 0.0f, front = 0.0f, inner = 0.0f;
        int lane = 0;
    };

    struct TrailFrame
    {
        std::vector<float> floats;
        int vertexCount = 0;
    };

    void buildGeometry (float time, float rotationSpeed, float brightness);
    void composeTrail();
    void collectWaves (float time);
    float* writePolyhedra (float* out, float time, float rotationSpeed, float brightness);

    std::array<Polyhedron, numPolyhedra> polyhedra;
    std::vector<std::pair<int, int>> sphereEdges;
    float mLongitude = 0.0f, mLatitude = 0.0f, n1 = 1.0f, n2 = 1.0f, n3 = 1.0f;
    float smoothedReaction = 0.0f;
    std::array<Vec3, sphereVertexCount> spherePositions {};
    std::array<std::array<float, 4>, sphereVertexCount> sphereColours {};
    std::array<TrailFrame, trailFrames> trail;
    int trailHead = 0, trailCount = 0;
    std::vector<float> upload;
    int uploadFloatCount = 0;
    GLuint vertexArray = 0, vertexBuffer = 0;
    std::unique_ptr<juce::OpenGLShaderProgram> program;
    juce::OpenGLContext* context = nullptr;
    GLfloat lineWidthRange[2] { 1.0f, 1.0f };
    std::array<SpherePulse, maxPulses> pulses;
    int nextPulse = 0;
    std::array<Wave, maxPulses> waves;
    int waveCount = 0;
    float reactionLevel = 0.0f;
    std::array<Rgb, Korvane::numColourLanes> laneColours, pendingColours;
    bool coloursWaiting = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (GeometricVisualizer)
};
