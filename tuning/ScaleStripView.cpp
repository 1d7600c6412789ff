/*
 * Connects the scale strip to the processor: the constructor fills a set of callbacks through
 * which the strip reads and changes the model, follows the song position and asks for live key
 * lights. Segments are copied out by readConfig() and back by storeConfig(), which translate the
 * scale numbers in opposite directions. refresh() has to be called repeatedly, since it passes on
 * whether the host sets the scale and advances the strip with tick().
 */
#include "tuning/ScaleStripView.h"

#include "editor/HudTheme.h"
#include "engine/music/ScaleTables.h"
#include "engine/music/TuningRegistry.h"
#include "processor/KorvaneAudioProcessor.h"

namespace Korvane
{
namespace
{
/** Chord notes light a little less than the lanes' own. */
constexpr float chordLightScale = 0.8f;
/** A contribution below this is not a light. */
constexpr float minimumLight = 0.02f;
}

ScaleStripView::ScaleStripView (KorvaneAudioProcessor& p) : processor (p)
{
    addAndMakeVisible (strip);
    strip.setPillStyle (true);

    // Some callbacks capture this reference and others the view itself, so the processor and its
    // model must outlive the view.
    auto& model = processor.getModel();
    callbacks.getConfig = [this] { return readConfig(); };
    callbacks.setConfig = [this] (const core::ScaleSequencerConfig& config) { storeConfig (config); };
    callbacks.playheadBars = [this] { return processor.getEngine().songPositionBars(); };
    callbacks.isPlaying = [this] { return processor.getEngine().readDisplay().playing; };
    callbacks.segmentColour = [&model] (int index)
    {
        const auto& colours = model.getScaleSequence().segmentColours;
        // The index is wrapped, so segments beyond the number of stored colours start again from
        // the first.
        return juce::Colour (colours[wrapIndex (index, core::ScaleSequencerConfig::numSegmentColours)]);
    };
    callbacks.pitchClassHighlight = [this] (int pc, juce::Colour& c, float& l) { return pitchClassHighlight (pc, c, l); };
    callbacks.getTuningIndex = [&model] { return (int) model.getTuningIndex(); };
    callbacks.setTuningIndex = [&model] (int index) { model.setTuningIndex (index); };
    callbacks.degreeHighlight = [this] (int d, int n, juce::Colour& c, float& l) { return degreeHighlight (d, n, c, l); };
    callbacks.getChordSettings = [&model] { return model.getChordSettings(); };
    callbacks.setChordSettings = [&model] (const core::ChordSettings& settings) { model.setChordSettings (settings); };
    strip.setCallbacks (callbacks);

    ScaleStripPalette palette;
    palette.accent = core::HudTheme::accent;
    strip.setPalette (palette);
}

ScaleStripView::~ScaleStripView() = default;

int ScaleStripView::toStripScale (int documentType) noexcept
{
    return scaleTypeToIndex (documentType);
}

int ScaleStripView::toDocumentScale (int stripScale) noexcept
{
    return scaleIndexToType (stripScale);
}

core::ScaleSequencerConfig ScaleStripView::readConfig() const
{
    const auto& stored = processor.getModel().getScaleSequence().segments;
    core::ScaleSequencerConfig config;
    // Copies at most maxSegments entries; the conversion below then changes the copy and not the
    // model.
    config.segments.assign (stored.begin(), stored.begin() + (std::ptrdiff_t) juce::jmin (stored.size(), (size_t) core::ScaleSequencerConfig::maxSegments));

    for (auto& segment : config.segments)
        segment.scaleType = toStripScale (segment.scaleType);

    return config;
}

void ScaleStripView::storeConfig (const core::ScaleSequencerConfig& config)
{
    auto& model = processor.getModel();
    // Starts from the whole stored sequence because only the segments are replaced; the segment
    // colours must survive the write.
    auto stored = model.getScaleSequence();
    stored.segments = config.segments;

    for (auto& segment : stored.segments)
        segment.scaleType = toDocumentScale (segment.scaleType);

    model.setScaleSequence (stored);
}

//==============================================================================
template <typename BelongsTo>
bool ScaleStripView::highlight (BelongsTo&& belongsTo, juce::Colour& colour, float& level) const
{
    // Mixes the lights of all notes that belongsTo accepts. The colour is the average weighted by
    // level, while the level is the strongest single one, so many faint notes do not look like a
    // loud one. Red at 0.6 with blue at 0.2 gives 0.75 red, 0.25 blue and level 0.6. On false,
    // colour and level are left as they were.
    const auto& feedback = processor.getNoteFeedback();
    auto& model = processor.getModel();
    float sum = 0.0f, strongest = 0.0f, red = 0.0f, green = 0.0f, blue = 0.0f;

    const auto add = [&] (float l, juce::Colour c)
    {
        if (l <= minimumLight)
            return;

        sum += l;
        red += c.getFloatRed() * l;
        green += c.getFloatGreen() * l;
        blue += c.getFloatBlue() * l;
        strongest = juce::jmax (strongest, l);
    };

    // Lane notes are passed on unchecked, so belongsTo itself has to refuse negative ones. The
    // chord loop below checks first.
    for (int lane = 0; lane < NoteFeedback::numLanes; ++lane)
        if (belongsTo (feedback.lanes[lane].note.load()))
            add (feedback.noteFlashLevel (lane), juce::Colour (model.getColourConfig (lane).colour));

    for (int slot = 0; slot < NoteFeedback::numChordSlots; ++slot)
        if (const auto note = feedback.chordSlots[slot].note.load(); note >= 0 && belongsTo (note))
            add (feedback.chordNoteLevel (slot) * chordLightScale, core::HudTheme::text);

    // Nothing passed the threshold; this also guards the divisions by sum.
    if (sum <= 0.0f)
        return false;

    colour = juce::Colour::fromFloatRGBA (red / sum, green / sum, blue / sum, 1.0f);
    level = juce::jmin (strongest, 1.0f);
    return true;
}

bool ScaleStripView::pitchClassHighlight (int pitchClass, juce::Colour& colour, float& level) const
{
    return highlight ([pitchClass] (int note) { return note >= 0 && pitchClassOf (note) == pitchClass; }, colour, level);
}

bool ScaleStripView::degreeHighlight (int degree, int degreeCount, juce::Colour& colour, float& level) const
{
    if (degreeCount <= 0)
        return false;

    // Degrees are counted from the tuning's reference key, not from the segment's root: with
    // reference key 60 and 19 degrees, note 64 is degree 4.
    const auto referenceKey = tuningAt (processor.getModel().getTuningIndex()).definition.referenceKey;
    return highlight ([=] (int note) { return note >= 0 && wrapIndex (note - referenceKey, degreeCount) == degree; }, colour, level);
}

//==============================================================================
void ScaleStripView::refresh()
{
    // Acts only when the state changes, so popups are closed once on the switch and not at each
    // refresh.
    if (const auto following = processor.getModel().isHostScaleActive(); following != followingHost)
    {
        followingHost = following;

        // Through the owner when it shows the popups, so that its overlay goes with them.
        if (following)
        {
            if (callbacks.closePopup)
                callbacks.closePopup();
            else
                strip.closePopups();
        }

        // Runs in both directions: the strip becomes editable again when the host stops setting
        // the scale.
        strip.setReadOnly (following);
        repaint();
    }

    strip.tick();
}

void ScaleStripView::resized()
{
    strip.setBounds (getLocalBounds());
}

// The strip covers the whole view and fills its own background, so a badge drawn in paint() would
// be hidden beneath it.
void ScaleStripView::paintOverChildren (juce::Graphics& g)
{
    if (! followingHost)
        return;

    const juce::Rectangle<float> box ((float) (getWidth() / 2 - 75), 4.0f, 150.0f, 18.0f);
    g.setColour (juce::Colour (0xFF000000).withAlpha ((juce::uint8) 0xB8));
    g.fillRoundedRectangle (box, 9.0f);
    g.setColour (core::HudTheme::accent);
    // Half a pixel in from the box, so that the 1 px outline falls on whole pixels and stays
    // sharp.
    g.drawRoundedRectangle ({ box.getX() + 0.5f, 4.5f, 149.0f, 17.0f }, 9.0f, 1.0f);
    g.setFont (core::HudTheme::hudFont (9.0f, true));
    g.drawText ("FOLLOWING HOST", box, juce::Justification::centred, false);
}
}
