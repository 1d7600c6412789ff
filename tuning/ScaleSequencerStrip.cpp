/*
 * Runs a strip of scale segments: it polls its owner through callbacks, decides what to repaint,
 * and opens the popups that edit the sequence. On each tick the segments are taken from the owner,
 * the playhead is placed in the loop, and a hash of the drawn content is compared with the last
 * one. Edits go the other way: a popup's callback changes the local segments, and storeSegments
 * hands the whole list back. The popups are owned here while the owner shows them by raw pointer,
 * so closing is routed through the owner when it has a hook for that.
 */
#include "tuning/ScaleSequencerStrip.h"

#include "engine/music/TuningRegistry.h"
#include "platform/NativeWindow.h"
#include "tuning/ChordSettingsPopup.h"
#include "tuning/SegmentEditor.h"
#include "tuning/TuningImportChooser.h"
#include "tuning/TuningSystemPopup.h"
#include "tuning/library/TuningLibrary.h"

#include <cmath>

namespace core
{
namespace
{
/** 64-bit FNV-1a over whole values. */
struct Fnv1a
{
    std::uint64_t h = 0xcbf29ce484222325ull;

    // Takes a whole 64-bit value per step, not a byte. The xor before the multiply makes the
    // result depend on order, and the unsigned product simply wraps.
    void add (std::uint64_t v) noexcept { h = (h ^ v) * 0x100000001b3ull; }
    void add (std::int64_t v) noexcept { add ((std::uint64_t) v); }
    void add (int v) noexcept { add ((std::int64_t) v); }
    void add (bool v) noexcept { add ((std::uint64_t) (v ? 1 : 0)); }
    void add (juce::Colour c) noexcept { add ((std::uint64_t) c.getARGB()); }
    // Rounds a level to steps of 1/255, so 0.5 becomes 128 and a smaller change than a step can
    // leave the hash, and so the picture, alone.
    void addLevel (float level) noexcept { add ((std::int64_t) std::lround (level * 255.0f)); }
};
}

ScaleSequencerStrip::ScaleSequencerStrip()
{
    // Matches the initial pillStyle of false; setPillStyle returns early for an unchanged style
    // and would not install this one.
    addButton.setLookAndFeel (&hudLookAndFeel);
    addButton.onClick = [this] { onAddSegment(); };
    addAndMakeVisible (addButton);
}

// Defined here because the header only forward-declares the popup and chooser types, and
// unique_ptr needs them complete to delete them.
ScaleSequencerStrip::~ScaleSequencerStrip()
{
    addButton.setLookAndFeel (nullptr);
    segmentEditor.reset();
    tuningPopup.reset();
    chordPopup.reset();
    importChooser.reset();
}

void ScaleSequencerStrip::setCallbacks (Callbacks newCallbacks)
{
    callbacks = std::move (newCallbacks);
}

void ScaleSequencerStrip::setPalette (const ScaleStripPalette& newPalette)
{
    const auto accentChanged = newPalette.accent != palette.accent;
    palette = newPalette;

    // The new palette is stored in any case, but a change to its other colours alone asks for no
    // repaint here.
    if (accentChanged)
        repaint();
}

void ScaleSequencerStrip::setPillStyle (bool pill)
{
    if (pill == pillStyle)
        return;

    pillStyle = pill;
    // The two look-and-feels are different classes, so one branch is cast to their common base to
    // give the conditional a single type.
    addButton.setLookAndFeel (pill ? static_cast<juce::LookAndFeel*> (&pillLookAndFeel) : &hudLookAndFeel);
    repaint();
}

void ScaleSequencerStrip::setReadOnly (bool shouldBeReadOnly)
{
    if (shouldBeReadOnly == readOnly)
        return;

    readOnly = shouldBeReadOnly;
    addButton.setEnabled (! readOnly);

    if (readOnly)
    {
        closeSegmentEditor();

        if (tuningPopup != nullptr && callbacks.closePopup)
            callbacks.closePopup();
    }

    repaint();
}

//==============================================================================
void ScaleSequencerStrip::tick()
{
    if (isNativeWindowHidden (*this))
        return;

    // During a bars drag the local segments hold the edit in progress, and taking the owner's copy
    // would overwrite it.
    if (dragSegment < 0 && callbacks.getConfig)
        segments = callbacks.getConfig().segments;

    auto current = segments.empty() ? -1 : 0;
    playheadPos = -1.0f;

    if (callbacks.isPlaying && callbacks.playheadBars && ! segments.empty() && callbacks.isPlaying())
    {
        const auto total = (double) totalBars();
        auto w = std::fmod (callbacks.playheadBars(), total);

        // fmod keeps the sign of its first argument. In an 8-bar sequence a position of -1 gives
        // -1, becomes 7, and puts the playhead at 0.875.
        if (w < 0.0)
            w += total;

        playheadPos = (float) (w / total);
        current = segmentAtPosition (segments.data(), (int) segments.size(), w);

        // A previous segment of -1 means there was none to change from, so no flash. Stopping
        // falls back to segment 0 outside this block and does not flash either.
        if (current != currentSegment && currentSegment >= 0)
            flashLevel = 1.0f;
    }

    currentSegment = current;
    // The decay already applies in the tick that starts a flash, which is therefore drawn at 0.85
    // first. The 29th step falls below 0.01 and is cut to 0, about a second at 33 ms a tick.
    flashLevel *= flashDecay;

    if (flashLevel < 0.01f)
        flashLevel = 0.0f;

    const auto h = contentHash();
    const auto x = playheadQuarterX();

    if (h != lastHash)
    {
        // The full repaint also covers the playhead, so its position is recorded too; otherwise
        // the next band repaint would clear an outdated place.
        lastHash = h;
        lastPlayheadX = x;
        repaint();
    }
    else if (x != lastPlayheadX)
    {
        repaintPlayheadBand (lastPlayheadX);
        repaintPlayheadBand (x);
        lastPlayheadX = x;
    }
}

int ScaleSequencerStrip::playheadQuarterX() const noexcept
{
    // The negated range test also catches NaN, for which both comparisons are false, as well as
    // the -1 that stands for no playhead.
    if (! (playheadPos >= 0.0f && playheadPos <= 1.0f))
        return INT_MIN;

    // Quarter pixels make movement comparable as integers: an area 400 wide at position 0.5 gives
    // (200 + 4) * 4 = 816, the 4 being the area's left edge.
    return (int) std::lround ((segmentArea().w * playheadPos + 4.0f) * 4.0f);
}

void ScaleSequencerStrip::repaintPlayheadBand (int quarterX)
{
    if (quarterX == INT_MIN)
        return;

    const auto area = segmentArea();
    // A band 12 px wide centred on the playhead, so 816 covers x 198 to 210. Rounding outwards
    // keeps fractional edges inside the repainted area.
    repaint (juce::Rectangle<float> ((float) quarterX / 4.0f - 6.0f, (float) headerHeight() + 4.0f, 12.0f, area.h + 2.0f)
                 .getSmallestIntegerContainer());
}

std::uint64_t ScaleSequencerStrip::contentHash() const
{
    Fnv1a hash;
    hash.add ((int) segments.size());

    for (size_t i = 0; i < segments.size(); ++i)
    {
        const auto& s = segments[i];
        hash.add (s.root);
        hash.add (s.scaleType);
        hash.add (s.bars);
        hash.add (s.pitchClassMask);
        hash.add (s.useDegreeMask);
        hash.add (s.degreeMask);
        // Hashing the resulting colour lets a change in the owner's segmentColour hook trigger a
        // repaint without any notification.
        hash.add (tileColour ((int) i));
    }

    hash.add (currentSegment);
    hash.addLevel (flashLevel);
    const auto tuning = tuningIndex();
    hash.add (tuning);

    if (callbacks.getChordSettings && callbacks.setChordSettings)
    {
        const auto chord = callbacks.getChordSettings();

        for (const int v : { (int) chord.triggerMode, (int) chord.everyBars, (int) chord.shape, (int) chord.strumRate,
                             (int) chord.strumTicks, (int) chord.strumDirection, (int) chord.octave })
            hash.add (v);
    }

    if (currentSegment < 0)
        return hash.h;

    const auto addLights = [&hash] (int count, const auto& lightOf)
    {
        for (int i = 0; i < count; ++i)
        {
            juce::Colour colour;
            float level = 0.0f;

            if (lightOf (i, colour, level))
            {
                // Unlit entries add nothing, so the index must go in: the same colour and level
                // moving from key 3 to key 4 has to change the hash.
                hash.add (i);
                hash.add (colour);
                hash.addLevel (level);
            }
        }
    };

    if (tuning != 0 && callbacks.degreeHighlight)
    {
        const auto n = juce::jmax (1, tuningAt (tuning).definition.degreeCount);
        addLights (n, [this, n] (int i, juce::Colour& colour, float& level) { return callbacks.degreeHighlight (i, n, colour, level); });
    }
    else if (tuning == 0 && callbacks.pitchClassHighlight)
    {
        addLights (12, callbacks.pitchClassHighlight);
    }

    return hash.h;
}

//==============================================================================
void ScaleSequencerStrip::closePopups()
{
    // Noted before the resets, so that a call with nothing open does not restart the tap guard.
    const auto closed = segmentEditor != nullptr || tuningPopup != nullptr || chordPopup != nullptr;
    segmentEditor.reset();
    tuningPopup.reset();
    chordPopup.reset();

    if (closed)
        popupClosedAt = clock();

    repaint();
}

// With a hook bound nothing is deleted here directly: the owner takes the popup down and calls
// closePopups, which frees it.
void ScaleSequencerStrip::onPopupClosed()
{
    if (callbacks.closePopup)
        callbacks.closePopup();
    else
        closePopups();
}

void ScaleSequencerStrip::closeSegmentEditor()
{
    if (segmentEditor != nullptr)
        onPopupClosed();
}

void ScaleSequencerStrip::showTuningPopup()
{
    if (! callbacks.showPopup)
        return;

    closeSegmentEditor();

    auto& library = TuningLibrary::instance();
    // Loaded before the popup is built from the library and asked for its preferred height.
    library.loadUserTunings();
    tuningPopup = std::make_unique<TuningSystemPopup> (library);
    tuningPopup->setPalette (palette);
    tuningPopup->onImport = [this] { onImportRequested(); };
    tuningPopup->setSize (tuningPopupWidth, tuningPopup->preferredHeight());
    // Set before onSelect is connected, so that showing the current tuning cannot come back as a
    // selection and clear the degree masks.
    tuningPopup->setCurrentIndex (tuningIndex());
    tuningPopup->onSelect = [this] (int index) { onTuningSelected (index); };
    tuningPopup->onClose = [this] { onPopupClosed(); };
    callbacks.showPopup (tuningPopup.get(), tuningButtonBounds);
}

void ScaleSequencerStrip::selectTuning (int index)
{
    if (callbacks.setTuningIndex)
        callbacks.setTuningIndex (index);

    // Degree masks count the degrees of the tuning they were made in.
    for (auto& segment : segments)
    {
        segment.useDegreeMask = false;
        segment.degreeMask = 0;
    }

    // The tuning is already switched by now, and the cleared masks follow in one store. Roots,
    // scale numbers and pitch-class masks are kept.
    storeSegments();
}

void ScaleSequencerStrip::onTuningSelected (int index)
{
    selectTuning (index);
    onPopupClosed();
}

void ScaleSequencerStrip::onImportRequested()
{
    onPopupClosed();

    if (callbacks.importTuning)
    {
        callbacks.importTuning();
        return;
    }

    // Created on the first import and kept as a member, so it outlives this call and serves later
    // imports too.
    if (importChooser == nullptr)
        importChooser = std::make_unique<TuningImportChooser>();

    importChooser->launch ([this] (int index) { onTuningImported (index); });
}

void ScaleSequencerStrip::onTuningImported (int index)
{
    if (index < 0)
        return;

    selectTuning (index);
    repaint();
}

void ScaleSequencerStrip::showSegmentEditor (int index)
{
    closeSegmentEditor();

    // Checked after the close, so a request for an invalid index still closes the editor that was
    // open.
    if (index < 0 || index >= (int) segments.size() || ! callbacks.showPopup)
        return;

    const auto tuning = tuningIndex();
    // The last argument is the same condition under which onSegmentDeleted agrees to remove a
    // segment.
    segmentEditor = std::make_unique<SegmentEditor> (segments[(size_t) index], tuning, index, segments.size() > 1);
    segmentEditor->setSize (SegmentEditor::editorWidth, isUserTuningIndex (tuning) ? SegmentEditor::userTuningHeight : SegmentEditor::editorHeight);
    segmentEditor->onSaveMode = [tuning] (int root, std::uint64_t mask) { return TuningLibrary::instance().saveModeFromMask (tuning, root, mask); };
    segmentEditor->onDeleteMode = [this, tuning] (int mode) { deleteMode (tuning, mode); };
    segmentEditor->onCommit = [this, index] (int root, int scale, int bars, int pitchClassMask, bool useDegreeMask, std::uint64_t degreeMask)
    {
        // The values are matched to the segment's members by position, so their order here must
        // follow its declaration.
        onSegmentEdited (index, { root, scale, bars, pitchClassMask, useDegreeMask, degreeMask });
    };
    segmentEditor->onDelete = [this, index] { onSegmentDeleted (index); };
    callbacks.showPopup (segmentEditor.get(), segmentBounds (index).toNearestInt());
}

void ScaleSequencerStrip::onSegmentEdited (int index, const ScaleSegment& edited)
{
    // tick can replace the segments while the editor is open, so the index it was opened with may
    // no longer exist.
    if (index < 0 || index >= (int) segments.size())
        return;

    segments[(size_t) index] = edited;
    storeSegments();
    repaint();
}

void ScaleSequencerStrip::onSegmentDeleted (int index)
{
    if (index < 0 || index >= (int) segments.size() || segments.size() < 2)
        return;

    segments.erase (segments.begin() + index);
    closeSegmentEditor();
    storeSegments();
    repaint();
}

void ScaleSequencerStrip::deleteMode (int tuning, int modeIndex)
{
    // The library replaces the mode list under its lock and publishes a new one, so that the audio
    // thread and a host saving the state never meet a list being edited.
    if (! TuningLibrary::instance().deleteMode (tuning, modeIndex))
        return;

    // Keeps scale numbers in step with the shortened mode list. Deleting mode 2 turns 2 into 0 and
    // 3 into 2, while 1 stays.
    for (auto& segment : segments)
    {
        if (segment.scaleType == modeIndex)
            segment.scaleType = 0;
        else if (segment.scaleType > modeIndex)
            --segment.scaleType;
    }

    storeSegments();
    closeSegmentEditor();
    repaint();
}

void ScaleSequencerStrip::showChordPopup()
{
    if (! (callbacks.showPopup && callbacks.getChordSettings && callbacks.setChordSettings))
        return;

    closeSegmentEditor();
    chordPopup = std::make_unique<ChordSettingsPopup>();
    chordPopup->setSize (ChordSettingsPopup::popupWidth, ChordSettingsPopup::popupHeight);
    chordPopup->setPalette (palette);
    chordPopup->setSettings (callbacks.getChordSettings());
    chordPopup->onChange = [this] (const ChordSettings& settings) { onChordSettingsChanged (settings); };
    chordPopup->onClose = [this] { onPopupClosed(); };
    // Anchors to the summary button, or to the chord-mode button when the last paint left the
    // summary without an area.
    callbacks.showPopup (chordPopup.get(), chordBounds.getWidth() >= 1 && chordBounds.getHeight() >= 1 ? chordBounds : chordModeBounds);
}

void ScaleSequencerStrip::onChordSettingsChanged (const ChordSettings& settings)
{
    // Called without a test because showChordPopup opens the popup only when this hook is bound.
    callbacks.setChordSettings (settings);
    repaint();
}

//==============================================================================
int ScaleSequencerStrip::tuningIndex() const
{
    return callbacks.getTuningIndex ? callbacks.getTuningIndex() : 0;
}

juce::Colour ScaleSequencerStrip::tileColour (int index) const
{
    if (callbacks.segmentColour)
        return callbacks.segmentColour (index);

    // Each tile moves the hue by 1/16 and wraps at 1: an accent hue of 0.9 gives tile 3 a hue of
    // 1.0875, which becomes 0.0875.
    const auto hue = std::fmod (palette.accent.getHue() + (float) index * 0.0625f, 1.0f);
    return juce::Colour (hue, palette.accent.getSaturation() * 0.7f, palette.accent.getBrightness() * 0.8f, 1.0f);
}

void ScaleSequencerStrip::storeSegments()
{
    if (! callbacks.setConfig)
        return;

    ScaleSequencerConfig config;
    config.segments = segments;
    callbacks.setConfig (config);
}

void ScaleSequencerStrip::onAddSegment()
{
    if ((int) segments.size() >= maxSegments)
        return;

    // The first is two bars of C major; the others copy the last one without its pitch classes.
    ScaleSegment added;
    added.bars = 2;

    if (! segments.empty())
        added = segments.back();

    // Only the pitch-class mask is reset; a degree mask copied from the last segment stays in
    // force.
    added.pitchClassMask = -1;
    segments.push_back (added);

    storeSegments();
    repaint();
}
}
