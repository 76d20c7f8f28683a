/*
 * Keeps text tables for each language in one process-wide State guarded by a mutex, and answers
 * lookups by ID by searching the "Neutral" table, then the current language's table, then "enUS".
 * The State is built on first use, and Started gives it an English and a Neutral table with
 * English current; Finalize empties it so that the next call starts it again. A language's table
 * is filled in one of two ways: rows registered through GetTable and SetDefaultString, or the
 * readLanguage hook, which GetStringPoolTable calls outside the main mutex but under readingMutex.
 * While such a reading runs, readingsInProgress tells lookups that a table may still be filling.
 * languagesRead makes sure each language is asked of the hook at most once.
 */
#include "core/text/GStringPool.h"

#include <exception>

#include "core/base/GMutexBase.h"
#include "core/base/GMutexLocker.h"
#include "core/containers/GDict.h"
#include "core/text/encodings/GUTF8Encoding.h"
#include "core/text/GStringPoolData.h"
#include "core/text/GStringPoolTable.h"

namespace {

// Builds the string on the heap and makes its Unicode form once, before the shared reference is
// handed out.
GString const& FinalName(char const* ascii) {
    // Never destroyed: messages may be rendered on other threads while the program exits.
    auto* name = new GString(ascii);
    name->EnsureUnicode();
    return *name;
}

struct State {
    // Guards every field of State. When both locks are needed, it is taken after readingMutex.
    GMutex mutex;
    // Held while string files are read through the hooks, taken before mutex: one reading at a
    // time. While one runs, a table may still be filling, so lookups of a language's own table
    // wait for the reading to end.
    GMutex readingMutex;
    // Counts the live ReadingInProgress objects. While it is nonzero, GetStringPoolTable does not
    // return a table it finds without first waiting on readingMutex.
    int readingsInProgress = 0;
    bool initialized = false;
    GDict<GString, GStringPoolTable*> tables;
    GStringPoolTable* english = nullptr;
    GStringPoolTable* neutral = nullptr;
    // After start, this points to english or to a non-Neutral table in tables, because
    // MakeCurrentLocked maps "Neutral" and unknown names to English.
    GStringPoolTable* current = nullptr;
    GString currentLanguage;
    GBuffer currentLanguageUTF8;
    // Holds the names of English and of every table made by GetTable; "Neutral" is never added.
    // DeleteLanguage removes names from it.
    GTable<GString> languages;
    // Holds the languages already handed to the readLanguage hook, whether or not the hook
    // produced a table, so a failed language is not read again.
    GTable<GString> languagesRead;
    GTable<GString> availableLanguages;
    // Once this is set, GetAvailableLanguages returns the stored list unchanged; only Finalize
    // clears it.
    bool availableLanguagesCached = false;
    GStringPool::StringFileHooks hooks;
};

State& TheState() {
    // Never destroyed, for the same reason as the names.
    static State* const state = new State;
    return *state;
}

// Uses the UTF-8 encoding when it exists. Otherwise it walks the Unicode buffer as 16-bit units,
// keeping units below 0x80 as bytes and writing '?' for the rest, so "enUS" gives the four bytes
// e, n, U, S. An odd trailing byte is dropped by the i + 1 test.
GBuffer UTF8Of(GString const& text) {
    if (GUTF8Encoding* utf8 = GUTF8Encoding::GetInstance())
        return text.GetBuffer(utf8);
    // Before the encodings start: language codes are ASCII.
    GBuffer out;
    text.EnsureUnicode();
    GBuffer const& units = text.GetEncodedBuffer();
    for (int i = 0; i + 1 < units.GetLength(); i += 2) {
        uint16_t unit = 0;
        __builtin_memcpy(&unit, units.GetPtr() + i, 2);
        out += static_cast<unsigned char>(unit < 0x80 ? unit : '?');
    }
    return out;
}

GString FinalCopy(GString const& text) {
    GString copy(text);
    copy.EnsureUnicode();
    return copy;
}

// Marks a reading of string files as running for as long as it lives.
class ReadingInProgress {
public:
    explicit ReadingInProgress(State& state) : mState(state) {
        GMutexLocker lock(mState.mutex);
        ++mState.readingsInProgress;
    }
    ~ReadingInProgress() {
        GMutexLocker lock(mState.mutex);
        --mState.readingsInProgress;
    }
    ReadingInProgress(ReadingInProgress const&) = delete;
    ReadingInProgress& operator=(ReadingInProgress const&) = delete;

private:
    State& mState;
};

// The lock must be held.
void StartLocked(State& state) {
    // Runs once per start. The English UTF-8 name is given as a literal because the encodings may
    // not be set up yet.
    if (state.initialized)
        return;
    state.initialized = true;
    state.english = new GStringPoolTable;
    state.tables.Put(GStringPool::GetEnglish(), state.english);
    state.languages.AddItem(GStringPool::GetEnglish());
    state.neutral = new GStringPoolTable;
    state.tables.Put(GStringPool::GetNeutral(), state.neutral);
    state.currentLanguage = GStringPool::GetEnglish();
    state.currentLanguageUTF8 = GBuffer("enUS");
    state.current = state.english;
}

// Returns the started State. The lock is released before returning, so callers must take it again
// for any access.
State& Started() {
    State& state = TheState();
    GMutexLocker lock(state.mutex);
    StartLocked(state);
    return state;
}

GStringPoolTable* TableOf(State& state, GString const& language) {
    int slot = 0;
    if (!state.tables.GetExistingIndex(language, slot))
        return nullptr;
    return state.tables.GetValueAt(slot);
}

// Neutral texts override every language, and English fills the gaps of the current language. When
// English is current, it is searched twice with the same result.
GStringPoolTable::Entry const* Find(State& state, int id) {
    for (GStringPoolTable* table : {state.neutral, state.current, state.english}) {
        if (table == nullptr)
            continue;
        if (GStringPoolTable::Entry const* entry = table->FindStringForID(id))
            return entry;
    }
    return nullptr;
}

// The lock must be held. A language without a table makes "enUS" current.
void MakeCurrentLocked(State& state, GString const& language) {
    GStringPoolTable* table = TableOf(state, language);
    // The UTF-8 form of the name is recomputed on every switch, so it always matches
    // currentLanguage.
    if (table == nullptr || language == GStringPool::GetNeutral()) {
        state.currentLanguage = GStringPool::GetEnglish();
        state.current = state.english;
    } else {
        state.currentLanguage = FinalCopy(language);
        state.current = table;
    }
    state.currentLanguageUTF8 = UTF8Of(state.currentLanguage);
}

}  // namespace

void GStringPool::SetStringFileHooks(StringFileHooks const& hooks) {
    State& state = TheState();
    GMutexLocker lock(state.mutex);
    state.hooks = hooks;
}

GString const& GStringPool::GetEnglish() {
    // Made once on first call and shared. The heap string behind it is never freed, even by
    // Finalize.
    static GString const& english = FinalName("enUS");
    return english;
}

GString const& GStringPool::GetNeutral() {
    static GString const& neutral = FinalName("Neutral");
    return neutral;
}

// Starts the pool, then registers two English rows. That registration reaches GetTable("enUS"),
// which returns the English table StartLocked made.
void GStringPool::Initialize() {
    Started();
    // The language names of English (each language's own files carry theirs).
    static constexpr GStringPoolDataStruct cNames[] = {{921032, "English"}, {921033, "English"}};
    GStringPoolData::AddEnglishTexts(cNames, 2);
}

// Leaves the hooks in place. Every cached list and pointer is reset, so the next call through
// Started rebuilds the English and Neutral tables from scratch.
void GStringPool::Finalize() {
    State& state = TheState();
    GMutexLocker lock(state.mutex);
    state.tables.DeleteAll();
    state.languagesRead.Resize(0);
    state.languages.Resize(0);
    state.availableLanguages.Resize(0);
    state.availableLanguagesCached = false;
    state.english = state.neutral = state.current = nullptr;
    state.currentLanguage.Clear();
    state.currentLanguageUTF8.Clear();
    state.initialized = false;
}

// Returns a reference into a table entry, or the shared empty string when none of the three tables
// has the ID.
GString const& GStringPool::GetString(int id) {
    State& state = Started();
    GMutexLocker lock(state.mutex);
    GStringPoolTable::Entry const* entry = Find(state, id);
    return entry != nullptr ? entry->first : GString::cEmptyString;
}

// Copies the text into out. On a miss, out is cleared and the result is false.
bool GStringPool::GetString(int id, GString& out) {
    State& state = Started();
    GMutexLocker lock(state.mutex);
    if (GStringPoolTable::Entry const* entry = Find(state, id)) {
        out = entry->first;
        return true;
    }
    out.Clear();
    return false;
}

// Searches only the named language's table, with no Neutral or English fallback. The table is
// fetched before this lock is taken, because GetStringPoolTable takes the locks itself and may
// read the language's files first.
GString const& GStringPool::GetString(GString const& language, int id) {
    GStringPoolTable* table = GetStringPoolTable(language);
    State& state = TheState();
    GMutexLocker lock(state.mutex);
    GStringPoolTable::Entry const* entry = table != nullptr ? table->FindStringForID(id) : nullptr;
    return entry != nullptr ? entry->first : GString::cEmptyString;
}

bool GStringPool::GetString(GString const& language, int id, GString& out) {
    GStringPoolTable* table = GetStringPoolTable(language);
    State& state = TheState();
    GMutexLocker lock(state.mutex);
    GStringPoolTable::Entry const* entry = table != nullptr ? table->FindStringForID(id) : nullptr;
    if (entry == nullptr) {
        out.Clear();
        return false;
    }
    out = entry->first;
    return true;
}

// Collects the texts of consecutive IDs from firstID up to the first ID that none of the three
// tables has. For example, with 10, 11 and 12 present and 13 missing, firstID 10 gives three
// texts. id is 64-bit, so the loop stops at INT32_MAX without overflowing.
void GStringPool::GetStringList(int firstID, GTable<GString>& out) {
    out.Resize(0);
    State& state = Started();
    GMutexLocker lock(state.mutex);
    for (int64_t id = firstID; id <= INT32_MAX; ++id) {
        GStringPoolTable::Entry const* entry = Find(state, static_cast<int>(id));
        if (entry == nullptr)
            break;
        out.AddItem(entry->first);
    }
}

// The caller owns the returned table.
GTable<GString>* GStringPool::GetStringList(int firstID) {
    auto* out = new GTable<GString>;
    GetStringList(firstID, *out);
    return out;
}

// Returns the existing table, or makes an empty one and registers its name in both tables and
// languages. This path never asks the hooks and never touches languagesRead.
GStringPoolTable* GStringPool::GetTable(GString const& language) {
    State& state = Started();
    GMutexLocker lock(state.mutex);
    if (GStringPoolTable* table = TableOf(state, language))
        return table;
    GString const name = FinalCopy(language);
    auto* table = new GStringPoolTable;
    state.tables.Put(name, table);
    state.languages.AddUniqueItem(name);
    return table;
}

GStringPoolTable* GStringPool::GetStringPoolTable(GString const& language) {
    State& state = Started();
    {
        GMutexLocker lock(state.mutex);
        GStringPoolTable* table = TableOf(state, language);
        // Fast path: a table that exists while no reading runs is complete.
        if (table != nullptr && state.readingsInProgress == 0)
            return table;
    }
    // Whoever is reading files (another thread, or this one further up) holds the reading lock;
    // once it is ours, any table there is whole.
    GMutexLocker reading(state.readingMutex);
    void (*readLanguage)(GString const&) = nullptr;
    {
        GMutexLocker lock(state.mutex);
        // Checks again under the lock, because the reading that just ended may have made this
        // table.
        if (GStringPoolTable* table = TableOf(state, language))
            return table;
        // A language already read that has no table gives null without asking the hook again.
        if (state.languagesRead.FindItem(language) >= 0)
            return nullptr;
        state.languagesRead.AddItem(FinalCopy(language));
        // The hook is copied out so it can be called after the lock is released.
        readLanguage = state.hooks.readLanguage;
    }
    // With no hook, the language stays in languagesRead, so later calls return null at once.
    if (readLanguage == nullptr)
        return nullptr;
    {
        // Outside the lock: the reader takes it for each text it stores.
        ReadingInProgress inProgress(state);
        readLanguage(language);
    }
    // The hook makes the table, if any, through GetTable, so it is looked up again here.
    GMutexLocker lock(state.mutex);
    return TableOf(state, language);
}

// Writes under the pool lock. table must be non-null and come from this pool.
void GStringPool::SetString(GStringPoolTable* table, int id, GString const& text, GEncoding* encoding) {
    State& state = TheState();
    GMutexLocker lock(state.mutex);
    table->SetString(id, text, encoding);
}

// Same as SetString, but calls the table's SetDefaultString; this is the path GStringPoolData uses
// for registered rows.
void GStringPool::SetDefaultString(GStringPoolTable* table, int id, GString const& text, GEncoding* encoding) {
    State& state = TheState();
    GMutexLocker lock(state.mutex);
    table->SetDefaultString(id, text, encoding);
}

// May trigger the readLanguage hook. Returns false and makes English current when the language is
// "Neutral" or has no table even after reading.
bool GStringPool::SetLanguage(GString const& language) {
    // "Neutral" is searched first whatever the language; it cannot be one.
    bool const found = !(language == GetNeutral()) && GetStringPoolTable(language) != nullptr;
    State& state = TheState();
    GMutexLocker lock(state.mutex);
    // MakeCurrentLocked looks the table up again under the lock and falls back to English if it is
    // not there.
    MakeCurrentLocked(state, found ? language : GetEnglish());
    return found;
}

// Returns a reference to a field that the next SetLanguage overwrites; the overload below copies
// the name instead.
GString const& GStringPool::GetLanguage() {
    State& state = Started();
    GMutexLocker lock(state.mutex);
    return state.currentLanguage;
}

void GStringPool::GetLanguage(GString& out) {
    State& state = Started();
    GMutexLocker lock(state.mutex);
    out = state.currentLanguage;
}

GBuffer const& GStringPool::GetLanguageUTF8() {
    State& state = Started();
    GMutexLocker lock(state.mutex);
    return state.currentLanguageUTF8;
}

// The list holds the languages that had tables at the first call, followed by the names the hook
// reports, without duplicates. It is cached until Finalize.
GTable<GString> const& GStringPool::GetAvailableLanguages() {
    State& state = Started();
    void (*availableLanguages)(GTable<GString>&) = nullptr;
    {
        GMutexLocker lock(state.mutex);
        if (state.availableLanguagesCached)
            return state.availableLanguages;
        availableLanguages = state.hooks.availableLanguages;
    }
    // The files are parsed outside the pool's lock (their texts enter the pool as they are read),
    // by one thread; the others wait for its list.
    GMutexLocker reading(state.readingMutex);
    {
        GMutexLocker lock(state.mutex);
        // Another thread may have built the list while this one waited for readingMutex.
        if (state.availableLanguagesCached)
            return state.availableLanguages;
    }
    GTable<GString> fromFiles;
    if (availableLanguages != nullptr) {
        ReadingInProgress inProgress(state);
        availableLanguages(fromFiles);
    }
    GMutexLocker lock(state.mutex);
    if (!state.availableLanguagesCached) {
        // Starts from languages so that English and registered languages come first. For example,
        // languages {enUS, frFR} and hook names {frFR, deDE} give {enUS, frFR, deDE}.
        state.availableLanguages = state.languages;
        for (GString const& language : fromFiles)
            state.availableLanguages.AddUniqueItem(FinalCopy(language));
        state.availableLanguagesCached = true;
    }
    return state.availableLanguages;
}

int GStringPool::GetNumAvailableLanguages() { return GetAvailableLanguages().GetCount(); }

// Does not clear languagesRead, so a deleted language is not handed to the readLanguage hook
// again.
void GStringPool::DeleteLanguage(GString const& language) {
    State& state = Started();
    GMutexLocker lock(state.mutex);
    // The lookups reach both through direct pointers: deleting either would leave them dangling.
    if (language == GetEnglish() || language == GetNeutral())
        return;
    // Switches to English before deleting, so current never points to a deleted table.
    if (language == state.currentLanguage)
        MakeCurrentLocked(state, GetEnglish());
    state.languages.RemoveItem(language);
    state.tables.Delete(language);
}

void GStringPool::GetPreferredLanguage(GTable<GString> const& available, GString& out) {
    // The hook is copied under the lock and called outside it.
    void (*preferredLanguage)(GTable<GString> const&, GString&) = nullptr;
    {
        State& state = TheState();
        GMutexLocker lock(state.mutex);
        preferredLanguage = state.hooks.preferredLanguage;
    }
    if (preferredLanguage != nullptr)
        preferredLanguage(available, out);
    else
        out = GetEnglish();
}

GTable<GString> GStringPool::GetLanguages() {
    State& state = Started();
    GMutexLocker lock(state.mutex);
    return state.languages;
}

// Unlike GetLanguages, this includes "Neutral". Names come in the dictionary's slot order.
GTable<GString> GStringPool::GetTableNames() {
    State& state = Started();
    GMutexLocker lock(state.mutex);
    GTable<GString> names;
    for (int slot = 0; slot < state.tables.GetAllocation(); ++slot) {
        if (state.tables.IsSlotUsed(slot))
            names.AddItem(state.tables.GetKeyAt(slot));
    }
    return names;
}

// Never reads files. out is emptied first, so it stays empty when the result is false.
bool GStringPool::GetEntries(GString const& language, GDict<int32_t, GPair<GString, GEncoding*>>& out) {
    State& state = Started();
    GMutexLocker lock(state.mutex);
    out.RemoveAll();
    GStringPoolTable* table = TableOf(state, language);
    if (table == nullptr)
        return false;
    out = table->GetEntries();
    return true;
}

// Saves the current language, then switches. If the language has no table, English becomes
// current.
GStringPool::TempLanguageForcer::TempLanguageForcer(GString const& language) {
    GetLanguage(mPrevious);
    SetLanguage(language);
}

// Restores the saved language. An exception thrown here ends the program instead of leaving the
// destructor.
GStringPool::TempLanguageForcer::~TempLanguageForcer() {
    try {
        SetLanguage(mPrevious);
    } catch (...) {
        std::terminate();
    }
}

// True only when the current language differs from the saved one. Forcing the language that was
// already current, or falling back to it, gives false.
bool GStringPool::TempLanguageForcer::WasForced() const {
    GString current;
    GetLanguage(current);
    return !(current == mPrevious);
}
