#pragma once

#include "engine/music/TuningRegistry.h"
#include "tuning/library/UserTuningRecord.h"

#include <juce_core/juce_core.h>

#include <cstdint>
#include <string>
#include <vector>

/** The folder of the user tuning files: Halvorix/tunings in the user's application-data folder
    (not created here). */
juce::File userTuningsFolder();

/** The file in userTuningsFolder for a tuning of that name that does not exist yet: the name made
    a legal file name (at most 200 UTF-8 bytes, "tuning" when nothing is left) with the ending
    ".tuning.xml", numbered " 2", " 3", ... when taken. */
juce::File uniqueTuningFile (const juce::String& name);

/** The user's tunings: one ".tuning.xml" file each in userTuningsFolder, registered behind the
    built-in tuning systems so that everything else addresses them by tuning index.

    A tuning is recognised by its content hash, so importing or restoring one the user has already
    reuses its entry and merges mode names into it. Entries are appended and never removed (a
    deleted tuning is hidden and loses its file), so tuning indexes never change during a run.

    Every operation takes the library's own lock: the message thread edits the library while a host
    may save or restore the plug-in state on a thread of its own. The audio thread never uses the
    library; it reads the registry. */
class TuningLibrary
{
public:
    /** A library that registers its tunings in registry and keeps its files in userTuningsFolder. */
    explicit TuningLibrary (TuningRegistry& registry);

    /** The process-wide library over TuningRegistry::instance(), created on first use. */
    static TuningLibrary& instance();

    /** Registers every readable tuning file of the folder, in the order of their paths ignoring
        letter case; only the first call does anything. A file without modes is written again
        with the default modes it was given. Unreadable or rejected files are left as they are. */
    void loadUserTunings();

    /** Loads, then returns the index of the first tuning with the record's content, adding the
        record's modes whose names it lacks (and showing it again if it was deleted), or registers
        the record as a new tuning with a new file. The file is written when anything changed. */
    int addOrMergeUserTuning (const UserTuningRecord& record);

    /** Imports a Scala scale given as UTF-8 text, with the text of a keyboard map to apply when
        mapText is not empty: loads the library, parses both, and adds or merges the tuning, named
        after the scale's description or else displayName. The scale text is kept beside the
        tuning's file as a ".scl" copy (UTF-8, CRLF line ends) unless one is there already.
        Returns the tuning index, or -1 with error set to the reader's message. */
    int importScalaTuning (const std::string& scaleText, const std::string& mapText, const juce::String& displayName,
                           juce::String& error);

    /** Registers the record (with the default modes when it has none, at most
        UserTuningEntry::maxModes) and returns its tuning index; writes nothing. */
    int registerUserTuning (const UserTuningRecord& record, const juce::File& file);

    /** Hides the tuning and deletes its file and the ".scl" copy beside it; the index stays valid.
        False when the index names no user tuning of the library. */
    bool deleteUserTuning (int index);

    /** Adds a mode made of the absolute degrees in mask, turned to start at root (a pitch class),
        named after its size ("7 notes (a)", short name "7a"), and saves the tuning. Returns the
        mode's position, or -1 when the index names no tuning, the tuning has the most modes or
        every letter of that size is taken. */
    int saveModeFromMask (int index, int root, std::uint64_t mask);

    /** Removes mode modeIndex of the tuning at index (the later modes move down one place),
        publishes the shorter list to the registry and saves the tuning. False, changing nothing,
        when the index names no tuning of the library, the mode does not exist or it is the
        tuning's only mode. */
    bool deleteMode (int index, int modeIndex);

    /** The tuning indexes of the tunings that are not deleted, in registration order. */
    std::vector<int> visibleUserTunings() const;

    /** Copies the record of the tuning at index; false when the library has none there. */
    bool findById (int index, UserTuningRecord& record) const;

    /** The user tuning at index as one line of XML for a saved document; the empty text for a
        built-in tuning or an index that names no user tuning. */
    juce::String tuningXmlText (int index) const;

    /** The tuning index for a document's stored tuning text (on one line or several) and stored
        index: the matching or newly registered user tuning when the text holds one; otherwise
        storedIndex when it names a built-in tuning other than the first, else 0. */
    int registerFromXmlText (const juce::String& text, int storedIndex);

private:
    struct Entry
    {
        int index = 0;
        std::uint64_t hash = 0;
        /** Empty once the tuning is deleted. */
        juce::File file;
        UserTuningRecord record;

        /** Appends a mode to the registry's entry and the record; false when there are
            UserTuningEntry::maxModes already. */
        bool addMode (TuningRegistry& registry, const TuningMode& mode);

        /** Writes the record to the file, when there is one. */
        void save() const;
    };

    Entry* findEntry (int index);
    const Entry* findEntry (int index) const;

    TuningRegistry& registry;
    juce::CriticalSection lock;
    std::vector<Entry> entries;
    bool loaded = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TuningLibrary)
};
