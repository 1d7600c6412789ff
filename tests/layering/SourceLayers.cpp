/*
 * Finds includes that reach up the layer order by reading the sources as text. scanSources walks
 * the folders, takes each file's layer from its path and its includes from a regular expression,
 * resolves each include to a file and asks breach about the two layers. The order of the Layer
 * enumerators is the rule itself, since breach compares their numbers, so a new layer has to be
 * put at its height and none has to stay apart.
 */
#include "SourceLayers.h"

#include <fstream>
#include <regex>
#include <sstream>

namespace layering
{
namespace
{
bool startsWith (const std::string& path, const std::string& folder)
{
    // compare stops at the end of the path, so a path shorter than folder is simply unequal.
    return path.compare (0, folder.size(), folder) == 0;
}

/** Longer prefixes first: a subfolder (or the editor window's files) decides before its folder. */
struct FolderLayer
{
    const char* folder;
    Layer layer;
};

// layerOf takes the first match. The folder entries end in a slash so that processorx/ is not
// taken for processor/; the editor window's entry has none, so it also covers names that go on,
// such as KorvaneAudioProcessorEditorHooks.cpp.
constexpr FolderLayer folderLayers[] = {
    { "processor/document/", Layer::document },
    { "tuning/library/", Layer::engine },
    { "platform/", Layer::platform },
    { "processor/", Layer::shell },
    { "engine/", Layer::engine },
    { "resources/", Layer::engine },
    // The factory presets' writer saves documents as the processor does.
    { "tools/factorypresets/", Layer::shell },
    { "tools/", Layer::engine },
    { "editor/KorvaneAudioProcessorEditor", Layer::window },
    { "editor/", Layer::widgets },
    { "canvas/", Layer::view },
    { "sound/", Layer::view },
    { "panels/", Layer::view },
    { "visuals/", Layer::view },
    { "tuning/", Layer::view },
};

// A file that cannot be opened gives an empty text, the same as an empty file.
std::string readText (const std::filesystem::path& file)
{
    std::ifstream in (file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}
}

Layer layerOf (const std::string& path)
{
    for (const auto& entry : folderLayers)
        if (startsWith (path, entry.folder))
            return entry.layer;

    return Layer::none;
}

const char* nameOf (Layer layer)
{
    switch (layer)
    {
        case Layer::platform: return "the platform layer";
        case Layer::document: return "the document";
        case Layer::engine:   return "the engines";
        case Layer::shell:    return "the processor shell";
        case Layer::widgets:  return "the shared look and widgets";
        case Layer::view:     return "the views";
        case Layer::window:   return "the editor window";
        case Layer::none:     break;
    }

    return "no layer";
}

std::string breach (Layer from, Layer to, bool definesCreateEditor)
{
    // Has to come before the comparison below: none has the highest number, so a file without a
    // layer would otherwise be allowed every include.
    if (from == Layer::none || to == Layer::none)
        return "a file in a folder that has no layer";

    if (to == Layer::window && from == Layer::shell && definesCreateEditor)
        return {};

    // Lower or equal numbers are allowed: view (5) to shell (3) passes, engine (2) to shell (3)
    // does not.
    if ((int) to <= (int) from)
        return {};

    return std::string (nameOf (from)) + " may not include " + nameOf (to);
}

std::vector<std::string> quotedIncludes (const std::string& text)
{
    // multiline lets ^ match at the start of each line, so an include after other text, such as a
    // comment sign, is not found.
    static const std::regex include (R"re(^[ \t]*#[ \t]*include[ \t]*"([^"]+)")re", std::regex::multiline);
    std::vector<std::string> paths;

    for (std::sregex_iterator i (text.begin(), text.end(), include), end; i != end; ++i)
        paths.push_back ((*i)[1]);

    return paths;
}

bool definesCreateEditor (const std::string& text)
{
    // The closing brace of the pattern's tail is what tells a definition from a declaration; const
    // and override may stand before it.
    static const std::regex definition (R"(\bcreateEditor\s*\(\s*\)\s*(const\s*)?(override\s*)?\{)");
    return std::regex_search (text, definition);
}

std::vector<Breach> scanSources (const std::filesystem::path& root, const std::vector<std::string>& folders, int& filesRead)
{
    namespace fs = std::filesystem;
    std::vector<Breach> breaches;
    filesRead = 0;

    for (const auto& folder : folders)
    {
        // A listed folder that does not exist is skipped without a breach, so filesRead is the
        // caller's sign that something was scanned.
        if (! fs::is_directory (root / folder))
            continue;

        for (const auto& entry : fs::recursive_directory_iterator (root / folder))
        {
            const auto extension = entry.path().extension();

            if (! entry.is_regular_file() || (extension != ".h" && extension != ".cpp"))
                continue;

            // generic_string writes '/' on every platform, which the prefixes in folderLayers
            // need.
            const auto file = fs::relative (entry.path(), root).generic_string();
            const auto text = readText (entry.path());
            const auto from = layerOf (file);
            const auto editorFactory = definesCreateEditor (text);
            ++filesRead;

            // Reported once for the file, with an empty include; the test of from further down
            // keeps its includes from repeating it.
            if (from == Layer::none)
                breaches.push_back ({ file, {}, breach (from, from, false) });

            for (const auto& written : quotedIncludes (text))
            {
                // As the compiler looks: beside the file first, then from the source root.
                const auto besideFile = entry.path().parent_path() / written;
                const auto resolved = fs::is_regular_file (besideFile) ? besideFile : root / written;

                if (! fs::is_regular_file (resolved))
                    continue;

                // canonical removes ".." and symbolic links before the layer is looked up:
                // "../engine/Voice.h" written in processor/ becomes "engine/Voice.h". The root is
                // treated alike, or the relative path could lead outside it.
                const auto included = fs::relative (fs::canonical (resolved), fs::canonical (root)).generic_string();
                const auto reason = breach (from, layerOf (included), editorFactory);

                if (from != Layer::none && ! reason.empty())
                    breaches.push_back ({ file, included, reason });
            }
        }
    }

    return breaches;
}
}
