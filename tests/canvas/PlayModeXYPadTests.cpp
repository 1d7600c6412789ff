/*
 * Drives the XY pad panel by calling its pointer methods and compares the result with the pattern
 * model behind it. A pointer position becomes two values in 0..1, which the pad keeps and hands to
 * its change hook; the panel's own hook stores them in the model as jump and probability. The way
 * back is refreshFromModel, which copies the model's values to the pad without calling the hook.
 * One pointer at a time holds the pad, so a drag counts after a press by the same pointer.
 */
#include <gtest/gtest.h>

#include "canvas/PlayModeXYPad.h"
#include "processor/document/PatternModel.h"

#include <limits>
#include <stdexcept>

using Korvane::PlayModeXYPad;
using Korvane::XYPadComponent;

namespace
{
/** The panel at 220 × 180: its pad is (27, 29, 186, 126). */
struct PadFixture
{
    PadFixture()
    {
        panel.setBounds (0, 0, 220, 180);
        // Takes what set-up left pending, so that a later take covers the test's own actions.
        model.takeDirtyBits();
    }

    float jump() const { return model.getPlayModes().jump; }
    float probability() const { return model.getPlayModes().probability; }

    // Members are built in this order and destroyed in reverse: the panel is given the model, and
    // the pad reference points into the panel.
    Korvane::PatternModel model;
    PlayModeXYPad panel { model };
    XYPadComponent& pad = panel.getPad();
};
}

TEST (PlayModeXYPad, LaysOutTitleStripPadAndCaption)
{
    PadFixture f;
    // Finds a label by its text, since the panel hands out no accessor for them here. It returns a
    // reference, so a missing label throws, which fails the test instead of passing on a null
    // pointer.
    const auto childNamed = [&f] (const juce::String& text) -> juce::Component&
    {
        for (auto* child : f.panel.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child); label != nullptr && label->getText() == text)
                return *label;

        throw std::runtime_error ("no label " + text.toStdString());
    };

    EXPECT_EQ (childNamed ("PROBABILITY XY PAD").getBounds(), juce::Rectangle<int> (5, 5, 210, 20));
    EXPECT_EQ (childNamed ("Prob%").getBounds(), juce::Rectangle<int> (5, 27, 20, 130));
    // The pad is the area right of the strip, (25, 27, 190, 130), reduced by 2 pixels on each
    // side: 25 + 2 = 27, 190 - 4 = 186, 130 - 4 = 126.
    EXPECT_EQ (f.pad.getBounds(), juce::Rectangle<int> (27, 29, 186, 126));
    EXPECT_EQ (childNamed ("Step Jump Size").getBounds(), juce::Rectangle<int> (25, 159, 190, 16));

    // 10 × 10 or smaller: every child is empty.
    f.panel.setSize (10, 10);
    for (auto* child : f.panel.getChildren())
        EXPECT_TRUE (child->getBounds().isEmpty()) << child->getBounds().toString();
}

TEST (PlayModeXYPad, PointerPositionsStoreJumpAndProbabilityClampedAndPublishNothing)
{
    struct Case
    {
        const char* name;
        // In the pad's own coordinates, with y growing downwards; it may lie outside the pad.
        juce::Point<float> at;
        float jump, probability;
    };

    PadFixture f;
    const auto w = (float) f.pad.getWidth(), h = (float) f.pad.getHeight();
    // Probability runs upwards, so y is inverted. At a quarter across and the bottom edge, 46.5 /
    // 186 = 0.25 and 1 - 126 / 126 = 0; an x of -40 would give a negative jump and is held at 0.
    const Case cases[] = {
        { "top-left corner", { 0.0f, 0.0f }, 0.0f, 1.0f },
        { "centre", { w / 2.0f, h / 2.0f }, 0.5f, 0.5f },
        { "a quarter across, at the bottom edge", { w / 4.0f, h }, 0.25f, 0.0f },
        { "past the left and the top", { -40.0f, -30.0f }, 0.0f, 1.0f },
        { "past the right and the bottom", { w + 50.0f, h + 9.0f }, 1.0f, 0.0f },
    };

    // Pointer 0 must hold the pad first, or the drags below would be ignored. What this press
    // stores is overwritten before the first check.
    f.pad.pointerDown (0, { 10.0f, 10.0f });

    for (const auto& c : cases)
    {
        f.pad.pointerDrag (0, c.at);
        EXPECT_FLOAT_EQ (f.jump(), c.jump) << c.name;
        EXPECT_FLOAT_EQ (f.probability(), c.probability) << c.name;
        EXPECT_FLOAT_EQ (f.pad.getValueX(), c.jump) << c.name;
        EXPECT_FLOAT_EQ (f.pad.getValueY(), c.probability) << c.name;
    }

    f.pad.pointerUp (0);
    EXPECT_EQ (f.model.takeDirtyBits(), (std::uint32_t) Korvane::PatternModel::everythingChanged)
        << "the change word stayed empty";
}

TEST (PlayModeXYPad, ASecondPointerIsIgnoredUntilTheFirstLetsGo)
{
    PadFixture f;
    std::vector<juce::Point<float>> changes;
    // A copy of the panel's handler, taken before the hook is replaced. Without the call to it the
    // model would no longer follow the pad, and the jump and probability checks at the end would
    // fail.
    const auto original = f.pad.onChange;
    f.pad.onChange = [&] (float x, float y)
    {
        changes.push_back ({ x, y });
        original (x, y);
    };

    // The inverse of the pad's mapping, from values to a point: (0.25, 0.75) becomes (46.5, 31.5)
    // on the 186 × 126 pad.
    const auto at = [&f] (float x, float y) { return juce::Point<float> (x * (float) f.pad.getWidth(), (1.0f - y) * (float) f.pad.getHeight()); };

    f.pad.pointerDown (1, at (0.25f, 0.75f));
    // Pointer 1 holds the pad, so this press, drag and release of pointer 0 must leave no entry in
    // the list.
    f.pad.pointerDown (0, at (0.9f, 0.1f));
    f.pad.pointerDrag (0, at (0.8f, 0.2f));
    f.pad.pointerUp (0);
    EXPECT_EQ (f.pad.getActivePointer(), 1) << "the other pointer's release ends nothing";
    f.pad.pointerDrag (1, at (0.5f, 0.5f));
    f.pad.pointerUp (1);
    EXPECT_EQ (f.pad.getActivePointer(), -1);

    // Stops here on a wrong count, because the next lines index the list. The two entries are
    // pointer 1's press and its drag; releases report nothing.
    ASSERT_EQ (changes.size(), 2u);
    EXPECT_EQ (changes[0], juce::Point<float> (0.25f, 0.75f));
    EXPECT_EQ (changes[1], juce::Point<float> (0.5f, 0.5f));

    // Free again: the next press of any pointer takes the pad; drags of a pad nobody holds do nothing.
    f.pad.pointerDrag (0, at (0.1f, 0.1f));
    EXPECT_EQ (changes.size(), 2u);
    f.pad.pointerDown (0, at (0.75f, 0.25f));
    EXPECT_EQ (f.pad.getActivePointer(), 0);
    EXPECT_FLOAT_EQ (f.jump(), 0.75f);
    EXPECT_FLOAT_EQ (f.probability(), 0.25f);
}

TEST (PlayModeXYPad, RefreshFromModelShowsTheStoredValuesClampedAndWritesNothing)
{
    PadFixture f;
    EXPECT_EQ (f.pad.getValueX(), 0.5f) << "a fresh document's 0.5 / 0.5";
    EXPECT_EQ (f.pad.getValueY(), 0.5f);

    // A document whose values lie outside 0..1, as an old or damaged state could hold them.
    auto& settings = const_cast<PlayModeSettings&> (f.model.getPlayModes());
    settings.jump = 1.7f;
    settings.probability = -0.3f;
    bool called = false;
    f.pad.onChange = [&called] (float, float) { called = true; };

    f.panel.refreshFromModel();
    EXPECT_EQ (f.pad.getValueX(), 1.0f);
    EXPECT_EQ (f.pad.getValueY(), 0.0f);
    EXPECT_FALSE (called);
    EXPECT_EQ (f.jump(), 1.7f) << "the model keeps what it holds";
    EXPECT_EQ (f.probability(), -0.3f);

    // Comparisons with NaN are false, so a plain range check can let it through; the pad must show
    // 0 instead.
    settings.jump = std::numeric_limits<float>::quiet_NaN();
    f.panel.refreshFromModel();
    EXPECT_EQ (f.pad.getValueX(), 0.0f);
}
