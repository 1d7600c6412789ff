#pragma once

#include "editor/HudLookAndFeel.h"
#include "editor/PillLookAndFeel.h"
#include "processor/document/ChordSettings.h"
#include "processor/document/ScaleSequencerConfig.h"
#include "tuning/ScaleStripPalette.h"

#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace core
{
class ChordSettingsPopup;
class TuningImportChooser;
class TuningSystemPopup;

/** The bar under the canvas that shows and edits the scale sequence: a header (title with the
    segment count, TUNING, the chord-mode and chord summary buttons, "+") over one tile per
    segment, as wide as its bars, each with a keyboard of its pitch classes or tuning degrees that
    lights the sounding notes, and a playhead over the whole looping sequence. A tap opens a
    popup, a drag on a tile's right edge changes its bars.

    It knows nothing of the document or the engines: everything goes through the callbacks its
    owner fills. Its copies of the segments number the scales as scaleTable does (0 Chromatic ..
    16 Arpeggio) in twelve-tone equal temperament and count the tuning's modes in any other
    tuning. Message thread only. */
class ScaleSequencerStrip : public juce::Component
{
public:
    /** The live light of a pitch class or a degree: true when it is lit, with its colour and
        level 0..1. */
    using PitchClassHighlight = std::function<bool (int pitchClass, juce::Colour& colour, float& level)>;
    using DegreeHighlight = std::function<bool (int degree, int degreeCount, juce::Colour& colour, float& level)>;

    /** The strip's hooks, each of which may be empty; an empty hook switches its feature off. */
    struct Callbacks
    {
        /** The current segments; empty: the strip keeps its own. */
        std::function<ScaleSequencerConfig()> getConfig;
        /** Stores edited segments; empty: edits stay in the strip. */
        std::function<void (const ScaleSequencerConfig&)> setConfig;
        /** The transport position in bars; with isPlaying empty: no playhead. */
        std::function<double()> playheadBars;
        std::function<bool()> isPlaying;
        /** A tile's colour; empty: a hue step from the palette's accent per tile. */
        std::function<juce::Colour (int index)> segmentColour;
        PitchClassHighlight pitchClassHighlight;
        /** The current tuning (0 = twelve-tone equal temperament); empty: 0. */
        std::function<int()> getTuningIndex;
        /** Selects a tuning; empty: no TUNING button. */
        std::function<void (int)> setTuningIndex;
        /** Replaces the strip's own import chooser when bound. */
        std::function<void()> importTuning;
        DegreeHighlight degreeHighlight;
        /** Shows a popup next to an anchor given in the strip's coordinates; empty: no popup. */
        std::function<void (juce::Component* popup, juce::Rectangle<int> anchor)> showPopup;
        /** Asks the owner to close the popup it shows; empty: the strip closes it itself. */
        std::function<void()> closePopup;
        /** With either chord hook empty there are no chord buttons. */
        std::function<ChordSettings()> getChordSettings;
        std::function<void (const ChordSettings&)> setChordSettings;
        /** The chord summary button's action; empty: the strip's own chord popup. */
        std::function<void()> openChordSettings;
    };

    /** The popup that edits one segment. */
    class SegmentEditor;

    static constexpr int maxSegments = ScaleSequencerConfig::maxSegments;
    /** Taps this soon after a popup closed are ignored: the tap that closed it is not also one
        on the strip. */
    static constexpr double tapGuardMs = 300.0;
    /** How near a tile's right edge a press starts a bars drag. */
    static constexpr float edgeGrabPx = 8.0f;
    /** The flash of a segment change, scaled by this at every tick. */
    static constexpr float flashDecay = 0.85f;
    static constexpr int tuningPopupWidth = 360;

    ScaleSequencerStrip();
    /** Deletes any open popup and the import chooser. */
    ~ScaleSequencerStrip() override;

    /** Replaces the whole record. */
    void setCallbacks (Callbacks newCallbacks);
    const Callbacks& getCallbacks() const noexcept { return callbacks; }

    /** Repaints when the accent changed. */
    void setPalette (const ScaleStripPalette& newPalette);
    const ScaleStripPalette& getPalette() const noexcept { return palette; }

    /** Rounded pill buttons instead of the HUD's chamfered ones. */
    void setPillStyle (bool pill);

    /** Locks editing while the scale is driven from outside: "+", TUNING, the tiles and their
        edges do nothing; the chord buttons still work. Entering it closes the segment editor and
        the tuning popup. */
    void setReadOnly (bool shouldBeReadOnly);
    bool isReadOnly() const noexcept { return readOnly; }

    /** The owner's 33 ms step: takes the segments and the playhead, decays the flash, and repaints
        the whole strip when what it draws changed, else only the playhead's old and new bands. */
    void tick();

    /** Deletes the open popups; the owner calls it when it closes one it shows. */
    void closePopups();
    /** Closes an open segment editor through closePopup, or itself when that is empty. */
    void closeSegmentEditor();

    /** Opens the tuning system popup at the TUNING button; a choice selects the tuning and clears
        every segment's degree mask, and its import row imports a Scala tuning. */
    void showTuningPopup();
    /** Opens the editor of a segment over its tile; each of its edits is stored at once. */
    void showSegmentEditor (int index);
    /** Opens the strip's own chord settings popup, for an owner without openChordSettings. */
    void showChordPopup();

    /** Removes a mode of a user tuning (not its only one) from the library and the tuning's file;
        the segments on it move to mode 0 and those above it down one, in one setConfig. Closes
        the segment editor. */
    void deleteMode (int tuningIndex, int modeIndex);

    /** The end of the strip's own import: an index of 0 or more selects that tuning and clears
        every segment's degree mask; -1 (cancelled or failed) does nothing. */
    void onTuningImported (int index);

    /** The open popups, or nullptr. */
    TuningSystemPopup* getTuningPopup() const noexcept { return tuningPopup.get(); }
    SegmentEditor* getSegmentEditor() const noexcept { return segmentEditor.get(); }
    ChordSettingsPopup* getChordPopup() const noexcept { return chordPopup.get(); }
    /** The chooser of the latest import the strip ran itself, or nullptr. */
    TuningImportChooser* getImportChooser() const noexcept { return importChooser.get(); }

    /** The millisecond clock of the tap guard; tests replace it to step it. */
    std::function<double()> clock { juce::Time::getMillisecondCounterHiRes };

    //==============================================================================
    /** A tile's rectangle; empty for an index out of range or when the bars sum to 0. */
    juce::Rectangle<float> segmentBounds (int index) const;
    /** The tile under the point, -1 for none. */
    int segmentAt (juce::Point<float> point) const;
    /** The first tile whose right edge lies within edgeGrabPx of the point, -1 for none. */
    int segmentEdgeAt (juce::Point<float> point) const;

    /** Whether the segment lets pitch class pc through: its pitch-class mask, else root and scale. */
    static bool segmentHasPitchClass (int pitchClass, const ScaleSegment& segment);
    /** The scale's short name (the tuning's mode's in another tuning), with "*" when a mask of
        its own replaces it. */
    juce::String segmentScaleLabel (const ScaleSegment& segment) const;

    /** What a tile of its width shows: the upper-cased note and scale name, with the bars text
        from 110 px; below 60 px only the note name and no keyboard. */
    struct TileLabel
    {
        juce::String name;
        /** Empty when the tile is too narrow for it. */
        juce::String bars;
        bool noteOnly = false;
    };

    TileLabel tileLabel (int index) const;

    /** How the header fits the width: as it narrows the segment count goes first, then the TUNING
        button turns compact (the tuning's short name alone), then the title goes, and a button
        narrower than 40 px is not shown. Without setTuningIndex there is no button. */
    struct HeaderLayout
    {
        bool showCount = true, compact = false, showHeader = true;
        /** Empty when there is no TUNING button. */
        juce::Rectangle<int> tuningButton;
        /** Where the title and the chord buttons must end. */
        int limit = 0;
    };

    HeaderLayout layoutHeader() const;

    /** The twelve-key keyboard of a tile, lit from pitchClassHighlight when live. */
    void paintSegmentKeys (juce::Graphics& g, juce::Rectangle<float> tile, const ScaleSegment& segment,
                           juce::Colour colour, bool live) const;

    /** The degrees of any tuning in proportion to their cents, those of the mode (or of the degree
        mask) lit; the segment editor draws its keyboard with it too. */
    static void paintDegreeKeyboard (juce::Graphics& g, juce::Rectangle<float> area, int tuningIndex, int root,
                                     int modeIndex, juce::Colour colour, float alpha, const DegreeHighlight& highlight,
                                     bool useDegreeMask, std::uint64_t degreeMask, juce::Colour rootColour);

    /** The FNV-1a hash over everything the strip draws but the playhead. */
    std::uint64_t contentHash() const;

    //==============================================================================
    const std::vector<ScaleSegment>& getSegments() const noexcept { return segments; }
    /** The playhead as a fraction of the whole sequence, -1 for none. */
    float getPlayheadPos() const noexcept { return playheadPos; }
    /** The segment under the playhead (0 while stopped), -1 without segments. */
    int getCurrentSegment() const noexcept { return currentSegment; }
    float getFlashLevel() const noexcept { return flashLevel; }
    int getHoverSegment() const noexcept { return hoverSegment; }
    int getSelectedSegment() const noexcept { return selectedSegment; }
    /** The tile whose bars are being dragged, -1 for none. */
    int getDragSegment() const noexcept { return dragSegment; }

    /** The header's hit areas as the last paint laid them out; empty when not shown. */
    juce::Rectangle<int> getTuningButtonBounds() const noexcept { return tuningButtonBounds; }
    juce::Rectangle<int> getChordModeBounds() const noexcept { return chordModeBounds; }
    juce::Rectangle<int> getChordBounds() const noexcept { return chordBounds; }

    juce::TextButton& getAddButton() noexcept { return addButton; }

    void paint (juce::Graphics&) override;
    void resized() override;
    void mouseDown (const juce::MouseEvent&) override;
    void mouseDrag (const juce::MouseEvent&) override;
    void mouseUp (const juce::MouseEvent&) override;
    void mouseMove (const juce::MouseEvent&) override;

private:
    /** The segment area: x from 4, y from the header's height + 5. */
    struct Area
    {
        float x = 4.0f, y = 0.0f, w = 0.0f, h = 0.0f;
    };

    Area segmentArea() const noexcept;
    int headerHeight() const noexcept;
    int totalBars() const noexcept;
    int tuningIndex() const;
    juce::Colour tileColour (int index) const;
    /** The playhead's x in quarter pixels, INT_MIN for none. */
    int playheadQuarterX() const noexcept;
    void repaintPlayheadBand (int quarterX);
    void storeSegments();
    void onAddSegment();
    /** A popup is done: closes it through closePopup, or itself when that is empty. */
    void onPopupClosed();
    void selectTuning (int index);
    void onTuningSelected (int index);
    void onImportRequested();
    void onSegmentEdited (int index, const ScaleSegment& edited);
    void onSegmentDeleted (int index);
    void onChordSettingsChanged (const ChordSettings& settings);

    void paintHeader (juce::Graphics& g);
    void paintTile (juce::Graphics& g, int index, float lb);

    Callbacks callbacks;
    ScaleStripPalette palette;
    std::vector<ScaleSegment> segments;
    float playheadPos = -1.0f;
    int currentSegment = -1;
    float flashLevel = 0.0f;
    std::uint64_t lastHash = 0;
    int lastPlayheadX = INT_MIN;
    int hoverSegment = -1, selectedSegment = -1, dragSegment = -1;
    int activeSource = -1;
    float dragStartX = 0.0f;
    int dragStartBars = 0;
    /** When a popup last closed, on clock; long ago until the first closes. */
    double popupClosedAt = -1.0e12;
    bool pillStyle = false, readOnly = false;
    juce::Rectangle<int> tuningButtonBounds, chordModeBounds, chordBounds;

    HudTheme::LookAndFeel hudLookAndFeel;
    ui::PillLookAndFeel pillLookAndFeel;
    juce::TextButton addButton { "+" };
    std::unique_ptr<SegmentEditor> segmentEditor;
    std::unique_ptr<TuningSystemPopup> tuningPopup;
    std::unique_ptr<ChordSettingsPopup> chordPopup;
    std::unique_ptr<TuningImportChooser> importChooser;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScaleSequencerStrip)
};
}
