/*
 * Writes the sound settings and the places of the pads' dots as text lines. The mutes, links,
 * space and delay values come from the processor's model, so they are reported even when no sound
 * tab is open; the slots and dots come from the tab's components.
 */
#include "pages/SoundTabReport.h"

#include "editor/DotPad.h"
#include "sound/SoundTabView.h"

namespace plaxels::ui
{
namespace
{
juce::String numbers (std::initializer_list<float> values)
{
    juce::StringArray fields;

    // Nine significant digits are enough to get the same float back from the text.
    for (auto v : values)
        fields.add (juce::String::formatted ("%.9g", (double) v));

    return fields.joinIntoString (" ");
}
}

void reportSoundTab (juce::Component& content, KorvaneAudioProcessor& processor, juce::StringArray& lines)
{
    auto& model = processor.getModel();
    lines.add ("soundMutes " + juce::String ((int) model.isSynthMuted()) + " " + juce::String ((int) model.isKitMuted()) + " "
               + juce::String ((int) model.isChordMuted()));
    lines.add ("soundLinks " + juce::String ((int) model.isVoiceLinked()) + " " + juce::String ((int) model.isKitLinked()));

    const auto& space = model.getSpace();
    const auto& delay = model.getDelay();
    lines.add ("soundSpace " + numbers ({ space.size, space.mix, space.preDelay, space.damp }));
    lines.add ("soundDelay " + numbers ({ delay.time, delay.mix, delay.feedback, delay.age }));

    // Only direct children of the content are searched, and a missing tab ends the report after
    // the model's lines.
    auto* tab = dynamic_cast<Korvane::SoundTabView*> (content.findChildWithID ("soundTab"));

    if (tab == nullptr)
        return;

    lines.add ("soundSlots " + juce::String (tab->getSynthSlot()) + " " + juce::String (tab->getKitSlot()) + " "
               + juce::String ((int) tab->isKitMode()));

    for (const auto* id : { "spacePad", "delayPad", "crushPad" })
    {
        auto* pad = dynamic_cast<core::ui::DotPad*> (tab->findChildWithID (id));

        // A pad that is not found is passed over without a line, and the others are still
        // reported.
        if (pad == nullptr)
            continue;

        for (int dot = 0; dot < pad->getDotCount(); ++dot)
        {
            // Adding the pad's origin moves the dot into the content's coordinates: a dot at (10,
            // 5) in a pad at (100, 40) is reported at (110, 45).
            const auto area = pad->dotArea (dot) + content.getLocalPoint (pad, juce::Point<int>()).toFloat();
            lines.add ("dotArea " + juce::String (id) + " " + juce::String (dot) + " "
                       + numbers ({ area.getX(), area.getY(), area.getWidth(), area.getHeight() }));
        }
    }
}
}
