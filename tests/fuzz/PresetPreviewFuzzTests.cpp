/*
 * Fills the processor's preset list with damaged presets, lets the song view build its previews
 * and checks every rectangle found there. The seeds are the blobs of the presets already in the
 * list and one composed document with a user tuning. In turn, the damage goes into the blob's
 * bytes, the encoded text or the whole XML. The list must be complete before rebuildPreviews runs,
 * and the results are then looked up by preset name. The number of files in the tuning folder must
 * be the same afterwards.
 */
#include <gtest/gtest.h>

#include "panels/SongTabView.h"
#include "processor/KorvaneAudioProcessor.h"
#include "processor/PluginState.h"
#include "processor/document/ColourLanes.h"
#include "support/BlobContent.h"
#include "support/CapturedLog.h"
#include "support/TextMutation.h"
#include "support/TuningRecords.h"
#include "tuning/library/TuningLibrary.h"
#include "tuning/library/UserTuningXml.h"

#include <cmath>
#include <random>

using namespace plaxels::test;
using Korvane::PluginState;

namespace
{
constexpr int states = 300;

const char* const edgeTexts[] = { "", "0.", "4.", ".", "-1.AAAA", "12.////", "99999999999.A", "2147483647.", "4.\xc3\xa4\xc3\xa4",
                                  "KRVB", "8.AAAAAAAAAAAAAAAA" };

/** The preset element of a blob, as the library holds one. */
std::unique_ptr<juce::XmlElement> presetOf (const std::vector<char>& blob)
{
    return PluginState::createPresetElement (juce::MemoryBlock (blob.data(), blob.size()));
}

/** A blob with a few bytes changed, cut short or grown. */
std::vector<char> mutateBlob (std::vector<char> blob, std::mt19937& random)
{
    const auto pick = [&random] (size_t n) { return n == 0 ? (size_t) 0 : (size_t) (random() % n); };

    for (auto edits = 1 + pick (4); edits > 0; --edits)
    {
        switch (pick (3))
        {
            case 0:
                if (! blob.empty())
                    blob[pick (blob.size())] = (char) random();
                break;

            case 1:
                // The + 1 allows both ends, an emptied blob and an unchanged one; a later edit may
                // grow an emptied blob again.
                blob.resize (pick (blob.size() + 1));
                break;

            default:
                // Puts in one to eight copies of a single byte, at the end too, which shifts
                // whatever follows away from the offsets it was written at.
                blob.insert (blob.begin() + (std::ptrdiff_t) pick (blob.size() + 1), 1 + pick (8), (char) random());
                break;
        }
    }

    return blob;
}
}

TEST (PresetPreviewFuzz, MutatedPresetStatesGiveAThumbnailInThePlaneOrNone)
{
    KorvaneAudioProcessor processor;
    auto& presets = processor.getPresetManager().presets;

    // The shipped presets, and a document that carries a user tuning.
    std::vector<std::vector<char>> seeds;

    for (const auto& entry : presets)
    {
        // The bytes are copied out of the entry, because the list is cleared before the seeds are
        // used.
        juce::MemoryBlock blob;

        if (entry.xml != nullptr && PluginState::readPresetBlob (*entry.xml, blob))
            seeds.push_back ({ static_cast<const char*> (blob.getData()), static_cast<const char*> (blob.getData()) + blob.getSize() });
    }

    BlobContent tuned;
    tuned.plaxels = { { 0.2f, 0.1f, 0.3f, 0.4f, 2, 1 } };
    UserTuningRecord tuning;
    tuning.name = "fuzz 19";
    tuning.tuning = equalTuning (19);
    tuned.tuningText = writeUserTuningXml (tuning)->toString (juce::XmlElement::TextFormat().singleLine()).toStdString();
    seeds.push_back (composeBlob (47, tuned).bytes.contents());
    // The composed document is one seed, so at least six presets must have decoded; fewer would
    // quietly narrow what the test covers.
    ASSERT_GE (seeds.size(), 7u);

    // This is a reference to the manager's own list, so the view below sees only the entries added
    // here.
    presets.clear();

    for (int i = 0; i < states; ++i)
    {
        std::mt19937 random ((std::uint32_t) i);
        const auto& seed = seeds[(size_t) i % seeds.size()];
        std::unique_ptr<juce::XmlElement> state;

        switch (i % 3)
        {
            case 0:
                state = presetOf (mutateBlob (seed, random));
                break;

            case 1:
                state = presetOf (seed);
                // Only the attribute's text is damaged and the element stays well formed, so the
                // change gets past the XML parser to the decoding of the data.
                state->setAttribute (PluginState::presetDataAttribute,
                                     mutateText (state->getStringAttribute (PluginState::presetDataAttribute).toStdString(), random, edgeTexts));
                break;

            // Here the damage hits the XML itself, and text that no longer parses leaves the state
            // null. The entries without data are null too: 2, 17, 32 and so on, where i leaves 2
            // when divided by both 3 and 5.
            default:
                // Every fifth of these has no data at all.
                if (i % 5 != 2)
                    state = juce::parseXML (mutateText (presetOf (seed)->toString().toStdString(), random, edgeTexts));
                break;
        }

        presets.push_back ({ juce::String::formatted ("F%03d", i), std::move (state) });
    }

    // Counted before the view exists, so that a file written by its constructor or by the rebuild
    // shows up in the last check.
    const auto tunings = userTuningsFolder().findChildFiles (juce::File::findFiles, false).size();
    Korvane::SongTabView view (processor);
    CapturedLog log;
    view.rebuildPreviews();

    int thumbnails = 0;

    for (int i = 0; i < states; ++i)
    {
        const auto* rects = view.findPreview (juce::String::formatted ("F%03d", i));
        // Every entry needs a result, even one with a null state; having no thumbnail is shown by
        // an empty list, not by a missing one.
        ASSERT_NE (rects, nullptr) << i;
        thumbnails += rects->empty() ? 0 : 1;

        for (const auto& r : *rects)
        {
            // Only the position is held to the range 0 to 1. A NaN fails here because its
            // comparisons are false, while the sizes need isfinite because infinity is also
            // greater than 0.
            ASSERT_TRUE (r.x >= 0.0f && r.x <= 1.0f && r.y >= 0.0f && r.y <= 1.0f) << i;
            ASSERT_TRUE (std::isfinite (r.width) && std::isfinite (r.height) && r.width > 0.0f && r.height > 0.0f) << i;
            ASSERT_TRUE (r.colour >= 0 && r.colour < Korvane::numColourLanes) << i;
        }
    }

    // Enough survive to reach the plaxels, enough do not to reach the "EMPTY" path.
    EXPECT_GT (thumbnails, states / 4);
    EXPECT_LT (thumbnails, states);
    EXPECT_EQ (userTuningsFolder().findChildFiles (juce::File::findFiles, false).size(), tunings) << "no tuning was written";
}
