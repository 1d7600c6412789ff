#pragma once

#include "tuning/ScaleSequencerStrip.h"

class KorvaneAudioProcessor;

namespace Korvane
{
/** Holds the scale-sequencer strip and binds it to the processor: the document's scale sequence
    (converted between the document's scale numbering and the strip's), the transport, the segment
    colours, the tuning, the chord settings and the live note lights. While the host drives the
    scale the strip is locked under a "FOLLOWING HOST" banner. Message thread only. */
class ScaleStripView : public juce::Component
{
public:
    explicit ScaleStripView (KorvaneAudioProcessor& processor);
    ~ScaleStripView() override;

    core::ScaleSequencerStrip& getStrip() noexcept { return strip; }

    /** The view's master copy of the strip's callbacks: the owner adds its own, then hands the
        whole record to the strip. */
    core::ScaleSequencerStrip::Callbacks callbacks;

    /** After a document change: follows the host-scale flag (closing popups and locking the
        strip while it is set), then ticks the strip. */
    void refresh();
    bool isFollowingHost() const noexcept { return followingHost; }

    /** The document's scale types (0..15) in the strip's numbering, and back; the Arpeggio scale,
        which the document cannot store, is stored as Chromatic. */
    static int toStripScale (int documentType) noexcept;
    static int toDocumentScale (int stripScale) noexcept;

    /** The live light of a pitch class or a tuning degree: the level-weighted colour mix of the
        lanes whose last note has it (fading over 220 ms) and of the chord notes (at 0.8 while they
        sound, then fading), with the strongest level. */
    bool pitchClassHighlight (int pitchClass, juce::Colour& colour, float& level) const;
    bool degreeHighlight (int degree, int degreeCount, juce::Colour& colour, float& level) const;

    void resized() override;
    void paintOverChildren (juce::Graphics&) override;

private:
    core::ScaleSequencerConfig readConfig() const;
    void storeConfig (const core::ScaleSequencerConfig& config);
    template <typename BelongsTo>
    bool highlight (BelongsTo&& belongsTo, juce::Colour& colour, float& level) const;

    KorvaneAudioProcessor& processor;
    core::ScaleSequencerStrip strip;
    bool followingHost = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ScaleStripView)
};
}
