/*
 * Provides the "dialogs" test page, where the same kind of sample content can be opened through
 * two dialog routes. The constructor walks a small table and gives each button a click handler
 * holding its own height and route; the handler builds the content and passes it on. The page
 * itself keeps no record of the dialogs it opened.
 */
#include "editor/HudDialog.h"
#include "editor/HudLookAndFeel.h"
#include "editor/InWindowDialog.h"
#include "pages/FlatGLComponent.h"
#include "pages/SampleDialogContent.h"
#include "pages/UiPage.h"

namespace plaxels::ui
{
namespace
{
namespace HudTheme = core::HudTheme;

/** Buttons that open a short and a tall content as native windows and as in-window cards, over
    an OpenGL-rendered area that a card must hide while it is open. */
class DialogsPage : public juce::Component
{
public:
    DialogsPage()
    {
        HudTheme::loadHudFonts();
        setLookAndFeel (&look);

        const std::tuple<juce::TextButton*, int, bool> openers[] = {
            { &shortNative, 300, false }, { &tallNative, 2000, false },
            { &shortCard, 300, true },    { &tallCard, 2000, true },
        };

        for (const auto& [button, height, inWindow] : openers)
        {
            // The init captures copy the values, since structured bindings cannot be captured by
            // name in C++17 and end with the loop, long before a click.
            button->onClick = [this, height = height, inWindow = inWindow, title = button->getButtonText()]
            {
                // Built anew on each click, because ownership moves into the dialog.
                auto content = std::make_unique<SampleDialogContent> (400, height, juce::Colour (0xFF1C2A33));

                if (inWindow)
                    new core::ui::InWindowDialog (std::move (content), *getTopLevelComponent(),
                                                  core::ui::componentZoomFactor (this), title, HudTheme::ink);
                else
                    core::ui::launchNativeDialog (std::move (content), this, title, HudTheme::ink);
            };

            addAndMakeVisible (*button);
        }

        addAndMakeVisible (glArea);
    }

    // The look is a member and dies before the Component base does, so the base must let go of it
    // first.
    ~DialogsPage() override { setLookAndFeel (nullptr); }

    void paint (juce::Graphics& g) override
    {
        g.fillAll (HudTheme::ink);
        HudTheme::drawSectionHeader (g, { 16, 12, 500, 20 }, "DIALOGS", "NATIVE WINDOWS AND IN-WINDOW CARDS",
                                     HudTheme::accent);
    }

    void resized() override
    {
        auto x = 16;
        for (auto* button : { &shortNative, &tallNative, &shortCard, &tallCard })
        {
            button->setBounds (x, 44, 130, 28);
            x += 140;
        }

        // Leaves a margin of 16 at the left, right and bottom: at a width of 800 the area is 768
        // wide.
        glArea.setBounds (16, 96, getWidth() - 32, getHeight() - 112);
    }

private:
    HudTheme::LookAndFeel look;
    juce::TextButton shortNative { "SHORT NATIVE" }, tallNative { "TALL NATIVE" };
    juce::TextButton shortCard { "SHORT CARD" }, tallCard { "TALL CARD" };
    FlatGLComponent glArea { juce::Colour (0xFF2B6F4A) };
};

const UiPage::Registration registration ("dialogs", [] { return std::make_unique<DialogsPage>(); });
}
}
