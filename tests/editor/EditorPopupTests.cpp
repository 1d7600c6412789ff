/*
 * Tests the two kinds of floating panel the editor shows: rail flyouts, which live in the GL
 * background over a backdrop, and sequencer popups, which live in the content over an overlay and
 * suspend the GL surface. A test opens a panel through the editor, the rail or the strip, checks
 * its place and its position among its siblings, then closes it and checks what was removed,
 * deleted or called. Flyouts close their predecessor before they show, and a popup closes an open
 * flyout too. A press on the rail flyout's backdrop closes it through the message queue, so those
 * tests pump messages before looking.
 */
#include "canvas/RailFlyout.h"
#include "canvas/RailLane.h"
#include "editor/EditorRig.h"
#include "panels/PresetDrawer.h"
#include "support/MouseEvents.h"
#include "support/ScopedEnvironment.h"
#include "support/TestHelpers.h"
#include "tuning/ScaleStripView.h"
#include "tuning/TuningSystemPopup.h"
#include "visuals/OpenGLBackgroundComponent.h"

using namespace plaxels::test;
using Bounds = juce::Rectangle<int>;

namespace
{
/** The editor at 1200 × 700, not on the desktop. */
struct PopupRig : EditorRig
{
    // At this size the scale is 1, so content units equal editor pixels and the positions pressed
    // in the tests need no conversion. The content is 1200 x 700, with the canvas at (0, 52, 920,
    // 523).
    PopupRig()
    {
        editor->setSize (1200, 700);
    }

    Korvane::OpenGLBackgroundComponent& gl() { return view<Korvane::OpenGLBackgroundComponent> ("glBackground"); }
    Korvane::RailView& rail() { return view<Korvane::RailView> ("rail"); }

    /** The component just below the flyout in the GL background: its backdrop. */
    juce::Component* backdropUnder (juce::Component& flyout)
    {
        // The index is -1 for a component that is not in the GL background and 0 for the lowest
        // child; neither has anything beneath it, so both give null.
        const auto index = gl().getIndexOfChildComponent (&flyout);
        return index > 0 ? gl().getChildComponent (index - 1) : nullptr;
    }
};

/** Counts the presses that reach a component. */
struct PressCounter : juce::MouseListener
{
    void mouseDown (const juce::MouseEvent&) override { ++presses; }
    int presses = 0;
};

// Enters where the platform delivers its mouse events, so JUCE itself picks the component under
// the position. Calling mouseDown on a component would skip that choice, which is what the canvas
// test is about.
void pressThroughPeer (juce::ComponentPeer& peer, juce::Point<float> position)
{
    // The press comes first and the release second, so the shared modifier state ends with no
    // button held and the next press starts fresh.
    for (const auto down : { true, false })
    {
        const auto modifiers = down ? juce::ModifierKeys().withFlags (juce::ModifierKeys::leftButtonModifier) : juce::ModifierKeys();
        juce::ModifierKeys::currentModifiers = modifiers;
        peer.handleMouseEvent (juce::MouseInputSource::InputSourceType::mouse, position, modifiers,
                               juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                               juce::Time::currentTimeMillis());
    }
}
}

TEST (EditorPopups, TheRailsQuantFlyoutOpensLeftOfItsChipOverABackdropInsideTheCanvas)
{
    // Declared before the rig, so the variable is set while the editor is built and the flyout is
    // already open afterwards.
    const ScopedEnvironment flyout ({ { "HX_UITEST_RAIL_FLYOUT", "quant" } });
    PopupRig rig;
    auto* open = rig.rail().getOpenFlyout();
    ASSERT_NE (open, nullptr);

    auto& chip = rig.rail().getLane (0).quantChip;
    EXPECT_TRUE (chip.isActive());
    EXPECT_EQ (open->getParentComponent(), &rig.gl());
    EXPECT_EQ (open->getBounds().getWidth(), 202);
    EXPECT_EQ (open->getBounds().getHeight(), 102);
    // The rail starts at x 920, so the flyout's right edge is at 920 - 6 = 914 and its left edge
    // at 914 - 202 = 712. The chip decides only the vertical centre.
    EXPECT_EQ (open->getRight(), rig.gl().getLocalArea (&rig.rail(), rig.rail().getLocalBounds()).getX() - 6)
        << "left of the band from the rail's edge to the chip";
    EXPECT_EQ (open->getBounds().getCentreY(), rig.gl().getLocalArea (&rig.rail().getLane (0), chip.getBounds()).getCentreY());
    EXPECT_EQ (rig.gl().getChildren().getLast(), open);

    auto* backdrop = rig.backdropUnder (*open);
    ASSERT_NE (backdrop, nullptr);
    EXPECT_EQ (backdrop->getBounds(), rig.gl().getLocalBounds());
    EXPECT_FALSE (backdrop->isOpaque());
    EXPECT_FALSE (backdrop->getWantsKeyboardFocus());
    // The hit test returns the topmost component at a point, so this shows that the backdrop lies
    // over the canvas layers and will take their presses.
    EXPECT_EQ (rig.gl().getComponentAt (400, 300), backdrop) << "over the canvas";

    // The press closes the flyout only once the press has been handled.
    backdrop->mouseDown (mouseEventAt (*backdrop, { 400.0f, 300.0f }));
    // Still open here because the close waits in the message queue; deleting the flyout inside its
    // backdrop's own mouse callback would pull components away while they are in use.
    EXPECT_EQ (rig.rail().getOpenFlyout(), open);
    pumpMessages();
    EXPECT_EQ (rig.rail().getOpenFlyout(), nullptr);
    EXPECT_FALSE (chip.isActive());
    // The flyout and its backdrop have both gone, which leaves the five permanent children. A
    // layer added to or taken from the GL background changes this number.
    EXPECT_EQ (rig.gl().getNumChildComponents(), 5) << "the backdrop is gone";
}

TEST (EditorPopups, APressOnTheEmptyCanvasClosesTheFlyoutAndNeverReachesTheCanvas)
{
    const ScopedEnvironment flyout ({ { "HX_UITEST_RAIL_FLYOUT", "quant" } });
    PopupRig rig;
    rig.editor->setVisible (true);
    // A peer exists only for a component on the desktop, and the simulated presses need one.
    rig.editor->addToDesktop (0);
    pumpMessages (50);
    auto* peer = rig.editor->getPeer();
    ASSERT_NE (peer, nullptr);
    ASSERT_NE (rig.rail().getOpenFlyout(), nullptr);

    PressCounter canvas;
    // The false leaves out the plane's own children, so the counter sees presses that land on the
    // plane itself.
    rig.view ("sequencingPlane").addMouseListener (&canvas, false);

    // The point is on the canvas and well left of the flyout, so the press meets the backdrop.
    pressThroughPeer (*peer, { 400.0f, 300.0f });
    EXPECT_NE (rig.rail().getOpenFlyout(), nullptr) << "not during the press";
    pumpMessages();
    EXPECT_EQ (rig.rail().getOpenFlyout(), nullptr);
    EXPECT_EQ (canvas.presses, 0);

    pressThroughPeer (*peer, { 400.0f, 300.0f });
    EXPECT_EQ (canvas.presses, 1) << "without a flyout the press reaches the canvas";
    // The counter is destroyed before the rig, so it must be unregistered or the plane would keep
    // a dangling listener.
    rig.view ("sequencingPlane").removeMouseListener (&canvas);
}

TEST (EditorPopups, AFlyoutStaysFourPixelsInsideTheCanvasOnEverySide)
{
    PopupRig rig;
    juce::Component content;
    content.setSize (200, 100);
    // The unclamped place is 6 left of the anchor and centred on it. For the first anchor x is 20
    // - 200 - 6 = -186, raised to 4; the second gives 600 - 206 = 394, with y = 2 - 50 = -48
    // raised to 4; the last gives 1794, lowered to 920 - 200 - 4 = 716.
    const auto W = rig.gl().getWidth(), H = rig.gl().getHeight(), top = rig.gl().getY();

    // Anchors in content coordinates; the GL background starts at y 52.
    const std::tuple<Bounds, juce::Point<int>> cases[] = {
        { { 20, 300, 20, 20 }, { 4, 300 + 10 - 50 - top } },
        { { 600, top, 20, 4 }, { 394, 4 } },
        { { 600, top + H - 4, 20, 4 }, { 394, H - 100 - 4 } },
        { { 2000, 300, 20, 20 }, { W - 200 - 4, 300 + 10 - 50 - top } },
    };

    for (const auto& [anchor, position] : cases)
    {
        // Each call replaces the flyout of the case before, here with the same component, and an
        // empty hook is accepted.
        rig.editor->showRailFlyout (&content, anchor, {});
        EXPECT_EQ (content.getPosition(), position) << anchor.toString();
    }

    rig.editor->closeRailFlyout();
}

TEST (EditorPopups, EachFlyoutsCloseHookRunsOnceAndBeforeTheNextOneShows)
{
    PopupRig rig;
    juce::Component first, second;
    first.setSize (200, 100);
    second.setSize (200, 100);
    juce::StringArray log;

    // The hook records whether the second flyout already has a parent, which turns the order of
    // closing and showing into text that can be compared.
    rig.editor->showRailFlyout (&first, { 930, 200, 20, 20 }, [&] { log.add (juce::String ("first closed, second ") + (second.getParentComponent() ? "shown" : "not shown")); });
    rig.editor->showRailFlyout (&second, { 930, 200, 20, 20 }, [&] { log.add ("second closed"); });
    EXPECT_EQ (log.joinIntoString ("|"), juce::String ("first closed, second not shown"));
    EXPECT_EQ (second.getParentComponent(), &rig.gl());

    rig.editor->closeRailFlyout();
    // The repeated close finds nothing open and must not run the hook again.
    rig.editor->closeRailFlyout();
    EXPECT_EQ (log.joinIntoString ("|"), juce::String ("first closed, second not shown|second closed"));

    // A null content only closes the open flyout; its own hook is dropped.
    log.clear();
    rig.editor->showRailFlyout (&first, { 930, 200, 20, 20 }, [&] { log.add ("first closed"); });
    const auto childrenWithFlyout = rig.gl().getNumChildComponents();
    rig.editor->showRailFlyout (nullptr, { 930, 200, 20, 20 }, [&] { log.add ("null closed"); });
    rig.editor->closeRailFlyout();
    EXPECT_EQ (log.joinIntoString ("|"), juce::String ("first closed"));
    // Just one child has left, the backdrop. The closed component is owned by this test and stays
    // a child of the GL background, unlike the rail's own flyout, which is gone after closing.
    EXPECT_EQ (rig.gl().getNumChildComponents(), childrenWithFlyout - 1) << "no backdrop";

    // A sequencer popup closes an open flyout first.
    log.clear();
    rig.editor->showRailFlyout (&first, { 930, 200, 20, 20 }, [&] { log.add ("first closed"); });
    juce::Component popup;
    popup.setSize (100, 30);
    rig.editor->showPopupAt (&popup, { 300, 300, 20, 20 });
    EXPECT_EQ (log.joinIntoString ("|"), juce::String ("first closed"));
    rig.editor->closeSequencerPopup();
}

TEST (EditorPopups, APopupOpensAboveItsAnchorWhenThereIsRoomElseBelowAndStaysTenInside)
{
    PopupRig rig;
    const auto cw = rig.content().getWidth(), ch = rig.content().getHeight();
    juce::Component popup;

    // Popup size, anchor, expected top-left.
    const std::tuple<juce::Point<int>, Bounds, juce::Point<int>> cases[] = {
        { { 100, 30 }, { 300, 40, 20, 20 }, { 260, 65 } },  // 40 − 30 − 5 = 5 is under 10
        { { 100, 30 }, { 300, 50, 20, 20 }, { 260, 15 } },
        { { 1300, 30 }, { 300, 50, 20, 20 }, { 10, 15 } },  // wider than the content
        { { 100, 30 }, { 1190, 690, 20, 20 }, { cw - 110, 655 } },
        { { 100, 800 }, { 300, 300, 20, 20 }, { 260, 10 } },  // higher than the content
    };

    // A popup is centred on its anchor and sits 5 above it if that leaves at least 10 to the top,
    // else 5 below: 40 + 20 + 5 = 65. Then it is held 10 inside the content: the fourth case would
    // start at 1200 - 50 = 1150 and is moved to 1090. If it is too large for both sides, the left
    // or top margin wins.
    for (const auto& [size, anchor, position] : cases)
    {
        popup.setSize (size.x, size.y);
        rig.editor->showPopupAt (&popup, anchor);
        EXPECT_EQ (popup.getPosition(), position) << anchor.toString() << " " << size.toString() << " in " << cw << "x" << ch;
        EXPECT_EQ (popup.getParentComponent(), &rig.content());
        EXPECT_EQ (rig.content().getChildren().getLast(), &popup);
        // This popup belongs to the test, so closing leaves it alive and the next case can resize
        // and show it again.
        rig.editor->closeSequencerPopup();
    }
}

TEST (EditorPopups, TheEditorOwnsASequencerPopupUntilItClosesOrTheNextReplacesIt)
{
    PopupRig rig;
    auto& anchor = rig.view ("scaleStrip");
    const auto childrenBefore = rig.content().getNumChildComponents();

    rig.editor->showSequencerPopup (nullptr, anchor);
    EXPECT_EQ (rig.content().getNumChildComponents(), childrenBefore) << "no overlay for no popup";

    auto makePopup = []
    {
        auto popup = std::make_unique<juce::Component>();
        popup->setSize (300, 200);
        return popup;
    };

    auto first = makePopup();
    // A SafePointer turns null when its component is deleted, so the test can watch the popup
    // after its ownership has moved to the editor.
    const juce::Component::SafePointer<juce::Component> firstAlive (first.get());
    rig.editor->showSequencerPopup (std::move (first), anchor);
    ASSERT_NE (firstAlive, nullptr);

    // The strip is at (0, 580, 920, 120), so its centre is x 460 and the popup lands at (310,
    // 375).
    EXPECT_EQ (firstAlive->getBounds(), Bounds (460 - 150, 580 - 205, 300, 200)) << "centred above the strip";

    auto second = makePopup();
    const juce::Component::SafePointer<juce::Component> secondAlive (second.get());
    rig.editor->showSequencerPopup (std::move (second), anchor);
    EXPECT_EQ (firstAlive, nullptr) << "replaced and deleted";
    // The count would grow if the first overlay stayed behind when the second popup replaced its
    // popup.
    EXPECT_EQ (rig.content().getNumChildComponents(), childrenBefore + 2) << "one overlay, one popup";

    rig.editor->closeSequencerPopup();
    EXPECT_EQ (secondAlive, nullptr);
    // An owned popup is deleted on closing, so both children go. A popup passed by plain pointer
    // to showPopupAt stays in the content instead.
    EXPECT_EQ (rig.content().getNumChildComponents(), childrenBefore);
}

TEST (EditorPopups, ClosingAPopupReattachesTheGLSurfaceOnlyOnTheCanvasWithTheDrawerClosed)
{
    // Shared by three rigs in turn and outliving each: a JUCE parent that is destroyed detaches
    // its children without deleting them.
    juce::Component popup;
    popup.setSize (100, 30);
    {
        PopupRig rig;
        rig.editor->setActiveTab (1);
        rig.editor->showPopupAt (&popup, { 300, 300, 20, 20 });
        rig.editor->closeSequencerPopup();
        EXPECT_TRUE (rig.gl().isSuspended()) << "the SOUND tab covers the canvas";
    }
    {
        PopupRig rig;
        rig.view<core::ui::PresetDrawer> ("presetDrawer").setOpen (true);
        rig.editor->showPopupAt (&popup, { 300, 300, 20, 20 });
        rig.editor->closeSequencerPopup();
        EXPECT_TRUE (rig.gl().isSuspended()) << "the drawer covers the canvas";
    }
    {
        PopupRig rig;
        rig.editor->showPopupAt (&popup, { 300, 300, 20, 20 });
        // Checked here as well, because the last expectation would also hold if the surface had
        // never been suspended.
        EXPECT_TRUE (rig.gl().isSuspended());
        rig.editor->closeSequencerPopup();
        EXPECT_FALSE (rig.gl().isSuspended());
    }
}

TEST (EditorPopups, TheStripsTuningCardOpensAboveItsButtonUntilAPressOutsideDeletesIt)
{
    PopupRig rig;
    auto& strip = rig.view<Korvane::ScaleStripView> ("scaleStrip").getStrip();
    ASSERT_EQ (rig.bounds ("scaleStrip"), Bounds (0, 580, 920, 120));
    // Painting into the snapshot is what gives the button its bounds, so this must come before
    // they are read and before the press at (795, 12), which aims at the button's middle.
    strip.createComponentSnapshot (strip.getLocalBounds()); // lays the header out
    ASSERT_EQ (strip.getTuningButtonBounds(), Bounds (710, 3, 170, 19));

    strip.mouseDown (mouseEventAt (strip, { 795.0f, 12.0f }));
    const juce::Component::SafePointer<juce::Component> card (strip.getTuningPopup());
    ASSERT_NE (card, nullptr);
    EXPECT_EQ (card->getParentComponent(), &rig.content());
    // The button's centre is 710 + 85 = 795 and its top in the content is 580 + 3 = 583, so the
    // card starts at (615, 252).
    EXPECT_EQ (card->getBounds(), Bounds (795 - 180, 583 - 326 - 5, 360, 326)) << "centred above the TUNING button";
    EXPECT_TRUE (rig.gl().isSuspended());

    const auto& children = rig.content().getChildren();
    // The overlay is the sibling directly below the card. The list is held by reference and shows
    // later changes, so the lookup after the press sees the current children.
    auto* overlay = children[children.indexOf (card.getComponent()) - 1];
    overlay->mouseDown (mouseEventAt (*overlay, { 50.0f, 50.0f }));
    EXPECT_EQ (card, nullptr) << "the strip deleted it";
    EXPECT_EQ (strip.getTuningPopup(), nullptr);
    // The overlay may be deleted by now; its pointer is compared with the list's entries and not
    // dereferenced.
    EXPECT_EQ (children.indexOf (overlay), -1);
    EXPECT_FALSE (rig.gl().isSuspended());
}

TEST (EditorPopups, TheDrawerTakesTheAreaBelowTheSlot)
{
    const ScopedEnvironment transport ({ { "HX_STANDALONE_TRANSPORT", "1" } });
    PopupRig rig;
    auto& drawer = rig.view<core::ui::PresetDrawer> ("presetDrawer");
    drawer.setOpen (true);

    EXPECT_EQ (rig.bounds ("presetSlot"), Bounds (740, 12, 170, 28));
    // The area starts 6 below the slot's bottom edge, 12 + 28 + 6 = 46, and runs to the content's
    // end: 700 - 46 = 654.
    EXPECT_EQ (drawer.anchorArea, Bounds (0, 46, 1200, 654));
    EXPECT_EQ (drawer.anchorTriggerBounds, Bounds (740, 12, 170, 28));
    // The drawer is centred in the area, (1200 - 300) / 2 = 450, and not under the slot, whose
    // centre is at 825.
    EXPECT_EQ (rig.bounds ("presetDrawer"), Bounds (450, 46, 300, 458));
}
