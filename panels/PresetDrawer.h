#pragma once

#include "processor/PresetFolder.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <vector>

namespace core
{
class PresetManager;
}

namespace core::ui
{
/** The panel that drops down below the preset slot: a header with PIN, a search field, the
    folder tree flattened into rows, and "+ SAVE" and "+ FOLDER". It loads, saves, names,
    deletes and refiles presets and folders through the manager's operations only, and rebuilds
    its rows after each of its own changes and whenever it opens.

    It slides and fades in and out over five ticks of its 16 ms timer, closes on Escape, on a
    press anywhere outside it (unless pinned) and when its owner toggles it. The list scrolls by
    dragging, with a fling, and by the wheel. The timer's ticks and the drag clock are the test
    seams: tests call timerCallback and replace clock. Message thread only. */
class PresetDrawer : public juce::Component,
                     public juce::Timer
{
public:
    struct Hooks
    {
        /** After a preset was loaded from a row and after "+ SAVE" stored one. */
        std::function<void()> onPresetChanged;
        /** True when the drawer starts to open, false once the closing has ended. */
        std::function<void (bool open)> onOpenChanged;
        /** After a preset's name was changed. */
        std::function<void (const juce::String& oldName, const juce::String& newName)> onPresetRenamed;
    };

    using FolderPath = std::vector<int>;

    enum RowKind
    {
        presetRow = 0,
        folderRow = 1,
        /** The place of a new preset or folder while it is being named. */
        pendingRow = 2
    };

    struct Row
    {
        int kind = presetRow;
        /** The preset's name, or the folder's whole " / " path. */
        juce::String label;
        /** Preset rows only. */
        juce::String presetName;
        /** A folder row's folder; a preset row's folder (empty at the top level and in a search). */
        FolderPath folderPath;
        /** A preset row's place in its folder; -1 otherwise. */
        int indexInFolder = -1;
        /** A preset listed under its open folder, or a pending preset while a folder is open. */
        bool inside = false;
        /** The open folder's row. */
        bool open = false;
    };

    /** The drawer's areas in local coordinates. */
    struct Geometry
    {
        juce::Rectangle<int> header, title, pin, searchBox, searchEditor, list, footer, save, folder;
    };

    /** What part of a row's buttons lies under a point. */
    enum RowPart
    {
        noPart = 0,
        gripPart = 1,
        renamePart = 2,
        deletePart = 3
    };

    enum EditMode
    {
        notEditing = 0,
        newPreset = 1,
        renamingPreset = 2,
        renamingFolder = 3,
        newFolder = 4
    };

    static constexpr int rowHeight = 34;
    static constexpr int tickMs = 16;

    /** Builds the search and name fields; the drawer starts hidden and wants the keyboard focus. */
    PresetDrawer (PresetManager& manager, Hooks hooks);
    /** Takes its listener off the desktop before anything else goes. */
    ~PresetDrawer() override;

    /** The area the owner grants, in the parent's coordinates. */
    juce::Rectangle<int> anchorArea;
    /** The control that toggles the drawer, in the parent's coordinates: a press on it is the
        owner's, not an outside tap. */
    juce::Rectangle<int> anchorTriggerBounds;

    /** Width min (area width, 300) centred in the area, top at its top, height 0.7 of it; an
        empty area leaves the drawer where it is. */
    void placeInAnchor();
    /** Starts to open (placed, shown, listening, onOpenChanged (true), the current preset's
        folder open and its row in view) or to close; either reverses the other midway. */
    void setOpen (bool shouldBeOpen);

    /** Where the animation stands: 0 hidden .. 1 fully open. */
    float getOpenAmount() const noexcept { return openAmount; }
    /** Where it goes, 0 or 1: the owner counts the drawer as open above 0.5. */
    float getOpenTarget() const noexcept { return openTarget; }

    /** The areas at a size. */
    static Geometry layoutGeometry (int width, int height);
    Geometry layoutGeometry() const { return layoutGeometry (getWidth(), getHeight()); }

    const std::vector<Row>& getRows() const noexcept { return rows; }
    int getScroll() const noexcept { return scroll; }
    int getMaxScroll() const noexcept { return maxScroll; }
    bool isPinned() const noexcept { return pinned; }
    int getEditMode() const noexcept { return editMode; }
    /** "NAME TAKEN" while a name was refused, else empty. */
    const juce::String& getErrorText() const noexcept { return errorText; }
    /** The row asking "DELETE?", or -1. */
    int getDeleteRow() const noexcept { return deleteRow; }
    juce::TextEditor& getSearchEditor() noexcept { return searchEditor; }
    juce::TextEditor& getNameEditor() noexcept { return nameEditor; }

    /** Which of a row's buttons lies under a point: none unless the row shows them (the hovered
        row, the open folder, the current preset, and none while naming or asking). */
    int rowPartAt (juce::Point<int> point, int row) const;
    /** The pixels a row's label leaves free at the right: 12, or 84 with three buttons and 60
        with two. */
    int labelReserve (int row) const;

    /** Milliseconds that drag speeds are measured in. */
    std::function<double()> clock { juce::Time::getMillisecondCounterHiRes };

    void mouseMove (const juce::MouseEvent&) override;
    void mouseExit (const juce::MouseEvent&) override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseWheelMove (const juce::MouseEvent&, const juce::MouseWheelDetails&) override;
    void paint (juce::Graphics&) override;
    bool keyPressed (const juce::KeyPress&) override;
    void resized() override;

    /** One step of the open animation, the fling and the drag's auto-scroll; tests call it to
        step time. */
    void timerCallback() override;

private:
    /** Sees every press in the application while the drawer is open. */
    class OutsideTapListener : public juce::MouseListener
    {
    public:
        explicit OutsideTapListener (PresetDrawer& owner) : drawer (owner) {}
        void mouseDown (const juce::MouseEvent&) override;

    private:
        PresetDrawer& drawer;
    };

    // PresetDrawer.cpp: opening and closing.
    void close();
    void applyOpenAmount();
    void finishClose();
    /** Moves the animation one tick; true while it still moves. */
    bool stepAnimation();
    /** Moves the fling one tick; true while it still moves. */
    bool stepFling();
    /** Scrolls one tick while a dragged preset is held in an edge band; false outside them. */
    bool stepAutoScroll();

    // PresetDrawerRows.cpp: the list.
    void rebuildRows();
    void appendFolderRows (const PresetFolder& folder, const FolderPath& path, const juce::String& parentLabel);
    /** Opens the first folder, depth first, that holds the name itself; true when one does. */
    bool openFolderHolding (const PresetFolder& folder, const FolderPath& path, const juce::String& name);
    void clampScroll();
    void revealCurrentPreset();
    int rowAt (juce::Point<int> point) const;
    bool rowShowsButtons (int row) const;
    bool canDragRow (int row) const;
    int pendingRowIndex() const;
    bool isSearching() const;
    juce::String currentPresetName() const;
    juce::Rectangle<int> rowBounds (int row) const;
    juce::Rectangle<int> confirmButton (int row, bool yes) const;

    // PresetDrawerMouse.cpp: taps, drags and drops.
    void activateRow (int row);
    void dropPresetOnRow (juce::Point<int> point);
    void updateDropTarget();
    void startPressTracking (juce::Point<int> point);
    /** Handles a press while a delete confirmation shows; true when it was on Y or N. */
    bool answerDeleteConfirmation (juce::Point<int> point);
    void afterScrollChange();

    // PresetDrawerNaming.cpp: the inline name field.
    void beginEdit (int mode, int row, const juce::String& initialText);
    /** Inserts the row of a new item where it will stand; returns its index. */
    int insertPendingRow (bool inside);
    void saveNewPreset();
    void addFolder();
    void beginRename (int row);
    void commitRename();
    void endEdit (bool rebuild);
    void hideNameEditor();
    void showNameTaken();
    void layoutNameEditor();
    void onSearchTextChanged();
    void onRenameFocusLost();
    void onRenameTextChanged();

    // PresetDrawerPainting.cpp.
    void paintRows (juce::Graphics&, int row, juce::Rectangle<int> bounds, bool dropTargetFlag);
    void paintHeaderButton (juce::Graphics&, juce::Rectangle<int> bounds, const juce::String& text, bool hovered);
    void paintRowButtons (juce::Graphics&, int row, juce::Rectangle<int> bounds) const;

    PresetManager& manager;
    Hooks hooks;
    juce::TextEditor searchEditor, nameEditor;
    OutsideTapListener outsideTap { *this };

    std::vector<Row> rows;
    FolderPath openPath;

    int scroll = 0, maxScroll = 0, scrollAtPress = 0;
    juce::Point<int> pressPoint;
    bool scrolling = false, flinging = false, wasFlinging = false, pressing = false;
    float velocity = 0.0f, flingPosition = 0.0f;
    double lastDragTime = 0.0;

    int headerHover = 0, hoveredRow = -1, hoveredPart = noPart;
    bool pinned = false;

    int editMode = notEditing, editRow = -1;
    juce::String editOldName;
    FolderPath editFolderPath;
    juce::String errorText;

    int deleteRow = -1;
    Row deleteTarget;

    bool dragging = false;
    juce::String draggedName;
    juce::Point<int> dragPoint;
    int dropTarget = -1;

    float openAmount = 0.0f, openTarget = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PresetDrawer)
};
}
