/*
 * Puts the sound tab, the kits and the effects into chosen states for scripted UI tests, and
 * writes what they hold as text lines. A step changes the model or the processor first and then
 * pushes, refreshes or waits where the change has to travel further. Waiting steps run the message
 * loop in short slices up to a deadline, so that timers and posted work go on meanwhile. Values
 * that matter at one moment are kept in two lists when their step runs, and the report adds them
 * between the stored settings and the geometry of the visible controls.
 */
#include "pages/EditorSoundSteps.h"

#include "editor/DotPad.h"
#include "editor/SegmentedControl.h"
#include "sound/OutFaderTile.h"
#include "sound/SoundTabView.h"

namespace plaxels::ui
{
namespace
{
/** The SOUND tab of the editor the page shows. */
Korvane::SoundTabView* soundTabOf (juce::Component& page)
{
    // The search ends at the first editor among the children, and gives null when that editor has
    // no sound tab.
    for (auto* child : page.getChildren())
        if (auto* editor = dynamic_cast<KorvaneAudioProcessorEditor*> (child))
            return dynamic_cast<Korvane::SoundTabView*> (editor->getContent().findChildWithID ("soundTab"));

    return nullptr;
}

juce::String numbers (std::initializer_list<float> values)
{
    juce::StringArray fields;

    // Nine significant digits are enough for a float to survive the trip through text: 0.1f prints
    // as 0.100000001 and reads back as the same float.
    for (auto v : values)
        fields.add (juce::String::formatted ("%.9g", (double) v));

    return fields.joinIntoString (" ");
}

/** FNV-1a over a record's bytes, so that two voices compare in one field. */
template <typename Record>
juce::String hashOf (const Record& record)
{
    auto hash = (juce::uint64) 14695981039346656037ull;
    const auto* bytes = reinterpret_cast<const juce::uint8*> (&record);

    // The XOR comes before the multiplication, and the unsigned product wraps at 64 bits, both as
    // the algorithm needs. The loop covers the whole object, so padding bytes count as well as the
    // fields.
    for (size_t i = 0; i < sizeof (Record); ++i)
        hash = (hash ^ bytes[i]) * 1099511628211ull;

    return juce::String::toHexString ((juce::int64) hash);
}

juce::String pathOrDash (const juce::String& path)
{
    // The dash keeps an empty path visible as a field of its own in an argument that is split at
    // spaces.
    return path == "-" ? juce::String() : path;
}

void reportFaders (juce::Component& content, Korvane::SoundTabView& tab, juce::StringArray& lines)
{
    for (const auto* id : { "synthFader", "pianoFader", "kitFader" })
    {
        auto* fader = dynamic_cast<Korvane::OutFaderTile*> (tab.findChildWithID (id));

        // This looks at the tile's own visible flag, not at whether its parents are showing.
        if (fader == nullptr || ! fader->isVisible())
            continue;

        // The tile's top left corner in content coordinates. Adding it to the tile's own bounds
        // only shifts them, so sizes are reported as the tile gives them.
        const auto origin = content.getLocalPoint (fader, juce::Point<int>()).toFloat();
        const auto count = (int) fader->playsChips.size();

        // A point's text has a space after its comma, which is taken out to keep the position one
        // field: '120, 45' becomes '120,45', the form that 'timed-click' reads.
        for (int chip = 0; chip < count; ++chip)
            lines.add ("playsChip " + juce::String (id) + " " + juce::String (chip) + " " + juce::String (fader->playsChips[(size_t) chip].colour)
                       + " " + (fader->playsChipBounds (chip, count).getCentre() + origin).roundToInt().toString().removeCharacters (" "));

        // The shift leaves width and height alone, so a button without an area is still empty here
        // and gets no line.
        if (const auto button = fader->loopButtonBounds() + origin; ! button.isEmpty())
            lines.add ("faderLoopButton " + juce::String (id) + " " + numbers ({ button.getX(), button.getY(), button.getWidth(), button.getHeight() }));

        for (int i = 0; i < 2; ++i)
        {
            const auto track = fader->faderTrack (i) + origin;
            lines.add ("faderTrack " + juce::String (id) + " " + juce::String (i) + " "
                       + numbers ({ track.getX(), track.getY(), track.getWidth(), track.getHeight() }));
        }
    }
}
}

EditorSoundSteps::EditorSoundSteps (KorvaneAudioProcessor& p) : processor (p) {}

bool EditorSoundSteps::perform (juce::Component& page, const juce::String& verb, const juce::String& argument)
{
    const auto fields = juce::StringArray::fromTokens (argument, " ", "");
    auto& model = processor.getModel();

    if (verb == "sample-root")
    {
        // The whole argument is the path here, so it may contain spaces. The paths of 'kit-path'
        // and 'load-kit' are fields split at spaces, and an extra field makes those steps return
        // false.
        processor.getBrowserState().root = juce::File (argument);
        return true;
    }

    if (verb == "kit-path" && fields.size() == 3)
    {
        const auto kit = fields[0].getIntValue();
        // Starts from the stored settings, so that the kit's other values outlast the change of
        // its two paths.
        auto settings = processor.kitParametersAt (kit);
        settings.folder = pathOrDash (fields[1]);
        settings.file = pathOrDash (fields[2]);
        processor.storeKitParameters (kit, settings);
        // Follows the store, so that the refresh meets the new paths.
        processor.refreshKits();
        return true;
    }

    if (verb == "load-kit" && fields.size() == 2)
    {
        processor.loadKitLoop (fields[0].getIntValue(), juce::File (fields[1]));
        return true;
    }

    if (verb == "wait-kits")
    {
        const auto deadline = juce::Time::getMillisecondCounter() + 30000;
        // True as soon as one slot is still loading. The processor is asked anew at each call, so
        // the same test serves the loop and the final answer.
        const auto loading = [this]
        {
            for (int kit = 0; kit < KorvaneAudioProcessor::numKitSlots; ++kit)
                if (processor.isKitLoading (kit))
                    return true;

            return false;
        };

        // Running the message loop for 5 ms at a time lets messages be delivered while this step
        // waits, which a plain sleep on the message thread would hold up.
        while (loading() && juce::Time::getMillisecondCounter() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

        // Asks once more instead of judging by the clock, so kits that finish just as the time
        // runs out still count as loaded.
        return ! loading();
    }

    if (verb == "source" && fields.size() == 2)
    {
        const auto colour = fields[0].getIntValue();
        // A copy of the lane, so that only the voice source differs when it is stored.
        auto lane = model.getColourConfig (colour);
        lane.voiceSource = fields[1].getIntValue();
        model.setColourConfig (colour, lane);
        processor.pushSynthParameters();

        // The editor's timer would show the change on its next tick; the next step meets the tab
        // as it shows it then, however slowly that tick comes.
        if (auto* tab = soundTabOf (page); tab != nullptr && tab->isVisible())
            tab->refreshFromModel();

        return true;
    }

    if (verb == "effects")
    {
        // Read now and not at report time, so repeated steps give one line for each moment, in the
        // order they ran.
        effectLines.add ("effects " + effectsInUse());
        return true;
    }

    if (verb == "wait-ui-clock")
    {
        // The editor's timer hands the UI clock to the note feedback on its next tick.
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;
        // One reading gives the target: a counter at 5000 with its origin at 1200 waits for 3800.
        // The comparison is exact, so the UI clock has to stand still, as it does once the strip
        // steps have frozen it. A running clock would move past the target.
        const auto counterMs = processor.uiClockCounterMs();
        const auto nowMs = (float) (counterMs - processor.uiClockOriginMs (counterMs));

        while (processor.getNoteFeedback().nowMs.load() != nowMs && juce::Time::getMillisecondCounter() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

        return processor.getNoteFeedback().nowMs.load() == nowMs;
    }

    if (verb == "wait-ui-tick")
    {
        // The editor's next tick hands the note feedback a later UI clock reading.
        const auto deadline = juce::Time::getMillisecondCounter() + 10000;
        // A change in either direction ends the wait. The UI clock therefore has to run, or to
        // have been moved since the last tick; with a clock that stands still the value stays the
        // same and the step returns false after 10 s.
        const auto before = processor.getNoteFeedback().nowMs.load();

        while (processor.getNoteFeedback().nowMs.load() == before && juce::Time::getMillisecondCounter() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

        return processor.getNoteFeedback().nowMs.load() != before;
    }

    if (verb == "wait-dot" && fields.size() == 2)
        return waitForLoopDot (page, fields[0], fields[1].getIntValue());

    if (verb == "delay" && fields.size() == 4)
    {
        model.setDelay ({ fields[0].getFloatValue(), fields[1].getFloatValue(), fields[2].getFloatValue(), fields[3].getFloatValue() });
        // Comes after the store, so that the pushed parameters include the new delay.
        processor.pushSynthParameters();
        return true;
    }

    if (verb == "sound-clock")
    {
        // Without a sound tab the step still returns true, and clockMs keeps its value.
        if (auto* tab = soundTabOf (page))
        {
            clockMs = argument.getDoubleValue();
            // The tab reads clockMs through this object, which has to live as long as the tab may
            // use its clock.
            tab->clock = [this] { return clockMs; };
        }

        return true;
    }

    if (verb == "sound-tick")
    {
        // The tab's own timer is not stopped here, so its ticks can still come between these
        // steps.
        if (auto* tab = soundTabOf (page))
            tab->timerCallback();

        return true;
    }

    if (verb == "send-mark")
    {
        // When the tab or its fader is not found no mark is kept, though the step returns true.
        // The line's absence from the report is then the sign.
        if (auto* tab = soundTabOf (page))
            if (auto* fader = dynamic_cast<Korvane::OutFaderTile*> (tab->findChildWithID ("synthFader")))
                marks.add ("shownSend " + argument + " " + numbers ({ fader->shownSend() }));

        return true;
    }

    if (verb == "timer-mark")
    {
        if (auto* tab = soundTabOf (page))
            marks.add ("soundTimer " + argument + " " + juce::String (tab->getTimerHz()));

        return true;
    }

    if (verb == "timed-click")
    {
        auto* peer = page.getPeer();
        const auto xy = juce::StringArray::fromTokens (argument, ",", "");

        // A page that is not on the desktop has no peer to take the event, and an argument without
        // exactly two parts gives no position.
        if (peer == nullptr || xy.size() != 2)
            return false;

        const juce::Point<float> at (xy[0].getFloatValue(), xy[1].getFloatValue());
        const auto left = juce::ModifierKeys().withFlags (juce::ModifierKeys::leftButtonModifier);
        const auto send = [peer, at] (juce::ModifierKeys buttons)
        {
            // Set before the event goes out, because code handling it may ask for the current
            // modifiers instead of those the event carries.
            juce::ModifierKeys::currentModifiers = buttons;
            peer->handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, at, buttons, juce::MouseInputSource::defaultPressure,
                                    juce::MouseInputSource::defaultOrientation, juce::Time::currentTimeMillis());
        };

        // A move without buttons puts the pointer in place first. The time starts after it, so the
        // cost of entering and hovering is not part of the click.
        send ({});
        const auto start = juce::Time::getMillisecondCounterHiRes();
        send (left);
        send ({});
        // The peer handles both events within the calls, so this covers the work done on press and
        // release, but not what they leave for later messages.
        timedClickMs = juce::Time::getMillisecondCounterHiRes() - start;
        return true;
    }

    return false;
}

juce::String EditorSoundSteps::effectsInUse() const
{
    auto& synth = processor.getSynth();
    const auto& space = synth.getReverbParamsInUse();
    const auto& delay = synth.getDelayParamsInUse();
    const auto beat = processor.getEngine().getSongPositionAfterBlock();
    // The beat is narrowed to float for the text alone; the loops below are sampled at the value
    // as it was read.
    auto line = numbers ({ (float) beat, space.size, space.mix, space.preDelay, space.damp, delay.time, delay.mix, delay.feedback, delay.age });
    const auto& loops = processor.getModel().getGestureLoops();

    // Adds four X Y pairs, SPACE loops 0 and 1 and then DELAY loops 0 and 1, so the line holds 9 +
    // 8 = 17 numbers.
    for (const auto lane : { GestureLoopStore::spaceLane, GestureLoopStore::delayLane })
        for (int loop = 0; loop < 2; ++loop)
        {
            float x = -1.0f, y = -1.0f, phase = 0.0f;

            // Set again on failure, so the pair reads -1 -1 whatever the call left in x and y.
            if (! loops.sampleStrokeLoop (lane, loop, beat, x, y, phase))
                x = y = -1.0f;

            line << " " << numbers ({ x, y });
        }

    return line;
}

bool EditorSoundSteps::waitForLoopDot (juce::Component& page, const juce::String& padId, int dot)
{
    auto* tab = soundTabOf (page);
    auto* pad = tab != nullptr ? dynamic_cast<core::ui::DotPad*> (tab->findChildWithID (padId)) : nullptr;

    if (pad == nullptr)
        return false;

    // An id other than 'delayPad' takes the SPACE lane.
    const auto lane = padId == "delayPad" ? GestureLoopStore::delayLane : GestureLoopStore::spaceLane;
    const auto& loops = processor.getModel().getGestureLoops();
    const auto deadline = juce::Time::getMillisecondCounter() + 10000;

    while (juce::Time::getMillisecondCounter() < deadline)
    {
        // Read again on each pass, since the place the dot has to reach moves on with the song.
        const auto beat = processor.getEngine().readDisplay().songPosition;
        float x, y, phase;

        if (! loops.sampleStrokeLoop (lane, dot, beat, x, y, phase))
            return false;

        // The distance covers both axes at once. The small tolerance allows for rounding, while a
        // dot still drawn for an earlier beat is passed over unless its loop has hardly moved
        // since.
        if (pad->getShownPosition (dot).getDistanceFrom ({ x, y }) < 1.0e-4f)
        {
            // Taken in the same pass as the match, before the message loop runs again, so the
            // centre belongs to the beat written beside it.
            const auto centre = page.getLocalPoint (pad, pad->dotCentre (dot));
            effectLines.add ("loopDot " + padId + " " + juce::String (dot) + " " + numbers ({ (float) beat, x, y, centre.x, centre.y }));
            return true;
        }

        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return false;
}

void EditorSoundSteps::report (KorvaneAudioProcessorEditor& editor, juce::StringArray& lines) const
{
    auto& model = processor.getModel();
    lines.add ("soundMutes " + juce::String ((int) model.isSynthMuted()) + " " + juce::String ((int) model.isKitMuted()) + " "
               + juce::String ((int) model.isChordMuted()));
    lines.add ("soundLinks " + juce::String ((int) model.isVoiceLinked()) + " " + juce::String ((int) model.isKitLinked()));

    const auto& space = model.getSpace();
    const auto& delay = model.getDelay();
    lines.add ("soundSpace " + numbers ({ space.size, space.mix, space.preDelay, space.damp }));
    lines.add ("soundDelay " + numbers ({ delay.time, delay.mix, delay.feedback, delay.age }));

    for (int slot = 0; slot <= Korvane::SoundTabView::sharedSlot; ++slot)
    {
        // Slots above 3 are held at 3 to keep the colour lookup in range. For the chord and shared
        // slots the choices below take the model's own values and leave this lane unused.
        const auto colour = juce::jlimit (0, 3, slot);
        const auto& lane = model.getColourConfig (colour);
        const auto& voice = slot == Korvane::SoundTabView::chordSlot ? model.getChordVoice()
                          : slot == Korvane::SoundTabView::sharedSlot ? model.getSharedVoice() : lane.voice;
        lines.add ("soundVoice " + juce::String (slot) + " " + numbers ({ voice.level, voice.send }) + " " + hashOf (voice.sky));

        const auto source = slot == Korvane::SoundTabView::chordSlot ? model.getChordVoiceSource()
                          : slot == Korvane::SoundTabView::sharedSlot ? model.getSharedVoiceSource() : (int) lane.voiceSource;
        const auto level = slot == Korvane::SoundTabView::chordSlot ? model.getChordPianoLevel()
                         : slot == Korvane::SoundTabView::sharedSlot ? model.getSharedPianoLevel() : (float) lane.pianoLevel;
        const auto send = slot == Korvane::SoundTabView::chordSlot ? model.getChordPianoSend()
                        : slot == Korvane::SoundTabView::sharedSlot ? model.getSharedPianoSend() : (float) lane.pianoSend;
        lines.add ("soundPiano " + juce::String (slot) + " " + juce::String (source) + " " + numbers ({ level, send }));
    }

    juce::String playsSynth, playsKit;

    for (int colour = 0; colour < Korvane::PatternModel::numColours; ++colour)
    {
        // Appends 1 or 0 for each colour in turn, so of four colours with only 0 and 2 playing the
        // text is '1010'.
        playsSynth << (int) model.colourPlaysSynth (colour);
        playsKit << (int) model.colourPlaysKit (colour);
    }

    lines.add ("soundPlays " + playsSynth + " " + playsKit);

    for (int kit = 0; kit < KorvaneAudioProcessor::numKitSlots; ++kit)
    {
        const auto& settings = processor.kitParametersAt (kit);
        const auto* loop = processor.getKitPlayer().getLoop (kit);
        // The bars between the fields keep paths with spaces readable. A loop that exists but has
        // not finished loading is reported as 'none', like a missing one.
        lines.add ("soundKit " + juce::String (kit) + " " + settings.folder + "|" + settings.file + "|"
                   + (loop != nullptr && loop->loaded ? loop->name : juce::String ("none")));
    }

    // The field starts at -1, so the line appears only once a click has been timed; a click
    // measured as 0 ms is still reported.
    if (timedClickMs >= 0.0)
        lines.add ("timedClickMs " + juce::String (timedClickMs, 1));

    lines.addArray (marks);
    lines.addArray (effectLines);

    const auto& loops = model.getGestureLoops();

    for (int lane = 0; lane < GestureLoopStore::numLanes; ++lane)
    {
        const auto& record = loops.getLane (lane);

        if (record.state.load() != GestureLane::off)
            lines.add ("gestureLane " + juce::String (lane) + " " + juce::String (record.state.load()) + " "
                       + juce::String ((int) record.loops[0].hasLoop.load()) + " " + juce::String (record.loops[0].lengthBeats.load()));

        // Tested apart from the state above, so a lane that is off but still has a loop gets its
        // table line without a lane line.
        if (const auto& loop = record.loops[0]; loop.hasLoop.load())
        {
            // The mask holds the index to 0 or 1, so the table read is the one marked active.
            const auto& table = loop.tables[loop.activeBuffer.load() & 1];
            juce::StringArray points;

            for (int i = 0; i < table.count; ++i)
                points.add (numbers ({ table.xs[i], table.ys[i] }));

            lines.add ("gestureTable " + juce::String (lane) + " " + points.joinIntoString (" "));
        }
    }

    auto& content = editor.getContent();
    auto* tab = dynamic_cast<Korvane::SoundTabView*> (content.findChildWithID ("soundTab"));

    // The lines above come from the model and the processor and are already in place; those below
    // need the tab's controls.
    if (tab == nullptr)
        return;

    lines.add ("soundSlots " + juce::String (tab->getSynthSlot()) + " " + juce::String (tab->getKitSlot()) + " "
               + juce::String ((int) tab->isKitMode()));

    for (const auto* id : { "link", "kitLink" })
        if (auto* control = dynamic_cast<core::ui::SegmentedControl*> (tab->findChildWithID (id)))
            lines.add ("linkLabels " + juce::String (id) + " " + control->labelLayout (0).text + "|" + control->labelLayout (1).text);

    reportFaders (content, *tab, lines);

    for (const auto* id : { "slots", "kitSlots" })
    {
        auto* strip = dynamic_cast<Korvane::SlotStrip*> (tab->findChildWithID (id));

        if (strip == nullptr)
            continue;

        const auto chips = strip->chips();

        // The position goes by the chip's place in the strip, while the line names the slot the
        // chip stands for, since the two need not agree.
        for (int i = 0; i < (int) chips.size(); ++i)
            lines.add ("slotChip " + juce::String (id) + " " + juce::String (chips[(size_t) i].slot) + " "
                       + content.getLocalArea (strip, strip->chipBounds (i)).getCentre().toString().removeCharacters (" "));
    }

    for (const auto* id : { "spacePad", "delayPad", "crushPad" })
    {
        auto* pad = dynamic_cast<core::ui::DotPad*> (tab->findChildWithID (id));

        if (pad == nullptr)
            continue;

        for (int dot = 0; dot < pad->getDotCount(); ++dot)
        {
            // The pad's offset is in whole pixels, but the area keeps its fractions, so the
            // mapping of a dot is not rounded.
            const auto area = pad->dotArea (dot) + content.getLocalPoint (pad, juce::Point<int>()).toFloat();
            lines.add ("dotArea " + juce::String (id) + " " + juce::String (dot) + " "
                       + numbers ({ area.getX(), area.getY(), area.getWidth(), area.getHeight() }));
        }
    }
}
}
