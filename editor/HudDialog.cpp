/*
 * Opens a dialog's content either as a card in the host window or as a native JUCE window, and
 * closes whichever of the two surrounds it. The environment switch is consulted only on opening;
 * closing instead searches the content's ancestors for what really holds it, so a dialog still
 * closes properly if the switch has changed meanwhile.
 */
#include "editor/HudDialog.h"

#include "editor/InWindowDialog.h"
#include "editor/ZoomedDialogContent.h"
#include "platform/EnvironmentSwitch.h"

#include <cmath>

namespace core::ui
{
bool inWindowDialogsEnabled()
{
    return environmentValue ("HX_INWINDOW_DIALOGS") == "1";
}

float componentZoomFactor (const juce::Component* component)
{
    juce::AffineTransform product;

    for (auto* c = component; c != nullptr; c = c->getParentComponent())
        product = product.followedBy (c->getTransform());

    // The determinant is the factor by which area grows, so its root is the linear scale: nested
    // zooms of 1.5 and 2 give 9 and thus 3. The absolute value keeps a mirrored transform from
    // yielding NaN.
    const auto zoom = std::sqrt (std::abs (product.getDeterminant()));
    return (std::isfinite (zoom) && zoom > 1.01f) ? zoom : 1.0f;
}

juce::Component* showHudDialog (std::unique_ptr<juce::Component> content, juce::Component* parent,
                                const juce::String& title, juce::Colour colour)
{
    if (content == nullptr)
        return nullptr;

    if (parent != nullptr && inWindowDialogsEnabled())
    {
        // The card is a child of the host and deletes itself.
        return new InWindowDialog (std::move (content), *parent->getTopLevelComponent(), componentZoomFactor (parent),
                                   title, colour);
    }

    return launchNativeDialog (std::move (content), parent, title, colour);
}

juce::DialogWindow* launchNativeDialog (std::unique_ptr<juce::Component> content, juce::Component* parent,
                                        const juce::String& title, juce::Colour colour)
{
    if (content == nullptr)
        return nullptr;

    juce::DialogWindow::LaunchOptions options;
    // The content is wrapped for the parent's zoom first; release then passes the raw pointer on
    // to the options, which own it from here.
    options.content.setOwned (ZoomedDialogContent::wrap (std::move (content), parent).release());
    options.dialogTitle = title;
    options.dialogBackgroundColour = colour;
    options.escapeKeyTriggersCloseButton = true;
    options.useNativeTitleBar = false;
    options.resizable = false;
    options.useBottomRightCornerResizer = false;
    options.componentToCentreAround = nullptr;
    return options.launchAsync();
}

void dismissEnclosingDialog (juce::Component& content)
{
    auto* parent = content.getParentComponent();

    if (parent == nullptr)
        return;

    // Cards are sought along the whole chain before windows, so a card shown inside a dialog
    // window closes alone and leaves that window open.
    for (auto* c = parent; c != nullptr; c = c->getParentComponent())
        if (auto* card = dynamic_cast<InWindowDialog*> (c))
        {
            card->close();
            return;
        }

    for (auto* c = parent; c != nullptr; c = c->getParentComponent())
        if (auto* window = dynamic_cast<juce::DialogWindow*> (c))
        {
            // The call is virtual, so the window's own close handling runs, just as for a click on
            // its close button.
            static_cast<juce::DocumentWindow*> (window)->closeButtonPressed();
            return;
        }

    parent->exitModalState (0);
}
}
