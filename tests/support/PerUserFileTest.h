#pragma once

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

namespace plaxels::test
{
/** A test of one per-user file: each test starts and ends without the folder that holds it. */
class PerUserFileTest : public ::testing::Test
{
protected:
    explicit PerUserFileTest (const juce::File& perUserFile) : file (perUserFile) {}

    void SetUp() override { file.getParentDirectory().deleteRecursively(); }
    void TearDown() override { file.getParentDirectory().deleteRecursively(); }

    void write (const juce::String& text)
    {
        ASSERT_TRUE (file.getParentDirectory().createDirectory());
        ASSERT_TRUE (file.replaceWithText (text));
    }

    const juce::File file;
};
}
