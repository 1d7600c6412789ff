#pragma once

#include "support/LoopFixtures.h"

#include <gtest/gtest.h>

#include <vector>

namespace plaxels::test
{
/** A temporary sample root that deletes itself. */
struct SampleRoot
{
    SampleRoot() { folder.getFile().createDirectory(); }

    ~SampleRoot()
    {
        // Links first, so that the deletion never walks a cycle.
        for (const auto& link : links)
            link.deleteFile();
    }

    juce::File root() const { return folder.getFile(); }
    juce::File at (const juce::String& path) const { return root().getChildFile (path); }

    juce::File dir (const juce::String& path) const
    {
        const auto d = at (path);
        EXPECT_TRUE (d.createDirectory()) << path;
        return d;
    }

    /** A short 16-bit WAV of a tone, so that its samples can be told apart from silence. */
    juce::File wav (const juce::String& path, double rate = 44100.0, int frames = 4410) const
    {
        const auto f = at (path);
        f.getParentDirectory().createDirectory();
        EXPECT_TRUE (writeWav (f, rate, 1, frames, [] (int, int i) { return 0.25f + 0.5f * (float) ((i / 20) % 2); })) << path;
        return f;
    }

    juce::File text (const juce::String& path, const juce::String& content = "x") const
    {
        const auto f = at (path);
        f.getParentDirectory().createDirectory();
        EXPECT_TRUE (f.replaceWithText (content)) << path;
        return f;
    }

    juce::File link (const juce::String& path, const juce::File& target)
    {
        const auto f = at (path);
        EXPECT_TRUE (target.createSymbolicLink (f, true)) << path;
        links.push_back (f);
        return f;
    }

    juce::TemporaryFile folder { "browser" };
    std::vector<juce::File> links;
};
}
