#pragma once

#include "panels/SongPane.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <map>
#include <memory>
#include <vector>

class KorvaneAudioProcessor;

namespace Korvane
{
/** The SONG tab: a song pane on the processor's song engine and preset library, with the texts
    of an empty library and an empty song, and a thumbnail of each preset's plaxels in its cells.

    The thumbnails are read from the presets' stored states once per state of the library (its
    revision and preset count) into a cache by name, and painted in the lane colours of the live
    document, so that a colour change shows at the next paint without a new read. Reading them
    never touches the live document or the user tuning library. Message thread only. */
class SongTabView : public juce::Component
{
public:
    /** One plaxel of a stored preset: its rectangle in the normalised plane (y 0 at the top) and
        its lane, 0..3. */
    struct PreviewRect
    {
        float x = 0.0f, y = 0.0f, width = 0.0f, height = 0.0f;
        int colour = 0;
    };

    static constexpr const char* emptyPresetsText = "No presets yet. Save one from the preset slot in the top bar to start.";
    static constexpr const char* emptySongText =
        "No song yet. Tap a preset to add it; tap it again to make it longer.\n"
        "Tap a step to change its bars (1 to 16). Hold a step to remove it.\n"
        "PLAY SONG runs the steps in a loop. A step loads its preset on the bar line: changes you have not saved go with the old one.";

    explicit SongTabView (KorvaneAudioProcessor& processor);
    ~SongTabView() override;

    void paint (juce::Graphics&) override;
    void resized() override;

    /** Paints the thumbnail of the named preset in the area, reading the library again first when
        it has changed; "EMPTY" for a preset without plaxels or state. */
    void paintPresetPreview (juce::Graphics&, juce::Rectangle<float> area, const juce::String& presetName, bool highlighted);

    /** Reads every preset's plaxels into the cache, through one scratch document. */
    void rebuildPreviews();

    /** The cached plaxels of a preset, or null when the cache has none of that name. */
    const std::vector<PreviewRect>* findPreview (const juce::String& presetName) const;

    /** How often the cache was read since the view was made. */
    int getPreviewBuilds() const noexcept { return previewBuilds; }

    core::ui::SongPane& getPane() noexcept { return *pane; }

private:
    KorvaneAudioProcessor& processor;
    std::map<juce::String, std::vector<PreviewRect>> previews;
    int cachedRevision = -1, cachedCount = -1, previewBuilds = 0;
    std::unique_ptr<core::ui::SongPane> pane;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SongTabView)
};
}
