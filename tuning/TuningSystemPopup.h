#pragma once

#include "tuning/ScaleStripPalette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

class TuningLibrary;

namespace core
{
/** The "TUNING SYSTEM" card from which the instrument's tuning is picked: the built-in systems in
    two columns, the user's own under "YOUR TUNINGS" with a delete cross each, then the import
    row. It reports choices through its hooks and never touches the document; the scale strip
    owns it. Message thread only. */
class TuningSystemPopup : public juce::Component
{
public:
    /** A laid-out row: its global tuning index, whether it is a user tuning, its bounds. */
    struct Row
    {
        int tuningIndex = 0;
        bool user = false;
        juce::Rectangle<int> bounds;
    };

    /** Lists the user tunings of the library. */
    explicit TuningSystemPopup (TuningLibrary& library);
    ~TuningSystemPopup() override;

    /** A row was chosen, with its global tuning index. */
    std::function<void (int)> onSelect;
    /** Escape was pressed. */
    std::function<void()> onClose;
    /** The import row was tapped. */
    std::function<void()> onImport;

    void setPalette (const ScaleStripPalette& newPalette);
    /** The tuning drawn as current. */
    void setCurrentIndex (int index);
    int getCurrentIndex() const noexcept { return currentIndex; }

    /** 110 + 36 per line of built-ins + 36 per line of user tunings, two to a line. */
    int preferredHeight() const;

    /** Lays the rows, the header and the import row out at the current size. */
    void layoutRows();
    const std::vector<Row>& getRows() const noexcept { return rows; }
    juce::Rectangle<int> getUserHeaderBounds() const noexcept { return userHeaderBounds; }
    juce::Rectangle<int> getImportRowBounds() const noexcept { return importRowBounds; }

    /** A row's label box: its inner width, less room for the cross on a user row. */
    static juce::Rectangle<int> labelBounds (const Row& row);
    /** The delete cross at a user row's right end. */
    static juce::Rectangle<int> crossBounds (const Row& row);

    void paint (juce::Graphics&) override;
    void resized() override;
    void visibilityChanged() override;
    void mouseDown (const juce::MouseEvent&) override;
    bool keyPressed (const juce::KeyPress&) override;

private:
    TuningLibrary& library;
    ScaleStripPalette palette;
    int currentIndex = 0;
    std::vector<Row> rows;
    juce::Rectangle<int> userHeaderBounds, importRowBounds;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TuningSystemPopup)
};
}
