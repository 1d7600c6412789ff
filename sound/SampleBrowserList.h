#pragma once

#include "engine/samples/PreviewPlayer.h"
#include "engine/samples/SampleBrowserState.h"
#include "sound/SampleBrowserModel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace core::ui
{
/** The touch list of the sample browser: one folder below the sample root under a path bar, with
    a ".." row that leads up, the sub-folders and the audio files. A tap enters a folder, a tap
    on a file's play zone auditions it, a tap elsewhere on a file picks it (onPick). Scrolls by
    drag with a kinetic fling and by the wheel. While a scan of the shown folder is outstanding
    it shows "scanning..." and takes no touch; only the latest scan fills it. Message thread. */
class SampleBrowserList : public juce::Component,
                          public juce::Timer
{
public:
    /** What the list is drawn with. */
    struct Style
    {
        juce::Colour rowColour { 0xFF000000 };
        /** Folder rows and the ".." row. */
        juce::Colour folderRowColour { 0x0FE8E4DA };
        /** A play button that is not playing. */
        juce::Colour buttonColour { 0x0AE8E4DA };
        /** Every text, the chevrons and the play glyph. */
        juce::Colour textColour { 0xFFE8E4DA };
        /** The current loop's row, a playing file and the hint that names "FOLDER...". */
        juce::Colour accentColour { 0xFF44AAFF };
        /** Pixels from one row to the next. */
        int rowHeight = 36;
        /** The font of a height; JUCE's default font when empty. */
        std::function<juce::Font (float)> font;
    };

    /** Opens in the slot's remembered folder (SampleBrowserState::startFolderForSlot). Without
        a preview player there are no play buttons and no audition. */
    SampleBrowserList (Korvane::SampleBrowserState& state, juce::AudioFormatManager& formats,
                       Korvane::PreviewPlayer* preview, int slot, Style style);
    /** Fades a running audition out; scans still running find the list gone. */
    ~SampleBrowserList() override;

    /** Called with the audio file the user picked. */
    std::function<void (const juce::File&)> onPick;

    /** The full path of the loop the kit slot holds, whose row is highlighted. */
    juce::String currentLoopPath;

    /** Opens the system's chooser of the root folder, starting at the root or the home folder. */
    void chooseRootFolder();

    /** What the chooser's callback runs with its result: an existing folder becomes the root,
        with every remembered folder cleared, and is shown; anything else changes nothing. */
    void rootFolderChosen (const juce::File& result);

    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

    /** The fling's step and the watch of the playing file. */
    void timerCallback() override;

    /** One step of a running fling, as the timer takes it every flingTimerMs. */
    void stepFling();

    static constexpr int flingTimerMs = 16;
    static constexpr int previewTimerMs = 100;
    /** A touch that moves no further than this is a tap. */
    static constexpr float tapSlopPx = 8.0f;
    /** A fling ends below this speed, in pixels per millisecond. */
    static constexpr float minFlingSpeed = 0.02f;
    static constexpr float flingFriction = 0.9f;
    static constexpr float pathBarHeight = 18.0f;
    static constexpr int wheelRowsPerUnit = 3;

    const juce::File& getCurrentFolder() const noexcept { return currentFolder; }
    const std::vector<SampleBrowserModel::Item>& getItems() const noexcept { return items; }
    bool isScanning() const noexcept { return scanning; }
    bool isFlinging() const noexcept { return flinging; }
    float getScroll() const noexcept { return scroll; }
    float getVelocity() const noexcept { return velocity; }
    int getNumRows() const noexcept;
    bool hasUpRow() const;
    float maxScroll() const noexcept;
    /** The row under a point of the list, -1 outside every row. */
    int rowAt (juce::Point<float> position) const noexcept;
    /** A row's rectangle as it is painted at the current scroll. */
    juce::Rectangle<float> rowBounds (int row) const noexcept;
    /** The part of a file row that auditions the file. */
    juce::Rectangle<float> playZone (int row) const noexcept;

private:
    void requestScan();
    void scanFinished (int scanGeneration, std::vector<SampleBrowserModel::Item> result);
    void openFolder (const juce::File& folder);
    void handleTap (juce::Point<float> position);
    float clampScroll (float value) const noexcept;
    void updateTimer();
    void stopFling() noexcept;
    bool hasRoot() const;
    bool isPlaying (const juce::File& file) const;
    juce::Font listFont (float size) const;

    void paintEmptyRoot (juce::Graphics&);
    void paintPathBar (juce::Graphics&);
    void paintRows (juce::Graphics&);
    void paintFileRow (juce::Graphics&, const SampleBrowserModel::Item&, juce::Rectangle<float> row);
    void paintChevron (juce::Graphics&, float tipY, bool pointsUp);

    Korvane::SampleBrowserState& state;
    juce::AudioFormatManager& formats;
    Korvane::PreviewPlayer* preview;
    const int slot;
    const Style style;

    juce::File currentFolder;
    std::vector<SampleBrowserModel::Item> items;
    bool scanning = false;
    int generation = 0;

    float scroll = 0.0f;
    float velocity = 0.0f;
    bool flinging = false;
    bool touchDown = false;
    bool dragging = false;
    bool tapBlocked = false;
    juce::Point<float> downPosition;
    float scrollAtDown = 0.0f;
    juce::int64 lastDragMs = 0;

    juce::File lastPlayingFile;
    juce::Rectangle<float> pathBarArea, listArea;
    std::unique_ptr<juce::FileChooser> chooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SampleBrowserList)
};
}
