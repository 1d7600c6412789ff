/*
 * Sets the scale sequence, chord settings, clock and popups that the scale strip works with, and
 * reports what the strip then shows. Attaching a view comes first for the steps that touch the
 * strip; the rest act on the processor, its model or the display and run without one. Attaching
 * also wraps the view's store callback, which is how stores are counted. The state can be noted at
 * several moments under numbered prefixes, and a report gives the present state, then the noted
 * ones, then the recorded repaints.
 */
#include "pages/EditorStripSteps.h"

#include "engine/music/TuningRegistry.h"
#include "tuning/ScaleStripView.h"
#include "tuning/SegmentEditor.h"
#include "tuning/TuningImportChooser.h"
#include "tuning/TuningSystemPopup.h"

#include <thread>

namespace plaxels::ui
{
namespace
{
juce::String text (juce::Rectangle<int> r)
{
    return juce::String (r.getX()) + " " + juce::String (r.getY()) + " " + juce::String (r.getWidth()) + " " + juce::String (r.getHeight());
}
}

/** Keeps the areas of the strip's repaint requests and still paints it as JUCE would. */
struct EditorStripSteps::RepaintRecorder : juce::CachedComponentImage
{
    explicit RepaintRecorder (juce::Component& c) : component (c) {}

    // Passing false keeps the component's own alpha in the painting.
    void paint (juce::Graphics& g) override { component.paintEntireComponent (g, false); }
    // Returning true here and below lets JUCE carry the request on to the parent, so recording
    // does not swallow the repaint.
    bool invalidateAll() override { ++whole; return true; }
    bool invalidate (const juce::Rectangle<int>& area) override { areas.add (text (area)); return true; }
    void releaseResources() override {}

    juce::Component& component;
    int whole = 0;
    juce::StringArray areas;
};

EditorStripSteps::EditorStripSteps (KorvaneAudioProcessor& p) : processor (p) {}

EditorStripSteps::~EditorStripSteps()
{
    // The 'clock' step gives the processor a function that reads this object's frozenMs. Putting
    // the real counter back keeps the processor from calling into an object that is gone.
    processor.uiClockCounterMs = juce::Time::getMillisecondCounterHiRes;
}

void EditorStripSteps::attach (Korvane::ScaleStripView* stripView)
{
    view = stripView;
    // The strip owns its recorder as its cached image, so a pointer from an earlier view must not
    // outlast the change.
    recorder = nullptr;

    if (view == nullptr)
        return;

    // The capture takes the old callback before the assignment replaces it, so a store is counted
    // and then still carried out. Each attach adds a layer: a view attached twice counts one store
    // as two.
    view->callbacks.setConfig = [this, store = view->callbacks.setConfig] (const core::ScaleSequencerConfig& config)
    {
        ++stores;
        store (config);
    };
    // Hands the strip the wrapped set, so that stores made through the strip pass the counter too.
    view->getStrip().setCallbacks (view->callbacks);
}

bool EditorStripSteps::perform (const juce::String& verb, const juce::String& argument)
{
    auto& model = processor.getModel();

    if (verb == "segments")
    {
        // A copy of the sequence, in which only the segments are replaced; its other settings go
        // back as they were.
        auto sequence = model.getScaleSequence();
        sequence.segments.clear();

        // Items are BARS:SCALE:MASK with the mask in hex. '4:2,8:1:5ab' gives 4 bars of scale type
        // 2, then 8 bars of type 1 with mask 0x5ab; '4' alone takes type 1 and sets no mask.
        for (const auto& item : juce::StringArray::fromTokens (argument, ",", ""))
        {
            const auto fields = juce::StringArray::fromTokens (item, ":", "");
            ScaleSegment segment;
            segment.bars = fields[0].getIntValue();
            segment.scaleType = fields.size() > 1 ? fields[1].getIntValue() : 1;

            if (fields.size() > 2)
            {
                // The presence of the third field turns the mask on, so a mask of 0 stays
                // different from having none.
                segment.useDegreeMask = true;
                segment.degreeMask = (std::uint64_t) fields[2].getHexValue64();
            }

            sequence.segments.push_back (segment);
        }

        model.setScaleSequence (sequence);
        return true;
    }

    if (verb == "chord-mode" || verb == "chord-ticks")
    {
        // Both verbs change one field of a copy and share the store below, so the other chord
        // settings stay as they are.
        auto chord = model.getChordSettings();
        if (verb == "chord-mode")
            chord.triggerMode = (std::uint8_t) argument.getIntValue();
        else
            chord.strumTicks = argument.getIntValue();

        model.setChordSettings (chord);
        return true;
    }

    if (verb == "clock")
    {
        // 'freeze' takes the real time and '+N' moves on from the frozen one: frozen at 1000,
        // '+250' gives 1250. Other arguments fail before a clock is replaced.
        if (argument == "freeze")
            frozenMs = juce::Time::getMillisecondCounterHiRes();
        else if (argument.startsWith ("+"))
            frozenMs += argument.substring (1).getDoubleValue();
        else
            return false;

        processor.uiClockCounterMs = [this] { return frozenMs; };

        // The strip reads the same frozenMs as the processor, so their times move together.
        if (view != nullptr)
            view->getStrip().clock = [this] { return frozenMs; };

        return true;
    }

    if (verb == "follow")
    {
        // The parameter is set from another thread, as a host may do it. The join waits until that
        // call has returned, but not for messages it may have posted.
        for (auto* parameter : processor.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter); withId != nullptr && withId->paramID == "gblScaleFollow")
                std::thread ([withId, on = argument == "on"] { withId->setValueNotifyingHost (on ? 1.0f : 0.0f); }).join();

        return true;
    }

    if (verb == "x-windows")
    {
        // The names of the display's windows, as another program on it sees them.
        juce::ChildProcess xwininfo;
        // Emptied first, so that names from an earlier step do not remain when the program cannot
        // be started.
        windowNames.clear();

        // The name is the text between the first two quotes of a line, so '"Tuning": ("app"
        // "App")' gives Tuning, and lines without a quote are skipped.
        if (xwininfo.start (juce::StringArray { "xwininfo", "-root", "-tree" }))
            for (const auto& line : juce::StringArray::fromLines (xwininfo.readAllProcessOutput()))
                if (line.containsChar ('"'))
                    windowNames.addIfNotAlreadyThere (line.fromFirstOccurrenceOf ("\"", false, false).upToFirstOccurrenceOf ("\"", false, false));

        return true;
    }

    if (view == nullptr)
        return false;

    if (verb == "import")
    {
        // What the strip's chooser hands over when this file is chosen.
        auto& strip = view->getStrip();
        // The strip is captured by reference, so it has to exist still when the import hands back
        // its index.
        core::runTuningImport ({ juce::URL (juce::File (argument)) }, [&strip] (int index) { strip.onTuningImported (index); });
        return true;
    }

    if (verb == "strip-popup")
    {
        // This object keeps ownership and passes on a plain pointer. A second 'strip-popup'
        // destroys the earlier popup.
        shownPopup = std::make_unique<juce::Component>();
        shownPopup->setComponentID ("stripPopup");
        shownPopup->setSize (160, 60);
        view->callbacks.showPopup (shownPopup.get(), { 400, 20, 0, 0 });
        return true;
    }

    if (verb == "strip-repaints")
    {
        recorder = new RepaintRecorder (view->getStrip());
        // The strip takes ownership and deletes the recorder it had, so repeating the step starts
        // the counts anew.
        view->getStrip().setCachedComponentImage (recorder);
        recorder->whole = 0; // installing it repaints
        return true;
    }

    // The strip's own step, as the editor's timer takes it, and a wait for the segment change's
    // flash to have decayed, however slowly a loaded machine runs the timer.
    if (verb == "strip-tick")
    {
        view->getStrip().tick();
        return true;
    }

    if (verb == "strip-flash-end")
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;

        // Gives up after 10 s and still returns true, so a flash that has not ended shows only in
        // the reported level.
        while (view->getStrip().getFlashLevel() > 0.0f && juce::Time::getMillisecondCounter() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        return true;
    }

    if (verb == "strip-state")
    {
        juce::StringArray now;
        describe (now);
        // One number serves all lines of this moment: the first step gives 'at0 stripCurrent 2'
        // and the next uses 'at1'.
        const auto prefix = "at" + juce::String (notedStates++) + " ";

        for (const auto& line : now)
            states.add (prefix + line);

        return true;
    }

    return false;
}

void EditorStripSteps::report (juce::StringArray& lines) const
{
    describe (lines);
    lines.addArray (states);

    // One full repaint and one of a 20 by 10 area at the origin read 'stripRepaints 1 0 0 20 10'.
    if (view != nullptr && recorder != nullptr)
        lines.add ("stripRepaints " + juce::String (recorder->whole) + " " + recorder->areas.joinIntoString (" | "));
}

void EditorStripSteps::describe (juce::StringArray& lines) const
{
    auto& model = processor.getModel();
    juce::StringArray segments;

    // The mask here is the pitch class mask in decimal; the degree masks have their own line
    // further down, in hex.
    for (const auto& s : model.getScaleSequence().segments)
        segments.add (juce::String (s.bars) + ":" + juce::String (s.scaleType) + ":" + juce::String (s.root) + ":"
                      + juce::String (s.pitchClassMask));

    lines.add ("stripSegments " + segments.joinIntoString (" "));
    const auto chord = model.getChordSettings();
    lines.add ("chordMode " + juce::String ((int) chord.triggerMode));
    lines.add ("chordSettings " + juce::StringArray { juce::String ((int) chord.triggerMode), juce::String (chord.everyBars),
                                                      juce::String ((int) chord.shape), juce::String ((int) chord.strumRate),
                                                      juce::String (chord.strumTicks), juce::String ((int) chord.strumDirection),
                                                      juce::String (chord.octave), juce::String (chord.level, 2),
                                                      juce::String (chord.sustain, 2) }.joinIntoString (" "));
    lines.add ("stripStores " + juce::String (stores));

    if (windowNames.size() > 0)
        lines.add ("xWindows " + windowNames.joinIntoString (" | "));

    // What follows is read from the strip itself, while the lines above need only the model and
    // this object's own counts.
    if (view == nullptr)
        return;

    auto& strip = view->getStrip();
    juce::StringArray tiles;

    for (int i = 0; i < (int) strip.getSegments().size(); ++i)
        tiles.add (text (strip.segmentBounds (i).toNearestInt()));

    lines.add ("stripTiles " + tiles.joinIntoString (" | "));
    lines.add ("stripPlayhead " + juce::String (strip.getPlayheadPos(), 6));
    lines.add ("stripCurrent " + juce::String (strip.getCurrentSegment()));
    lines.add ("stripFlash " + juce::String (strip.getFlashLevel(), 6));
    lines.add ("stripAdd " + juce::String (strip.getAddButton().isEnabled() ? "enabled" : "disabled"));
    lines.add ("stripReadOnly " + juce::String ((int) strip.isReadOnly()));
    lines.add ("stripFollowing " + juce::String ((int) view->isFollowingHost()));
    lines.add ("stripTuningButton " + text (strip.getTuningButtonBounds()));
    lines.add ("stripChordMode " + text (strip.getChordModeBounds()));
    lines.add ("stripChord " + text (strip.getChordBounds()));
    lines.add ("stripSelected " + juce::String (strip.getSelectedSegment()));

    juce::StringArray masks;

    for (const auto& s : model.getScaleSequence().segments)
        masks.add (juce::String ((int) s.useDegreeMask) + ":" + juce::String::toHexString ((juce::int64) s.degreeMask));

    lines.add ("stripDegreeMasks " + masks.joinIntoString (" "));

    const auto tuning = (int) model.getTuningIndex();
    const auto& definition = tuningAt (tuning).definition;
    lines.add ("tuning " + juce::String (tuning) + " " + tuningAt (tuning).name);
    lines.add ("tuningReference " + juce::String (definition.referenceKey) + " " + juce::String (definition.referenceHz, 4));

    // A count of 0 means the chooser holds no chosen file, while no line at all means there is no
    // chooser.
    if (const auto* chooser = strip.getImportChooser(); chooser != nullptr && chooser->getChooser() != nullptr)
        lines.add ("chooserResults " + juce::String (chooser->getChooser()->getURLResults().size()));

    // A popup counts as shown when it has a parent; one without is left out of the report.
    if (auto* popup = strip.getTuningPopup(); popup != nullptr && popup->getParentComponent() != nullptr)
    {
        auto* content = popup->getParentComponent();
        juce::StringArray rows;

        // Row bounds are relative to the popup and are converted to its parent, the space its own
        // bounds are already in. A user tuning's index carries a 'u', as in '12u 0 40 160 20'.
        for (const auto& row : popup->getRows())
            rows.add (juce::String (row.tuningIndex) + (row.user ? "u " : " ") + text (content->getLocalArea (popup, row.bounds)));

        lines.add ("tuningPopup " + text (popup->getBounds()) + " current " + juce::String (popup->getCurrentIndex()));
        lines.add ("tuningRows " + rows.joinIntoString (" | "));
        lines.add ("tuningHeader " + text (content->getLocalArea (popup, popup->getUserHeaderBounds())));
        lines.add ("tuningImportRow " + text (content->getLocalArea (popup, popup->getImportRowBounds())));
    }

    // The bars choice is an index, so it is looked up to report the number of bars it stands for.
    if (auto* editor = strip.getSegmentEditor(); editor != nullptr && editor->getParentComponent() != nullptr)
        lines.add ("segmentEditor " + text (editor->getBounds()) + " segment " + juce::String (editor->getSegmentIndex()) + " scale "
                   + juce::String (editor->getScale()) + " root " + juce::String (editor->getRoot()) + " bars "
                   + juce::String (core::ScaleSequencerStrip::SegmentEditor::barsChoices[(size_t) editor->getBarsChoice()])
                   + " cells " + juce::String (editor->scaleChoiceCount()));

    // Alert windows sit on the desktop and not inside the strip, so all desktop components are
    // searched and those of another type or hidden are passed over.
    for (int i = 0; i < juce::Desktop::getInstance().getNumComponents(); ++i)
        if (auto* alert = dynamic_cast<juce::AlertWindow*> (juce::Desktop::getInstance().getComponent (i)); alert != nullptr && alert->isVisible())
            lines.add ("alert " + alert->getName() + " | " + alert->getDescription());

}
}
