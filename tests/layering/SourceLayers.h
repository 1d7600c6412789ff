#pragma once

#include <filesystem>
#include <string>
#include <vector>

/** The layers of the sources, from the bottom up, and the includes each may make.

    platform/ is the thin layer over the operating system, below everything. The document
    (processor/document/) includes only itself and the platform. The engines and music tables
    (engine/, tuning/library/, and resources/ and tools/, which hold data and build-time tools on
    the engines' formats) include the document and the platform as well. The processor shell (the
    rest of processor/) includes the engines too, and the editor window only in a file that
    defines createEditor. Above the shell: the shared look and widgets (editor/ but the editor
    window), then the views (canvas/, sound/, panels/, visuals/ and the rest of tuning/), which
    reach the editor window only through interfaces of the widgets' layer, then the editor window
    (editor/KorvaneAudioProcessorEditor*), which may include everything. A file outside these
    folders has no layer, and is an error. */
namespace layering
{
enum class Layer
{
    platform,
    document,
    engine,
    shell,
    widgets,
    view,
    window,
    none
};

/** The layer of a source file, by its path relative to the source root ('/' separated). */
Layer layerOf (const std::string& path);

const char* nameOf (Layer layer);

/** Why a file of layer from may not include a file of layer to; empty when it may. A shell file
    that defines createEditor may include the editor window. */
std::string breach (Layer from, Layer to, bool definesCreateEditor);

/** The paths of the file's quoted includes, as written. */
std::vector<std::string> quotedIncludes (const std::string& text);

/** Whether the text defines a createEditor member (a body, not only a declaration). */
bool definesCreateEditor (const std::string& text);

/** One include that breaks the layers. */
struct Breach
{
    std::string file;
    std::string include;
    std::string reason;
};

/** Reads every .h and .cpp file below the folders of root and returns each include, resolved
    against root or the file's own folder, that breaks the layers; a file without a layer is a
    breach too. Includes that resolve to no file of the tree (generated headers) are not
    examined. filesRead counts the files read. */
std::vector<Breach> scanSources (const std::filesystem::path& root, const std::vector<std::string>& folders, int& filesRead);
}
