/*
 * Drives a sample browser page with pointer events and checks it by screen pixels, by the page's
 * list of picks and by the samples its processor renders. A test lays out its files in a
 * SampleRoot, builds a BrowserWindow around it and waits for settled() before it relies on rows,
 * since a scan fills the list. Audio moves on as render() pulls blocks, so fades and play lengths
 * are counted in samples and not in elapsed time. Colours are mostly polled, because a repaint
 * follows a tap with a delay.
 */
#include <gtest/gtest.h>

#include "editor/HudTheme.h"
#include "pages/SampleBrowserPage.h"
#include "support/PackagedLoops.h"
#include "support/SampleRoot.h"
#include "support/ScreenTestSupport.h"

#include <cmath>

// The sample browser's page in a window at the screen's origin, tapped through the X server; what
// the user hears is what the page's processor renders.

namespace HudTheme = core::HudTheme;
using namespace plaxels::uitest;
using plaxels::test::SampleRoot;
using plaxels::ui::SampleBrowserPage;

namespace
{
constexpr double sampleRate = 44100.0;
constexpr int blockSize = 512;
/** A stopped audition has faded out by then. */
constexpr int fadeSamples = 6905;

/** What an earlier session left in browser_state.xml: the root and slot 0's folder. */
bool rememberBrowserState (const juce::File& root, const juce::String& remembered)
{
    // The same name is used in the fixture's destructor, so both address one file. Deleting it
    // first keeps an earlier test's folder out of this one; with a default root nothing is written
    // back, which stands for a first start.
    Korvane::SampleBrowserState state ("Korvane");
    state.browserStateFile().deleteFile();

    if (root != juce::File())
    {
        state.root = root;
        state.slotFolders[0] = remembered;
        state.writeBrowserState();
    }

    return true;
}

// Member order matters here: the state file has to be written before the page is constructed, and
// the references and the accent are taken from the finished page. The page is declared after the
// window, so it is destroyed first.
struct BrowserWindow
{
    // The argument in the initialiser is the parameter, not the field of the same name.
    explicit BrowserWindow (const juce::File& root = {}, const juce::String& remembered = {})
        : remembered (rememberBrowserState (root, remembered))
    {
        window.addAndMakeVisible (page);
        page.setBounds (window.getLocalBounds());
        // prepareToPlay() alone does not update what getSampleRate() and getBlockSize() return, so
        // the details are set first, as a host's wrapper does.
        processor.setRateAndBufferSizeDetails (sampleRate, blockSize);
        processor.prepareToPlay (sampleRate, blockSize);
    }

    ~BrowserWindow() { Korvane::SampleBrowserState ("Korvane").browserStateFile().deleteFile(); }

    bool settled() { return pumpUntil ([this] { return ! list.isScanning(); }); }

    // Rounds the list's local point to whole pixels before adding the list's origin, as pointer
    // events and pixel reads take integer positions.
    juce::Point<int> onScreen (juce::Point<float> inList) const
    {
        return list.getScreenPosition() + inList.roundToInt();
    }

    juce::Point<int> nameOf (int row) const { return onScreen ({ 200.0f, list.rowBounds (row).getCentreY() }); }
    juce::Point<int> playZoneOf (int row) const { return onScreen (list.playZone (row).getCentre()); }
    /** A point of the play button away from its glyph. */
    juce::Point<int> buttonOf (int row) const { return onScreen (list.playZone (row).getTopLeft() + juce::Point<float> (5.0f, 5.0f)); }
    /** A point of the row's fill away from its text. */
    juce::Point<int> fillOf (int row) const { return onScreen ({ list.rowBounds (row).getRight() - 8.0f, list.rowBounds (row).getCentreY() }); }

    void tap (juce::Point<int> p) { click (p.x, p.y); }

    // Waits for the colour to appear, so it suits states that are still to be painted; a check
    // that something did not change reads the pixel once instead.
    bool shows (juce::Point<int> p, juce::Colour colour) const { return waitForScreenColour (p.x, p.y, colour); }

    /** Runs blocks through the processor as a host's audio thread would, until the preview ends
        or the count is reached; both channels. */
    juce::AudioBuffer<float> render (int samples, bool untilTheEnd = false)
    {
        juce::AudioBuffer<float> out (2, samples), block (2, blockSize);
        juce::MidiBuffer midi;
        int done = 0;

        while (done < samples && (! untilTheEnd || processor.getPreviewPlayer().isPlaying()))
        {
            // processBlock() works in place, so without this the previous output would go back in
            // as input.
            block.clear();
            midi.clear();
            processor.processBlock (block, midi);
            // The last block may be copied in part: 7417 samples take 14 whole blocks (7168) and
            // 249 samples of a 15th. The processor has still advanced by 512, so a following call
            // starts after the dropped rest.
            const auto n = juce::jmin (blockSize, samples - done);

            for (int c = 0; c < 2; ++c)
                out.copyFrom (c, done, block, c, 0, n);

            done += n;
        }

        // Trims to what was rendered and keeps the content. When the preview ends early the length
        // is a multiple of the block size, as the end is noticed only between blocks.
        out.setSize (2, done, true);
        return out;
    }

    // Exists for its initialiser's side effect; moved below the page, it would write the state too
    // late.
    const bool remembered;
    TestWindow window { { 0, 0, SampleBrowserPage::pageWidth, SampleBrowserPage::pageHeight }, HudTheme::ink };
    SampleBrowserPage page;
    KorvaneAudioProcessor& processor = page.getProcessor();
    core::ui::SampleBrowserList& list = page.getList();
    const juce::Colour accent = juce::Colour (processor.getModel().getColourConfig (0).colour);
};

/** The file's first samples, as its reader gives them. */
juce::AudioBuffer<float> fileStart (juce::AudioFormatManager& formats, const juce::File& file, int samples)
{
    // A file without a usable reader gives silence, not a failure here.
    std::unique_ptr<juce::AudioFormatReader> reader (formats.createReaderFor (file));
    juce::AudioBuffer<float> audio (2, samples);
    audio.clear();

    if (reader != nullptr)
        reader->read (&audio, 0, samples, 0, true, true);

    return audio;
}

/** The largest difference between two channels' samples over the first count. */
float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, int count)
{
    // Both buffers must hold two channels and at least count samples; neither is checked.
    auto largest = 0.0f;

    for (int c = 0; c < 2; ++c)
        for (int i = 0; i < count; ++i)
            largest = juce::jmax (largest, std::abs (a.getSample (c, i) - b.getSample (c, i)));

    return largest;
}

/** Pixels of the area at least that much brighter than the ink, by column. */
std::vector<int> litColumns (const juce::Image& image, int threshold)
{
    // Each column is entered once, from left to right, so front() and back() are the edges of
    // whatever is drawn.
    std::vector<int> columns;

    for (int x = 0; x < image.getWidth(); ++x)
        for (int y = 0; y < image.getHeight(); ++y)
            if (image.getPixelAt (x, y).getBrightness() * 255.0f >= (float) threshold)
            {
                columns.push_back (x);
                break;
            }

    return columns;
}

/** Whether some pixel of the area lies near the colour's hue and is clearly lit. */
bool showsHue (const juce::Image& image, juce::Colour colour)
{
    // The brightness and saturation limits keep out dark and grey pixels, whose hue says nothing
    // about their colour.
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            if (const auto p = image.getPixelAt (x, y); p.getBrightness() > 0.3f && p.getSaturation() > 0.3f
                                                        && std::abs (p.getHue() - colour.getHue()) < 0.05f)
                return true;

    return false;
}
}

TEST (SampleBrowserWindow, WithoutARootItAsksForAFolderAnEmptyRootSaysSoAndFolderOpensTheChooser)
{
    SampleRoot empty;
    BrowserWindow w;
    const auto area = w.list.getScreenBounds();
    const auto height = area.getHeight();

    // The hint centres 20 px below the message.
    const auto band = [&area] (int centreY) { return area.withY (area.getY() + centreY - 7).withHeight (14); };
    // The bands do not overlap: at a height of 410 the message centres at 190 and the hint at 210,
    // so they cover 183 to 197 and 203 to 217.
    ASSERT_TRUE (pumpUntil ([&] { return showsHue (screenImage (band ((height + 10) / 2)), w.accent); })) << "the hint is in the accent";
    EXPECT_FALSE (litColumns (screenImage (band ((height - 30) / 2)), 40).empty()) << "the message";
    EXPECT_FALSE (showsHue (screenImage (band ((height - 30) / 2)), w.accent)) << "the message is not";

    // What the chooser gives back when the user picks a folder.
    w.list.rootFolderChosen (empty.root());
    ASSERT_TRUE (w.settled());
    EXPECT_EQ (w.list.getNumRows(), 0);
    EXPECT_TRUE (pumpUntil ([&] { return ! litColumns (screenImage (band (18 + (height - 18) / 2)), 20).empty(); }))
        << "the empty text in the list's middle";
    EXPECT_TRUE (closeTo (screenPixel (w.fillOf (0).x, w.fillOf (0).y), HudTheme::ink)) << "and no row";

    // Last, since the chooser's window covers the page.
    const auto button = w.page.getFolderButton().getScreenBounds().getCentre();
    click (button.x, button.y);
    EXPECT_TRUE (pumpUntil ([] { return hasWindowTitled ("Choose Sample Folder"); }));
}

TEST (SampleBrowserWindow, TheRememberedFolderShowsItsPathAndAPickedLoopIsHighlighted)
{
    SampleRoot samples;
    samples.wav ("Drums/Loops/a.wav");
    samples.wav ("Drums/Loops/b.wav");
    BrowserWindow w (samples.root(), "Drums/Loops");
    ASSERT_TRUE (w.settled());
    ASSERT_EQ (w.list.getNumRows(), 3) << "\"..\", a and b";

    const auto folderRow = HudTheme::ink.overlaidWith (HudTheme::text.withAlpha ((juce::uint8) 0x0F));
    ASSERT_TRUE (w.shows (w.fillOf (0), folderRow)) << "the \"..\" row";

    const auto pathBar = screenImage (w.list.getScreenBounds().withHeight ((int) core::ui::SampleBrowserList::pathBarHeight));
    const auto columns = litColumns (pathBar, 30);
    const auto width = HudTheme::hudTextWidth (HudTheme::hudFont (10.0f, false), "~/Drums/Loops");
    ASSERT_FALSE (columns.empty());
    EXPECT_NEAR (columns.front(), 8, 2);
    EXPECT_NEAR (columns.back(), 8.0f + width, 3.0f) << "the path bar holds \"~/Drums/Loops\"";

    w.tap (w.nameOf (2));
    EXPECT_EQ (w.page.getPicks(), std::vector<juce::File> { samples.at ("Drums/Loops/b.wav") });
    EXPECT_TRUE (w.shows (w.fillOf (2), HudTheme::ink.overlaidWith (w.accent.withMultipliedAlpha (0.2f))))
        << screenPixel (w.fillOf (2).x, w.fillOf (2).y).toString();
    // One read is enough, since the highlight on the other row has already reached the screen.
    EXPECT_TRUE (closeTo (screenPixel (w.fillOf (1).x, w.fillOf (1).y), HudTheme::ink)) << "the other file is not";
}

TEST (SampleBrowserWindow, ThePlayZoneAuditionsThroughTheProcessor)
{
    SampleRoot samples;
    const auto amen = plaxels::test::packagedLoop ("loop_amen.flac");
    const auto breakbeat = plaxels::test::packagedLoop ("loop_breakbeat.flac");
    ASSERT_TRUE (amen.existsAsFile() && breakbeat.existsAsFile()) << "sonic-pi-samples is missing";
    ASSERT_TRUE (amen.copyFileTo (samples.at (amen.getFileName())));
    ASSERT_TRUE (breakbeat.copyFileTo (samples.at (breakbeat.getFileName())));
    constexpr double longRate = 11025.0;
    // 120 s at 11025 Hz are 1,323,000 samples in the file, but the length is measured below in
    // output samples at 44100 Hz.
    const auto twoMinutes = samples.wav ("long.wav", longRate, (int) (120 * longRate));

    BrowserWindow w (samples.root());
    ASSERT_TRUE (w.settled());
    ASSERT_EQ (w.list.getNumRows(), 3) << "long, loop_amen, loop_breakbeat";
    auto& formats = w.processor.getFormatManager();
    auto& preview = w.processor.getPreviewPlayer();
    const auto idle = HudTheme::ink.overlaidWith (HudTheme::text.withAlpha ((juce::uint8) 0x0A));
    const auto playing = HudTheme::ink.overlaidWith (w.accent.withAlpha ((juce::uint8) 0x59));
    ASSERT_TRUE (w.shows (w.buttonOf (1), idle));
    EXPECT_EQ (w.render (4096).getMagnitude (0, 4096), 0.0f) << "nothing sounds before the audition";

    // The play zone starts the loop from its start at full gain.
    w.tap (w.playZoneOf (1));
    ASSERT_EQ (preview.playingFile(), samples.at ("loop_amen.flac"));
    // Twice what is compared next: the second half is the reference for the fade, which goes on
    // from sample 4096.
    const auto amenStart = fileStart (formats, amen, 8192);
    EXPECT_LT (largestDifference (w.render (4096), amenStart, 4096), 1.0e-6f);
    EXPECT_TRUE (w.shows (w.buttonOf (1), playing));

    // A second tap fades it out.
    w.tap (w.playZoneOf (1));
    const auto fade = w.render (fadeSamples + blockSize, true);
    EXPECT_FALSE (preview.isPlaying());
    // A fade of 6905 samples ends inside the 14th block, so 7168 come back, within the limits of
    // 6393 and 7417.
    EXPECT_GT (fade.getNumSamples(), fadeSamples - blockSize);
    EXPECT_LE (fade.getNumSamples(), fadeSamples + blockSize);
    // The gain falls by a factor of 0.999 per sample, the first included, so sample 2000 has had
    // 2001 steps and is at about 0.135.
    EXPECT_NEAR (fade.getSample (0, 2000), amenStart.getSample (0, 4096 + 2000) * std::pow (0.999f, 2001.0f), 1.0e-4f);
    EXPECT_EQ (preview.playingFile(), juce::File());
    EXPECT_TRUE (w.shows (w.buttonOf (1), idle)) << "the button is idle again";

    // Another file's play zone switches at once, from that file's start.
    w.tap (w.playZoneOf (1));
    // Moves the first loop away from its start, so that carrying on from the old position would
    // show in the comparison.
    w.render (2048);
    w.tap (w.playZoneOf (2));
    ASSERT_EQ (preview.playingFile(), samples.at ("loop_breakbeat.flac"));
    EXPECT_LT (largestDifference (w.render (4096), fileStart (formats, breakbeat, 4096), 4096), 1.0e-6f);

    // A tap on the name stops the audition and picks the file.
    w.tap (w.nameOf (2));
    EXPECT_EQ (w.page.getPicks(), std::vector<juce::File> { samples.at ("loop_breakbeat.flac") });
    // The cap of 7929 samples lies above the limit of 7417, so a preview that never stops fails
    // here.
    EXPECT_LE (w.render (fadeSamples + 2 * blockSize, true).getNumSamples(), fadeSamples + blockSize);
    EXPECT_FALSE (preview.isPlaying());

    // Only the first minute of a longer file plays.
    w.tap (w.playZoneOf (0));
    ASSERT_EQ (preview.playingFile(), twoMinutes);
    // The cap of 90 s lies between the expected 60 s (2,646,000 samples) and the file's 120 s, so
    // a missing limit shows as 3,969,000.
    const auto minute = w.render ((int) (90 * sampleRate), true);
    EXPECT_NEAR (minute.getNumSamples(), 60.0 * sampleRate, blockSize);
    EXPECT_EQ (preview.playingFile(), juce::File());
    EXPECT_TRUE (w.shows (w.buttonOf (0), idle));
}

TEST (SampleBrowserWindow, ADragOfEightPixelsIsATapAndOfNineScrolls)
{
    SampleRoot samples;

    // Two-digit names make alphabetical and numerical order agree, so row 3 is a03.wav.
    for (int i = 0; i < 40; ++i)
        samples.text (juce::String::formatted ("a%02d.wav", i));

    BrowserWindow w (samples.root());
    ASSERT_TRUE (w.settled());
    // Stays valid for the second gesture because the first leaves the scroll at 0.
    const auto start = w.nameOf (3);

    movePointer (start.x, start.y);
    pressButton();
    movePointer (start.x, start.y - 8);
    releaseButton();
    EXPECT_EQ (w.page.getPicks(), std::vector<juce::File> { samples.at ("a03.wav") });
    EXPECT_EQ (w.list.getScroll(), 0.0f);

    movePointer (start.x, start.y);
    pressButton();
    movePointer (start.x, start.y - 9);
    EXPECT_TRUE (pumpUntil ([&] { return w.list.getScroll() != 0.0f; }));
    // The whole distance counts once the drag is a scroll, not just the pixel beyond the
    // threshold.
    EXPECT_EQ (w.list.getScroll(), 9.0f);
    releaseButton();
    // The one pick is a03.wav from the first gesture.
    EXPECT_EQ (w.page.getPicks().size(), 1u) << "a scroll picks nothing";
}
