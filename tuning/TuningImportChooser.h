#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace core
{
/** The file chooser of a Scala import: "Import Scala tuning", "*.scl", the system's own dialog. */
std::unique_ptr<juce::FileChooser> makeScalaFileChooser();

/** Imports the first chosen location, as the chooser hands it over: reads the scale (UTF-16 with
    a byte-order mark, else UTF-8 with or without one) and, for a local file, the ".kbm" map of the
    same name beside it, adds the tuning to the user tuning library under the file's name and calls
    onDone with its tuning index. A failure shows the warning box "Tuning import failed" with the
    reader's message and calls onDone with -1; no location (a cancelled dialog) only calls it with
    -1. Message thread. */
void runTuningImport (const juce::Array<juce::URL>& chosen, const std::function<void (int)>& onDone);

/** Owns the chooser of the latest import: each launch replaces the one before. */
class TuningImportChooser
{
public:
    TuningImportChooser();
    ~TuningImportChooser();

    /** Opens the chooser for one existing file and returns at once; once the dialog closes
        onFileChosen hands the result to runTuningImport on the message thread. */
    void launch (std::function<void (int)> onDone);

    /** The chooser of the latest launch, or nullptr. */
    juce::FileChooser* getChooser() const noexcept { return chooser.get(); }

private:
    void onFileChosen (const juce::FileChooser& chooser, const std::function<void (int)>& onDone);

    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TuningImportChooser)
};
}
