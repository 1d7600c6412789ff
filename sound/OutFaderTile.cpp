/*
 * Lays out the two-fader tile and turns pointers into fader values or hook calls. A press is
 * offered to the loop button, then to the chips, and only then grabs a fader in touches; later
 * drags and the release find that fader again by source index. Columns give tracks and tracks give
 * the travel. knobY and dragFader are inverses over that travel, so a change to one needs the
 * matching change in the other.
 */
#include "sound/OutFaderTile.h"

namespace Korvane
{
namespace
{
constexpr float chipSize = 16.0f, chipGap = 8.0f;
constexpr float labelReserve = 16.0f;
}

OutFaderTile::OutFaderTile() = default;
OutFaderTile::~OutFaderTile() = default;

void OutFaderTile::setValues (float newLevel, float newSend)
{
    newLevel = juce::jlimit (0.0f, 1.0f, newLevel);
    newSend = juce::jlimit (0.0f, 1.0f, newSend);

    if (newLevel == level && newSend == send)
        return;

    level = newLevel;
    send = newSend;
    repaint();
}

bool OutFaderTile::isFaderHeld (int fader) const
{
    return touches.isHeld (fader);
}

float OutFaderTile::shownSend() const
{
    return loopDrivesSend && ! isFaderHeld (sendFader) ? loopSend : send;
}

juce::Rectangle<float> OutFaderTile::loopButtonBounds() const
{
    if (! onLoopButton || ! hasHeader())
        return {};

    const auto R = (float) juce::jmax (getWidth() - 1, 0) + 0.5f;
    return { R - 48.0f, 4.5f, 40.0f, 16.0f };
}

juce::Rectangle<float> OutFaderTile::playsChipBounds (int chip, int count) const
{
    const auto R = (float) juce::jmax (getWidth() - 1, 0) + 0.5f;
    const auto end = loopButtonBounds().isEmpty() ? R - 10.0f : R - 58.0f;
    // Counts chips from the right: at width 300 with the loop button, end is 241.5, so of two
    // chips chip 1 starts at 225.5 and chip 0 at 201.5.
    const auto a = (float) (count - chip);
    return { end - chipSize * a - chipGap * (a - 1.0f), 4.5f, chipSize, chipSize };
}

juce::Rectangle<float> OutFaderTile::faderColumn (int fader) const
{
    const auto w = (float) getWidth(), h = (float) getHeight();
    const auto inner = juce::jmax (juce::jmax (w - 2.0f, 0.0f) - 20.0f, 0.0f);
    // At width 300 inner is 278 and the gap stops at 22, which gives 128 px columns at x 11 and
    // 161.
    const auto gap = juce::jlimit (10.0f, 22.0f, inner * 0.1f);
    const auto columnWidth = juce::jmax (0.0f, (inner - gap) / 2.0f);
    const auto x = 11.0f + (float) fader * (columnWidth + gap);
    const auto e = juce::jmax (h - 2.0f, 0.0f);

    if (! hasHeader())
        return { x, 1.0f, columnWidth, juce::jmax (e - 4.0f, 0.0f) };

    const auto header = juce::jmin (e, headerRowHeight);
    return { x, header + 1.0f, columnWidth, juce::jmax (e - header - 4.0f, 0.0f) };
}

juce::Rectangle<float> OutFaderTile::faderTrack (int fader) const
{
    const auto column = faderColumn (fader);
    const auto remaining = column.getHeight() - (column.getHeight() >= labelledColumnHeight ? labelReserve : 0.0f);
    const auto width = juce::jmin (column.getWidth(), 110.0f);
    return { column.getCentreX() - width / 2.0f, column.getY() + 3.0f, width, juce::jmax (remaining - 6.0f, 0.0f) };
}

float OutFaderTile::travel (int fader) const
{
    // The 16 px are 8 at each end, which keep the knob's centre off the ends of the track.
    return juce::jmax (faderTrack (fader).getHeight() - 16.0f, 0.0f);
}

float OutFaderTile::knobY (int fader, float value) const
{
    const auto T = travel (fader);
    return faderTrack (fader).getY() + 8.0f + T - value * T;
}

void OutFaderTile::dragFader (int fader, juce::Point<float> position)
{
    const auto T = travel (fader);
    // With the track at y 28 and T 132, a pointer at y 102 gives (168 - 102) / 132 = 0.5. The
    // divisor of at least 1 avoids dividing by zero on a track without travel.
    const auto value = juce::jlimit (0.0f, 1.0f, (faderTrack (fader).getY() + 8.0f + T - position.y) / juce::jmax (T, 1.0f));
    auto& stored = fader == levelFader ? level : send;
    const auto changed = stored != value;
    stored = value;
    // Repaints even for an unchanged value, because a fresh grab alone changes how the knob looks.
    repaint();

    if (changed && onChange)
        onChange (level, send);
}

void OutFaderTile::pointerDown (int source, juce::Point<float> position)
{
    if (onLoopButton && hasHeader() && loopButtonBounds().expanded (6.0f, 8.0f).contains (position))
    {
        onLoopButton();
        return;
    }

    if (onPlaysChip && hasHeader())
    {
        const auto count = (int) playsChips.size();

        for (int chip = 0; chip < count; ++chip)
        {
            // Chips sit 8 px apart, so 4 px of reach on each side makes neighbouring hit areas
            // meet without overlapping.
            if (playsChipBounds (chip, count).expanded (4.0f, 6.0f).contains (position))
            {
                onPlaysChip (playsChips[(size_t) chip].colour);
                return;
            }
        }
    }

    const auto fader = position.x >= (float) getWidth() / 2.0f ? sendFader : levelFader;

    if (touches.dotHeldBy (source) >= 0 || touches.isHeld (fader))
        return;

    touches.grab (source, fader);

    // Comes before dragFader, so a listener hears of the press before the value it brings.
    if (fader == sendFader && onSendPress)
        onSendPress (true);

    dragFader (fader, position);
}

void OutFaderTile::pointerDrag (int source, juce::Point<float> position)
{
    if (const auto fader = touches.dotHeldBy (source); fader >= 0)
        dragFader (fader, position);
}

void OutFaderTile::pointerUp (int source)
{
    // Released before onSendPress (false) is called, so the hook already finds the fader free.
    const auto fader = touches.release (source);

    if (fader < 0)
        return;

    if (fader == sendFader && onSendPress)
        onSendPress (false);

    repaint();
}

void OutFaderTile::mouseDown (const juce::MouseEvent& e) { pointerDown (e.source.getIndex(), e.position); }
void OutFaderTile::mouseDrag (const juce::MouseEvent& e) { pointerDrag (e.source.getIndex(), e.position); }
void OutFaderTile::mouseUp (const juce::MouseEvent& e)   { pointerUp (e.source.getIndex()); }
}
