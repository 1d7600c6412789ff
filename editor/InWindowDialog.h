#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>
#include <vector>

namespace core::ui
{
/** A modal card drawn inside a window: a darkened backdrop over the whole host with the card
    centred on it, scaled with the UI zoom and following the host's size. While it is open the
    OpenGL-rendered children of the host, which would paint over it, are hidden.

    It is a child of the host and owned by nobody else: close() hides it and deletes it on the
    message loop; a host that is deleted takes it with it. */
class InWindowDialog : public juce::Component,
                       private juce::ComponentListener
{
public:
    /** The card: a 40-px title strip with a close box at its top-right, the content below. */
    class Panel : public juce::Component
    {
    public:
        Panel (std::unique_ptr<juce::Component> content, const juce::String& title, juce::Colour colour);
        ~Panel() override;

        /** Run by a click on the close box. */
        std::function<void()> onClose;

        static constexpr int titleHeight = 40;
        static constexpr int closeBoxSize = 40;

        void mouseUp (const juce::MouseEvent&) override;
        void paint (juce::Graphics&) override;

    private:
        std::unique_ptr<juce::Component> content;
        juce::String title;
        juce::Colour colour;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Panel)
    };

    /** Creates the dialog and shows it over the host, at the zoom of the component that asked. */
    InWindowDialog (std::unique_ptr<juce::Component> content, juce::Component& host, float zoom,
                    const juce::String& title, juce::Colour colour);
    ~InWindowDialog() override;

    /** Hides the dialog now and deletes it on the message loop, so that it may be called from
        the dialog's own mouse handlers. */
    void close();

    void mouseUp (const juce::MouseEvent&) override;
    void paint (juce::Graphics&) override;
    void resized() override;

private:
    void componentMovedOrResized (juce::Component&, bool wasMoved, bool wasResized) override;
    void componentBeingDeleted (juce::Component&) override;

    void hideOpenGLChildren (juce::Component&);
    void restoreHiddenChildren();

    juce::Component* host;
    std::vector<juce::Component::SafePointer<juce::Component>> hiddenChildren;
    float zoom;
    Panel panel;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InWindowDialog)
};
}
