#include "pages/EditorStripSteps.h"

#include "tuning/ScaleStripView.h"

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

    void paint (juce::Graphics& g) override { component.paintEntireComponent (g, false); }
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
    processor.uiClockCounterMs = juce::Time::getMillisecondCounterHiRes;
}

void EditorStripSteps::attach (Korvane::ScaleStripView* stripView)
{
    view = stripView;
    recorder = nullptr;

    if (view == nullptr)
        return;

    view->callbacks.setConfig = [this, store = view->callbacks.setConfig] (const core::ScaleSequencerConfig& config)
    {
        ++stores;
        store (config);
    };
    view->getStrip().setCallbacks (view->callbacks);
}

bool EditorStripSteps::perform (const juce::String& verb, const juce::String& argument)
{
    auto& model = processor.getModel();

    if (verb == "segments")
    {
        auto sequence = model.getScaleSequence();
        sequence.segments.clear();

        for (const auto& item : juce::StringArray::fromTokens (argument, ",", ""))
        {
            ScaleSegment segment;
            segment.bars = item.upToFirstOccurrenceOf (":", false, false).getIntValue();
            segment.scaleType = item.containsChar (':') ? item.fromFirstOccurrenceOf (":", false, false).getIntValue() : 1;
            sequence.segments.push_back (segment);
        }

        model.setScaleSequence (sequence);
        return true;
    }

    if (verb == "chord-mode")
    {
        auto chord = model.getChordSettings();
        chord.triggerMode = (std::uint8_t) argument.getIntValue();
        model.setChordSettings (chord);
        return true;
    }

    if (verb == "clock")
    {
        if (argument == "freeze")
            frozenMs = juce::Time::getMillisecondCounterHiRes();
        else if (argument.startsWith ("+"))
            frozenMs += argument.substring (1).getDoubleValue();
        else
            return false;

        processor.uiClockCounterMs = [this] { return frozenMs; };

        if (view != nullptr)
            view->getStrip().clock = [this] { return frozenMs; };

        return true;
    }

    if (verb == "follow")
    {
        for (auto* parameter : processor.getParameters())
            if (auto* withId = dynamic_cast<juce::AudioProcessorParameterWithID*> (parameter); withId != nullptr && withId->paramID == "gblScaleFollow")
                std::thread ([withId, on = argument == "on"] { withId->setValueNotifyingHost (on ? 1.0f : 0.0f); }).join();

        return true;
    }

    if (view == nullptr)
        return false;

    if (verb == "strip-popup")
    {
        shownPopup = std::make_unique<juce::Component>();
        shownPopup->setComponentID ("stripPopup");
        shownPopup->setSize (160, 60);
        view->callbacks.showPopup (shownPopup.get(), { 400, 20, 0, 0 });
        return true;
    }

    if (verb == "strip-repaints")
    {
        recorder = new RepaintRecorder (view->getStrip());
        view->getStrip().setCachedComponentImage (recorder);
        recorder->whole = 0; // installing it repaints
        return true;
    }

    if (verb == "strip-state")
    {
        juce::StringArray now;
        describe (now);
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

    if (view != nullptr && recorder != nullptr)
        lines.add ("stripRepaints " + juce::String (recorder->whole) + " " + recorder->areas.joinIntoString (" | "));
}

void EditorStripSteps::describe (juce::StringArray& lines) const
{
    auto& model = processor.getModel();
    juce::StringArray segments;

    for (const auto& s : model.getScaleSequence().segments)
        segments.add (juce::String (s.bars) + ":" + juce::String (s.scaleType) + ":" + juce::String (s.root) + ":"
                      + juce::String (s.pitchClassMask));

    lines.add ("stripSegments " + segments.joinIntoString (" "));
    lines.add ("chordMode " + juce::String ((int) model.getChordSettings().triggerMode));
    lines.add ("stripStores " + juce::String (stores));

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
}
}
