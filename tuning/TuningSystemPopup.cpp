/*
 * Lists the built-in and user tunings as a two-column card with an import row at the bottom.
 * layoutRows turns the library's current contents into row rectangles, which paint draws and
 * mouseDown tests, so it has to run again whenever the set of user tunings changes. A tap selects
 * a tuning, deletes a user tuning through its cross or starts an import; selecting, importing and
 * closing are left to the owner's callbacks.
 */
#include "tuning/TuningSystemPopup.h"

#include "editor/HudTheme.h"
#include "engine/music/TuningRegistry.h"
#include "tuning/StripPopupCard.h"
#include "tuning/library/TuningLibrary.h"

namespace core
{
namespace
{
constexpr int margin = 14, rowHeight = 30, linePitch = 36, columnGap = 6, headerHeight = 20;
constexpr int crossWidth = 24, crossRoom = 20;
constexpr float corner = 6.0f;

// Rows needed for two columns, rounded up: 5 entries take 3.
int lines (int count)
{
    return (count + 1) / 2;
}
}

TuningSystemPopup::TuningSystemPopup (TuningLibrary& tuningLibrary) : library (tuningLibrary)
{
    // Without keyboard focus the popup would not be offered the Escape that keyPressed handles.
    setWantsKeyboardFocus (true);
}

TuningSystemPopup::~TuningSystemPopup() = default;

void TuningSystemPopup::setPalette (const ScaleStripPalette& newPalette)
{
    palette = newPalette;
    repaint();
}

void TuningSystemPopup::setCurrentIndex (int index)
{
    currentIndex = index;
    repaint();
}

int TuningSystemPopup::preferredHeight() const
{
    // The 110 covers 42 px above the first row, 20 for the user header and 30 for the import row,
    // and leaves 18 px below; it must follow any change to those parts of layoutRows.
    return 110 + linePitch * lines (numBuiltInTunings) + linePitch * lines ((int) library.visibleUserTunings().size());
}

void TuningSystemPopup::layoutRows()
{
    rows.clear();
    userHeaderBounds = importRowBounds = {};

    const auto w = getWidth(), h = getHeight();
    const auto cw = juce::jmax (0, w - 2 * margin);
    const auto colW = (cw - columnGap) / 2;
    auto top = 10 + juce::jmin (32, juce::jmax (0, h - 20));

    const auto addGroup = [&] (const std::vector<int>& indexes, bool user)
    {
        // Even k goes left and odd k right. At a width of 300 a column is 133 px wide, so entry 3
        // of the first group sits in the second column and second line, at x 153 and y 78 once the
        // title has its full 32 px.
        for (int k = 0; k < (int) indexes.size(); ++k)
            rows.push_back ({ indexes[(size_t) k], user, { margin + (k % 2) * (colW + columnGap), top + (k / 2) * linePitch, colW, rowHeight } });

        top += linePitch * lines ((int) indexes.size());
    };

    std::vector<int> builtIns ((size_t) numBuiltInTunings);

    for (int i = 0; i < numBuiltInTunings; ++i)
        builtIns[(size_t) i] = i;

    addGroup (builtIns, false);
    userHeaderBounds = { margin, top, cw, headerHeight };
    top += headerHeight;
    addGroup (library.visibleUserTunings(), true);
    importRowBounds = { margin, top, cw, rowHeight };
}

juce::Rectangle<int> TuningSystemPopup::labelBounds (const Row& row)
{
    const auto& b = row.bounds;
    auto width = juce::jmax (0, b.getWidth() - 12);

    // Keeps the name clear of the cross: in a 133 px row the label ends at 107 and the cross
    // starts at 109.
    if (row.user)
        width -= juce::jmin (crossRoom, width);

    return { b.getX() + 6, b.getY(), width, b.getHeight() };
}

juce::Rectangle<int> TuningSystemPopup::crossBounds (const Row& row)
{
    const auto& b = row.bounds;
    const auto width = juce::jmin (crossWidth, b.getWidth());
    return { b.getRight() - width, b.getY(), width, b.getHeight() };
}

void TuningSystemPopup::resized()
{
    layoutRows();
}

void TuningSystemPopup::visibilityChanged()
{
    if (! isVisible())
        return;

    // The library may have changed while the popup was hidden, and showing it again at the same
    // size does not call resized.
    layoutRows();
    repaint();
}

//==============================================================================
void TuningSystemPopup::paint (juce::Graphics& g)
{
    StripPopupCard::paint (g, getLocalBounds(), palette);

    g.setColour (palette.accent);
    g.setFont (HudTheme::sansFont (14.0f, juce::Font::bold));
    g.drawText ("TUNING SYSTEM", StripPopupCard::titleBounds (getWidth(), getHeight()), juce::Justification::centredLeft, true);

    for (const auto& row : rows)
    {
        const auto current = row.tuningIndex == currentIndex;
        const auto box = row.bounds.toFloat();

        if (current)
        {
            g.setColour (palette.accent);
            g.fillRoundedRectangle (box, corner);
        }
        else
        {
            g.setColour (palette.surface);
            g.fillRoundedRectangle (box, corner);
            g.setColour (palette.accent.withAlpha ((juce::uint8) 0x2E));
            g.drawRoundedRectangle (box, corner, 1.0f);
        }

        g.setColour (current ? juce::Colours::black : palette.text);
        g.setFont (HudTheme::sansFont (12.0f, current ? juce::Font::bold : juce::Font::plain));
        g.drawText (tuningAt (row.tuningIndex).name, labelBounds (row), juce::Justification::centredLeft, true);

        if (row.user)
        {
            g.setColour (current ? juce::Colours::black.withAlpha ((juce::uint8) 0xCC) : palette.textDim.withAlpha ((juce::uint8) 0xCC));
            g.setFont (HudTheme::sansFont (11.0f));
            g.drawText ("x", crossBounds (row), juce::Justification::centred, false);
        }
    }

    g.setColour (palette.textDim);
    g.setFont (HudTheme::sansFont (10.0f, juce::Font::bold));
    g.drawText ("YOUR TUNINGS", userHeaderBounds, juce::Justification::centredLeft, true);

    const auto import = importRowBounds.toFloat();
    g.setColour (palette.surface);
    g.fillRoundedRectangle (import, corner);
    g.setColour (palette.accent.withAlpha ((juce::uint8) 0x80));
    g.drawRoundedRectangle (import, corner, 1.0f);
    g.setColour (palette.accent);
    g.setFont (HudTheme::sansFont (12.0f, juce::Font::bold));
    g.drawText ("+ IMPORT SCALA TUNING (.scl)", importRowBounds, juce::Justification::centred, true);
}

//==============================================================================
void TuningSystemPopup::mouseDown (const juce::MouseEvent& event)
{
    const auto p = event.getPosition();

    for (const auto& row : rows)
    {
        if (! row.bounds.contains (p))
            continue;

        if (row.user && p.x >= crossBounds (row).getX())
        {
            const auto index = row.tuningIndex;
            library.deleteUserTuning (index);

            // The strip closes this popup when it takes the first built-in tuning.
            if (index == currentIndex && onSelect)
            {
                // The method returns at once, touching no member after a callback that may have
                // closed the popup.
                onSelect (0);
                return;
            }

            // Clearing rows leaves the loop's row reference dangling, so nothing may use it from
            // here on and the return below has to end the loop.
            layoutRows();
            repaint();
        }
        else if (onSelect)
        {
            onSelect (row.tuningIndex);
        }

        return;
    }

    if (! importRowBounds.isEmpty() && importRowBounds.contains (p) && onImport)
        onImport();
}

bool TuningSystemPopup::keyPressed (const juce::KeyPress& key)
{
    return StripPopupCard::closeOnPlainEscape (key, onClose);
}
}
