#pragma once

#include "editor/PlaceholderView.h"

namespace Korvane
{
/** Stand-in for the tile that shows and edits the stroke and loudness of a note's life. It keeps
    the accent the SOUND tab sets on it and logs the tab's calls. */
class LifeTile : public core::ui::PlaceholderView
{
public:
    /** The look-and-feel goes to the tile's buttons. */
    explicit LifeTile (juce::LookAndFeel* lookAndFeel);
    ~LifeTile() override;

    /** Re-reads the voice it shows. */
    void refresh();

    /** The slot's colour. */
    juce::Colour accent { 0xFFE8E4DA };

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LifeTile)
};
}
