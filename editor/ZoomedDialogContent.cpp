/*
 * Picks one scale for a dialog's content from the opener's zoom and screen, and wraps the content
 * in a scaled holder only if that scale differs noticeably from 1. The content must exist and have
 * its final size beforehand, since the scale and the holder's size are computed from it once.
 */
#include "editor/ZoomedDialogContent.h"

#include "editor/HudDialog.h"

namespace core::ui
{
ZoomedDialogContent::ZoomedDialogContent (std::unique_ptr<juce::Component> contentToHold, float scale)
    : content (std::move (contentToHold))
{
    addAndMakeVisible (*content);
    // The transform leaves the content's own width and height unscaled, so the holder's size has
    // to be multiplied separately.
    content->setTransform (juce::AffineTransform::scale (scale));
    setSize (juce::roundToInt ((float) content->getWidth() * scale), juce::roundToInt ((float) content->getHeight() * scale));
}

ZoomedDialogContent::~ZoomedDialogContent() = default;

std::unique_ptr<juce::Component> ZoomedDialogContent::wrap (std::unique_ptr<juce::Component> content,
                                                            juce::Component* parent)
{
    auto scale = 1.0f;
    const auto width = (float) content->getWidth(), height = (float) content->getHeight();

    if (parent != nullptr && width > 0.0f && height > 0.0f)
    {
        scale = componentZoomFactor (parent);

        if (const auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (parent->getScreenBounds()))
        {
            const auto screenWidth = (float) display->userArea.getWidth();
            const auto screenHeight = (float) display->userArea.getHeight();

            if (screenWidth > 0.0f && screenHeight > 0.0f)
            {
                // Content of 800 by 600 at zoom 2 on a 1600 by 900 screen gets min(2, 1.8, 1.35) =
                // 1.35. The floor of 1 leaves any real shrinking to the next step.
                if (scale > 1.0f)
                    scale = juce::jmax (1.0f, juce::jmin (scale, 0.9f * screenWidth / width, 0.9f * screenHeight / height));

                // Also shrinks an unzoomed content that is larger than the screen.
                scale = juce::jmax (0.3f, juce::jmin ((screenHeight - 30.0f) / height, screenWidth / width, scale));
            }
        }
    }

    if (std::abs (scale - 1.0f) < 0.005f)
        return content;

    // The constructor is private, which rules out std::make_unique.
    return std::unique_ptr<juce::Component> (new ZoomedDialogContent (std::move (content), scale));
}
}
