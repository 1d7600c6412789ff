/*
 * Checks the include rules in two ways: the small functions run on tables of paths, layer pairs
 * and source texts, and scanSources runs both on a little tree written to a temporary folder and
 * on the source root itself. That root and its comma-separated folders come in as the macros
 * PLAXELS_SOURCE_ROOT and PLAXELS_SOURCE_FOLDERS. The tests share no state, so they can run in any
 * order.
 */
#include <gtest/gtest.h>

#include "SourceLayers.h"

#include <juce_core/juce_core.h>

using layering::Layer;

namespace
{
std::vector<std::string> sourceFolders()
{
    // Splits at commas with no quote characters, then converts to the standard strings that
    // scanSources takes.
    const auto folders = juce::StringArray::fromTokens (PLAXELS_SOURCE_FOLDERS, ",", "");
    std::vector<std::string> names;

    for (const auto& folder : folders)
        names.push_back (folder.toStdString());

    return names;
}
}

TEST (Layering, EverySourceIncludesOnlyWhatItsLayerMay)
{
    int filesRead = 0;
    const auto breaches = layering::scanSources (PLAXELS_SOURCE_ROOT, sourceFolders(), filesRead);

    // ADD_FAILURE does not stop the test, so one run lists each breach. A file without a layer has
    // an empty include, and its message leaves that part out.
    for (const auto& b : breaches)
        ADD_FAILURE() << b.file << (b.include.empty() ? "" : " includes " + b.include) << ": " << b.reason;

    // A scan that found nothing would pass without showing anything.
    EXPECT_GT (filesRead, 100);
}

TEST (Layering, FoldersGiveTheLayers)
{
    struct Case { const char* path; Layer layer; };
    // The paths that share a start matter most: processor/document/ against processor/,
    // tuning/library/ against tuning/, and the editor window's files against the rest of editor/.
    // With tuning/libraryView/ and processorx/, a folder must match together with its slash, or a
    // longer name would be taken for it.
    const Case cases[] = {
        { "platform/EnvironmentSwitch.h", Layer::platform },
        { "processor/document/PatternModel.h", Layer::document },
        { "processor/document/sub/Record.h", Layer::document },
        { "processor/KorvaneAudioProcessor.h", Layer::shell },
        { "processor/StateManagerLoader.cpp", Layer::shell },
        { "engine/playback/PlaybackEngine.h", Layer::engine },
        { "engine/PublishedRecord.h", Layer::engine },
        { "tuning/library/ScalaFile.h", Layer::engine },
        { "resources/EmbeddedPianoBank.h", Layer::engine },
        { "tools/pianobank/BankWriter.h", Layer::engine },
        { "tuning/TuningPopup.h", Layer::view },
        { "tuning/libraryView/Page.h", Layer::view },
        { "editor/HudTheme.h", Layer::widgets },
        { "editor/SequencerPopupHost.h", Layer::widgets },
        { "editor/KorvaneAudioProcessorEditor.h", Layer::window },
        { "editor/KorvaneAudioProcessorEditorHooks.cpp", Layer::window },
        { "canvas/RailView.h", Layer::view },
        { "sound/SoundTab.h", Layer::view },
        { "panels/SettingsAboutDialog.h", Layer::view },
        { "visuals/Background.h", Layer::view },
        { "gadgets/Thing.h", Layer::none },
        { "processorx/Thing.h", Layer::none },
    };

    for (const auto& c : cases)
        EXPECT_EQ (layering::layerOf (c.path), c.layer) << c.path;
}

TEST (Layering, ALayerIncludesOnlyTheLayersBelowIt)
{
    struct Case { Layer from, to; bool definesCreateEditor, allowed; };
    // The rows that pass definesCreateEditor as true show how narrow the exception is: of these,
    // only shell to window is allowed.
    const Case cases[] = {
        { Layer::document, Layer::document, false, true },
        { Layer::document, Layer::platform, false, true },
        { Layer::document, Layer::engine, false, false },
        { Layer::document, Layer::shell, false, false },
        { Layer::document, Layer::view, false, false },
        { Layer::platform, Layer::document, false, false },
        { Layer::engine, Layer::document, false, true },
        { Layer::engine, Layer::shell, false, false },
        { Layer::engine, Layer::view, false, false },
        { Layer::engine, Layer::view, true, false },     // only the shell names the editor
        { Layer::shell, Layer::engine, false, true },
        { Layer::shell, Layer::window, false, false },
        { Layer::shell, Layer::window, true, true },
        { Layer::shell, Layer::view, true, false },      // the factory names the window alone
        { Layer::shell, Layer::widgets, false, false },
        { Layer::widgets, Layer::shell, false, true },
        { Layer::widgets, Layer::view, false, false },
        { Layer::widgets, Layer::window, false, false },
        { Layer::view, Layer::shell, false, true },
        { Layer::view, Layer::document, false, true },
        { Layer::view, Layer::widgets, false, true },
        { Layer::view, Layer::window, false, false },    // a view finds the window's interfaces
        { Layer::window, Layer::view, false, true },
        { Layer::window, Layer::widgets, false, true },
        { Layer::none, Layer::document, false, false },
        { Layer::view, Layer::none, false, false },
    };

    // An empty reason means the include is allowed, so empty() is compared with the expected
    // answer.
    for (const auto& c : cases)
        EXPECT_EQ (layering::breach (c.from, c.to, c.definesCreateEditor).empty(), c.allowed)
            << layering::nameOf (c.from) << " -> " << layering::nameOf (c.to) << " " << c.definesCreateEditor;
}

TEST (Layering, IncludesAndTheEditorFactoryAreFoundInTheText)
{
    // The second line has blanks before and after its hash and still counts, while the
    // angle-bracket include and the commented one do not. The last line ends in a semicolon where
    // a definition would have its brace.
    const std::string text = "#include \"engine/synth/SynthEngine.h\"\n"
                             "  #  include \"Local.h\"\n"
                             "#include <juce_core/juce_core.h>\n"
                             "// #include \"commented/Out.h\" is not at the start of a line\n"
                             "juce::AudioProcessorEditor* createEditor() override;\n";

    EXPECT_EQ (layering::quotedIncludes (text), (std::vector<std::string> { "engine/synth/SynthEngine.h", "Local.h" }));
    EXPECT_FALSE (layering::definesCreateEditor (text)) << "a declaration defines nothing";

    // The brace may stand on the next line or follow override on the same one; the pattern has to
    // accept both.
    EXPECT_TRUE (layering::definesCreateEditor ("juce::AudioProcessorEditor* Proc::createEditor()\n{\n    return nullptr;\n}\n"));
    EXPECT_TRUE (layering::definesCreateEditor ("juce::AudioProcessorEditor* createEditor() override { return nullptr; }"));
}

TEST (Layering, AFileThatBreaksTheLayersIsReportedWithItsInclude)
{
    // This only picks an unused name; the folder itself appears when write makes the first file's
    // parent folders.
    const auto root = juce::File::createTempFile ("layers");
    const auto write = [&root] (const char* path, const char* text)
    {
        const auto file = root.getChildFile (path);
        file.getParentDirectory().createDirectory();
        file.replaceWithText (text);
    };

    // One breach from two includes: the engine lies above the document, the platform below it.
    write ("processor/document/Model.h", "#include \"engine/Voice.h\"\n#include \"platform/Yield.h\"\n");
    // Generated.h is nowhere in the tree, so the scan passes over it; engine to document points
    // down and is allowed.
    write ("engine/Voice.h", "#include \"processor/document/Model.h\"\n#include \"Generated.h\"\n");
    write ("platform/Yield.h", "");
    // The same include stands here and in Other.cpp. Only this file has a body for createEditor,
    // so only Other.cpp is reported.
    write ("processor/Processor.cpp", "#include \"editor/KorvaneAudioProcessorEditor.h\"\nvoid* Processor::createEditor()\n{\n    return nullptr;\n}\n");
    write ("processor/Other.cpp", "#include \"editor/KorvaneAudioProcessorEditor.h\"\n");
    // processor/Processor.h is not written, so it is passed over like a generated header; window
    // to view is allowed.
    write ("editor/KorvaneAudioProcessorEditor.h", "#include \"processor/Processor.h\"\n#include \"canvas/Rail.h\"\n");
    write ("editor/PopupHost.h", "");
    write ("canvas/Rail.h", "#include \"editor/PopupHost.h\"\n");
    // There is no canvas/canvas/Rail.h beside this file, so the first include is found from the
    // root and stays within the views. The second goes up from a view to the window and is a
    // breach.
    write ("canvas/RailPopups.cpp", "#include \"canvas/Rail.h\"\n#include \"editor/KorvaneAudioProcessorEditor.h\"\n");
    write ("gadgets/Thing.cpp", "");

    int filesRead = 0;
    const auto breaches = layering::scanSources (root.getFullPathName().toStdString(),
                                                 { "processor", "engine", "platform", "editor", "canvas", "gadgets" }, filesRead);
    // The tree can go before the checks, since the breaches hold their own strings and need no
    // file any more.
    root.deleteRecursively();

    std::vector<std::string> found;

    for (const auto& b : breaches)
        found.push_back (b.file + " > " + b.include);

    // Directory iteration has no fixed order, so the list is sorted before it is compared. The
    // order is by character code: the capital in processor/Other.cpp puts it before
    // processor/document/Model.h.
    std::sort (found.begin(), found.end());
    EXPECT_EQ (found, (std::vector<std::string> { "canvas/RailPopups.cpp > editor/KorvaneAudioProcessorEditor.h",
                                                  "gadgets/Thing.cpp > ", "processor/Other.cpp > editor/KorvaneAudioProcessorEditor.h",
                                                  "processor/document/Model.h > engine/Voice.h" }));
    // Files without includes count as well, such as the empty platform/Yield.h.
    EXPECT_EQ (filesRead, 10);
}
