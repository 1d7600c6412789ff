/*
 * Turns a voice record and the two tiles that edit it into text lines that a test can search by
 * their first word. reportVoice prints stored values straight from the record, while
 * reportVoiceTiles asks the tiles for their current geometry and converts it from each tile's own
 * coordinates to the root's. Both append to the caller's list and leave what is already in it.
 */
#include "pages/VoiceTilesReport.h"


namespace plaxels::ui
{
namespace
{
// Nine significant digits are enough to bring back the same float when the text is parsed; fewer
// could merge neighbouring values.
juce::String numbers (std::initializer_list<float> values)
{
    juce::StringArray fields;

    for (auto v : values)
        fields.add (juce::String::formatted ("%.9g", (double) v));

    return fields.joinIntoString (" ");
}

juce::String numbers (const float* values, int count)
{
    juce::StringArray fields;

    for (int i = 0; i < count; ++i)
        fields.add (juce::String::formatted ("%.9g", (double) values[i]));

    return fields.joinIntoString (" ");
}

juce::String rectangle (juce::Rectangle<float> r)
{
    return numbers ({ r.getX(), r.getY(), r.getWidth(), r.getHeight() });
}
}

void reportVoice (const juce::String& key, const VoiceParams& voice, juce::StringArray& lines)
{
    const auto& sky = voice.sky;
    // Bounds the reads of the two curve arrays below. The life line still prints the count as
    // stored, so a count of -1 shows there as -1 while stroke and loudness list no points.
    const auto points = juce::jlimit (0, Korvane::SkyParameters::maxCurvePoints, (int) sky.curvePointCount);
    lines.add (key + " levels " + numbers (sky.partialLevels, Korvane::SkyParameters::numPartials));
    lines.add (key + " decays " + numbers (sky.partialDecays, Korvane::SkyParameters::numPartials));
    lines.add (key + " filter " + numbers ({ sky.cut, sky.peak, sky.pull }));
    lines.add (key + " life " + juce::String (sky.curvePointCount) + " "
               + numbers ({ sky.lifeLength, sky.hold, (float) sky.lifeRate, sky.linger, sky.touch }));
    lines.add (key + " stroke " + numbers (sky.strokeCurve, points));
    lines.add (key + " loudness " + numbers (sky.levelCurve, points));
    lines.add (key + " bytes " + juce::String::toHexString (&voice, (int) sizeof (VoiceParams), 0));
}

void reportVoiceTiles (juce::Component& root, Korvane::SkylineTile& skyline, Korvane::LifeTile& life, juce::StringArray& lines)
{
    const auto inRoot = [&root] (juce::Component& c, juce::Point<float> p) { return root.getLocalPoint (&c, p); };
    const auto areaInRoot = [&root] (juce::Component& c, juce::Rectangle<float> r) { return root.getLocalArea (&c, r); };

    lines.add ("skylineReadout " + skyline.readoutText());
    lines.add ("skylinePiano " + juce::String ((int) skyline.isPianoMode()) + " " + juce::String (skyline.getPianoKey()));
    lines.add ("skylineUndo " + juce::String ((int) skyline.getUndoButton().isVisible()));

    auto shown = skyline.copyParameters();

    // Changes only the local copy, so in piano mode the geometry is worked out without pull and
    // the tile keeps its own value.
    if (skyline.isPianoMode())
        shown.pull = 0.0f;

    const auto g = skyline.skylineGeometry (shown);
    const auto topLeft = inRoot (skyline, { g.left, g.top });
    // The shift from tile to root, which holds while the tile is moved but not scaled. With the
    // tile at 10,10 a right edge of 400 is reported as 410; barWidth and span are lengths and stay
    // unshifted.
    const auto offset = topLeft - juce::Point<float> (g.left, g.top);
    lines.add ("skylineGeometry " + numbers ({ topLeft.x, topLeft.y, g.right + offset.x, g.barsBottom + offset.y, g.decayTop + offset.y,
                                               g.decayBottom + offset.y, g.pullY + offset.y, g.barWidth, g.span }));
    const auto dot = inRoot (skyline, { g.dotX, g.dotY });
    lines.add ("filterDot " + numbers ({ dot.x, dot.y }));
    lines.add ("skylineLoopButton " + rectangle (areaInRoot (skyline, skyline.loopButtonBounds())));

    const auto geometry = life.curveGeometry();
    const auto plot = areaInRoot (life, life.curveArea());
    const auto hold = inRoot (life, geometry.holdPoint);
    const auto& voice = life.currentParameters();
    float stroke = 1.0f, level = 1.0f;
    voice.sampleLife (0.0f, stroke, level);
    const auto start = inRoot (life, life.plotPoint (stroke, level));
    // Only trackStart and trackEdge are x positions that need this shift: with the tile at x 473,
    // a start of 20 becomes 493. The direction and the usable length go out as they are.
    const auto lifeOffset = inRoot (life, {}).x;

    lines.add ("lifeSummary " + life.summaryText());
    lines.add ("lingerLabel " + life.lingerLabelText());
    lines.add ("lifeLen " + life.getLenButton().getButtonText());
    lines.add ("lifePlot " + rectangle (plot));
    lines.add ("holdPoint " + numbers ({ hold.x, hold.y }));
    lines.add ("lingerHandle " + rectangle (areaInRoot (life, geometry.lingerHandle)));
    lines.add ("touchHandle " + rectangle (areaInRoot (life, life.touchHandleBounds())));
    lines.add ("lifeStart " + numbers ({ start.x, start.y }));
    lines.add ("lingerTrack " + numbers ({ geometry.direction, geometry.trackStart + lifeOffset, geometry.trackEdge + lifeOffset,
                                           geometry.usableLength }));
}
}
