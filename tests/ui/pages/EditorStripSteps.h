#pragma once

#include "processor/KorvaneAudioProcessor.h"

#include <memory>

namespace Korvane
{
class ScaleStripView;
}

namespace plaxels::ui
{
/** The editor page's script steps and report lines for the scale strip.

    Steps: 'segments BARS:TYPE:DEGREEMASK,...' sets the document's scale sequence (TYPE in the
    document's numbering, default 1; a hexadecimal degree mask when given), 'chord-mode N' and
    'chord-ticks N' its chord trigger mode and strum ticks; 'import PATH' hands the file to the strip's import as its chooser would;
    'x-windows' notes the names of the display's windows; 'clock freeze' stops the UI
    clock of the processor and the strip's tap-guard clock where they stand and 'clock +MS' moves
    both on; 'follow on|off' sets the host parameter gblScaleFollow from a thread of its own, as a
    host does; 'strip-popup' shows a plain 160 × 60 component ("stripPopup") through the strip's
    bound showPopup at strip point 400,20; 'strip-repaints' starts recording the strip's repaints
    afresh; 'strip-state' notes the report's strip lines as they are now.

    Report: 'stripSegments' the document's segments as BARS:TYPE:ROOT:MASK, 'chordMode' the
    document's trigger mode, 'chordSettings MODE EVERY SHAPE RATE TICKS DIRECTION OCTAVE LEVEL
    SUSTAIN', 'stripStores' how many times the strip stored its segments,
    'stripTiles' the tiles in strip coordinates, 'stripPlayhead', 'stripCurrent', 'stripFlash',
    'stripAdd enabled|disabled', 'stripReadOnly', 'stripFollowing', the header's hit areas
    ('stripTuningButton', 'stripChordMode', 'stripChord') in strip coordinates, 'stripSelected',
    'stripDegreeMasks USE:HEX ...', 'tuning INDEX NAME', 'tuningReference KEY HZ', the strip
    chooser's 'chooserResults', the open tuning popup ('tuningPopup X Y W H current INDEX',
    'tuningRows INDEX[u] X Y W H | ...', 'tuningHeader', 'tuningImportRow', in the editor's
    content coordinates), the open segment editor ('segmentEditor X Y W H segment I scale S root R
    bars B cells N'), each open warning box ('alert TITLE | DESCRIPTION') and the noted
    window names ('xWindows'); the same lines of
    the N-th noted state prefixed 'atN '; 'stripRepaints WHOLE X Y W H | ...' since
    'strip-repaints'. */
class EditorStripSteps
{
public:
    explicit EditorStripSteps (KorvaneAudioProcessor& processor);
    ~EditorStripSteps();

    /** Binds to the strip view of a newly opened editor. */
    void attach (Korvane::ScaleStripView* view);

    /** False when the step is none of these. */
    bool perform (const juce::String& verb, const juce::String& argument);
    void report (juce::StringArray& lines) const;

private:
    void describe (juce::StringArray& lines) const;

    struct RepaintRecorder;

    KorvaneAudioProcessor& processor;
    juce::Component::SafePointer<Korvane::ScaleStripView> view;
    std::unique_ptr<juce::Component> shownPopup;
    RepaintRecorder* recorder = nullptr;
    double frozenMs = 0.0;
    int stores = 0, notedStates = 0;
    juce::StringArray states, windowNames;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EditorStripSteps)
};
}
