#include <gtest/gtest.h>

#include "support/HostShot.h"
#include "support/ScopedEnvironment.h"

using namespace plaxels::uitest;
using plaxels::test::ScopedEnvironment;

namespace
{
/** How many pixels of the area differ between two shots. */
int differingPixels (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += a.getPixelAt (x, y) != b.getPixelAt (x, y) ? 1 : 0;

    return count;
}
}

TEST (SoundLiveWindow, ColourOnesNoteMovesItsTilesAtThirtyHzAndAnUnmappedWindowPausesTheTicks)
{
    // Colour 1's note the whole loop long, played for a quarter of a second; then the transport
    // stops while the window is unmapped.
    const ScopedEnvironment environment ({ { "HX_STANDALONE_TRANSPORT", "1" }, { "HX_UITEST_FREEZE", "1" }, { "HX_PLAXELS_UITEST_LINK", "each" } });
    const auto [run, shots] = runHostWithShots (
        { "--page=editor", "--size=1200x700", "--after=100" },
        "click 596,26;wait 300;shot;wait 100;shot;timer-mark idle;"
        "add-plaxel 0,0.3666667,1,0.1,0;play;blocks 32;wait 300;shot;wait 100;shot;timer-mark playing;"
        "xdotool windowunmap %w;stop;wait 400;timer-mark hidden;xdotool windowmap %w;wait 400;timer-mark shown");

    ASSERT_EQ (shots.size(), 4u);

    for (const auto& shot : shots)
        ASSERT_TRUE (shot.isValid());

    EXPECT_TRUE (run.value ("soundSlots").startsWith ("0 ")) << "colour 1's voice tiles";

    for (const auto* id : { "skyline", "life" })
    {
        const auto area = run.bounds (id);
        ASSERT_FALSE (area.isEmpty()) << id;
        EXPECT_EQ (differingPixels (shots[0], shots[1], area), 0) << id << " stands still while nothing plays";
        EXPECT_GT (differingPixels (shots[2], shots[3], area), 20) << id << " moves with the note";
    }

    EXPECT_EQ (run.value ("soundTimer idle"), "12");
    EXPECT_EQ (run.value ("soundTimer playing"), "30");
    EXPECT_EQ (run.value ("soundTimer hidden"), "30") << "an unmapped window's ticks do nothing, the rate included";
    EXPECT_EQ (run.value ("soundTimer shown"), "12") << "mapped again, the stopped transport's tab settles";
}
