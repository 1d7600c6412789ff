/*
 * Shares one library instance that ignores stored text and turns an index outside 1 to
 * numBuiltInTunings - 1 into 0.
 */
#include "tuning/TuningLibrary.h"

#include "engine/TuningSystems.h"

TuningLibrary& TuningLibrary::instance()
{
    static TuningLibrary library;
    return library;
}

juce::String TuningLibrary::tuningXmlText (int) const
{
    return {};
}

int TuningLibrary::registerFromXmlText (const juce::String&, int storedIndex)
{
    return storedIndex >= 1 && storedIndex < numBuiltInTunings ? storedIndex : 0;
}
