/*
 * Shows the loop length popups and the lane flyouts on a page with its own document model. The
 * loop chips build a popup and pass it to showSequencerPopup, which owns it and lays an overlay
 * beneath it; the range and quantize chips go through toggleFlyout, which owns the flyout and
 * hands showRailFlyout a bare pointer and a hook. closeRailFlyout removes the backdrop and runs
 * that hook, which destroys the flyout, so closing from either side leaves both gone. Closings
 * that start inside a flyout or its backdrop are posted as messages, so that nothing is deleted
 * during its own callback.
 */
#include "pages/LoopPopupPage.h"

#include "canvas/DocumentLoopPopups.h"
#include "pages/UiPage.h"

#include <utility>

namespace plaxels::ui
{
namespace HudTheme = core::HudTheme;

namespace
{
constexpr int pageWidth = 1000, pageHeight = 700, chipHeight = 28;

/** The page with one thing already open, for screenshots from the test host: it opens at the
    page's own size, so the host's window should have that size too. */
template <typename Open>
UiPage::Factory opened (Open open)
{
    // The constructor has already set the size by the time open runs, so the chips have their
    // bounds and the popup is placed against real positions.
    return [open]
    {
        auto page = std::make_unique<LoopPopupPage>();
        open (*page);
        return page;
    };
}

// Calls the handler directly, because triggerClick only posts a message and the page would be
// returned with nothing open yet. The button must have an onClick; an empty one throws.
void tap (juce::Button& button)
{
    button.onClick();
}

const UiPage::Registration registrations[] = {
    { "looppopup", [] { return std::make_unique<LoopPopupPage>(); } },
    { "looppopup-lane", opened ([] (LoopPopupPage& p) { tap (p.getLaneChip (0, LoopPopupPage::Chip::plaxelLoop)); }) },
    { "looppopup-global", opened ([] (LoopPopupPage& p) { tap (p.getGlobalLoopChip()); }) },
    { "looppopup-range", opened ([] (LoopPopupPage& p)
      {
          // Has to come before the tap, as toggleFlyout reads the mode at the moment it opens the
          // flyout.
          p.getCurveModeButton().setToggleState (true, juce::dontSendNotification);
          tap (p.getLaneChip (1, LoopPopupPage::Chip::range));
      }) },
    { "looppopup-quant", opened ([] (LoopPopupPage& p) { tap (p.getLaneChip (2, LoopPopupPage::Chip::quant)); }) },
};
}

LoopPopupPage::LoopPopupPage()
{
    HudTheme::loadHudFonts();
    setLookAndFeel (&pillLook);

    globalLoopChip.onClick = [this] { showSequencerPopup (Korvane::createGlobalLoopPopup (model), &globalLoopChip); };
    curveMode.setClickingTogglesState (true);
    addAndMakeVisible (globalLoopChip);
    addAndMakeVisible (curveMode);

    for (int i = 0; i < (int) lanes.size(); ++i)
    {
        auto& lane = lanes[(size_t) i];
        lane.range.onClick = [this, i] { toggleFlyout (i, false); };
        lane.quant.onClick = [this, i] { toggleFlyout (i, true); };
        // The index is captured by value because the loop variable ends here; the lane reference
        // names an element of lanes and stays valid with the page.
        lane.plaxelLoop.onClick = [this, i, &lane]
        { showSequencerPopup (Korvane::createLaneLoopPopup (model, i, false), &lane.plaxelLoop); };
        lane.curveLoop.onClick = [this, i, &lane]
        { showSequencerPopup (Korvane::createLaneLoopPopup (model, i, true), &lane.curveLoop); };

        for (auto* chip : lane.all())
            addAndMakeVisible (*chip);
    }

    // The choice is reported from inside the flyout's content, hence the deferred closing.
    quantContent.onChosen = [this] { closeFlyoutDeferred(); };
    model.addChangeListener (this);
    // Comes last because it calls resized, which places the children set up above.
    setSize (pageWidth, pageHeight);
}

LoopPopupPage::~LoopPopupPage()
{
    model.removeChangeListener (this);
    setLookAndFeel (nullptr);
}

juce::Button& LoopPopupPage::getLaneChip (int lane, Chip chip) noexcept
{
    // A lane out of range is moved to the nearest one, so -1 gives the first. The chip is not
    // checked: Chip's values must follow the order of all().
    auto& l = lanes[(size_t) juce::jlimit (0, (int) lanes.size() - 1, lane)];
    return *l.all()[(size_t) chip];
}

Korvane::LoopLengthPopup* LoopPopupPage::getPopup() const noexcept
{
    return dynamic_cast<Korvane::LoopLengthPopup*> (shownPopup.get());
}

void LoopPopupPage::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // The bits are taken and dropped, since an open flyout has both contents refreshed whatever
    // changed.
    model.takeDirtyBits();

    if (openFlyout != nullptr)
    {
        rangeContent.refresh();
        quantContent.refresh();
    }
}

void LoopPopupPage::resized()
{
    globalLoopChip.setBounds (railX, 40, 220, chipHeight);
    curveMode.setBounds (railX + 230, 40, 110, chipHeight);

    // Lane 2, for example, has its chips at y 292, 26 below its header at 266 in paint.
    for (int i = 0; i < (int) lanes.size(); ++i)
    {
        auto x = railX;

        for (auto* chip : lanes[(size_t) i].all())
        {
            chip->setBounds (x, 132 + 80 * i, 80, chipHeight);
            x += 86;
        }
    }

    // Only the covers follow a new size; an open popup or flyout keeps its position.
    if (overlay != nullptr)
        overlay->setBounds (getLocalBounds());

    if (backdrop != nullptr)
        backdrop->setBounds (canvasArea());
}

void LoopPopupPage::paint (juce::Graphics& g)
{
    g.fillAll (HudTheme::ink);
    HudTheme::drawSectionHeader (g, { 16, 12, 560, 20 }, "LOOP LENGTH AND LANE FLYOUTS", "ON A DOCUMENT",
                                 HudTheme::accent);

    for (int i = 0; i < (int) lanes.size(); ++i)
        HudTheme::drawSectionHeader (g, { railX, 106 + 80 * i, 340, 20 }, "COLOUR " + juce::String (i + 1), {},
                                     juce::Colour (model.getColourConfig (i).colour));
}

//==============================================================================
void LoopPopupPage::showSequencerPopup (std::unique_ptr<juce::Component> popup, juce::Component* anchor)
{
    if (popup == nullptr || anchor == nullptr)
        return;

    // This also destroys a popup that is still open.
    shownPopup = std::move (popup);
    const auto r = getLocalArea (anchor, anchor->getLocalBounds());
    closeRailFlyout();

    overlay = std::make_unique<PressCatcher> (juce::Colour (0x40000000));
    overlay->onPress = [this] { closeSequencerPopup(); };
    overlay->setBounds (getLocalBounds());
    addAndMakeVisible (*overlay);
    overlay->toFront (false);

    const auto w = shownPopup->getWidth(), h = shownPopup->getHeight();
    // Centred on the anchor and kept 10 from the page's edges. The inner jmax keeps the upper
    // limit from falling below 10 when the popup is wider than the page.
    const auto x = juce::jlimit (10, juce::jmax (getWidth() - w - 10, 10), r.getX() + r.getWidth() / 2 - w / 2);
    // Above the anchor if there is room, otherwise below: for an anchor at y 40, 28 high, a popup
    // 150 high would start at -115, so it goes to 73.
    const auto y = r.getY() - h - 5 >= 10 ? r.getY() - h - 5 : r.getBottom() + 5;
    shownPopup->setTopLeftPosition (x, juce::jlimit (10, juce::jmax (getHeight() - h - 10, 10), y));
    addAndMakeVisible (*shownPopup);
    shownPopup->toFront (false);
}

void LoopPopupPage::closeSequencerPopup()
{
    if (overlay == nullptr)
        return;

    overlay.reset();
    shownPopup.reset();
}

void LoopPopupPage::showRailFlyout (juce::Component* flyout, juce::Rectangle<int> anchor, std::function<void()> onClose)
{
    closeRailFlyout();

    if (flyout == nullptr)
        return;

    // Stored only after the old flyout is closed; any earlier, closeRailFlyout would run the new
    // hook at once.
    flyoutClosed = std::move (onClose);
    backdrop = std::make_unique<PressCatcher> (juce::Colours::transparentBlack);
    // Closing deletes the backdrop, which is still running this callback, so it waits for the next
    // message. The SafePointer covers a page deleted in between.
    backdrop->onPress = [safe = juce::Component::SafePointer<LoopPopupPage> (this)]
    {
        juce::MessageManager::callAsync ([safe]
        {
            if (safe != nullptr)
                safe->closeRailFlyout();
        });
    };
    backdrop->setBounds (canvasArea());
    addAndMakeVisible (*backdrop);
    backdrop->toFront (false);

    const auto w = flyout->getWidth(), h = flyout->getHeight();
    // To the left of the anchor with a gap of 6, and centred on its height: an anchor at y 132, 28
    // high, puts a flyout 200 high at 46.
    flyout->setTopLeftPosition (juce::jlimit (4, juce::jmax (canvasArea().getWidth() - w - 4, 4), anchor.getX() - w - 6),
                                juce::jlimit (4, juce::jmax (getHeight() - h - 4, 4),
                                              anchor.getY() + anchor.getHeight() / 2 - h / 2));
    addAndMakeVisible (*flyout);
    flyout->toFront (false);
    flyout->grabKeyboardFocus();
}

void LoopPopupPage::closeRailFlyout()
{
    backdrop.reset();

    // The hook is emptied before it is called, so it runs once however often this method is
    // called, even from within the hook.
    if (auto hook = std::exchange (flyoutClosed, nullptr))
        hook();
}

//==============================================================================
void LoopPopupPage::toggleFlyout (int lane, bool quant)
{
    auto& chip = getLaneChip (lane, quant ? Chip::quant : Chip::range);
    // Read before closing, because closeFlyout clears openChip.
    const auto* previousChip = openChip;

    if (openFlyout != nullptr)
    {
        closeRailFlyout();
        closeFlyout();
    }

    // A second press on the same chip only closes its flyout; another chip goes on to open its
    // own.
    if (&chip == previousChip)
        return;

    const auto laneName = "COLOUR " + juce::String (lane + 1);
    const auto accent = juce::Colour (model.getColourConfig (lane).colour);

    if (quant)
    {
        quantContent.setLane (lane);
        openFlyout = std::make_unique<Korvane::RailView::Flyout> ("Quantize / " + laneName, quantContent, accent,
                                                                  quantContent.preferredWidth,
                                                                  quantContent.preferredHeight);
    }
    else
    {
        // Set before the flyout is built, so that the height asked for below follows the lane and
        // mode.
        rangeContent.setLane (lane, curveMode.getToggleState());
        openFlyout = std::make_unique<Korvane::RailView::Flyout> ("Range / " + laneName, rangeContent, accent,
                                                                  rangeContent.preferredWidth,
                                                                  rangeContent.preferredHeight());
    }

    openFlyout->onDismiss = [this] { closeFlyoutDeferred(); };
    openChip = &chip;

    // The band from the rail's left edge to the chip's right edge.
    const auto anchor = juce::Rectangle<int> (railX, chip.getY(), chip.getRight() - railX, chip.getHeight());
    // Lets a closing that starts at the backdrop or in showSequencerPopup destroy the flyout too.
    showRailFlyout (openFlyout.get(), anchor, [safe = juce::Component::SafePointer<LoopPopupPage> (this)]
    {
        if (safe != nullptr)
            safe->closeFlyout();
    });
}

void LoopPopupPage::closeFlyout()
{
    openFlyout.reset();
    openChip = nullptr;
}

void LoopPopupPage::closeFlyoutDeferred()
{
    juce::MessageManager::callAsync ([safe = juce::Component::SafePointer<LoopPopupPage> (this)]
    {
        // The flyout may have been closed by other means before this message arrives.
        if (safe != nullptr && safe->openFlyout != nullptr)
        {
            safe->closeRailFlyout();
            safe->closeFlyout();
        }
    });
}
}
