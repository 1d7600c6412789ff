/*
 * Checks that a freshly built processor has no input channels, two output channels and its fixed
 * name.
 */
#include <gtest/gtest.h>

#include "processor/KorvaneAudioProcessor.h"

TEST (Processor, HasOneStereoOutputAndNoInput)
{
    KorvaneAudioProcessor processor;
    EXPECT_EQ (processor.getTotalNumInputChannels(), 0);
    EXPECT_EQ (processor.getTotalNumOutputChannels(), 2);
    EXPECT_EQ (processor.getName(), juce::String ("PLAXELS"));
}
