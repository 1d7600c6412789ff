/*
 * Shows a card over a host component and manages its own lifetime. The constructor hides the
 * host's OpenGL children, joins the host as child and listener, and takes over its bounds; resized
 * then fits the card by a transform, so the content keeps its own size. Clicks on the close box or
 * the backdrop lead to close(), which restores the children at once and deletes the dialog later.
 * If the host dies first, the listener callback deletes the dialog instead.
 */
#include "editor/InWindowDialog.h"

#include "editor/HudTheme.h"

#include <juce_opengl/juce_opengl.h>

namespace core::ui
{
namespace
{
const auto cardInk = juce::Colour (0xD9FFFFFF);

bool isRenderedThroughOpenGL (juce::Component& c)
{
    // Finds only a context attached to this very component, not to a parent or child, which is why
    // hideOpenGLChildren walks the tree.
    const auto* context = juce::OpenGLContext::getContextAttachedTo (c);
    return context != nullptr && context->isAttached();
}
}

InWindowDialog::Panel::Panel (std::unique_ptr<juce::Component> contentToOwn, const juce::String& titleText,
                              juce::Colour cardColour)
    : content (std::move (contentToOwn)), title (titleText), colour (cardColour)
{
    // The content must already have its size when handed over, as the card is measured from it:
    // 300 x 200 makes a 300 x 240 card with the content at y = 40.
    const auto w = content->getWidth(), h = content->getHeight();
    addAndMakeVisible (*content);
    setSize (w, h + titleHeight);
    content->setBounds (0, titleHeight, w, h);
}

InWindowDialog::Panel::~Panel() = default;

void InWindowDialog::Panel::mouseUp (const juce::MouseEvent& e)
{
    const auto w = getWidth();
    // The release position counts, so sliding off the box before letting go cancels. On a 300 px
    // card the box covers x 260 to 299 and y 0 to 39.
    const auto inCloseBox = e.x >= w - closeBoxSize && e.x < w && e.y >= 0 && e.y < titleHeight;

    if (inCloseBox && onClose)
        onClose();
}

void InWindowDialog::Panel::paint (juce::Graphics& g)
{
    const auto w = getWidth(), h = getHeight();
    g.fillAll (colour);

    g.setColour (cardInk);
    g.setFont (HudTheme::sansFont (16.0f, juce::Font::bold));
    g.drawText (title, 14, 0, juce::jmax (0, w - 68), juce::jmin (h, titleHeight), juce::Justification::centredLeft, true);

    const auto right = (float) w;
    g.drawLine (right - 27.0f, 13.0f, right - 13.0f, 27.0f, 2.0f);
    g.drawLine (right - 27.0f, 27.0f, right - 13.0f, 13.0f, 2.0f);

    g.setColour (juce::Colour (0x40FFFFFF));
    g.drawRect (0, 0, w, h, 1);
}

InWindowDialog::InWindowDialog (std::unique_ptr<juce::Component> content, juce::Component& hostComponent, float uiZoom,
                                const juce::String& title, juce::Colour colour)
    : host (&hostComponent), zoom (uiZoom), panel (std::move (content), title, colour)
{
    panel.onClose = [this] { close(); };
    addAndMakeVisible (panel);

    // Done before the dialog joins the host, so the walk cannot reach the dialog's own content.
    hideOpenGLChildren (hostComponent);

    setVisible (true);
    hostComponent.addChildComponent (this);
    hostComponent.addComponentListener (this);
    setBounds (hostComponent.getLocalBounds());
    toFront (true);
}

InWindowDialog::~InWindowDialog()
{
    // Covers deletion without close(); after close() the list is empty and this does nothing.
    restoreHiddenChildren();

    if (host != nullptr)
        host->removeComponentListener (this);
}

void InWindowDialog::close()
{
    restoreHiddenChildren();
    setVisible (false);

    // Deletion waits because the call may come from the panel's mouseUp, which is still running
    // inside this object. If the dialog is deleted before the message arrives, the SafePointer is
    // null and the delete has no effect.
    juce::MessageManager::callAsync ([dialog = juce::Component::SafePointer<juce::Component> (this)]
    {
        delete dynamic_cast<InWindowDialog*> (dialog.getComponent());
    });
}

void InWindowDialog::mouseUp (const juce::MouseEvent& e)
{
    // Only a plain click that began on the backdrop closes; a drag does not.
    if (e.eventComponent == this && ! e.mouseWasDraggedSinceMouseDown())
        close();
}

void InWindowDialog::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colour (0x99000000));
}

void InWindowDialog::resized()
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto pw = (float) panel.getWidth(), ph = (float) panel.getHeight();

    if (w <= 0.0f || h <= 0.0f || pw <= 0.0f || ph <= 0.0f)
        return;

    // The card takes the zoom, at least 1, unless it would exceed 96% of the host; the floor of
    // 0.2 wins over the fit. A 640 x 440 card in a 1280 x 860 host at zoom 1.5 has limits 1.92 and
    // 1.88, so it stays at 1.5 and moves to (160, 100).
    const auto s = juce::jmax (0.2f, juce::jmin (0.96f * w / pw, 0.96f * h / ph, juce::jmax (zoom, 1.0f)));
    panel.setTransform (juce::AffineTransform::scale (s).translated ((w - s * pw) / 2.0f, (h - s * ph) / 2.0f));
}

void InWindowDialog::componentMovedOrResized (juce::Component& c, bool, bool wasResized)
{
    // Bounds are relative to the host, so a mere move needs nothing.
    if (wasResized)
        setBounds (c.getLocalBounds());
}

void InWindowDialog::componentBeingDeleted (juce::Component& c)
{
    // Leaving the host's listeners first, so that the host's own teardown never calls back
    // into a deleted dialog.
    c.removeComponentListener (this);
    // Cleared so that the destructor leaves the dying host alone. No member may be touched after
    // the delete.
    host = nullptr;
    delete this;
}

void InWindowDialog::hideOpenGLChildren (juce::Component& component)
{
    for (auto* child : component.getChildren())
    {
        // Children already invisible are not recorded, so restoring never reveals them. A hidden
        // child takes its subtree with it and needs no descent.
        if (child->isVisible() && isRenderedThroughOpenGL (*child))
        {
            child->setVisible (false);
            hiddenChildren.emplace_back (child);
        }
        else
        {
            hideOpenGLChildren (*child);
        }
    }
}

void InWindowDialog::restoreHiddenChildren()
{
    // A child deleted while the dialog was open has become null here and is skipped.
    for (auto& child : hiddenChildren)
        if (child != nullptr)
            child->setVisible (true);

    hiddenChildren.clear();
}
}
