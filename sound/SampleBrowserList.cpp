/*
 * Keeps what a touch list of folders and audio files shows: the current folder, its scanned rows,
 * the scroll position and the row geometry. A change of folder starts a scan on another thread,
 * and the result replaces the rows on the message thread unless a newer scan was requested
 * meanwhile. A tap is turned into a row number, then enters a folder, toggles an audition or hands
 * the file to onPick. The root and the slot's folder are written to the browser state, which the
 * list refers to but does not own.
 */
#include "sound/SampleBrowserList.h"

namespace core::ui
{
SampleBrowserList::SampleBrowserList (Korvane::SampleBrowserState& browserState, juce::AudioFormatManager& formatManager,
                                      Korvane::PreviewPlayer* previewPlayer, int slotIndex, Style listStyle)
    : state (browserState), formats (formatManager), preview (previewPlayer), slot (slotIndex), style (std::move (listStyle))
{
    currentFolder = state.startFolderForSlot (slot);

    if (currentFolder.isDirectory())
        requestScan();

    // The timer polls the player for a change of the playing file. Without a player it runs only
    // during a fling.
    if (preview != nullptr)
        startTimer (previewTimerMs);
}

SampleBrowserList::~SampleBrowserList()
{
    if (preview != nullptr)
        preview->stop();
}

// Asks the disk on every call, so a root folder removed while the list is open brings up the empty
// view at the next paint.
bool SampleBrowserList::hasRoot() const
{
    return state.root.isDirectory();
}

bool SampleBrowserList::hasUpRow() const
{
    return hasRoot() && currentFolder != state.root;
}

int SampleBrowserList::getNumRows() const noexcept
{
    return (int) items.size() + (hasUpRow() ? 1 : 0);
}

// The old items stay until the answer arrives; the scanning flag keeps paint from drawing them and
// mouseDown from taking touches.
void SampleBrowserList::requestScan()
{
    scanning = true;
    repaint();
    // Going from folder A (generation 4) to folder B (5), a late answer for A fails the test 4 ==
    // 5 and is dropped, and scanning stays true until B answers.
    const auto scanGeneration = ++generation;

    SampleBrowserModel::scanAsync (currentFolder, [list = juce::Component::SafePointer<SampleBrowserList> (this), scanGeneration] (auto result)
    {
        if (list != nullptr)
            list->scanFinished (scanGeneration, std::move (result));
    });
}

void SampleBrowserList::scanFinished (int scanGeneration, std::vector<SampleBrowserModel::Item> result)
{
    // An older request may finish after a newer one: only the latest fills the list.
    if (scanGeneration != generation)
        return;

    items = std::move (result);
    scanning = false;
    // The new listing may be shorter than the old one, which lowers maxScroll.
    scroll = clampScroll (scroll);
    repaint();
}

void SampleBrowserList::openFolder (const juce::File& folder)
{
    // Limits browsing to the root and the folders below it at any depth, so the relative path
    // stored below cannot climb out of the root.
    if (! folder.isDirectory() || ! (folder == state.root || folder.isAChildOf (state.root)))
        return;

    currentFolder = folder;

    // A slot outside slotFolders, such as -1, can still browse, but its folder is not remembered.
    if (slot >= 0 && slot < (int) state.slotFolders.size() && hasRoot())
    {
        state.slotFolders[(size_t) slot] = folder == state.root ? juce::String() : folder.getRelativePathFrom (state.root);
        state.writeBrowserState();
    }

    scroll = 0.0f;
    stopFling();
    requestScan();
}

void SampleBrowserList::chooseRootFolder()
{
    const auto start = hasRoot() ? state.root : juce::File::getSpecialLocation (juce::File::userHomeDirectory);
    // launchAsync returns at once, so the chooser is held in a member to stay alive until its
    // callback runs.
    chooser = std::make_unique<juce::FileChooser> ("Choose Sample Folder", start, "*", true);
    chooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                          [list = juce::Component::SafePointer<SampleBrowserList> (this)] (const juce::FileChooser& chosen)
    {
        if (list != nullptr)
            list->rootFolderChosen (chosen.getResult());
    });
}

void SampleBrowserList::rootFolderChosen (const juce::File& result)
{
    // A cancelled dialog yields a File that is no directory and ends here.
    if (! result.isDirectory())
        return;

    state.root = result;
    // The remembered folders are paths relative to the old root and have no meaning under the new
    // one.
    std::fill (state.slotFolders.begin(), state.slotFolders.end(), juce::String());
    state.writeBrowserState();

    currentFolder = result;
    scroll = 0.0f;
    requestScan();
}

void SampleBrowserList::resized()
{
    auto bounds = getLocalBounds().toFloat();
    pathBarArea = bounds.removeFromTop (juce::jmin (pathBarHeight, bounds.getHeight()));
    listArea = bounds;
    scroll = clampScroll (scroll);
}

float SampleBrowserList::maxScroll() const noexcept
{
    // 20 rows of 36 px in a 300 px list give 720 - 300 = 420; 5 rows need 180 px and give 0.
    return juce::jmax (0.0f, (float) (getNumRows() * style.rowHeight) - listArea.getHeight());
}

float SampleBrowserList::clampScroll (float value) const noexcept
{
    return value < 0.0f ? 0.0f : juce::jmin (value, maxScroll());
}

int SampleBrowserList::rowAt (juce::Point<float> position) const noexcept
{
    if (! listArea.contains (position))
        return -1;

    // With 36 px rows and scroll 50, a touch 30 px below the list's top is at 80 in the content,
    // which is row 2. The 2 px gap above a painted row counts as part of that row.
    const auto row = (int) std::floor ((position.y - listArea.getY() + scroll) / (float) style.rowHeight);
    return row >= 0 && row < getNumRows() ? row : -1;
}

juce::Rectangle<float> SampleBrowserList::rowBounds (int row) const noexcept
{
    const auto top = (float) (row * style.rowHeight) + listArea.getY() - scroll + 2.0f;
    return { listArea.getX() + 4.0f, top, listArea.getWidth() - 8.0f, (float) style.rowHeight - 2.0f };
}

juce::Rectangle<float> SampleBrowserList::playZone (int row) const noexcept
{
    const auto bounds = rowBounds (row);
    // A 36 px row is painted 34 px high, and 34 + 14 = 48 is cut to 40; a 24 px row gives 22 + 14
    // = 36.
    return bounds.withWidth (juce::jmin (bounds.getHeight() + 14.0f, 40.0f));
}

bool SampleBrowserList::isPlaying (const juce::File& file) const
{
    return preview != nullptr && preview->playingFile() == file;
}

void SampleBrowserList::handleTap (juce::Point<float> position)
{
    const auto row = rowAt (position);

    if (row < 0)
        return;

    // The ".." row has no entry in items, so it must be handled before the lookup; with it
    // present, row 3 is items[2].
    if (hasUpRow() && row == 0)
    {
        openFolder (currentFolder.getParentDirectory());
        return;
    }

    // Copied: entering a folder or picking may change the rows.
    const auto item = items[(size_t) (row - (hasUpRow() ? 1 : 0))];

    if (item.isFolder)
    {
        openFolder (item.file);
        return;
    }

    if (preview != nullptr)
    {
        // A tap in this zone returns before onPick, so auditioning a file does not pick it.
        if (playZone (row).contains (position))
        {
            if (! isPlaying (item.file))
                preview->load (item.file, formats);
            else
                preview->stop();

            // What this paint shows, so that the timer redraws the button when it changes, even
            // for an audition that ends before the next tick.
            lastPlayingFile = preview->playingFile();
            repaint();
            return;
        }

        preview->stop();
    }

    if (onPick)
        onPick (item.file);
}
}
