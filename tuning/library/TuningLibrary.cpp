/*
 * Keeps the user's tunings in step between the registry, where they are played from and can be
 * hidden, and a folder of XML files. Each entry ties a registry index to a content hash, a file
 * and a record, and the record's modes must stay in the registry's order because mode indices are
 * used for both. loadUserTunings fills the entries from disk; imports and stored XML text go
 * through addOrMergeUserTuning, which reuses an entry with the same hash. Locked methods call one
 * another, which works because juce::CriticalSection is re-entrant.
 */
#include "tuning/library/TuningLibrary.h"

#include "platform/AppDataFolder.h"
#include "tuning/library/ScalaFile.h"
#include "tuning/library/UserTuningDefaults.h"
#include "tuning/library/UserTuningXml.h"

#include <algorithm>

namespace
{
constexpr auto fileEnding = ".tuning.xml";

/** Leaves room in a file-name limit of 255 bytes for the ending and a number. */
constexpr int maxBaseNameBytes = 200;

/** The tuning file's ".scl" copy: My Scale 2.tuning.xml pairs with My Scale 2.scl. */
juce::File scalaCopyOf (const juce::File& tuningFile)
{
    // getFileNameWithoutExtension takes off ".xml" alone, so ".tuning" is cut separately, at its
    // last occurrence in case the name itself contains one.
    const auto base = tuningFile.getFileNameWithoutExtension().upToLastOccurrenceOf (".tuning", false, false);
    return tuningFile.getSiblingFile (base + ".scl");
}

/** Writes the text's bytes with every line end as CRLF and no byte-order mark. */
void writeWithCrlf (const juce::File& file, const std::string& text)
{
    std::string out;
    out.reserve (text.size() + text.size() / 8);

    for (size_t i = 0; i < text.size(); ++i)
    {
        // Drops the carriage return of an existing CRLF, as the line feed that follows brings its
        // own. A carriage return without a line feed is kept.
        if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
            continue;

        if (text[i] == '\n')
            out += '\r';

        out += text[i];
    }

    file.getParentDirectory().createDirectory();
    file.replaceWithData (out.data(), out.size());
}

// An unreadable, empty or malformed file gives false, and loadUserTunings passes over it and goes
// on with the rest.
bool readTuningFile (const juce::File& file, UserTuningRecord& record)
{
    juce::MemoryBlock bytes;

    if (! file.loadFileAsData (bytes))
        return false;

    // Text that is not valid UTF-8 is no XML either; JUCE's decoder would step over the end of a
    // sequence cut short and read past the data.
    const auto* text = static_cast<const char*> (bytes.getData());
    const auto size = (int) bytes.getSize();

    if (size == 0 || ! juce::CharPointer_UTF8::isValidString (text, size))
        return false;

    const auto xml = juce::parseXML (juce::String::fromUTF8 (text, size));
    return xml != nullptr && readUserTuningXml (*xml, record);
}
}

juce::File userTuningsFolder()
{
    const auto appData = core::appDataFolder();

    // Without an application-data folder there is nowhere to keep tunings (never the root folder).
    if (appData.isEmpty())
        return {};

    return juce::File (appData).getChildFile ("Halvorix").getChildFile ("tunings");
}

// Picks a free path but creates nothing, so the caller has to save before asking again with the
// same name. An empty File means there is no folder; Entry::save then writes nothing and the
// tuning lasts for this run.
juce::File uniqueTuningFile (const juce::String& name)
{
    const auto folder = userTuningsFolder();

    if (folder == juce::File())
        return {};

    juce::String printable;

    for (const auto c : name)
        if (c >= 32 && c != 127)
            printable += c;

    auto base = juce::File::createLegalFileName (printable).trim();

    // Measures bytes but drops whole characters, so no UTF-8 sequence is split. With 11 bytes for
    // the ending, 200 leaves 44 of the 255 for a space and a number.
    while (base.getNumBytesAsUTF8() > (size_t) maxBaseNameBytes)
        base = base.dropLastCharacters (1);

    // The cut may have left a space at the end.
    base = base.trim();

    if (base.isEmpty())
        base = "tuning";

    auto candidate = folder.getChildFile (base + fileEnding);

    // Past 999 the numbers go on: an existing file is never the one to write.
    for (int n = 2; candidate.exists(); ++n)
        candidate = folder.getChildFile (base + " " + juce::String (n) + fileEnding);

    return candidate;
}

//==============================================================================
bool TuningLibrary::Entry::addMode (TuningRegistry& tuningRegistry, const TuningMode& mode)
{
    // The registry goes first: if it refuses the mode, the record stays unchanged and the two
    // lists still match. Saving is left to the caller, which may add several modes.
    if (! tuningRegistry.addUserTuningMode (index, mode))
        return false;

    record.modes.push_back (mode);
    return true;
}

void TuningLibrary::Entry::save() const
{
    // An entry has no file when there is no folder or the tuning was deleted; in the latter case
    // this keeps a later save from bringing the file back.
    if (file == juce::File())
        return;

    file.getParentDirectory().createDirectory();
    writeUserTuningXml (record)->writeTo (file);
}

//==============================================================================
TuningLibrary::TuningLibrary (TuningRegistry& tuningRegistry)
    : registry (tuningRegistry)
{
}

TuningLibrary& TuningLibrary::instance()
{
    static TuningLibrary library (TuningRegistry::instance());
    return library;
}

void TuningLibrary::loadUserTunings()
{
    const juce::ScopedLock held (lock);

    if (loaded)
        return;

    // The folder is read once per run, even if it turns out to be empty; files put there later
    // wait for the next start.
    loaded = true;

    auto files = userTuningsFolder().findChildFiles (juce::File::findFiles, false, juce::String ("*") + fileEnding);

    // findChildFiles promises no order, and registration order decides the indices. The
    // case-sensitive tie-break separates names that differ in case alone.
    std::sort (files.begin(), files.end(), [] (const juce::File& a, const juce::File& b)
    {
        const auto order = a.getFullPathName().compareIgnoreCase (b.getFullPathName());
        return order != 0 ? order < 0 : a.getFullPathName() < b.getFullPathName();
    });

    for (const auto& file : files)
    {
        UserTuningRecord record;

        if (! readTuningFile (file, record))
            continue;

        // Registered directly, so that the entry keeps the file it was read from;
        // addOrMergeUserTuning would choose a new name.
        const auto index = registerUserTuning (record, file);

        // Written again with the default modes that registration gave it.
        if (record.modes.empty())
            findEntry (index)->save();
    }
}

int TuningLibrary::addOrMergeUserTuning (const UserTuningRecord& record)
{
    const juce::ScopedLock held (lock);

    // Tunings on disk must be known first, or one that is already saved would be added a second
    // time.
    loadUserTunings();

    const auto hash = tuningContentHash (record);
    const auto match = std::find_if (entries.begin(), entries.end(), [hash] (const Entry& e) { return e.hash == hash; });

    if (match == entries.end())
    {
        const auto index = registerUserTuning (record, uniqueTuningFile (record.name));
        // Looked up anew, because registration appends to entries and may invalidate match.
        findEntry (index)->save();
        return index;
    }

    // A deleted tuning is still in the registry, hidden; adding it again brings it back under its
    // old index.
    registry.setUserTuningHidden (match->index, false);

    // A tuning deleted earlier in this run has lost its file; it gets a new one, so that it is
    // still there after a restart.
    auto changed = match->file == juce::File();

    if (changed)
        match->file = uniqueTuningFile (match->record.name);

    // Modes are matched by name alone: where the name is known, the existing flags stay. known
    // grows with each mode added, so a name repeated within the record is added once.
    for (const auto& mode : record.modes)
    {
        const auto& known = match->record.modes;
        const auto named = std::any_of (known.begin(), known.end(), [&mode] (const TuningMode& m) { return m.name == mode.name; });

        if (! named && match->addMode (registry, mode))
            changed = true;
    }

    if (changed)
        match->save();

    return match->index;
}

int TuningLibrary::importScalaTuning (const std::string& scaleText, const std::string& mapText, const juce::String& displayName,
                                      juce::String& error)
{
    const juce::ScopedLock held (lock);

    loadUserTunings();

    auto parsed = parseScalaFile (scaleText);

    if (! parsed.ok)
    {
        error = juce::String::fromUTF8 (parsed.error.data(), (int) parsed.error.size());
        return -1;
    }

    // An empty map text means no map, and the scale keeps A4 at 440 Hz. Both parse failures return
    // before the library is changed.
    if (std::string mapError; ! mapText.empty() && ! parseKeyboardMap (mapText, parsed.tuning, mapError))
    {
        error = juce::String::fromUTF8 (mapError.data(), (int) mapError.size());
        return -1;
    }

    const auto index = addOrMergeUserTuning (buildImportedTuning (parsed, displayName));

    // An existing copy is left alone, so importing the same tuning again keeps the text of the
    // first import.
    if (const auto* entry = findEntry (index); entry != nullptr && entry->file != juce::File())
        if (const auto copy = scalaCopyOf (entry->file); ! copy.exists())
            writeWithCrlf (copy, scaleText);

    return index;
}

int TuningLibrary::registerUserTuning (const UserTuningRecord& record, const juce::File& file)
{
    const juce::ScopedLock held (lock);

    auto modes = record.modes.empty() ? defaultTuningModes (record.tuning) : record.modes;

    if ((int) modes.size() > UserTuningEntry::maxModes)
        modes.resize ((size_t) UserTuningEntry::maxModes);

    TuningSystem system;
    system.name = record.name;
    system.shortName = record.shortName;
    system.definition = record.tuning;
    system.modes = modes;

    // Hashed from the record as passed, before default modes are filled in, just as
    // addOrMergeUserTuning hashes what it looks for.
    const auto hash = tuningContentHash (record);
    const auto index = registry.appendUserTuning (std::move (system), hash);

    // The entry stores the modes as registered, with defaults added or the surplus cut, so that a
    // mode index means the same in both lists.
    Entry entry { index, hash, file, record };
    entry.record.modes = std::move (modes);
    entries.push_back (std::move (entry));
    return index;
}

bool TuningLibrary::deleteUserTuning (int index)
{
    const juce::ScopedLock held (lock);

    auto* entry = findEntry (index);

    if (entry == nullptr)
        return false;

    // Hidden and not removed, so this index and those of the other tunings stay valid.
    registry.setUserTuningHidden (index, true);

    if (entry->file != juce::File())
    {
        entry->file.deleteFile();
        scalaCopyOf (entry->file).deleteFile();
        // The empty file marks the entry as deleted: save skips it, and addOrMergeUserTuning gives
        // it a new file if the tuning returns.
        entry->file = juce::File();
    }

    return true;
}

int TuningLibrary::saveModeFromMask (int index, int root, std::uint64_t mask)
{
    const juce::ScopedLock held (lock);

    auto* entry = findEntry (index);

    if (entry == nullptr)
        return -1;

    const auto n = entry->record.tuning.degreeCount;
    const auto length = n < 2 ? 1 : std::min (n, TuningDefinition::maxDegrees);
    const auto rootDegree = tuningRootDegree (n, wrapIndex (root, 12));

    // The registry turns a mode to its root; this turns the absolute degrees back.
    TuningMode mode;

    // Flag i is the degree i steps above the root, wrapped within the tuning. With 12 degrees and
    // root degree 2, mask bits 2, 4 and 1 become flags 0, 2 and 11.
    for (int i = 0; i < length; ++i)
        mode.flags[(size_t) i] = ((mask >> ((rootDegree + i) % length)) & 1) != 0;

    // The root belongs to the mode even when its bit is clear in the mask; it is set before the
    // count, so the name includes it.
    mode.flags[0] = true;

    const auto size = (int) std::count (mode.flags.begin(), mode.flags.begin() + std::clamp (n, 0, TuningDefinition::maxDegrees), true);
    const auto& modes = entry->record.modes;

    // Takes the first free letter for this size: with "7a" in use, a further seven-note mode
    // becomes "7b". When all 26 are taken, nothing is added and the result is -1.
    for (auto letter = 'a'; letter <= 'z'; ++letter)
    {
        const auto shortName = juce::String (size) + letter;

        if (std::any_of (modes.begin(), modes.end(), [&shortName] (const TuningMode& m) { return m.shortName == shortName; }))
            continue;

        mode.shortName = shortName;
        mode.name = juce::String (size) + " notes (" + letter + ")";

        if (! entry->addMode (registry, mode))
            return -1;

        entry->save();
        return (int) entry->record.modes.size() - 1;
    }

    return -1;
}

bool TuningLibrary::deleteMode (int index, int modeIndex)
{
    const juce::ScopedLock held (lock);

    auto* entry = findEntry (index);
    const auto* registered = registry.userTuningAt (index);

    if (entry == nullptr || registered == nullptr)
        return false;

    auto modes = registered->system().modes;

    // The last remaining mode cannot be deleted, so a tuning is not left without one.
    if (modeIndex < 0 || modeIndex >= (int) modes.size() || modes.size() < 2)
        return false;

    // A new list for the registry: the audio thread may be reading the old one.
    modes.erase (modes.begin() + modeIndex);
    // Must come before the next line, which moves the list into the record.
    registry.setUserTuningModes (index, modes);
    entry->record.modes = std::move (modes);
    entry->save();
    return true;
}

std::vector<int> TuningLibrary::visibleUserTunings() const
{
    const juce::ScopedLock held (lock);

    std::vector<int> visible;

    for (const auto& entry : entries)
        if (const auto* registered = registry.userTuningAt (entry.index); registered != nullptr && ! registered->isHidden())
            visible.push_back (entry.index);

    return visible;
}

// Hands out a copy, which stays usable after the lock is released. Deleted tunings are found as
// well, since their entries remain.
bool TuningLibrary::findById (int index, UserTuningRecord& record) const
{
    const juce::ScopedLock held (lock);

    const auto* entry = findEntry (index);

    if (entry == nullptr)
        return false;

    record = entry->record;
    return true;
}

juce::String TuningLibrary::tuningXmlText (int index) const
{
    UserTuningRecord record;

    if (! findById (index, record))
        return {};

    return writeUserTuningXml (record)->toString (juce::XmlElement::TextFormat().singleLine());
}

int TuningLibrary::registerFromXmlText (const juce::String& text, int storedIndex)
{
    // Usable text takes precedence over the stored index, and its tuning joins the library if it
    // is not there yet. Otherwise an index from 1 to numBuiltInTunings - 1 is kept and anything
    // else becomes 0.
    if (text.isNotEmpty())
    {
        UserTuningRecord record;

        if (const auto xml = juce::parseXML (text); xml != nullptr && readUserTuningXml (*xml, record))
            return addOrMergeUserTuning (record);
    }

    // A stored user index means nothing in another run.
    return storedIndex > 0 && storedIndex < numBuiltInTunings ? storedIndex : 0;
}

// Takes no lock, so callers must hold it. The pointer leads into the vector and is good until the
// next registration.
TuningLibrary::Entry* TuningLibrary::findEntry (int index)
{
    const auto found = std::find_if (entries.begin(), entries.end(), [index] (const Entry& e) { return e.index == index; });
    return found != entries.end() ? &*found : nullptr;
}

const TuningLibrary::Entry* TuningLibrary::findEntry (int index) const
{
    return const_cast<TuningLibrary*> (this)->findEntry (index);
}
