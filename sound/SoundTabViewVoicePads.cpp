#include "sound/SoundTabView.h"

namespace Korvane
{
void SoundTabView::buildVoicePads (VoicePads& pads, std::function<Slot()>)
{
    for (auto [tile, id] : { std::pair<juce::Component*, const char*> (&pads.skyline, "skyline"), { &pads.life, "life" },
                             { &pads.synthFader, "synthFader" }, { &pads.pianoFader, "pianoFader" } })
    {
        nameChild (*tile, id);
        addChildComponent (tile);
    }
}
}
