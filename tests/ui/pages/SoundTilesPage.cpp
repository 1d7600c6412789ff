#include "editor/HudTheme.h"
#include "editor/PillLookAndFeel.h"
#include "pages/UiPage.h"
#include "pages/VoiceTilesReport.h"

namespace plaxels::ui
{
namespace
{
juce::String point (juce::Point<float> p)
{
    return juce::String (juce::roundToInt (p.x)) + "," + juce::String (juce::roundToInt (p.y));
}

/** The SOUND tab's skyline and life tiles at the sizes it gives them at 1200 × 700, side by side
    on black, editing one voice the page keeps. Step 'live SECONDS[,HELD]' plays a note of 440 Hz
    that started that long ago (held for HELD seconds, still held without), 'live none' ends it,
    'piano on|off' switches the skyline's piano picture (a bank of falling partials). The report
    gives the edits made, the voice (reportVoice, key 'voice'), the tiles (reportVoiceTiles) and
    each button's centre and state ('button ID X,Y on|off'), in page coordinates. */
class SoundTilesPage : public juce::Component,
                       public UiPage::Scripted
{
public:
    SoundTilesPage()
    {
        core::HudTheme::loadHudFonts();

        skyline.source = life.source = [this]() -> const Korvane::SkyParameters& { return voice; };
        skyline.onChange = life.onChange = [this] (const Korvane::SkyParameters& edited)
        {
            voice = edited;
            ++edits;
            skyline.syncShapeButtons();
            life.refresh();
        };
        skyline.live = [this] { return note; };
        life.lives = [this]
        {
            Korvane::SkyLives lives;

            if (note.sinceHit >= 0.0f)
                lives.lives[(size_t) lives.count++] = note;

            return lives;
        };
        skyline.pianoHarmonics = [] (int, Korvane::SkyParameters& shown)
        {
            for (int i = 0; i < Korvane::SkyParameters::numPartials; ++i)
            {
                shown.partialLevels[i] = 0.95f - 0.05f * (float) i;
                shown.partialDecays[i] = 0.9f - 0.05f * (float) i;
            }

            return true;
        };

        const auto accent = juce::Colour (0xFFFF00FF);
        skyline.setAccent (accent);
        life.setAccent (accent);
        skyline.syncShapeButtons();
        addAndMakeVisible (skyline);
        addAndMakeVisible (life);
        setSize (740, 356);
    }

    void resized() override
    {
        skyline.setBounds (10, 10, 457, 336);
        life.setBounds (473, 10, 257, 336);
    }

    void paint (juce::Graphics& g) override { g.fillAll (core::HudTheme::ink); }

    bool perform (const juce::String& verb, const juce::String& argument) override
    {
        if (verb == "live")
        {
            const auto fields = juce::StringArray::fromTokens (argument, ",", "");
            note = argument == "none" ? Korvane::SkyLive()
                                      : Korvane::SkyLive { fields[0].getFloatValue(), fields.size() > 1 ? fields[1].getFloatValue() : -1.0f, 440.0f };
        }
        else if (verb == "piano")
        {
            skyline.setPianoMode (argument == "on");
        }
        else
        {
            return false;
        }

        skyline.repaint();
        life.repaint();
        return true;
    }

    juce::StringArray report() override
    {
        juce::StringArray lines;
        lines.add ("edits " + juce::String (edits));
        reportVoice ("voice", VoiceParams { 0.8f, 0.25f, voice }, lines);
        reportVoiceTiles (*this, skyline, life, lines);

        for (auto* tile : getChildren())
            for (auto* child : tile->getChildren())
                if (auto* button = dynamic_cast<juce::Button*> (child); button != nullptr && button->isVisible())
                    lines.add ("button " + button->getComponentID() + " " + point (getLocalArea (tile, button->getBounds()).toFloat().getCentre())
                               + (button->getToggleState() ? " on" : " off"));

        return lines;
    }

private:
    core::ui::PillLookAndFeel lookAndFeel;
    Korvane::SkyParameters voice;
    Korvane::SkyLive note;
    Korvane::SkylineTile skyline { lookAndFeel };
    Korvane::LifeTile life { lookAndFeel };
    int edits = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SoundTilesPage)
};

const UiPage::Registration registration ("sound-tiles", [] { return std::make_unique<SoundTilesPage>(); });
}
}
