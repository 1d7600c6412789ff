/*
 * Lets the user pick a Scala file, reads its text with an optional keyboard map and adds the
 * result to the tuning library. launch opens the dialog and returns; its callback passes the
 * chosen locations to runTuningImport, which reports an index or -1 through onDone. Reading and
 * importing run synchronously inside that callback.
 */
#include "tuning/TuningImportChooser.h"

#include "tuning/library/ScalaFile.h"
#include "tuning/library/TuningLibrary.h"

namespace core
{
namespace
{
constexpr int maxRedirects = 5;

/** The file's text as the Scala readers take it; empty when it cannot be read. */
std::string textOfFile (const juce::File& file)
{
    juce::MemoryBlock bytes;
    return file.loadFileAsData (bytes) ? tuningFileText (bytes) : std::string();
}

std::string textAt (const juce::URL& location)
{
    if (const auto stream = location.createInputStream (juce::URL::InputStreamOptions (juce::URL::ParameterHandling::inAddress)
                                                            .withNumRedirectsToFollow (maxRedirects)))
    {
        juce::MemoryBlock bytes;
        stream->readIntoMemoryBlock (bytes);
        return tuningFileText (bytes);
    }

    // A local file whose stream could not be opened gets a second try through juce::File; any
    // other location gives empty text.
    return location.isLocalFile() ? textOfFile (location.getLocalFile()) : std::string();
}
}

std::unique_ptr<juce::FileChooser> makeScalaFileChooser()
{
    return std::make_unique<juce::FileChooser> ("Import Scala tuning", juce::File(), "*.scl", true);
}

void runTuningImport (const juce::Array<juce::URL>& chosen, const std::function<void (int)>& onDone)
{
    if (chosen.isEmpty())
    {
        if (onDone)
            onDone (-1);

        return;
    }

    const auto& location = chosen.getReference (0);
    const auto scaleText = textAt (location);
    std::string mapText;
    juce::String name;

    if (location.isLocalFile())
    {
        const auto file = location.getLocalFile();

        // The map is optional: without one mapText stays empty and the import goes ahead with the
        // scale alone.
        if (const auto map = file.withFileExtension (".kbm"); map.existsAsFile())
            mapText = textOfFile (map);

        name = file.getFileNameWithoutExtension();
    }
    else
    {
        name = location.getFileName().upToLastOccurrenceOf (".", false, false);
    }

    juce::String error;
    const auto index = TuningLibrary::instance().importScalaTuning (scaleText, mapText, name, error);

    // The box is shown asynchronously, so onDone (-1) below runs without waiting for the user to
    // dismiss it.
    if (index < 0)
        juce::AlertWindow::showAsync (juce::MessageBoxOptions()
                                          .withIconType (juce::MessageBoxIconType::WarningIcon)
                                          .withTitle ("Tuning import failed")
                                          .withMessage (error.isNotEmpty() ? error : juce::String ("Could not read the file."))
                                          .withButton ("OK"),
                                      nullptr);

    if (onDone)
        onDone (index);
}

//==============================================================================
TuningImportChooser::TuningImportChooser() = default;
TuningImportChooser::~TuningImportChooser() = default;

void TuningImportChooser::launch (std::function<void (int)> onDone)
{
    // The chooser is a member because it has to outlive this call while the dialog is open. The
    // callback captures this, so the owner must keep the TuningImportChooser alive as well.
    chooser = makeScalaFileChooser();
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectFiles,
                          [this, done = std::move (onDone)] (const juce::FileChooser& fc) { onFileChosen (fc, done); });
}

void TuningImportChooser::onFileChosen (const juce::FileChooser& fc, const std::function<void (int)>& onDone)
{
    runTuningImport (fc.getURLResults(), onDone);
}
}
