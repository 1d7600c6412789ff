#include "pages/UiPage.h"

#include "editor/PillLookAndFeel.h"
#include "sound/ChordTile.h"

#include <algorithm>
#include <array>

namespace plaxels::ui
{
namespace
{
/** A chord tile of test rows on a grey ground: one group of eight chips four to a line of the
    pop-out, and one group of two joined rows. A row's action lights its chip as the builders
    do (one lit chip a group) and is logged. Buttons above switch the tile between its normal,
    compact and pop-out layouts; steps 'tile hide' and 'tile show' hide and show it. Laid out
    for 800 × 600, the tile at (40, 80, 360, 300).

    Report: 'mode normal|compact|popout', 'tileVisible 0|1', 'popOut GROUP X Y W H' (the panel,
    page coordinates; 'popOut none' when closed), per chip 'chip ROW INDEX X Y W H
    visible|hidden popout|tile on|off', per group 'caption GROUP X Y W H visible|hidden TEXT',
    the buttons' centres ('button NAME X,Y') and the actions run ('actions ROW:CHIP|...'). */
class ChordTilePage : public juce::Component,
                      public UiPage::Scripted
{
public:
    static inline const juce::Colour ground { 0xFF606060 };

    ChordTilePage()
    {
        tile.addRow ({ "ONE", "TWO", "THREE", "FOUR", "FIVE", "SIX", "SEVEN", "EIGHT" }, actionOf (0));
        tile.getRow (0).maxPerLine = 4;
        tile.getGroup (0).caption = "EIGHT CHIPS";
        tile.addRow ({ "LEFT", "RIGHT", "BOTH" }, actionOf (1));
        tile.addRow ({ "SLOW", "FAST" }, actionOf (2), true);
        tile.getRow (1).caption = "SIDE";
        tile.getRow (2).caption = "SPEED";
        tile.getGroup (1).caption = "TWO ROWS";
        tile.maxCaptionColumns = 3;
        tile.refreshCaptions();
        addAndMakeVisible (tile);

        const std::array<std::pair<const char*, std::function<void()>>, 3> modes { {
            { "NORMAL", [this] { setMode (false, false); } },
            { "COMPACT", [this] { setMode (true, false); } },
            { "POPOUT", [this] { setMode (false, true); } },
        } };

        for (size_t i = 0; i < modes.size(); ++i)
        {
            buttons[i].setButtonText (modes[i].first);
            buttons[i].setLookAndFeel (&lookAndFeel);
            buttons[i].onClick = modes[i].second;
            addAndMakeVisible (buttons[i]);
        }

        setSize (800, 600);
    }

    ~ChordTilePage() override
    {
        for (auto& button : buttons)
            button.setLookAndFeel (nullptr);
    }

    void paint (juce::Graphics& g) override { g.fillAll (ground); }

    void resized() override
    {
        for (size_t i = 0; i < buttons.size(); ++i)
            buttons[i].setBounds (40 + (int) i * 100, 20, 90, 30);

        tile.setBounds (40, 80, 360, 300);
    }

    /** 'tile hide' and 'tile show', as the SOUND tab hides a tile of another section. */
    bool perform (const juce::String& verb, const juce::String& argument) override
    {
        if (verb != "tile" || (argument != "hide" && argument != "show"))
            return false;

        tile.setVisible (argument == "show");
        return true;
    }

    juce::StringArray report() override
    {
        juce::StringArray lines;
        const auto rect = [] (juce::Rectangle<int> r)
        {
            return juce::String (r.getX()) + " " + juce::String (r.getY()) + " " + juce::String (r.getWidth()) + " " + juce::String (r.getHeight());
        };

        lines.add ("mode " + juce::String (tile.popOutMode ? "popout" : tile.compact ? "compact" : "normal"));
        lines.add ("tileVisible " + juce::String ((int) tile.isVisible()));
        lines.add (tile.isPopOutOpen() ? "popOut " + juce::String (tile.getPopOutGroup()) + " " + rect (tile.getPopOut()->panel)
                                       : juce::String ("popOut none"));

        for (int row = 0; row < tile.getNumRows(); ++row)
        {
            for (int i = 0; i < (int) tile.getRow (row).chips.size(); ++i)
            {
                auto& chip = *tile.getRow (row).chips[(size_t) i];
                lines.add ("chip " + juce::String (row) + " " + juce::String (i) + " " + rect (getLocalArea (chip.getParentComponent(), chip.getBounds()))
                           + (chip.isVisible() ? " visible" : " hidden") + (chip.getParentComponent() == &tile ? " tile" : " popout")
                           + (chip.getToggleState() ? " on" : " off"));
            }
        }

        for (int g = 0; g < tile.getNumGroups(); ++g)
        {
            auto& caption = *tile.getGroup (g).captionButton;
            lines.add ("caption " + juce::String (g) + " " + rect (getLocalArea (&tile, caption.getBounds()))
                       + (caption.isVisible() ? " visible " : " hidden ") + caption.getButtonText());
        }

        for (auto& button : buttons)
            lines.add ("button " + button.getButtonText() + " " + button.getBounds().getCentre().toString().removeCharacters (" "));

        lines.add ("actions " + actions.joinIntoString ("|"));
        return lines;
    }

private:
    std::function<void (int)> actionOf (int row)
    {
        return [this, row] (int chip)
        {
            actions.add (juce::String (row) + ":" + juce::String (chip));

            for (int g = 0; g < tile.getNumGroups(); ++g)
            {
                const auto& rows = tile.getGroup (g).rowIndices;

                if (std::find (rows.begin(), rows.end(), row) != rows.end())
                    for (const auto r : rows)
                        tile.setSelected (r, r == row ? chip : -1);
            }
        };
    }

    void setMode (bool compact, bool popOut)
    {
        tile.compact = compact;
        tile.popOutMode = popOut;
        tile.updateCompact();
    }

    core::ui::PillLookAndFeel lookAndFeel;
    Korvane::ChordTile tile { lookAndFeel, "TEST ROWS" };
    std::array<juce::TextButton, 3> buttons;
    juce::StringArray actions;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ChordTilePage)
};

const UiPage::Registration registration ("chordtile", [] { return std::make_unique<ChordTilePage>(); });
}
}
