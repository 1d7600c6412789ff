#pragma once

#include "editor/KorvaneAudioProcessorEditor.h"
#include "processor/KorvaneAudioProcessor.h"
#include "support/ComponentSearch.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <ostream>

namespace juce
{
inline void PrintTo (const Rectangle<int>& r, std::ostream* os)
{
    *os << r.toString();
}
}

namespace plaxels::test
{
/** The rate and block size at which playEngineBlock plays. */
constexpr double engineBlockRate = 48000.0;
constexpr int engineBlockSize = 512;

/** The engine plays one block at a position in quarter notes, at 120 BPM, as the processor's
    audio thread would. */
inline void playEngineBlock (KorvaneAudioProcessor& processor, double quarters)
{
    juce::MidiBuffer midi;
    auto& engine = processor.getEngine();
    engine.setTransport (true, engineBlockRate, 120.0, quarters);
    engine.processBlock (engineBlockSize, midi);
}

/** Deletes a processor's editor as a host's wrapper does, telling the processor first. */
template <typename Editor>
void closeEditor (juce::AudioProcessor& processor, std::unique_ptr<Editor>& editor)
{
    if (editor == nullptr)
        return;

    processor.editorBeingDeleted (editor.get());
    editor.reset();
}

/** A processor and its editor, not on the desktop, as a host creates them. */
struct EditorRig
{
    /** Opens the editor after the preparation of the processor. */
    explicit EditorRig (const std::function<void (KorvaneAudioProcessor&)>& beforeOpening = {})
    {
        if (beforeOpening)
            beforeOpening (processor);

        open();
    }

    ~EditorRig() { closeEditor (processor, editor); }

    void open() { editor.reset (dynamic_cast<KorvaneAudioProcessorEditor*> (processor.createEditorIfNeeded())); }

    juce::Component& content() { return editor->getContent(); }

    /** A view of the content, searched by its member name through the whole tree. */
    template <typename Type = juce::Component>
    Type& view (const juce::String& memberName)
    {
        auto* found = dynamic_cast<Type*> (findWithId (content(), memberName));

        if (found == nullptr)
            throw std::runtime_error (("no view " + memberName).toStdString());

        return *found;
    }

    /** A view's bounds in content units. */
    juce::Rectangle<int> bounds (const juce::String& memberName)
    {
        auto& v = view (memberName);
        return content().getLocalArea (v.getParentComponent(), v.getBounds());
    }

    KorvaneAudioProcessor processor;
    std::unique_ptr<KorvaneAudioProcessorEditor> editor;
};
}
