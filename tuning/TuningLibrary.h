#pragma once

#include <juce_core/juce_core.h>

/** The user tuning library as the model blob sees it: the text a document stores for its tuning
    and the registration of a stored text when a document is loaded.

    This form keeps no user tunings yet: it registers nothing and gives the empty text, and a
    stored index survives only when it names a built-in tuning system. */
class TuningLibrary
{
public:
    /** The process-wide library, created on first use. */
    static TuningLibrary& instance();

    /** The XML text of the user tuning at a tuning index; the empty text for any other index. */
    juce::String tuningXmlText (int tuningIndex) const;

    /** Registers a stored user tuning and returns the tuning index to use. Without a tuning
        to register, storedIndex when it names a built-in tuning system, else 0. */
    int registerFromXmlText (const juce::String& text, int storedIndex);

private:
    TuningLibrary() = default;

    JUCE_DECLARE_NON_COPYABLE (TuningLibrary)
};
