/*
 * Builds small folder trees on disk and checks where a stored loop path leads. resolveLoopPath is
 * given a root, an absolute and a relative path, and answers with the path of an existing loop
 * file or with an empty string. The cases cover moved folders, Windows separators and paths that
 * lead out of the root. findFileRecursively, the search by name, is also tested alone on trees
 * with symbolic links.
 */
#include <gtest/gtest.h>

#include "engine/samples/LoopPaths.h"

#include <sys/stat.h>
#include <unistd.h>

using Korvane::findFileRecursively;
using Korvane::resolveLoopPath;

namespace
{
struct Folders
{
    // The temporary name is used as a folder, which has to exist before a test puts anything in
    // it.
    Folders() { base.getFile().createDirectory(); }

    juce::File make (const juce::String& relative) const
    {
        const auto file = base.getFile().getChildFile (relative);
        file.getParentDirectory().createDirectory();
        // The content is no audio, so these tests hold only as long as the lookup goes by path and
        // file type and does not open the loop.
        file.replaceWithText ("loop");
        return file;
    }

    // Only builds the text of a path; nothing is created, which lets tests name files that do not
    // exist.
    juce::String path (const juce::String& relative) const { return base.getFile().getChildFile (relative).getFullPathName(); }

    juce::TemporaryFile base { "paths" };
};
}

TEST (LoopPaths, AStoredLoopIsFoundByItsPathItsRootOrItsName)
{
    Folders f;
    const auto original = f.make ("old/Drums/loop.wav");
    f.make ("moved/Drums/loop.wav");
    f.make ("regrouped/Breaks/More/loop.wav");

    struct Case
    {
        const char* what;
        juce::String root, absolute, relative, expected;
    };

    // In the subfolder case neither gone/Drums/loop.wav nor regrouped/Drums/loop.wav exists, so
    // the file is found by its bare name further down. For the Windows path the name has to be
    // split off at the backslashes first, since they are ordinary characters in file names here.
    const Case cases[] {
        { "the absolute path wins while it exists", f.path ("moved"), original.getFullPathName(), "Drums/loop.wav", original.getFullPathName() },
        { "a moved root", f.path ("moved"), f.path ("gone/Drums/loop.wav"), "Drums/loop.wav", f.path ("moved/Drums/loop.wav") },
        { "a moved subfolder", f.path ("regrouped"), f.path ("gone/Drums/loop.wav"), "Drums/loop.wav", f.path ("regrouped/Breaks/More/loop.wav") },
        { "no root and no file", "", f.path ("gone/Drums/loop.wav"), "Drums/loop.wav", "" },
        { "a Windows path is searched by its name", f.path ("regrouped"), "C:\\Samples\\Drums\\loop.wav", "", f.path ("regrouped/Breaks/More/loop.wav") },
        { "a Windows relative path", f.path ("moved"), "", "Drums\\loop.wav", f.path ("moved/Drums/loop.wav") },
        { "a root that is not a folder", original.getFullPathName(), "", "loop.wav", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (resolveLoopPath (c.root, c.absolute, c.relative), c.expected) << c.what;
}

TEST (LoopPaths, StoredPathsOpenOnlyLoopFilesInsideTheRoot)
{
    Folders f;
    f.make ("x.wav");
    f.make ("root/inside/notes.txt");
    f.make ("root/inside/a.wav");
    f.make ("outside/secret.wav");
    // The first attempt must fail because the folder is missing; the second, after it is created,
    // must succeed, or the FIFO case would pass for lack of a FIFO.
    ASSERT_EQ (::mkfifo (f.path ("root/pipe/loop.wav").toRawUTF8(), 0600), -1) << "no folder yet";
    f.base.getFile().getChildFile ("root/pipe").createDirectory();
    ASSERT_EQ (::mkfifo (f.path ("root/pipe/loop.wav").toRawUTF8(), 0600), 0);
    const auto root = f.path ("root");

    struct Case
    {
        const char* what;
        juce::String absolute, relative;
    };

    // The targets named here exist, apart from the wildcard, so an empty answer means refusal and
    // not a missing file. "*.wav" would find inside/a.wav if the name were taken as a pattern.
    // Opening a FIFO for reading can block until a writer appears, so it must not pass as a loop.
    const Case cases[] {
        { "a relative path stepping out", "", "../x.wav" },
        { "a deeper step out", "", "inside/../../outside/secret.wav" },
        { "an absolute path as the relative one", "", f.path ("outside/secret.wav") },
        { "a FIFO", f.path ("root/pipe/loop.wav"), "pipe/loop.wav" },
        { "a file that is no loop", f.path ("root/inside/notes.txt"), "inside/notes.txt" },
        { "a wildcard name", "", "*.wav" },
        { "a folder", f.path ("root/inside"), "inside" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (resolveLoopPath (root, c.absolute, c.relative), "") << c.what;

    // A dot segment that stays inside the root is accepted, and the answer comes back without it.
    EXPECT_EQ (resolveLoopPath (root, "", "inside/./a.wav"), f.path ("root/inside/a.wav"));
}

TEST (LoopPaths, TheSearchFollowsLinksButEndsAtALinkCycle)
{
    Folders f;
    f.make ("root/a/b/deep.wav");
    f.make ("elsewhere/real.wav");
    // The link leads back to the root, so a search that merely followed links would go round
    // through a/cycle/a/cycle.
    ASSERT_EQ (::symlink (f.path ("root").toRawUTF8(), f.path ("root/a/cycle").toRawUTF8()), 0);
    ASSERT_EQ (::symlink (f.path ("elsewhere/real.wav").toRawUTF8(), f.path ("root/a/linked.wav").toRawUTF8()), 0);
    const juce::File root (f.path ("root"));

    // A name that is nowhere makes the search visit the whole tree, the cycle included, and it
    // still has to end.
    EXPECT_EQ (findFileRecursively (root, "missing.wav"), "");
    EXPECT_EQ (findFileRecursively (root, "deep.wav"), f.path ("root/a/b/deep.wav"));
    // The answer is the path of the link inside the root, not that of the file it points to.
    EXPECT_EQ (findFileRecursively (root, "linked.wav"), f.path ("root/a/linked.wav"));
    EXPECT_EQ (findFileRecursively (root, ""), "");
    // The starting point must be a folder: a file is not searched, even for its own name.
    EXPECT_EQ (findFileRecursively (juce::File (f.path ("root/a/b/deep.wav")), "deep.wav"), "");
}
