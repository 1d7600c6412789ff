#include "pages/BinaryTransport.h"
#include "pages/EditorStripSteps.h"
#include "pages/UiPage.h"
#include "tuning/ChordSettingsPopup.h"
#include "tuning/ScaleStripView.h"

namespace plaxels::ui
{
namespace
{
/** The scale strip bound to a processor by an owner that shows its popups but has no chord
    settings of its own, so that the strip's chord summary opens the strip's chord popup.

    Steps: those of EditorStripSteps, and 'bars N', which plays N bars of the processor at 65536 Hz
    in blocks of 512 at 120 BPM on the message thread, lane i on MIDI channel i + 1 and the chord
    lane on channel 5. Report: the lines of EditorStripSteps, how many times the strip stored the
    chord settings ('chordStores'), the open chord popup ('chordPopup X Y W H'), and the chord lane's
    note-ons ('chordNote BAR NOTE'). */
class StripPage : public juce::Component,
                  public UiPage::Scripted
{
public:
    StripPage()
    {
        view.callbacks.showPopup = [this] (juce::Component* popup, juce::Rectangle<int> anchor) { showPopup (popup, anchor); };
        view.callbacks.closePopup = [this] { closePopup(); };
        view.callbacks.setChordSettings = [this, store = view.callbacks.setChordSettings] (const core::ChordSettings& settings)
        {
            ++chordStores;
            store (settings);
        };
        view.getStrip().setCallbacks (view.callbacks);
        addAndMakeVisible (view);
        steps.attach (&view);
        overlay.setInterceptsMouseClicks (true, false);
        overlay.addMouseListener (this, false);
        setSize (920, 500);
    }

    ~StripPage() override { processor.setPlayHead (nullptr); }

    void resized() override { view.setBounds (0, getHeight() - 120, getWidth(), 120); }

    void mouseDown (const juce::MouseEvent& event) override
    {
        if (event.eventComponent == &overlay)
            closePopup();
    }

    bool perform (const juce::String& verb, const juce::String& argument) override
    {
        if (verb != "bars")
            return steps.perform (verb, argument);

        playBars (argument.getIntValue());
        return true;
    }

    juce::StringArray report() override
    {
        juce::StringArray lines;
        steps.report (lines);
        lines.add ("chordStores " + juce::String (chordStores));

        if (auto* popup = view.getStrip().getChordPopup())
            lines.add ("chordPopup " + popup->getBounds().toString().replace (",", ""));

        lines.addArray (chordNotes);
        return lines;
    }

private:
    static constexpr int blockSize = BinaryTransport::blockSize, chordLane = 4;
    static constexpr juce::int64 samplesPerBar = 4 * BinaryTransport::samplesPerBeat;

    /** Above the anchor when it fits, else below it, within the page; over a dimming overlay. */
    void showPopup (juce::Component* popup, juce::Rectangle<int> anchor)
    {
        const auto area = getLocalArea (&view, anchor);
        overlay.setBounds (getLocalBounds());
        addAndMakeVisible (overlay);
        const auto w = popup->getWidth(), h = popup->getHeight();
        const auto above = area.getY() - h - 5;
        popup->setTopLeftPosition (juce::jlimit (10, juce::jmax (10, getWidth() - w - 10), area.getCentreX() - w / 2),
                                   juce::jlimit (10, juce::jmax (10, getHeight() - h - 10), above >= 10 ? above : area.getBottom() + 5));
        addAndMakeVisible (*popup);
        popup->toFront (false);
    }

    void closePopup()
    {
        removeChildComponent (&overlay);
        view.getStrip().closePopups();
    }

    void playBars (int bars)
    {
        if (! prepared)
        {
            for (int lane = 0; lane <= chordLane; ++lane)
                processor.getEngine().setMidiRoute (lane, lane + 1, 0);

            processor.setPlayHead (&transport);
            processor.setRateAndBufferSizeDetails (BinaryTransport::sampleRate, blockSize);
            processor.prepareToPlay (BinaryTransport::sampleRate, blockSize);
            prepared = true;
        }

        juce::AudioBuffer<float> audio (2, blockSize);

        for (juce::int64 block = 0; block < bars * samplesPerBar / blockSize; ++block)
        {
            juce::MidiBuffer midi;
            audio.clear();
            processor.processBlock (audio, midi);

            for (const auto event : midi)
                if (const auto& m = event.getMessage(); m.isNoteOn() && m.getChannel() == chordLane + 1)
                    chordNotes.add ("chordNote " + juce::String ((transport.samples + event.samplePosition) / samplesPerBar) + " "
                                    + juce::String (m.getNoteNumber()));

            transport.samples += blockSize;
        }
    }

    KorvaneAudioProcessor processor;
    Korvane::ScaleStripView view { processor };
    EditorStripSteps steps { processor };
    juce::Component overlay;
    int chordStores = 0;
    bool prepared = false;
    BinaryTransport transport;
    juce::StringArray chordNotes;
};

const UiPage::Registration page ("strip", [] { return std::make_unique<StripPage>(); });
}
}
