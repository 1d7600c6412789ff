/*
 * Opens dialogs over plain host components and checks their size, place and lifetime. With
 * HX_INWINDOW_DIALOGS set to "1", showHudDialog wraps the content in an InWindowDialog, a child
 * that covers the host and holds one panel, whose transform carries the scale. The zoom of the
 * parent's component chain and the host's size together decide that scale. Closing a card hides it
 * at once but leaves the deletion to the message loop, so the tests must pump messages before they
 * expect it gone. No test deletes a card itself: the loop or the end of its host does.
 */
#include <gtest/gtest.h>

#include "editor/HudDialog.h"
#include "editor/InWindowDialog.h"
#include "editor/ZoomedDialogContent.h"
#include "support/TestHelpers.h"

#include <cmath>
#include <cstdlib>

using core::ui::InWindowDialog;

namespace
{
// The size has to be set before the content is handed over, because the card derives its panel
// from it.
std::unique_ptr<juce::Component> contentOfSize (int width, int height)
{
    auto content = std::make_unique<juce::Component>();
    content->setSize (width, height);
    return content;
}

// Looks at direct children only and gives null when none is a card. The pointer is for looking at;
// the caller must not delete it.
InWindowDialog* cardOn (juce::Component& host)
{
    for (auto* child : host.getChildren())
        if (auto* card = dynamic_cast<InWindowDialog*> (child))
            return card;

    return nullptr;
}

/** Where the card's panel shows inside its dialog. */
juce::Rectangle<float> panelArea (InWindowDialog& card)
{
    // The panel is the card's first child. Its bounds stay unscaled, so its visible place comes
    // from putting its local bounds through its transform.
    auto* panel = card.getChildComponent (0);
    return panel->getLocalBounds().toFloat().transformedBy (panel->getTransform());
}

// Sets the variable for one scope. It belongs to the whole process, so the destructor removes it
// even when a failed ASSERT returns early, and the next test starts with it unset.
struct InWindowSwitch
{
    explicit InWindowSwitch (const char* value) { ::setenv ("HX_INWINDOW_DIALOGS", value, 1); }
    ~InWindowSwitch() { ::unsetenv ("HX_INWINDOW_DIALOGS"); }
};
}

TEST (HudDialog, OnlyTheValueOneTurnsDialogsIntoCards)
{
    // The match is exact: a space before or after the 1 already leaves cards off, so nothing is
    // trimmed or parsed as a number.
    const std::pair<const char*, bool> cases[] = { { "1", true }, { "1 ", false }, { "true", false },
                                                   { "", false }, { "0", false }, { " 1", false } };

    for (const auto& [value, cards] : cases)
    {
        // Each pass expects its own answer within one process, so the setting has to be read
        // afresh on every call; a cached first answer would fail the second case.
        InWindowSwitch on (value);
        EXPECT_EQ (core::ui::inWindowDialogsEnabled(), cards) << '"' << value << '"';

        juce::Component host;
        host.setSize (1200, 700);
        juce::Component parent;
        host.addAndMakeVisible (parent);

        // A dialog is opened for the enabling value alone; the other values check just the flag.
        // The parent passed is the inner component, yet the card must turn up on the host above
        // it.
        if (cards)
        {
            core::ui::showHudDialog (contentOfSize (400, 300), &parent, "Card", juce::Colours::black);
            EXPECT_NE (cardOn (host), nullptr) << '"' << value << '"';
        }
    }

    ::unsetenv ("HX_INWINDOW_DIALOGS");
    EXPECT_FALSE (core::ui::inWindowDialogsEnabled()) << "unset";
}

TEST (HudDialog, ZoomFactorOfAComponentChain)
{
    // The outer transform goes on the middle component and the inner one on the leaf. The 2 x 1
    // case expects the root of the area scale, √(2 × 1) ≈ 1.4142; a rotation leaves the area
    // alone, so the rotated scale still gives 3. The product 1e30 × 1e30 overflows a float to
    // infinity and has to fall back to 1.
    struct Case { const char* name; juce::AffineTransform outer, inner; float zoom; };
    const Case cases[] = {
        { "no transform", {}, {}, 1.0f },
        { "a scale-2 chain", juce::AffineTransform::scale (2.0f), {}, 2.0f },
        { "scales multiply along the chain", juce::AffineTransform::scale (2.0f), juce::AffineTransform::scale (1.5f), 3.0f },
        { "translation only", juce::AffineTransform::translation (40.0f, 9.0f), {}, 1.0f },
        { "1.005 counts as no zoom", juce::AffineTransform::scale (1.005f), {}, 1.0f },
        { "a zoom below 1 counts as none", juce::AffineTransform::scale (0.5f), {}, 1.0f },
        { "2 x 1 non-uniform", juce::AffineTransform::scale (2.0f, 1.0f), {}, std::sqrt (2.0f) },
        { "a rotated scale", juce::AffineTransform::rotation (0.7f).scaled (3.0f), {}, 3.0f },
        { "a product that is not finite", juce::AffineTransform::scale (1.0e30f), juce::AffineTransform::scale (1.0e30f), 1.0f },
    };

    for (const auto& c : cases)
    {
        juce::Component top, middle, leaf;
        top.addAndMakeVisible (middle);
        middle.addAndMakeVisible (leaf);
        middle.setTransform (c.outer);
        leaf.setTransform (c.inner);
        EXPECT_NEAR (core::ui::componentZoomFactor (&leaf), c.zoom, 1.0e-4f) << c.name;
    }

    // Null counts as unzoomed, so a dialog without a parent needs no separate path.
    EXPECT_EQ (core::ui::componentZoomFactor (nullptr), 1.0f);
}

TEST (HudDialog, CardIsCentredAndScaledToTheHost)
{
    // The expected scale is the smallest of three limits, then raised to at least 0.2: the zoom
    // (itself at least 1), 96 % of the host's width over the panel's, and 96 % of its height over
    // the panel's. The panel is 40 higher than its content. For 600 × 880 on 1200 × 700 the limits
    // are 1, 1.92 and 672 / 920 ≈ 0.7304, so the height decides.
    struct Case { const char* name; int contentWidth, contentHeight, hostWidth, hostHeight; float zoom, scale; };
    const Case cases[] = {
        { "shrunk to 96 % of the height", 600, 880, 1200, 700, 1.0f, 0.96f * 700.0f / 920.0f },
        { "a zoom-2 parent on a large host", 600, 880, 2400, 1400, 2.0f, 1.4609f },
        { "never beyond the zoom", 400, 300, 1200, 700, 1.0f, 1.0f },
        { "never beyond the zoom, and never below 1", 400, 300, 1200, 700, 0.5f, 1.0f },
        { "at most 96 % of the width", 600, 100, 500, 2000, 2.0f, 0.96f * 500.0f / 600.0f },
        { "never below 0.2", 600, 880, 100, 100, 1.0f, 0.2f },
    };

    for (const auto& c : cases)
    {
        juce::Component host;
        host.setSize (c.hostWidth, c.hostHeight);
        // The constructor adds the card to the host, and the host's end on each pass deletes it,
        // hence the bare pointer.
        auto* card = new InWindowDialog (contentOfSize (c.contentWidth, c.contentHeight), host, c.zoom, "Card",
                                         juce::Colours::black);

        EXPECT_EQ (card->getParentComponent(), &host) << c.name;
        EXPECT_EQ (card->getBounds(), host.getLocalBounds()) << c.name;
        // Bounds are the layout before scaling: the content starts at y = 40 inside the panel,
        // whatever the scale is.
        EXPECT_EQ (card->getChildComponent (0)->getBounds(),
                   juce::Rectangle<int> (0, 0, c.contentWidth, c.contentHeight + 40)) << c.name;
        EXPECT_EQ (card->getChildComponent (0)->getChildComponent (0)->getBounds(),
                   juce::Rectangle<int> (0, 40, c.contentWidth, c.contentHeight)) << c.name;

        const auto area = panelArea (*card);
        // The panel is exactly as wide as its content, so this quotient is the scale itself.
        EXPECT_NEAR (area.getWidth() / (float) c.contentWidth, c.scale, 1.0e-4f) << c.name;
        EXPECT_NEAR (area.getCentreX(), (float) c.hostWidth / 2.0f, 1.0e-3f) << c.name;
        EXPECT_NEAR (area.getCentreY(), (float) c.hostHeight / 2.0f, 1.0e-3f) << c.name;
    }

    juce::Component host;
    host.setSize (1200, 700);
    auto* card = new InWindowDialog (contentOfSize (600, 880), host, 1.0f, "Card", juce::Colours::black);
    EXPECT_NEAR (panelArea (*card).getY(), 14.0f, 1.0e-3f) << "(700 - 0.7304 × 920) / 2";
    EXPECT_NEAR (panelArea (*card).getHeight(), 672.0f, 1.0e-3f);
}

TEST (HudDialog, CardFollowsTheHostsSize)
{
    juce::Component host;
    host.setSize (1200, 700);
    auto* card = new InWindowDialog (contentOfSize (600, 880), host, 1.0f, "Card", juce::Colours::black);

    // The card follows within this call, with no messages pumped. The width now decides: 480 / 600
    // = 0.8, against 960 / 920 ≈ 1.04 for the height and 1 for the zoom.
    host.setSize (500, 1000);
    EXPECT_EQ (card->getBounds(), juce::Rectangle<int> (0, 0, 500, 1000));
    const auto area = panelArea (*card);
    EXPECT_NEAR (area.getWidth(), 480.0f, 1.0e-3f) << "0.96 × 500 / 600 of its width";
    EXPECT_NEAR (area.getCentreX(), 250.0f, 1.0e-3f);
    EXPECT_NEAR (area.getCentreY(), 500.0f, 1.0e-3f);

    host.setTopLeftPosition (50, 60);
    EXPECT_EQ (card->getBounds(), juce::Rectangle<int> (0, 0, 500, 1000)) << "a move alone changes nothing";

    // With no area there is nothing to fit into, so the panel keeps its last transform, the one
    // worked out for 500 × 1000.
    host.setSize (0, 0);
    EXPECT_EQ (card->getBounds(), juce::Rectangle<int> ());
    EXPECT_EQ (panelArea (*card), area) << "a dialog of zero size is left as it was";
}

TEST (HudDialog, CloseHidesAtOnceAndDeletesOnTheMessageLoop)
{
    juce::Component host;
    host.setSize (1200, 700);
    auto content = contentOfSize (400, 300);
    // A SafePointer turns null when its component is deleted, which lets the test watch both
    // objects after ownership has moved on.
    juce::Component::SafePointer<juce::Component> contentAlive (content.get());
    juce::Component::SafePointer<juce::Component> card (new InWindowDialog (std::move (content), host, 1.0f, "Card",
                                                                            juce::Colours::black));

    dynamic_cast<InWindowDialog*> (card.getComponent())->close();
    // A second close while the deletion is still pending must do no harm. The card has to outlive
    // both calls, since the code that closes it may be running inside it.
    dynamic_cast<InWindowDialog*> (card.getComponent())->close();
    ASSERT_NE (card, nullptr);
    EXPECT_FALSE (card->isVisible());

    plaxels::test::pumpMessages();
    EXPECT_EQ (card, nullptr);
    EXPECT_EQ (contentAlive, nullptr) << "the card deletes its content";
    EXPECT_EQ (host.getNumChildComponents(), 0);
}

TEST (HudDialog, DeletingTheHostDeletesTheCardAndItsContent)
{
    for (const auto closedFirst : { false, true })
    {
        auto host = std::make_unique<juce::Component>();
        host->setSize (1200, 700);
        auto content = contentOfSize (400, 300);
        juce::Component::SafePointer<juce::Component> contentAlive (content.get());
        auto* dialog = new InWindowDialog (std::move (content), *host, 1.0f, "Card", juce::Colours::black);
        juce::Component::SafePointer<juce::Component> card (dialog);

        // In the second pass a deletion is already pending when the host goes.
        if (closedFirst)
            dialog->close();

        host.reset();
        EXPECT_EQ (card, nullptr) << "closed first: " << closedFirst;
        EXPECT_EQ (contentAlive, nullptr) << "closed first: " << closedFirst;
        // Runs that pending deletion after the card is gone; it must notice this and not delete
        // twice.
        plaxels::test::pumpMessages();
    }
}

TEST (HudDialog, DismissClosesTheEnclosingCard)
{
    InWindowSwitch on ("1");
    juce::Component host;
    host.setSize (1200, 700);

    auto content = std::make_unique<juce::Component>();
    content->setSize (400, 300);
    auto* inner = new juce::Component();
    content->addAndMakeVisible (inner);
    // A JUCE parent does not delete its children, so the test owns the inner component. It goes
    // before the host does, and leaves its parent by itself.
    const std::unique_ptr<juce::Component> ownedInner (inner);
    core::ui::showHudDialog (std::move (content), &host, "Card", juce::Colours::black);

    auto* card = cardOn (host);
    ASSERT_NE (card, nullptr);
    core::ui::dismissEnclosingDialog (*inner);
    EXPECT_FALSE (card->isVisible());

    // A component outside any card is a valid argument and nothing happens.
    juce::Component orphan;
    core::ui::dismissEnclosingDialog (orphan);
}

TEST (HudDialog, NullContentOpensNothing)
{
    // Cards are switched on so that a wrongly opened dialog would show up as a child of the host.
    InWindowSwitch on ("1");
    juce::Component host;
    host.setSize (1200, 700);
    core::ui::showHudDialog (nullptr, &host, "Card", juce::Colours::black);
    EXPECT_EQ (host.getNumChildComponents(), 0);
}

TEST (ZoomedDialogContent, WithoutParentOrSizeTheContentIsKept)
{
    for (const auto& size : { juce::Point<int> (600, 400), juce::Point<int> (0, 400), juce::Point<int> (600, 0) })
    {
        auto content = contentOfSize (size.x, size.y);
        auto* raw = content.get();
        juce::Component zoomed;
        zoomed.setTransform (juce::AffineTransform::scale (2.0f));
        // Each case has a single reason to keep the content: the full-size one gets no parent,
        // while those with a zero side get a parent zoomed by 2, which would otherwise call for
        // wrapping.
        const auto parent = size.x == 600 && size.y == 400 ? nullptr : &zoomed;
        EXPECT_EQ (core::ui::ZoomedDialogContent::wrap (std::move (content), parent).get(), raw);
    }
}
