/*
 * Keeps a list of language entries (a string file path, its language id and its names in Roman and
 * Japanese script) and a process-wide installed instance. AddLanguageInfo checks the list by path,
 * parses a new file outside the lock, then lets Append check again under the lock, so threads
 * adding the same path end up with one entry. Lookups by id or name scan the list in order and
 * fall back to the string pools when nothing matches. The cache file is read as dictionary blocks,
 * each turned into an entry by AddInfoFromParams, and WriteCache writes it back. The destructor
 * writes it too, so deleting an instance saves it.
 */
#include "services/strings/GLanguageInfoCache.h"

#include <exception>

#include "core/base/GMutexLocker.h"
#include "core/streams/GBin2TextStream.h"
#include "core/streams/GBufferedInStreamDecorator.h"
#include "core/streams/GContainerText.h"
#include "core/streams/GText2BinStream.h"
#include "core/text/encodings/GUnicodeEncoding.h"
#include "core/text/GStringPool.h"
#include "mac/system/PSystem.h"
#include "services/files/GFileInStream.h"
#include "services/files/GFileOutStream.h"
#include "services/filesystem/GFileSystem.h"
#include "services/strings/GStringFileReader.h"

namespace {

// The installed cache: null until SetInstance installs one, and replaced only by SetInstance.
GLanguageInfoCache* sInstance = nullptr;

// Keys of one cache file block; WriteCache writes all four and AddInfoFromParams accepts only
// blocks that hold all four.
constexpr char const* cPathNameKey = "PathName";
constexpr char const* cLanguageIDKey = "LanguageID";
constexpr char const* cRomanKey = "LanguageNameRomanScript";
constexpr char const* cJapaneseKey = "LanguageNameJapaneseScript";

// Copies the value under key into out and returns true; when the key is absent, returns false and
// leaves out unchanged.
bool Lookup(GDict<GString, GString> const& params, char const* key, GString& out) {
    int slot = 0;
    if (!params.GetExistingIndex(GString(key), slot))
        return false;
    out = params.GetValueAt(slot);
    return true;
}

}  // namespace

GLanguageInfoCache* GLanguageInfoCache::GetInstance() { return sInstance; }

void GLanguageInfoCache::SetInstance(GLanguageInfoCache* cache) {
    GLanguageInfoCache* const old = sInstance;
    // The new cache is installed before the old one is deleted, so while the old one writes its
    // file GetInstance already returns the new one.
    sInstance = cache;
    delete old;  // writes its cache file
}

GLanguageInfoCache::GLanguageInfoCache()
    : mScript(PSystem::IsJapaneseUIEnabled() ? cJapaneseScript : cRomanScript) {}

GLanguageInfoCache::~GLanguageInfoCache() {
    try {
        WriteCache();
    } catch (...) {
        // No exception may leave the destructor: a failed cache write ends the process instead.
        std::terminate();
    }
}

// A known path returns its entry without parsing. Otherwise the file is parsed, and Append is
// asked to skip paths already known, so if another thread added this path during the parse, that
// entry is returned and this parse is dropped.
GLanguageInfo const* GLanguageInfoCache::AddLanguageInfo(GPathName const& path) {
    if (GLanguageInfo const* known = FindPath(path))
        return known;
    // Parsed without the lock: the parse asks the pools, which may be reading files that ask here.
    return Append(GetLanguageInfoFromFile(path), true);
}

GLanguageInfo const* GLanguageInfoCache::FindPath(GPathName const& path) const {
    GMutexLocker lock(mMutex);
    for (GLanguageInfo const& info : mEntries) {
        if (info.GetPathName() == path)
            return &info;
    }
    return nullptr;
}

// A deque's push_back does not move existing elements, so every pointer returned here stays valid.
// With unlessPathKnown false, duplicate paths are kept, and lookups return the first one.
GLanguageInfo const* GLanguageInfoCache::Append(GLanguageInfo info, bool unlessPathKnown) {
    GMutexLocker lock(mMutex);
    if (unlessPathKnown) {
        for (GLanguageInfo const& known : mEntries) {
            if (known.GetPathName() == info.GetPathName())
                return &known;
        }
    }
    mEntries.push_back(std::move(info));
    return &mEntries.back();
}

int GLanguageInfoCache::GetCount() const {
    GMutexLocker lock(mMutex);
    return static_cast<int>(mEntries.size());
}

// A file without a language id still gives an entry, with both names empty and the pools not
// asked.
GLanguageInfo GLanguageInfoCache::GetLanguageInfoFromFile(GPathName const& path) {
    GStringFileReader reader(path);
    reader.ParseStringFile();
    GString const language = reader.GetLanguageID();
    GString roman;
    GString japanese;
    if (!language.IsEmpty()) {
        GStringPool::GetString(language, cNameRomanScriptID, roman);
        GStringPool::GetString(language, cNameJapaneseScriptID, japanese);
    }
    return GLanguageInfo(path, language, roman, japanese);
}

GLanguageInfo const* GLanguageInfoCache::GetLanguageInfoFromID(GString const& id) const {
    GMutexLocker lock(mMutex);
    for (GLanguageInfo const& info : mEntries) {
        if (info.GetLanguageID() == id)
            return &info;
    }
    return nullptr;
}

// Any script value other than the two gives null, so GetLanguageInfoFromName then matches no
// entry.
GString const* GLanguageInfoCache::NameIn(GLanguageInfo const& info, LanguageScript script) {
    switch (script) {
    case cRomanScript:
        return &info.GetLanguageNameRomanScript();
    case cJapaneseScript:
        return &info.GetLanguageNameJapaneseScript();
    }
    return nullptr;
}

GLanguageInfo const* GLanguageInfoCache::GetLanguageInfoFromName(GString const& name) const {
    // The atomic script is read once, so the whole scan uses one script even if it changes
    // meanwhile.
    LanguageScript const script = mScript;
    GMutexLocker lock(mMutex);
    for (GLanguageInfo const& info : mEntries) {
        GString const* own = NameIn(info, script);
        if (own != nullptr && *own == name)
            return &info;
    }
    return nullptr;
}

GString const& GLanguageInfoCache::GetLanguageNameRomanScript(GString const& id) const {
    // A stored entry's name wins; the pool is asked only for ids no entry has.
    if (GLanguageInfo const* info = GetLanguageInfoFromID(id))
        return info->GetLanguageNameRomanScript();
    return GStringPool::GetString(id, cNameRomanScriptID);
}

GString const& GLanguageInfoCache::GetLanguageNameJapaneseScript(GString const& id) const {
    if (GLanguageInfo const* info = GetLanguageInfoFromID(id))
        return info->GetLanguageNameJapaneseScript();
    return GStringPool::GetString(id, cNameJapaneseScriptID);
}

void GLanguageInfoCache::GetLanguageName(GString const& id, GString& out) const {
    // Cleared first, so a script value other than the two leaves out empty.
    out.Clear();
    GLanguageInfo const* info = GetLanguageInfoFromID(id);
    switch (GetLanguageScript()) {
    case cJapaneseScript:
        if (info != nullptr)
            out = info->GetLanguageNameJapaneseScript();
        else
            GStringPool::GetString(id, cNameJapaneseScriptID, out);
        break;
    case cRomanScript:
        if (info != nullptr)
            out = info->GetLanguageNameRomanScript();
        else
            GStringPool::GetString(id, cNameRomanScriptID, out);
        break;
    }
}

void GLanguageInfoCache::GetLanguageID(GString const& name, GString& out) const {
    out.Clear();
    if (GLanguageInfo const* info = GetLanguageInfoFromName(name)) {
        out = info->GetLanguageID();
        return;
    }
    // Fallback when no entry has the name: under Roman script, a name equal to the English table's
    // own Roman-script name yields the English id. Under any other script value, only the empty
    // name maps to English.
    LanguageScript const script = mScript;
    int const id = script == cJapaneseScript ? cNameJapaneseScriptID : cNameRomanScriptID;
    if (script == cRomanScript || script == cJapaneseScript) {
        GString english;
        GStringPool::GetString(GStringPool::GetEnglish(), id, english);
        if (name == english)
            out = GStringPool::GetEnglish();
    } else if (name.IsEmpty()) {
        out = GStringPool::GetEnglish();
    }
}

// Usable means a non-empty rooted path that is not an existing file in use; a missing file counts
// as usable, so it can be created.
bool GLanguageInfoCache::CacheFileUsable() const {
    return !mCacheFile.IsEmpty() && mCacheFile.HasRootPath() &&
           !(GFileSystem::FileExists(mCacheFile) && GFileSystem::FileInUse(mCacheFile));
}

void GLanguageInfoCache::SetCacheFile(GPathName const& path) {
    mCacheFile = path;
    ReadCacheFile();
}

void GLanguageInfoCache::ReadCacheFile() {
    // Returns quietly when the file is unusable or absent. Otherwise blocks are read until
    // ReadDict fails, and the entries added before that stay.
    if (!CacheFileUsable() || !GFileSystem::FileExists(mCacheFile))
        return;
    GFileInStream file(mCacheFile);
    GBufferedInStreamDecorator buffered(file, 1024);
    GBin2TextStream in(buffered, nullptr);
    GDict<GString, GString> block;
    while (GContainerText::ReadDict(in, block))
        AddInfoFromParams(block);
}

void GLanguageInfoCache::WriteCache() {
    if (!CacheFileUsable())
        return;
    // The entries are copied under the lock and written without it, so other threads can keep
    // adding; entries added after the copy are not written.
    std::deque<GLanguageInfo> entries;
    {
        GMutexLocker lock(mMutex);
        entries = mEntries;
    }
    GFileOutStream file(mCacheFile, true);
    GText2BinStream out(file, GUnicodeEncoding::GetInstance());
    for (GLanguageInfo const& info : entries) {
        GDict<GString, GString> block;
        // The path is stored as a CFM path string, which AddInfoFromParams reads back with
        // SetCFMPathString.
        block.Put(GString(cPathNameKey), info.GetPathName().GetCFMPathString());
        block.Put(GString(cLanguageIDKey), info.GetLanguageID());
        block.Put(GString(cRomanKey), info.GetLanguageNameRomanScript());
        block.Put(GString(cJapaneseKey), info.GetLanguageNameJapaneseScript());
        GContainerText::WriteDict(block, out);
    }
    out.Flush();
}

void GLanguageInfoCache::AddInfoFromParams(GDict<GString, GString> const& params) {
    GString pathText;
    GString language;
    GString roman;
    GString japanese;
    // A block missing any of the four keys is skipped whole.
    if (!Lookup(params, cPathNameKey, pathText) || !Lookup(params, cLanguageIDKey, language) ||
        !Lookup(params, cRomanKey, roman) || !Lookup(params, cJapaneseKey, japanese))
        return;
    GPathName path;
    path.SetCFMPathString(pathText);
    // Appended without the path check, so entries read from the file are kept even when their
    // paths repeat.
    Append(GLanguageInfo(path, language, roman, japanese), false);
}
