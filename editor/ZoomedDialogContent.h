#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace core::ui
{
/** Holds a dialog's content scaled, so that a native dialog window shows it at the zoom of the
    component that opened it, within the screen. */
class ZoomedDialogContent : public juce::Component
{
public:
    ~ZoomedDialogContent() override;

    /** The content itself when it needs no scaling, else a ZoomedDialogContent that holds it.
        The scale is the parent's zoom, limited to 90 % of the parent's screen when enlarging and
        shrunk so that the content fits that screen (less 30 px of height), never below 0.3. */
    static std::unique_ptr<juce::Component> wrap (std::unique_ptr<juce::Component> content,
                                                  juce::Component* parent);

private:
    ZoomedDialogContent (std::unique_ptr<juce::Component> content, float scale);

    std::unique_ptr<juce::Component> content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ZoomedDialogContent)
};
}
