/*
 * Fills the tab with the song pane and supplies its preset thumbnails. The pane calls
 * paintPresetPreview for cells it draws; that method rebuilds the cache when the library's
 * revision or size has changed, then draws the cached rectangles. Presets are decoded only in that
 * rebuild, so ordinary repaints just read the cache.
 */
#include "panels/SongTabView.h"

#include "editor/HudTheme.h"
#include "processor/KorvaneAudioProcessor.h"
#include "processor/PluginState.h"
#include "processor/StateManager.h"

namespace Korvane
{
namespace
{
constexpr float minPlaxelPx = 1.5f;
}

SongTabView::SongTabView (KorvaneAudioProcessor& p) : processor (p)
{
    setOpaque (true);

    core::ui::SongPane::Hooks hooks;
    hooks.paintPreview = [this] (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& name, bool highlighted)
    {
        paintPresetPreview (g, area, name, highlighted);
    };
    hooks.emptyPresetsText = emptyPresetsText;
    hooks.emptySongText = emptySongText;

    pane = std::make_unique<core::ui::SongPane> (processor.getSongEngine(), processor.getPresetManager(), std::move (hooks));
    addAndMakeVisible (*pane);
}

SongTabView::~SongTabView()
{
    // Its hook paints from the cache.
    pane.reset();
}

void SongTabView::paint (juce::Graphics& g)
{
    // The component is declared opaque, so it has to cover its whole area itself.
    g.fillAll (core::HudTheme::ink);
}

void SongTabView::resized()
{
    pane->setBounds (getLocalBounds());
}

// The pointer is good only until the next rebuild, which clears the map. Null means the name is
// not cached; an empty list means nothing could be drawn from that preset.
const std::vector<SongTabView::PreviewRect>* SongTabView::findPreview (const juce::String& presetName) const
{
    const auto found = previews.find (presetName);
    return found != previews.end() ? &found->second : nullptr;
}

void SongTabView::rebuildPreviews()
{
    const auto& manager = processor.getPresetManager();
    previews.clear();
    cachedRevision = manager.revision;
    cachedCount = (int) manager.presets.size();
    ++previewBuilds;

    // Presets are decoded into this throwaway model, so the one being edited is not touched.
    PatternModel scratch;
    const ScopedSpinLock held (scratch.getSpinLock());

    for (const auto& entry : manager.presets)
    {
        std::vector<PreviewRect> rects;
        // A preset without data, or one that fails to decode, still gets an entry, with no
        // rectangles. Of presets sharing a name, the last one wins.
        juce::MemoryBlock blob;

        // A thumbnail only shows where the plaxels lie: the user's tunings stay as they are.
        if (entry.xml != nullptr && PluginState::readPresetBlob (*entry.xml, blob) && blob.getSize() > 0
            && StateManager::deserialize (scratch, static_cast<const char*> (blob.getData()), (int) blob.getSize(),
                                          StateManager::UserTuning::leaveLibraryAlone))
        {
            // Colours are clamped here because painting later uses them as lane indices in
            // getColourConfig.
            for (const auto& plaxel : scratch.getPlaxels())
                rects.push_back ({ plaxel.x, plaxel.y, plaxel.width, plaxel.height, juce::jlimit (0, numColourLanes - 1, plaxel.colour) });
        }

        previews[entry.name] = std::move (rects);
    }
}

void SongTabView::paintPresetPreview (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& presetName, bool highlighted)
{
    const auto& manager = processor.getPresetManager();

    if (manager.revision != cachedRevision || (int) manager.presets.size() != cachedCount)
        rebuildPreviews();

    const auto x = area.getX(), y = area.getY(), w = area.getWidth(), h = area.getHeight();
    g.setColour (juce::Colours::black.withAlpha ((juce::uint8) 0x59));
    g.fillRoundedRectangle (area, 3.0f);

    g.setColour (core::HudTheme::textGhost);

    for (int i = 1; i <= 3; ++i)
        g.fillRect (x + (float) i * w * 0.25f, y, 1.0f, h);

    const auto* rects = findPreview (presetName);

    if (rects == nullptr || rects->empty())
    {
        g.setColour (core::HudTheme::textFaint);
        g.setFont (core::HudTheme::hudFont (8.5f, true));
        g.drawText ("EMPTY", area, juce::Justification::centred, true);
        return;
    }

    const juce::Rectangle<float> inner (x + 1.0f, y + 1.0f, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 2.0f, 0.0f));
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (inner.toNearestInt());

    // Colours come from the live model, not from the preset, so thumbnails follow a colour change
    // without a rebuild.
    const auto& model = processor.getModel();
    const auto alpha = (juce::uint8) (highlighted ? 0xF2 : 0xBF);

    for (const auto& r : *rects)
    {
        g.setColour (juce::Colour (model.getColourConfig (r.colour).colour).withAlpha (alpha));
        // Positions are fractions of the inner area. The minimum keeps short plaxels visible: a
        // width of 0.005 in 110 px would be 0.55 px and is drawn as 1.5.
        g.fillRect (inner.getX() + inner.getWidth() * r.x, inner.getY() + inner.getHeight() * r.y,
                    juce::jmax (inner.getWidth() * r.width, minPlaxelPx), juce::jmax (inner.getHeight() * r.height, minPlaxelPx));
    }
}
}
