/*
 * Slides and fades a drawer at the top of its anchor area, with one timer behind all its motion.
 * setOpen and close set openTarget and start the timer; each tick moves openAmount towards the
 * target, and finishClose hides the drawer once both are zero. The same tick carries a fling and
 * the scrolling at the list's edges during a drag, and the timer stops when none of them needs it.
 * From opening until finishClose a desktop-wide listener watches for presses outside.
 */
#include "panels/PresetDrawer.h"

#include "editor/HudTheme.h"

#include <cmath>

namespace core::ui
{
namespace
{
constexpr int maxWidth = 300;
constexpr double heightShare = 0.7;
// Five ticks for the whole way, sliding down this far into place.
constexpr float animationStep = 0.20833333f, slideDistance = 18.0f;
constexpr float flingTickMs = 16.666666f, flingDecay = 0.9f, slowestFling = 0.02f;
constexpr int widestAutoScroll = 17;

void styleField (juce::TextEditor& field)
{
    field.setMultiLine (false);
    field.setFont (HudTheme::hudFont (13.0f, false));

    for (const auto id : { juce::TextEditor::backgroundColourId, juce::TextEditor::outlineColourId,
                           juce::TextEditor::focusedOutlineColourId })
        field.setColour (id, juce::Colours::transparentBlack);

    field.setColour (juce::TextEditor::textColourId, HudTheme::text);
    field.setColour (juce::TextEditor::highlightColourId, HudTheme::accentGlow);
    field.setColour (juce::CaretComponent::caretColourId, HudTheme::accent);
}
}

PresetDrawer::PresetDrawer (PresetManager& presetManager, Hooks drawerHooks)
    : manager (presetManager), hooks (std::move (drawerHooks))
{
    styleField (searchEditor);
    styleField (nameEditor);
    searchEditor.setTextToShowWhenEmpty ("SEARCH...", HudTheme::text.withAlpha ((juce::uint8) 0x59));

    searchEditor.onTextChange = [this] { onSearchTextChanged(); };
    nameEditor.onReturnKey = [this] { commitRename(); };
    nameEditor.onEscapeKey = [this] { endEdit (true); };
    nameEditor.onFocusLost = [this] { onRenameFocusLost(); };
    nameEditor.onTextChange = [this] { onRenameTextChanged(); };

    addAndMakeVisible (searchEditor);
    addChildComponent (nameEditor);
    setVisible (false);
    setWantsKeyboardFocus (true);
}

PresetDrawer::~PresetDrawer()
{
    // The desktop would otherwise call a deleted listener at the next press.
    juce::Desktop::getInstance().removeGlobalMouseListener (&outsideTap);
    stopTimer();

    // A field that loses focus while being torn down could otherwise call into a half-destroyed
    // drawer.
    for (auto* field : { &searchEditor, &nameEditor })
    {
        field->onTextChange = nullptr;
        field->onReturnKey = nullptr;
        field->onEscapeKey = nullptr;
        field->onFocusLost = nullptr;
    }
}

void PresetDrawer::placeInAnchor()
{
    if (anchorArea.getWidth() <= 0 || anchorArea.getHeight() <= 0)
        return;

    const auto width = juce::jmin (anchorArea.getWidth(), maxWidth);
    // Nearest integer, ties to even.
    const auto height = juce::jmin ((int) std::nearbyint (anchorArea.getHeight() * heightShare), anchorArea.getHeight());
    // Centred across the anchor, flush with its top: an anchor 500 by 400 at x 10 gives a drawer
    // 300 by 280 at x 110.
    setBounds (anchorArea.getX() + anchorArea.getWidth() / 2 - width / 2, anchorArea.getY(), width, height);
    // resized does this too, but it does not run when the size stays the same.
    applyOpenAmount();
}

void PresetDrawer::setOpen (bool shouldBeOpen)
{
    // Both must agree: a drawer still fading out is visible with its target at 0, so a request to
    // open it has to get through.
    if (shouldBeOpen == (openTarget > 0.5f) && shouldBeOpen == isVisible())
        return;

    if (! shouldBeOpen)
    {
        close();
        return;
    }

    openTarget = 1.0f;
    placeInAnchor();
    setVisible (true);
    juce::Desktop::getInstance().addGlobalMouseListener (&outsideTap);

    if (hooks.onOpenChanged)
        hooks.onOpenChanged (true);

    rebuildRows();
    revealCurrentPreset();
    // The amount is not reset: an opening that interrupts a closing goes on from where it was.
    startTimer (tickMs);
}

void PresetDrawer::close()
{
    if (! (openTarget > 0.5f || isVisible()))
        return;

    endEdit (false);
    deleteRow = -1;
    openTarget = 0.0f;
    startTimer (tickMs);
}

void PresetDrawer::applyOpenAmount()
{
    const auto amount = juce::jlimit (0.0f, 1.0f, openAmount);
    setAlpha (amount);
    setTransform (juce::AffineTransform::translation (0.0f, -(1.0f - amount) * slideDistance));
}

void PresetDrawer::finishClose()
{
    // Runs only after the fade, so the owner hears of a close at its end but of an opening at its
    // start.
    setVisible (false);
    juce::Desktop::getInstance().removeGlobalMouseListener (&outsideTap);

    if (hooks.onOpenChanged)
        hooks.onOpenChanged (false);
}

void PresetDrawer::timerCallback()
{
    // Both steps run before either result is tested; joined in one condition, a running animation
    // would hold back the fling.
    const auto animating = stepAnimation();
    const auto flung = stepFling();

    if (stepAutoScroll())
        return;

    if (! animating && ! flung)
        stopTimer();
}

bool PresetDrawer::stepAnimation()
{
    if (openAmount != openTarget)
    {
        // Clamping to the target makes the float comparisons exact: the fifth step would reach
        // about 1.04 and lands on 1.
        openAmount = openTarget > openAmount ? juce::jmin (openTarget, openAmount + animationStep)
                                             : juce::jmax (openTarget, openAmount - animationStep);
        applyOpenAmount();
    }

    // Also when a close came before the first tick of its opening, with nothing to move.
    if (openAmount == 0.0f && openTarget == 0.0f && isVisible())
        finishClose();

    return openAmount != openTarget;
}

bool PresetDrawer::stepFling()
{
    if (! flinging)
        return false;

    // velocity is in pixels per millisecond: at 1.0 the first tick moves about 16.7 pixels, the
    // next 15. The float position keeps the fractions that scroll rounds away.
    flingPosition += velocity * flingTickMs;
    const auto target = (int) std::nearbyint (flingPosition);
    scroll = juce::jlimit (0, maxScroll, target);
    velocity *= flingDecay;

    // A target that had to be clamped means the list hit an end, which stops the fling at once.
    if (scroll != target || std::abs (velocity) < slowestFling)
    {
        flinging = false;
        velocity = 0.0f;
    }

    afterScrollChange();
    return flinging;
}

bool PresetDrawer::stepAutoScroll()
{
    if (! dragging)
        return false;

    const auto list = layoutGeometry().list;
    const auto y = dragPoint.y;
    auto distance = 0;

    // The bands are one row high at each end of the list; distance is negative in the upper one
    // and positive in the lower.
    if (y < list.getY() + rowHeight)
        distance = y - (list.getY() + rowHeight);
    else if (y > list.getBottom() - rowHeight)
        distance = y - (list.getBottom() - rowHeight);

    if (distance == 0)
        return false;

    // Faster the further the pointer is past the band's inner edge.
    const auto step = juce::jlimit (1, widestAutoScroll, std::abs (distance) / 3);
    scroll = juce::jlimit (0, maxScroll, scroll + (distance < 0 ? -step : step));
    // The rows move under a pointer that may be still, so no mouse event would bring the drop
    // target up to date.
    updateDropTarget();
    afterScrollChange();
    return true;
}

void PresetDrawer::OutsideTapListener::mouseDown (const juce::MouseEvent& event)
{
    // A drawer already closing has its target at 0 and ignores further taps.
    if (! (drawer.openTarget > 0.5f) || drawer.pinned)
        return;

    if (event.eventComponent == &drawer || drawer.isParentOf (event.eventComponent))
        return;

    const auto& trigger = drawer.anchorTriggerBounds;

    // The owner's toggle handles a tap on the trigger.
    if (auto* parent = drawer.getParentComponent(); parent != nullptr && trigger.getWidth() > 0 && trigger.getHeight() > 0)
        if (parent->localAreaToGlobal (trigger).contains (event.getScreenPosition()))
            return;

    drawer.close();
}

bool PresetDrawer::keyPressed (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();

    // Escape with Shift, Ctrl or Alt is left unhandled and passes on.
    if (key.getKeyCode() != juce::KeyPress::escapeKey || mods.isShiftDown() || mods.isCtrlDown() || mods.isAltDown())
        return false;

    close();
    return true;
}

void PresetDrawer::resized()
{
    searchEditor.setBounds (layoutGeometry().searchEditor);
    clampScroll();
    layoutNameEditor();
    applyOpenAmount();
}
}
