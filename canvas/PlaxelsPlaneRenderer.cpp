/*
 * Draws a PlaneSnapshot by turning it into vertex batches on the CPU, uploading each batch to its
 * own buffer and drawing the buffers back to front, with the HUD texts last as one textured quad.
 * Plaxels, outlines, playheads, curve and orbs are rebuilt on each frame, while the grid is
 * rebuilt only when its key changes and the text image only when a string or the size changes.
 * initialise has to run before render, which does nothing until all four programs are linked.
 * release clears the cache keys together with the GL objects, so that the next initialise uploads
 * everything afresh.
 */
#include "canvas/PlaxelsPlaneRenderer.h"

#include "editor/HudTheme.h"
#include "platform/EnvironmentSwitch.h"

#include <HudFontData.h>

#include <algorithm>
#include <initializer_list>
#include <tuple>

using namespace juce::gl;

namespace
{
// Positions arrive in clip space already and no program has a matrix uniform. A new target size is
// therefore met by building new vertices, which is why width and height belong to the grid's key.
const char* const lineVertexSource = R"(#version 330 core
in vec2 inPosition;
in vec4 inColor;
out vec4 vColor;

void main()
{
    vColor = inColor;
    gl_Position = vec4 (inPosition, 0.0, 1.0);
}
)";

const char* const lineFragmentSource = R"(#version 330 core
in vec4 vColor;
out vec4 fragColor;

void main()
{
    fragColor = vColor;
}
)";

const char* const plaxelVertexSource = R"(#version 330 core
in vec2 inPosition;
in vec4 inColor;
in vec2 inUV;
in vec2 inBorderUV;
out vec4 vColor;
out vec2 vUV;
out vec2 vBorderUV;

void main()
{
    vColor = inColor;
    vUV = inUV;
    vBorderUV = inBorderUV;
    gl_Position = vec4 (inPosition, 0.0, 1.0);
}
)";

// vBorderUV is the border's thickness as a fraction of the quad in each direction. With 0.1 in x,
// a fragment at u = 0.05 or u = 0.95 counts as border and keeps the full alpha, while one at u =
// 0.5 lies inside and gets 0.7 of it.
const char* const plaxelFragmentSource = R"(#version 330 core
in vec4 vColor;
in vec2 vUV;
in vec2 vBorderUV;
out vec4 fragColor;

void main()
{
    bool border = vUV.x < vBorderUV.x || vUV.x > 1.0 - vBorderUV.x
               || vUV.y < vBorderUV.y || vUV.y > 1.0 - vBorderUV.y;
    fragColor = vec4 (vColor.rgb, vColor.a * (border ? 1.0 : 0.7));
}
)";

const char* const circleVertexSource = R"(#version 330 core
in vec2 inPosition;
in vec4 inColor;
in vec2 inUV;
out vec4 vColor;
out vec2 vUV;

void main()
{
    vColor = inColor;
    vUV = inUV;
    gl_Position = vec4 (inPosition, 0.0, 1.0);
}
)";

// Cuts a disc of radius 0.5 out of the quad's UV square. The rim fades between 0.48 and 0.50, so a
// distance of 0.49 gives half the alpha, and the corners, about 0.71 from the centre, are
// discarded.
const char* const circleFragmentSource = R"(#version 330 core
in vec4 vColor;
in vec2 vUV;
out vec4 fragColor;

void main()
{
    float d = distance (vUV, vec2 (0.5, 0.5));
    float alpha = 1.0 - smoothstep (0.48, 0.50, d);

    if (alpha <= 0.0)
        discard;

    fragColor = vec4 (vColor.rgb, vColor.a * alpha);
}
)";

const char* const texturedVertexSource = R"(#version 330 core
in vec2 inPosition;
in vec2 inUV;
out vec2 vUV;

void main()
{
    vUV = inUV;
    gl_Position = vec4 (inPosition, 0.0, 1.0);
}
)";

const char* const texturedFragmentSource = R"(#version 330 core
in vec2 vUV;
out vec4 fragColor;
uniform sampler2D uTexture;

void main()
{
    fragColor = texture (uTexture, vUV);
}
)";

constexpr int texturedFloats = 4;

/** The full-target quad of the text layer (position; uv): image row 0 lands at the top. */
constexpr float textQuadVertices[] = { -1.0f, -1.0f, 0.0f, 1.0f,   1.0f, -1.0f, 1.0f, 1.0f,
                                        1.0f,  1.0f, 1.0f, 0.0f,  -1.0f, -1.0f, 0.0f, 1.0f,
                                        1.0f,  1.0f, 1.0f, 0.0f,  -1.0f,  1.0f, 0.0f, 0.0f };

/** The backdrop's two triangles open the grid batch. */
constexpr int backdropVertices = 6;

// One slice of an interleaved vertex. The name has to match an input of the vertex shader, and the
// offset counts floats, not bytes.
struct Attribute
{
    const char* name;
    GLint components;
    int offsetFloats;
};

using Attributes = std::initializer_list<Attribute>;

// These layouts have to agree with the order in which the batches write their floats. A plaxel
// vertex, for example, holds position at 0 and 1, colour at 2 to 5, UV at 6 and 7 and border UV at
// 8 and 9.
const Attributes lineAttributes { { "inPosition", 2, 0 }, { "inColor", 4, 2 } };
const Attributes plaxelAttributes { { "inPosition", 2, 0 }, { "inColor", 4, 2 }, { "inUV", 2, 6 },
                                    { "inBorderUV", 2, 8 } };
const Attributes circleAttributes { { "inPosition", 2, 0 }, { "inColor", 4, 2 }, { "inUV", 2, 6 } };
const Attributes texturedAttributes { { "inPosition", 2, 0 }, { "inUV", 2, 2 } };

/** Creates a vertex array over a new buffer, which holds the static vertices when there are any,
    and points the program's attributes of the layout at it. */
template <typename Objects>
void createVertexArray (Objects& objects, const juce::OpenGLShaderProgram* program, int floatsPerVertex,
                        Attributes attributes, const float* staticVertices = nullptr, size_t staticBytes = 0)
{
    // The binding goes by member order, so the vertex array has to stay declared before the
    // buffer. The type is a template parameter because BatchObjects is private to the renderer and
    // cannot be named here.
    auto& [vertexArray, buffer] = objects;
    glGenVertexArrays (1, &vertexArray);
    glGenBuffers (1, &buffer);

    glBindVertexArray (vertexArray);
    // glVertexAttribPointer records the buffer that is bound when it is called, so this has to
    // come before the attribute loop. Later uploads give the same buffer new storage and the
    // vertex array stays valid.
    glBindBuffer (GL_ARRAY_BUFFER, buffer);

    if (staticVertices != nullptr)
        glBufferData (GL_ARRAY_BUFFER, (GLsizeiptr) staticBytes, staticVertices, GL_STATIC_DRAW);

    // A program that failed leaves its batches without attributes; they are never drawn.
    if (program != nullptr)
    {
        // Floats become bytes here: a textured vertex has a stride of 4 * 4 = 16 bytes and its UV
        // starts at 2 * 4 = 8.
        const auto stride = (GLsizei) (floatsPerVertex * (int) sizeof (float));

        for (const auto& a : attributes)
        {
            const auto location = glGetAttribLocation (program->getProgramID(), a.name);

            // The location is -1 when the linked program has no active input of that name, and the
            // cast below would turn that into a huge index.
            if (location < 0)
                continue;

            glEnableVertexAttribArray ((GLuint) location);
            glVertexAttribPointer ((GLuint) location, a.components, GL_FLOAT, GL_FALSE, stride,
                                   (const void*) (size_t) (a.offsetFloats * (int) sizeof (float)));
        }
    }

    glBindVertexArray (0);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
}

using Box = juce::Rectangle<int>;

// Alpha 0x80 is about half opacity. The full redraw and the status redraw share this colour, so
// the status text looks the same whichever of them drew it.
const juce::Colour cornerTextColour = core::HudTheme::text.withAlpha ((juce::uint8) 0x80);

/** The status text's box, in the top right corner. */
Box statusBox (int width) { return { width - 280, 16, 240, 14 }; }
}

// Compares exactly, without a tolerance. A member added to GridKey has to be added to the tie too,
// or a change of it would leave the old grid on screen. A NaN in the view makes a key differ from
// itself, so the grid is then rebuilt on every frame.
bool PlaxelsPlaneRenderer::GridKey::operator== (const GridKey& o) const noexcept
{
    const auto tie = [] (const GridKey& k)
    {
        return std::tie (k.width, k.height, k.loopStepsPerBar, k.loopBars, k.loopLengthBars, k.beatsPerBar,
                         k.gridRows, k.viewX0, k.viewX1, k.viewY0, k.viewY1, k.backgroundOpacity);
    };

    return tie (*this) == tie (o);
}

PlaxelsPlaneRenderer::PlaxelsPlaneRenderer()
    : textFace (juce::Typeface::createSystemTypefaceFor (HudFontData::IBMPlexMonoRegular_ttf,
                                                         (size_t) HudFontData::IBMPlexMonoRegular_ttfSize))
{
}

// Does not call release. The buffers, vertex arrays and texture are plain numbers to this class,
// so the owner has to release them beforehand while the context is current.
PlaxelsPlaneRenderer::~PlaxelsPlaneRenderer() = default;

void PlaxelsPlaneRenderer::initialise (juce::OpenGLContext& contextToUse, GLShaderPipeline*)
{
    // Has to come before the context is stored, because release sets it to null and buildProgram
    // dereferences it.
    release();
    context = &contextToUse;

    lineProgram = buildProgram ("line", lineVertexSource, lineFragmentSource);
    plaxelProgram = buildProgram ("plaxel", plaxelVertexSource, plaxelFragmentSource);
    circleProgram = buildProgram ("circle", circleVertexSource, circleFragmentSource);
    texturedProgram = buildProgram ("textured", texturedVertexSource, texturedFragmentSource);

    // The programs are built first because attribute locations can only be asked of a linked
    // program. Grid, lines and triangles share one program and layout but have a buffer each, so
    // the grid's can stay untouched while the others change.
    createVertexArray (gridObjects, lineProgram.get(), PlaneBatch::lineFloats, lineAttributes);
    createVertexArray (plaxelObjects, plaxelProgram.get(), PlaneBatch::plaxelFloats, plaxelAttributes);
    createVertexArray (lineObjects, lineProgram.get(), PlaneBatch::lineFloats, lineAttributes);
    createVertexArray (triangleObjects, lineProgram.get(), PlaneBatch::lineFloats, lineAttributes);
    createVertexArray (orbObjects, circleProgram.get(), PlaneBatch::circleFloats, circleAttributes);
    createVertexArray (textQuadObjects, texturedProgram.get(), texturedFloats, texturedAttributes,
                       textQuadVertices, sizeof (textQuadVertices));
    createTextTexture();

    // One missing program is enough to keep render idle. The context stays set in that case, which
    // lets release still find and delete what was built.
    ready = lineProgram != nullptr && plaxelProgram != nullptr && circleProgram != nullptr
         && texturedProgram != nullptr;
}

std::unique_ptr<juce::OpenGLShaderProgram> PlaxelsPlaneRenderer::buildProgram (const char* kind,
                                                                               const char* vertexSource,
                                                                               const char* fragmentSource)
{
    juce::String fragment (fragmentSource);

    // The fragment source ends with a line break, so the directive starts on a line of its own as
    // GLSL demands.
    if (core::environmentValue ("HX_PLAXELS_TEST_BROKEN_SHADER") == kind)
        fragment << "#error broken on purpose by HX_PLAXELS_TEST_BROKEN_SHADER\n";

    auto program = std::make_unique<juce::OpenGLShaderProgram> (*context);

    // Stops at the first step that fails, so the error logged below belongs to that step. The
    // failed program is destroyed on return.
    if (program->addVertexShader (vertexSource) && program->addFragmentShader (fragment) && program->link())
        return program;

    juce::Logger::writeToLog (juce::String ("PlaxelsPlaneRenderer: ") + kind + " shader compile failed: "
                              + program->getLastError().trim());
    return nullptr;
}

void PlaxelsPlaneRenderer::createTextTexture()
{
    // The storage comes with the first upload, at the size of the text image.
    glGenTextures (1, &textTexture);
    glBindTexture (GL_TEXTURE_2D, textTexture);
    // The default minifying filter expects mipmaps. This texture has a single level and would be
    // incomplete without the change, so sampling it would not give the text.
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Keeps linear filtering at one edge from mixing in pixels of the opposite edge.
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glBindTexture (GL_TEXTURE_2D, 0);
}

void PlaxelsPlaneRenderer::release()
{
    // A set context means that initialise has run, even if a program failed and ready stayed
    // false, so a partly built renderer is cleaned up as well.
    if (! ready && context == nullptr)
        return;

    for (auto* objects : { &gridObjects, &plaxelObjects, &lineObjects, &triangleObjects, &orbObjects,
                           &textQuadObjects })
    {
        if (objects->buffer != 0)
            glDeleteBuffers (1, &objects->buffer);

        if (objects->vertexArray != 0)
            glDeleteVertexArrays (1, &objects->vertexArray);

        *objects = {};
    }

    if (textTexture != 0)
        glDeleteTextures (1, &textTexture);

    textTexture = 0;

    lineProgram.reset();
    plaxelProgram.reset();
    circleProgram.reset();
    texturedProgram.reset();

    // Nothing uploaded survives its objects: a later initialise starts from empty buffers.
    gridKey.reset();
    // With the sizes at 0 the next updateTextTexture takes the full redraw, and uploadTextImage
    // sees a new size and allocates the texture. The image itself is kept and reused if its size
    // still fits.
    textImageWidth = textImageHeight = textureWidth = textureHeight = 0;
    textKey.clear();
    statusText.clear();

    ready = false;
    context = nullptr;
}

void PlaxelsPlaneRenderer::render (int width, int height, const PlaneSnapshot& s)
{
    if (! ready || width <= 0 || height <= 0)
        return;

    // Aggregate initialisation goes by position, so this order has to follow the members of
    // GridKey.
    const GridKey key { width, height, s.loopStepsPerBar, s.loopBars, s.loopLengthBars, s.beatsPerBar,
                        s.gridRows, s.viewX0, s.viewX1, s.viewY0, s.viewY1, s.backgroundOpacity };

    // An empty optional equals no key, so the first frame after initialise or release builds the
    // grid.
    if (! (gridKey == key))
    {
        batches.buildGrid (width, height, s);
        upload (gridObjects, batches.getGrid());
        gridKey = key;
        ++counters.gridBuilds;
    }

    batches.buildPlaxelQuads (width, height, s);
    upload (plaxelObjects, batches.getPlaxels());

    batches.buildPlayingOutlines (width, height, s);
    batches.buildPlayheads (width, height, s);
    batches.buildCurveOverlay (width, height, s);
    // Lines and triangles are uploaded once, after the three builders above have run, so their
    // buffers hold what the batches contain at the end.
    upload (lineObjects, batches.getLines());
    upload (triangleObjects, batches.getTriangles());

    batches.buildOrbs (width, height, s);
    upload (orbObjects, batches.getOrbs());

    updateTextTexture (width, height, s);

    glEnable (GL_BLEND);
    glBlendFunc (GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    // Without a depth test the order of the draw calls alone decides what lies on top.
    glDisable (GL_DEPTH_TEST);

    // On frames without a rebuild this count comes from the batch of the last build, which
    // therefore has to stay as it was uploaded.
    const auto gridVertices = batches.getGrid().vertexCount();

    if (gridVertices >= backdropVertices)
    {
        // The two calls split one buffer: with 106 vertices the first 6 are the backdrop's
        // triangles and the other 100 make 50 grid lines.
        draw (lineProgram.get(), gridObjects, GL_TRIANGLES, 0, backdropVertices);
        draw (lineProgram.get(), gridObjects, GL_LINES, backdropVertices, gridVertices - backdropVertices);
    }

    draw (plaxelProgram.get(), plaxelObjects, GL_TRIANGLES, 0, batches.getPlaxels().vertexCount());
    draw (lineProgram.get(), lineObjects, GL_LINES, 0, batches.getLines().vertexCount());
    draw (lineProgram.get(), triangleObjects, GL_TRIANGLES, 0, batches.getTriangles().vertexCount());
    draw (circleProgram.get(), orbObjects, GL_TRIANGLES, 0, batches.getOrbs().vertexCount());

    if (texturedProgram != nullptr && textQuadObjects.vertexArray != 0 && textTexture != 0)
    {
        texturedProgram->use();
        glActiveTexture (GL_TEXTURE0);
        glBindTexture (GL_TEXTURE_2D, textTexture);

        // The sampler is given the number of the texture unit, 0, and not the texture's name.
        const auto sampler = glGetUniformLocation (texturedProgram->getProgramID(), "uTexture");

        if (sampler >= 0)
            glUniform1i (sampler, 0);

        glBindVertexArray (textQuadObjects.vertexArray);
        glDrawArrays (GL_TRIANGLES, 0, 6);
        glBindVertexArray (0);
        glBindTexture (GL_TEXTURE_2D, 0);
    }
}

// Replaces the whole storage of the buffer, so a batch may grow or shrink between frames. An empty
// batch leaves a buffer of size 0, which draw then skips because the vertex count is 0.
void PlaxelsPlaneRenderer::upload (const BatchObjects& objects, const PlaneBatch& batch)
{
    const auto& floats = batch.floats;

    glBindBuffer (GL_ARRAY_BUFFER, objects.buffer);
    glBufferData (GL_ARRAY_BUFFER, (GLsizeiptr) (floats.size() * sizeof (float)),
                  floats.empty() ? nullptr : floats.data(), GL_DYNAMIC_DRAW);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
}

void PlaxelsPlaneRenderer::draw (const juce::OpenGLShaderProgram* program, const BatchObjects& objects,
                                 GLenum primitive, int firstVertex, int vertexCount)
{
    if (program == nullptr || objects.vertexArray == 0 || vertexCount <= 0)
        return;

    program->use();
    glBindVertexArray (objects.vertexArray);

    // Line width is state of the whole context, so it is set again for each line batch. 1 is the
    // one width that a core profile is sure to support.
    if (primitive == GL_LINES)
        glLineWidth (1.0f);

    glDrawArrays (primitive, firstVertex, vertexCount);
    glBindVertexArray (0);
}

// JUCE 7 typefaces load each glyph on its first use without a lock, so the render thread must not
// draw with the face the message thread paints with. The fallback face, used only before the
// editor has loaded the HUD faces, is shared.
juce::Font PlaxelsPlaneRenderer::textFont (float height) const
{
    auto font = core::HudTheme::hudFont (height, false);

    // A different name means that the theme is using some other face at the moment, and its font
    // is returned unchanged.
    if (textFace == nullptr || font.getTypefaceName() != textFace->getName())
        return font;

    // A font made from a typeface alone lacks the theme's height and letter spacing, so both are
    // carried over.
    juce::Font own (textFace);
    own.setHeight (height);
    own.setExtraKerningFactor (font.getExtraKerningFactor());
    return own;
}

void PlaxelsPlaneRenderer::updateTextTexture (int width, int height, const PlaneSnapshot& s)
{
    // The top right text is left out of the key. A change of it alone then costs a redraw of its
    // small region instead of the whole image.
    auto key = s.hudTopLeft + "|" + s.hudBottomLeft + "|" + s.hudBottomRight;

    // Leaving curve mode shortens the key, which forces the redraw that removes the labels. Four
    // decimals ignore tiny moves: 0.00005 of a 1000 pixel plane is 0.05 pixels.
    if (s.curveMode)
        key << "|PE|" << s.rangeTopLabel << "|" << s.rangeBottomLabel << "|" << juce::String (s.centreLineY, 4)
            << "|" << juce::String (s.rangeTopY, 4) << "|" << juce::String (s.rangeBottomY, 4);

    if (width != textImageWidth || height != textImageHeight || key != textKey)
    {
        redrawTextImage (width, height, s);
        textKey = key;
        // The full redraw has drawn the status text too. Without this line the next frame would
        // redraw its region for nothing.
        statusText = s.hudTopRight;
        textImageWidth = width;
        textImageHeight = height;
    }
    else if (s.hudTopRight != statusText)
    {
        redrawStatusText (width, height, s);
        statusText = s.hudTopRight;
    }
}

void PlaxelsPlaneRenderer::redrawTextImage (int width, int height, const PlaneSnapshot& s)
{
    if (width <= 0 || height <= 0)
        return;

    ++counters.textRedraws;

    // Both branches leave a fully transparent image, so nothing of the previous texts shines
    // through. An image of the same size is reused instead of allocated again.
    if (textImage.getWidth() == width && textImage.getHeight() == height)
        textImage.clear (textImage.getBounds());
    else
        textImage = juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());

    {
        // The inner scope ends the drawing before uploadTextImage reads the pixels.
        juce::Graphics g (textImage);

        // The brackets keep 8 pixels from each edge. A side of 16 would leave 0 and a smaller one
        // a negative size, so an empty box is passed below 17.
        const auto bracketArea = width < 17 || height < 17 ? Box (8, 8, 0, 0) : Box (8, 8, width - 16, height - 16);
        core::HudTheme::drawCornerBrackets (g, bracketArea, core::HudTheme::textDim, 1.0f);

        g.setFont (textFont (10.0f));
        g.setColour (cornerTextColour);
        g.drawText (s.hudTopLeft, Box (40, 16, 240, 14), juce::Justification::centredLeft, false);
        g.drawText (s.hudTopRight, statusBox (width), juce::Justification::centredRight, false);
        g.drawText (s.hudBottomLeft, Box (40, height - 24, 240, 14), juce::Justification::centredLeft, false);
        g.drawText (s.hudBottomRight, Box (width - 280, height - 24, 240, 14), juce::Justification::centredRight,
                    false);

        if (s.curveMode)
        {
            // Plane y becomes a pixel row: at height 400 a range top of 0.25 is row 100 and its
            // label starts at 102. A range bottom of 0.75 is row 300 and its label spans 286 to
            // 298, so both labels sit between the range lines.
            const auto yc = juce::roundToInt ((float) height * s.centreLineY);
            const auto yt = juce::roundToInt ((float) height * s.rangeTopY);
            const auto yb = juce::roundToInt ((float) height * s.rangeBottomY);

            g.setFont (textFont (9.0f));
            g.setColour (core::HudTheme::text.withAlpha ((juce::uint8) 0xBF));
            g.drawText (s.rangeTopLabel, Box (8, yt + 2, 80, 12), juce::Justification::centredLeft, false);
            g.drawText (s.rangeBottomLabel, Box (8, yb - 14, 80, 12), juce::Justification::centredLeft, false);
            g.drawText ("0 ST", Box (8, yc + 2, 60, 12), juce::Justification::centredLeft, false);
        }
    }

    uploadTextImage (textImage.getBounds());
}

void PlaxelsPlaneRenderer::redrawStatusText (int width, int height, const PlaneSnapshot& s)
{
    if (textImage.getWidth() != width || textImage.getHeight() != height)
    {
        redrawTextImage (width, height, s);
        return;
    }

    // The region is the status box with 4 pixels around it. At width 800 the box spans x 520 to
    // 760 and the region 516 to 764, with rows 12 to 34 around the box's 16 to 30. Small targets
    // cut it at the image's edges, down to nothing.
    const auto left = std::max (0, width - 284);
    const auto right = std::min (textImage.getWidth(), width - 36);
    const Box region (left, 12, right - left, height < 34 ? height - 12 : 22);

    if (region.isEmpty())
        return;

    ++counters.statusRedraws;
    // The text is translucent, so drawing it over the old one would mix the two.
    textImage.clear (region);

    {
        juce::Graphics g (textImage);
        // Only this region is uploaded, and a pixel drawn outside it would make the image differ
        // from the texture.
        g.reduceClipRegion (region);
        g.setFont (textFont (10.0f));
        g.setColour (cornerTextColour);
        g.drawText (s.hudTopRight, statusBox (width), juce::Justification::centredRight, false);
    }

    uploadTextImage (region);
}

void PlaxelsPlaneRenderer::uploadTextImage (juce::Rectangle<int> region)
{
    const juce::Image::BitmapData pixels (textImage, juce::Image::BitmapData::readOnly);

    glBindTexture (GL_TEXTURE_2D, textTexture);
    glPixelStorei (GL_UNPACK_ALIGNMENT, 1);

    if (pixels.width != textureWidth || pixels.height != textureHeight)
    {
        // Allocates storage with undefined contents, so the region is widened below to the whole
        // image even if the caller asked for a part.
        glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA8, pixels.width, pixels.height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
        textureWidth = pixels.width;
        textureHeight = pixels.height;
        region = textImage.getBounds();
        ++counters.textureAllocations;
    }

    region = region.getIntersection (textImage.getBounds());

    if (! region.isEmpty())
    {
        // Tells GL how far apart the image's rows are, in pixels. For a region 248 wide in an
        // image 800 wide it would otherwise read the rows as if packed 248 apart and shear the
        // text.
        glPixelStorei (GL_UNPACK_ROW_LENGTH, pixels.lineStride / pixels.pixelStride);
        glTexSubImage2D (GL_TEXTURE_2D, 0, region.getX(), region.getY(), region.getWidth(), region.getHeight(),
                         GL_BGRA, GL_UNSIGNED_BYTE, pixels.getPixelPointer (region.getX(), region.getY()));
        // Back to the default, or later texture uploads in this context would step through their
        // rows with this image's width.
        glPixelStorei (GL_UNPACK_ROW_LENGTH, 0);
        counters.lastTextUpload = region;
    }

    glBindTexture (GL_TEXTURE_2D, 0);
}
