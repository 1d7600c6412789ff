/*
 * Adds a glow to a rendered scene. beginScene redirects drawing into an offscreen texture,
 * endScene returns to the caller's framebuffer, and applyBloom extracts the bright parts at half
 * size, blurs them and adds them to the scene in the framebuffer that beginScene saved, so the
 * three run in that order for each frame. initialise builds the programs, targets and quad that
 * these steps share, and release deletes them. The GL calls need the context current on the
 * calling thread.
 */
#include "visuals/GLShaderPipeline.h"

#include "platform/EnvironmentSwitch.h"

#include <stdexcept>

using namespace juce::gl;

namespace
{
// The sources carry no version line; versioned puts it in front, because GLSL accepts nothing but
// comments and white space before it. The two locations must match the attributes set in
// createFullscreenQuad.
const char* const fullscreenVertexSource = R"(
layout (location = 0) in vec2 position;
layout (location = 1) in vec2 texCoord;
out vec2 vTexCoord;

void main()
{
    vTexCoord = texCoord;
    gl_Position = vec4 (position, 0.0, 1.0);
}
)";

const char* const brightPassFragmentSource = R"(
in vec2 vTexCoord;
uniform sampler2D sceneTexture;
uniform float threshold;
out vec4 fragColor;

void main()
{
    vec4 c = texture (sceneTexture, vTexCoord);
    float luminance = dot (c.rgb, vec3 (0.2126, 0.7152, 0.0722));
    fragColor = c * smoothstep (threshold, threshold + 0.3, luminance);
}
)";

// One direction of a 9-tap blur. The centre weight plus twice the other four adds up to about 1,
// so repeated passes spread the light without changing its overall brightness. Running it across
// and then down takes 18 samples per pixel instead of the 81 of a square kernel.
const char* const blurFragmentSource = R"(
in vec2 vTexCoord;
uniform sampler2D inputTexture;
uniform int horizontal;
uniform float texelSize;
out vec4 fragColor;

void main()
{
    const float weights[5] = float[] (0.227027, 0.1945946, 0.1216216, 0.054054, 0.016216);
    vec2 offset = horizontal == 1 ? vec2 (texelSize, 0.0) : vec2 (0.0, texelSize);
    vec3 result = texture (inputTexture, vTexCoord).rgb * weights[0];

    for (int i = 1; i < 5; ++i)
        result += (texture (inputTexture, vTexCoord + float (i) * offset).rgb
                   + texture (inputTexture, vTexCoord - float (i) * offset).rgb) * weights[i];

    fragColor = vec4 (result, 1.0);
}
)";

// Adds to a dark blue base instead of blending, so scene pixels left at the cleared black show the
// base colour. The scene's alpha is not used and the result is opaque.
const char* const compositeFragmentSource = R"(
in vec2 vTexCoord;
uniform sampler2D sceneTexture;
uniform sampler2D bloomTexture;
uniform float bloomIntensity;
out vec4 fragColor;

void main()
{
    vec3 scene = texture (sceneTexture, vTexCoord).rgb;
    vec3 bloom = texture (bloomTexture, vTexCoord).rgb;
    fragColor = vec4 (vec3 (0.04, 0.04, 0.08) + scene + bloom * bloomIntensity * 1.5, 1.0);
}
)";

/** x, y, u, v of the quad's four corners, drawn as a triangle strip. */
const GLfloat quadVertices[] = { -1.0f, -1.0f, 0.0f, 0.0f, 1.0f, -1.0f, 1.0f, 0.0f,
                                 -1.0f, 1.0f, 0.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f };

juce::String versioned (const char* source)
{
    return juce::String ("#version 330 core\n") + source;
}

/** The sources as the broken-shader switch leaves them: a compile error in the fragment stage,
    or a fragment stage without main, which compiles but cannot link. */
juce::String brokenFragment (const juce::String& fragmentSource, const juce::String& name)
{
    const auto broken = core::environmentValue ("HX_PLAXELS_TEST_BROKEN_SHADER");

    if (broken == name)
        return fragmentSource + "\n#error broken on purpose by HX_PLAXELS_TEST_BROKEN_SHADER\n";

    // With the value "Blur:link", for example, only the program named Blur loses its main;
    // programs of other names get their source unchanged.
    if (broken == name + ":link")
        return fragmentSource.replace ("void main()", "void brokenOnPurpose()");

    return fragmentSource;
}

void logCompileError (const char* heading, const juce::String& name, const juce::String& error)
{
    juce::Logger::writeToLog (heading);
    juce::Logger::writeToLog ("Shader: " + name);
    juce::Logger::writeToLog ("Error: " + error);
}
}

// Gives one pass below 0.2 and one more for each further 0.2, up to 5: 0.5 gives 3. Values above 1
// count as 1 and negative ones get one pass, so the result is never 0, which applyBloom relies on
// to have a fresh blurred texture.
int blurPassesForQuality (float quality) noexcept
{
    if (quality < 0.0f)
        return 1;

    const auto q = juce::jmin (quality, 1.0f);
    return q >= 0.8f ? 5 : q >= 0.6f ? 4 : q >= 0.4f ? 3 : q >= 0.2f ? 2 : 1;
}

// May delete GL objects, so a pipeline that still holds some must be destroyed while its context
// is current.
GLShaderPipeline::~GLShaderPipeline()
{
    release();
}

void GLShaderPipeline::initialise (juce::OpenGLContext& contextToUse, int w, int h)
{
    context = &contextToUse;
    width = w;
    height = h;
    // A width of 1 would halve to 0, and a texture without area makes its framebuffer incomplete.
    halfWidth = juce::jmax (1, w / 2);
    halfHeight = juce::jmax (1, h / 2);
    // Overwrites an earlier setQuality, so the quality has to be set after this call.
    blurPasses = defaultBlurPasses;

    try
    {
        // Shaders come first, so a compile failure throws before any framebuffer or quad is made.
        createShaders();
        createFramebuffers();
        createFullscreenQuad();
        juce::Logger::writeToLog ("GLShaderPipeline initialized successfully");
    }
    catch (const std::exception& e)
    {
        juce::Logger::writeToLog ("GLShaderPipeline initialization failed: " + juce::String (e.what()));
        // What was made before the failure stays in the members, and context stays set, until
        // release deletes it.
        throw;
    }
}

// Compiles the vertex stage, then the fragment stage, then links; the first failure is logged with
// the driver's message and thrown under the program's name. The message is read before the throw,
// because unwinding destroys the half-built program. The caller owns the result.
std::unique_ptr<juce::OpenGLShaderProgram> GLShaderPipeline::compileProgram (juce::OpenGLContext& contextToUse,
                                                                             const juce::String& vertexSource,
                                                                             const juce::String& fragmentSource,
                                                                             const juce::String& name)
{
    auto program = std::make_unique<juce::OpenGLShaderProgram> (contextToUse);

    if (! program->addVertexShader (vertexSource))
    {
        logCompileError ("=== SHADER COMPILATION ERROR ===", name, program->getLastError().trim());
        throw std::runtime_error (("Vertex shader compilation failed for " + name).toStdString());
    }

    if (! program->addFragmentShader (brokenFragment (fragmentSource, name)))
    {
        logCompileError ("=== SHADER COMPILATION ERROR ===", name, program->getLastError().trim());
        throw std::runtime_error (("Fragment shader compilation failed for " + name).toStdString());
    }

    if (! program->link())
    {
        logCompileError ("=== SHADER LINKING ERROR ===", name, program->getLastError().trim());
        throw std::runtime_error (("Shader linking failed for " + name).toStdString());
    }

    juce::Logger::writeToLog ("Shader compiled successfully: " + name);
    return program;
}

void GLShaderPipeline::createShaders()
{
    const std::pair<std::unique_ptr<juce::OpenGLShaderProgram>*, std::pair<const char*, const char*>> programs[] = {
        { &brightPassProgram, { "BrightPass", brightPassFragmentSource } },
        { &blurProgram, { "Blur", blurFragmentSource } },
        { &compositeProgram, { "Composite", compositeFragmentSource } },
    };

    for (const auto& [slot, source] : programs)
    {
        // Emptied before compiling, so that a failure leaves this slot null and applyBloom does
        // nothing, instead of running with an outdated program.
        slot->reset();

        try
        {
            *slot = compileProgram (*context, versioned (fullscreenVertexSource), versioned (source.second), source.first);
        }
        catch (const std::exception&)
        {
            failed = true;
            throw;
        }
    }

    // Reached only when all three programs were built, so one failure keeps the flag set until a
    // later complete run.
    failed = false;
}

void GLShaderPipeline::resize (int w, int h)
{
    if (w == width && h == height)
        return;

    width = w;
    height = h;
    halfWidth = juce::jmax (1, w / 2);
    halfHeight = juce::jmax (1, h / 2);
    // The old targets go first, because createFramebuffer overwrites their names and they could no
    // longer be deleted. The programs and the quad do not depend on the size and are kept.
    deleteFramebuffers();
    createFramebuffers();
}

// Takes effect at the next applyBloom. The shader multiplies by a further 1.5, so the limit of 1
// adds the blurred light at one and a half times its strength.
void GLShaderPipeline::setBloomIntensity (float intensity) noexcept
{
    bloomIntensity = juce::jlimit (0.0f, 1.0f, intensity);
}

void GLShaderPipeline::setQuality (float quality) noexcept
{
    blurPasses = blurPassesForQuality (quality);
}

void GLShaderPipeline::createFramebuffers()
{
    if (! isInitialised())
        return;

    // Records the size the scene texture is made with, which beginScene uses as its viewport.
    sceneWidth = width;
    sceneHeight = height;
    const auto broken = core::environmentValue ("HX_PLAXELS_TEST_BROKEN_FRAMEBUFFER");
    // The counter rises on each attempt, so "resize" lets the first creation through at count 0
    // and breaks those after it.
    const auto breakScene = broken == "start" || (broken == "resize" && framebufferCreations > 0);
    ++framebufferCreations;

    // An empty texture leaves its framebuffer incomplete, as a driver out of memory would.
    createFramebuffer (scene, breakScene ? 0 : width, breakScene ? 0 : height, "scene");
    createFramebuffer (bright, halfWidth, halfHeight, "bright pass");

    for (size_t i = 0; i < blur.size(); ++i)
        createFramebuffer (blur[i], halfWidth, halfHeight, "blur " + juce::String ((int) i));

    // Leaves framebuffer 0 bound, not the one bound before the call.
    glBindFramebuffer (GL_FRAMEBUFFER, 0);
}

// The new names go straight into the target, so that after a failed check deleteFramebuffers can
// still find and delete them.
void GLShaderPipeline::createFramebuffer (Target& target, int w, int h, const juce::String& name)
{
    glGenFramebuffers (1, &target.framebuffer);
    glBindFramebuffer (GL_FRAMEBUFFER, target.framebuffer);
    glGenTextures (1, &target.texture);
    glBindTexture (GL_TEXTURE_2D, target.texture);
    // The null pointer reserves storage without filling it; the passes write the contents later.
    glTexImage2D (GL_TEXTURE_2D, 0, GL_RGBA, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // The default minifying filter expects mipmaps, and without them the texture would count as
    // incomplete and could not be sampled properly. Linear filtering also smooths the half-size
    // bloom when it is enlarged.
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    // Blur taps near an edge reach outside the texture; with the default repeat, light from the
    // opposite edge would bleed in.
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri (GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glFramebufferTexture2D (GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, target.texture, 0);
    glBindTexture (GL_TEXTURE_2D, 0);

    if (glCheckFramebufferStatus (GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
    {
        glBindFramebuffer (GL_FRAMEBUFFER, 0);
        throw std::runtime_error (("Failed to create " + name + " framebuffer").toStdString());
    }
}

void GLShaderPipeline::deleteFramebuffers()
{
    if (! isInitialised())
        return;

    for (auto* target : { &scene, &bright, &blur[0], &blur[1] })
    {
        // Names of 0 are skipped and each target is zeroed afterwards, so a half-built set can be
        // deleted and a second call finds nothing to do.
        if (target->framebuffer != 0)
            glDeleteFramebuffers (1, &target->framebuffer);

        if (target->texture != 0)
            glDeleteTextures (1, &target->texture);

        *target = {};
    }
}

void GLShaderPipeline::createFullscreenQuad()
{
    glGenVertexArrays (1, &quadVertexArray);
    // Bound before the attributes are set, since the vertex array records them together with the
    // buffer bound at that moment. Drawing then needs only this one binding.
    glBindVertexArray (quadVertexArray);
    glGenBuffers (1, &quadBuffer);
    glBindBuffer (GL_ARRAY_BUFFER, quadBuffer);
    glBufferData (GL_ARRAY_BUFFER, (GLsizeiptr) sizeof (quadVertices), quadVertices, GL_STATIC_DRAW);
    // A vertex is 4 floats, or 16 bytes: the position at offset 0 and the texture coordinates at
    // offset 8.
    constexpr auto stride = (GLsizei) (4 * sizeof (GLfloat));
    glEnableVertexAttribArray (0);
    glVertexAttribPointer (0, 2, GL_FLOAT, GL_FALSE, stride, nullptr);
    glEnableVertexAttribArray (1);
    glVertexAttribPointer (1, 2, GL_FLOAT, GL_FALSE, stride, (const void*) (2 * sizeof (GLfloat)));
    glBindVertexArray (0);
    glBindBuffer (GL_ARRAY_BUFFER, 0);
}

// Runs whichever program is in use over the whole viewport; the caller sets the program, textures,
// target and viewport first.
void GLShaderPipeline::drawFullscreenQuad()
{
    if (! isInitialised() || quadVertexArray == 0)
        return;

    glBindVertexArray (quadVertexArray);
    glDrawArrays (GL_TRIANGLE_STRIP, 0, 4);
    glBindVertexArray (0);
}

void GLShaderPipeline::beginScene()
{
    if (! isInitialised() || scene.framebuffer == 0)
        return;

    // The framebuffer in use is asked for, not assumed to be 0, because the caller may itself be
    // drawing into an offscreen one. applyBloom writes its result to this framebuffer and
    // viewport.
    glGetIntegerv (GL_FRAMEBUFFER_BINDING, &savedFramebuffer);
    glGetIntegerv (GL_VIEWPORT, savedViewport.data());
    glBindFramebuffer (GL_FRAMEBUFFER, scene.framebuffer);
    glViewport (0, 0, sceneWidth, sceneHeight);
    juce::OpenGLHelpers::clear (juce::Colours::transparentBlack);
}

// Restores the framebuffer only; the viewport keeps the scene's size until applyBloom sets it
// back.
void GLShaderPipeline::endScene()
{
    if (isInitialised())
        glBindFramebuffer (GL_FRAMEBUFFER, (GLuint) savedFramebuffer);
}

void GLShaderPipeline::applyBloom()
{
    if (! isInitialised() || brightPassProgram == nullptr || blurProgram == nullptr || compositeProgram == nullptr)
        return;

    // Remembered so that the caller gets both states back. With blending on, a pass would mix with
    // the target's old contents instead of replacing them, and a depth test could reject the quad.
    const auto blendWasOn = glIsEnabled (GL_BLEND) == GL_TRUE;
    const auto depthWasOn = glIsEnabled (GL_DEPTH_TEST) == GL_TRUE;
    glDisable (GL_BLEND);
    glDisable (GL_DEPTH_TEST);

    glBindFramebuffer (GL_FRAMEBUFFER, bright.framebuffer);
    glViewport (0, 0, halfWidth, halfHeight);
    brightPassProgram->use();
    brightPassProgram->setUniform ("sceneTexture", (GLint) 0);
    brightPassProgram->setUniform ("threshold", threshold);
    glActiveTexture (GL_TEXTURE0);
    glBindTexture (GL_TEXTURE_2D, scene.texture);
    drawFullscreenQuad();

    // Leaves its result in blur[1], which the composite reads below.
    runBlurPasses (bright.texture, blurPasses);

    glBindFramebuffer (GL_FRAMEBUFFER, (GLuint) savedFramebuffer);
    glViewport (savedViewport[0], savedViewport[1], savedViewport[2], savedViewport[3]);
    // glClear is not confined to the viewport, so parts of the target outside it get the
    // composite's base colour too.
    glClearColor (0.04f, 0.04f, 0.08f, 1.0f);
    glClear (GL_COLOR_BUFFER_BIT);

    compositeProgram->use();
    compositeProgram->setUniform ("sceneTexture", (GLint) 0);
    compositeProgram->setUniform ("bloomTexture", (GLint) 1);
    compositeProgram->setUniform ("bloomIntensity", bloomIntensity);
    glActiveTexture (GL_TEXTURE0);
    glBindTexture (GL_TEXTURE_2D, scene.texture);
    // The composite reads two textures at once, so the bloom goes on unit 1, matching the
    // bloomTexture uniform.
    glActiveTexture (GL_TEXTURE1);
    glBindTexture (GL_TEXTURE_2D, blur[1].texture);
    drawFullscreenQuad();

    // Unit 1 is still active here, so it is unbound first; unit 0 follows and stays the active one
    // for the caller.
    glBindTexture (GL_TEXTURE_2D, 0);
    glActiveTexture (GL_TEXTURE0);
    glBindTexture (GL_TEXTURE_2D, 0);

    if (blendWasOn)
        glEnable (GL_BLEND);

    if (depthWasOn)
        glEnable (GL_DEPTH_TEST);
}

// Each pass blurs across from the source into blur[0], then down from blur[0] into blur[1]. Two
// targets are needed because a texture must not be read while it is being drawn into.
void GLShaderPipeline::runBlurPasses (GLuint sourceTexture, int passes)
{
    if (! isInitialised() || blurProgram == nullptr)
        return;

    blurProgram->use();

    for (int pass = 0; pass < passes; ++pass)
    {
        glBindFramebuffer (GL_FRAMEBUFFER, blur[0].framebuffer);
        glViewport (0, 0, halfWidth, halfHeight);
        blurProgram->setUniform ("inputTexture", (GLint) 0);
        blurProgram->setUniform ("horizontal", (GLint) 1);
        // One texel in texture coordinates: at a half width of 400 this is 0.0025, so the
        // outermost tap lies 0.01 away. The vertical step uses the height for the same reason.
        blurProgram->setUniform ("texelSize", 1.0f / (float) halfWidth);
        glActiveTexture (GL_TEXTURE0);
        glBindTexture (GL_TEXTURE_2D, sourceTexture);
        drawFullscreenQuad();

        glBindFramebuffer (GL_FRAMEBUFFER, blur[1].framebuffer);
        glViewport (0, 0, halfWidth, halfHeight);
        blurProgram->setUniform ("inputTexture", (GLint) 0);
        blurProgram->setUniform ("horizontal", (GLint) 0);
        blurProgram->setUniform ("texelSize", 1.0f / (float) halfHeight);
        glBindTexture (GL_TEXTURE_2D, blur[0].texture);
        drawFullscreenQuad();

        // Later passes blur the previous result again, which widens the glow; the bright-pass
        // texture is read only by the first.
        sourceTexture = blur[1].texture;
    }
}

void GLShaderPipeline::release()
{
    deleteFramebuffers();

    if (isInitialised() && quadVertexArray != 0)
        glDeleteVertexArrays (1, &quadVertexArray);

    if (quadBuffer != 0)
        glDeleteBuffers (1, &quadBuffer);

    // Zeroed so that another release, such as the destructor's, does not delete names that may
    // since have been given to other objects.
    quadVertexArray = quadBuffer = 0;
    brightPassProgram.reset();
    blurProgram.reset();
    compositeProgram.reset();
    // Cleared last, after the deletions that are made only while isInitialised holds.
    context = nullptr;
}
