/*
 * Writes categorised trace entries to a stream, usually a file opened lazily in the debug folder
 * on the first entry. Settings come from a ".tpr" prefs file read at construction: a Defaults
 * group sets log and alert flags per category type (ordinary, assertion, detail) plus formatting,
 * and other groups override single categories. The entry points take a GTraceLock and act only
 * when outermost, so tracing started while tracing is dropped. Most failures set mDisabled, which
 * stops all further output instead of reaching the caller. One process-wide instance, swapped by
 * SetInstance with a generation counter, also receives string-pool messages through a hook.
 */
#include "services/tracing/GTrace.h"

#include <atomic>
#include <cerrno>
#include <string>

#include "core/base/GException.h"
#include "core/base/GMutexLocker.h"
#include "core/streams/GInStream.h"
#include "core/text/GStringPoolData.h"
#include "core/text/encodings/GEncodingFallback.h"
#include "core/values/GDateTime.h"
#include "mac/filesystem/PUNIXFileImp.h"
#include "mac/filesystem/PUNIXSystemException.h"
#include "services/filesystem/GFileSystem.h"
#include "services/files/GFileBase.h"
#include "services/files/GFileOutStream.h"
#include "services/paths/GPathName.h"
#include "services/preferences/GPrefFileIO.h"
#include "services/tracing/GTraceLock.h"

namespace {

// The instance is owned here: SetInstance deletes the one it replaces.
std::atomic<GTrace*> sInstance{nullptr};
// Incremented on every SetInstance, so a holder can tell that the instance has changed.
std::atomic<unsigned> sGeneration{0};

// Tries of the numbered trace-file names after the first one fails.
constexpr int cLastCounter = 11;

char const* const cDefaultsGroup = "Defaults";
char const* const cAssertCategory = "AssertAS";
char const* const cStringPoolCategory = "StringPool";

// The leaf of the running code's file without its extension: the name of both trace files.
GString GetTraceName() {
    return GFileSystem::GetSpecialPath(GFileSystem::cDllPath).GetLeafWithoutExtension();
}

GPathName GetTraceFilePath(GString const& leaf) {
    GPathName path;
    GFileSystem::GetDebugFolder(path);
    path.Append(leaf);
    return path;
}

// For example, name "App" with counter 3 gives "App (3).tra".
GString NumberedLeaf(GString const& name, int counter) {
    GString leaf(name);
    leaf += GString(" (");
    leaf += GString(std::to_string(counter).c_str());
    leaf += GString(").tra");
    return leaf;
}

// Symbolic links, other users' files and hard links planted at a trace-file name: refusing
// them is final, another name would only invite the next one.
bool IsRefusal(GException const& error) {
    auto const* system = dynamic_cast<PUNIXSystemException const*>(&error);
    // Any other error lets OpenTraceFile move on to the next numbered name.
    return system != nullptr && (system->GetErrno() == ELOOP || system->GetErrno() == EPERM);
}

// Keeps only the text after the last "/" and returns "" for null.
char const* LeafOf(char const* file) {
    if (file == nullptr)
        return "";
    char const* leaf = file;
    for (char const* at = file; *at != '\0'; ++at) {
        if (*at == '/')
            leaf = at + 1;
    }
    return leaf;
}

}  // namespace

GTrace::GTrace() {
    // When the prefs file exists, mEnabled gets ReadPrefsFile's result, which is true whenever it
    // returns. Any exception leaves tracing off.
    try {
        GPathName prefs = GetTraceFilePath(GetTraceName() + GString(".tpr"));
        if (GFileSystem::FileExists(prefs))
            mEnabled = ReadPrefsFile(prefs);
    } catch (...) {
        mEnabled = false;
    }
}

// The delegating constructor reads the prefs first, then the given stream decides: the object is
// enabled exactly when a stream is present. The object deletes the stream only if the auto pointer
// owned it.
GTrace::GTrace(GAutoPtr<GOutStream, GDeletePtr> const& stream) : GTrace() {
    mOwnsStream = stream.IsOwner();
    mStream = stream.Release();
    mEnabled = mStream != nullptr;
}

GTrace::~GTrace() {
    if (mOwnsStream)
        delete mStream;
}

void GTrace::SetInstance(GTrace* trace) {
    // The hook is installed before the instance is published. Passing null leaves the hook in
    // place, and TraceToInstance then drops the messages. The old instance is deleted here, so
    // pointers obtained earlier become invalid.
    if (trace != nullptr)
        GStringPoolData::SetTraceHook(&GTrace::TraceStringPoolMessage);
    GTrace* previous = sInstance.exchange(trace, std::memory_order_acq_rel);
    sGeneration.fetch_add(1, std::memory_order_acq_rel);
    delete previous;
}

GTrace* GTrace::GetInstance() { return sInstance.load(std::memory_order_acquire); }

unsigned GTrace::GetInstanceGeneration() { return sGeneration.load(std::memory_order_acquire); }

void GTrace::ReadPrefs(GPathName const& file) {
    // All errors are ignored. Because the file is read in full before anything is applied, a read
    // error changes nothing.
    try {
        ReadPrefsFile(file);
    } catch (...) {
    }
}

bool GTrace::ReadPrefsFile(GPathName const& file) {
    GDict<GBuffer, GDict<GBuffer, GString>> groups;
    // The file is read outside the lock; only applying its values takes the mutex.
    GPrefFileIO::Read(file, nullptr, groups);
    GMutexLocker lock(mMutex);
    int slot;
    // Defaults are applied first and then removed, so every category inherits the file's defaults
    // whatever order the groups appear in, and the loop below sees only categories.
    if (groups.GetExistingIndex(GBuffer(cDefaultsGroup), slot)) {
        ReadDefaultsGroup(groups.GetValueAt(slot));
        groups.Remove(GBuffer(cDefaultsGroup));
    }
    for (int i = 0; i < groups.GetAllocation(); ++i) {
        if (groups.IsSlotUsed(i))
            ReadCategoryGroup(groups.GetKeyAt(i), groups.GetValueAt(i));
    }
    return true;
}

void GTrace::ReadBool(GString const& text, bool& value) const {
    GString upper(text);
    upper.ToUpper();
    // A text found in neither list leaves value unchanged, so an unknown word keeps the current
    // setting.
    for (GString const& yes : mTrueTexts) {
        if (upper == yes) {
            value = true;
            return;
        }
    }
    for (GString const& no : mFalseTexts) {
        if (upper == no) {
            value = false;
            return;
        }
    }
}

void GTrace::ReadDefaultsGroup(GDict<GBuffer, GString> const& group) {
    struct BoolKey {
        char const* key;
        bool* value;
    };
    BoolKey const keys[] = {
        {"Log", &mLog[cOrdinary]},
        {"LogAssert", &mLog[cAssertion]},
        {"LogDetail", &mLog[cDetail]},
        {"AssertOnLog", &mAlert[cOrdinary]},
        {"AssertOnAssert", &mAlert[cAssertion]},
        {"AssertOnDetail", &mAlert[cDetail]},
        {"LogLocation", &mLogLocation},
        {"LogTime", &mLogTime},
        {"AlwaysUseNewFile", &mAlwaysUseNewFile},
    };
    int slot;
    for (BoolKey const& entry : keys) {
        if (group.GetExistingIndex(GBuffer(entry.key), slot))
            ReadBool(group.GetValueAt(slot), *entry.value);
    }
    // Indent and Prefix become bytes in the platform encoding. An empty value keeps the earlier
    // bytes.
    GEncoding const* platform = GEncodingFallback::GetPlatform();
    if (group.GetExistingIndex(GBuffer("Indent"), slot) && !group.GetValueAt(slot).IsEmpty())
        group.GetValueAt(slot).GetBuffer(mIndent, platform);
    if (group.GetExistingIndex(GBuffer("Prefix"), slot) && !group.GetValueAt(slot).IsEmpty())
        group.GetValueAt(slot).GetBuffer(mPrefix, platform);
}

void GTrace::ReadCategoryGroup(GBuffer const& category, GDict<GBuffer, GString> const& group) {
    const int type = GetCatType(category);
    // A category starts from its type's current defaults, then its own Log and Assert keys
    // override them; the result is stored as flag bits.
    bool log = mLog[type];
    bool alert = mAlert[type];
    int slot;
    if (group.GetExistingIndex(GBuffer("Log"), slot))
        ReadBool(group.GetValueAt(slot), log);
    if (group.GetExistingIndex(GBuffer("Assert"), slot))
        ReadBool(group.GetValueAt(slot), alert);
    mCategories.Put(category, (log ? cLogFlag : 0) | (alert ? cAlertFlag : 0));
}

int GTrace::GetCatType(GBuffer const& category) {
    // The type comes from the last two bytes, compared case-sensitively: "...AS" is an assertion
    // and "...DE" is detail, so "AssertAS" counts as an assertion. Anything shorter is ordinary.
    const int length = category.GetLength();
    if (length < 2)
        return cOrdinary;
    unsigned char const* end = category.GetPtr() + length - 2;
    if (end[0] == 'A' && end[1] == 'S')
        return cAssertion;
    if (end[0] == 'D' && end[1] == 'E')
        return cDetail;
    return cOrdinary;
}

int GTrace::GetFlags(GBuffer const& category) const {
    GMutexLocker lock(mMutex);
    int slot;
    // An explicit category entry wins; otherwise the flags come from its type's defaults.
    if (mCategories.GetExistingIndex(category, slot))
        return mCategories.GetValueAt(slot);
    const int type = GetCatType(category);
    return (mLog[type] ? cLogFlag : 0) | (mAlert[type] ? cAlertFlag : 0);
}

bool GTrace::GetNeedsLogging(GBuffer const& category) const { return (GetFlags(category) & cLogFlag) != 0; }

bool GTrace::GetAlertOnLog(GBuffer const& category) const { return (GetFlags(category) & cAlertFlag) != 0; }

bool GTrace::IsEnabled() const {
    GMutexLocker lock(mMutex);
    return mEnabled && !mDisabled;
}

template <>
void GTrace::Trace<GBuffer>(GBuffer const& category, GCodeLocation const& location, GBuffer const& message) {
    TraceBuffer(category, location, message);
}

template <>
void GTrace::Trace<char const*>(GBuffer const& category, GCodeLocation const& location, char const* const& message) {
    try {
        TraceBuffer(category, location, GBuffer(message));
    } catch (...) {
        // Not even the copy of the message could be made: the entry is lost, the caller is not.
    }
}

void GTrace::TraceAssert(char const* text, GCodeLocation const& location) {
    // The AS suffix of this category makes it assertion-type, governed by LogAssert and
    // AssertOnAssert.
    Trace<char const*>(GBuffer(cAssertCategory), location, text);
}

void GTrace::ShowAssert(char const*, GCodeLocation const&) {}

void GTrace::TraceBuffer(GBuffer const& category, GCodeLocation const& location, GBuffer const& message) noexcept {
    // Any exception disables tracing, so the noexcept promise holds.
    try {
        GTraceLock lock(*this);
        if (lock.IsOutermost())
            LogEntry(category, location, message);
    } catch (...) {
        Disable();
    }
}

void GTrace::LogEntry(GBuffer const& category, GCodeLocation const& location, GBuffer const& message) {
    // Remembers whether this entry appeared, so TraceStreamData appends data only after a visible
    // entry.
    mLastEntryLogged = mEnabled && !mDisabled && GetNeedsLogging(category);
    if (mLastEntryLogged)
        TraceSelf(category, location, message);
}

void GTrace::TraceSelf(GBuffer const& category, GCodeLocation const& location, GBuffer const& message) {
    GOutStream* stream = GetStream();
    if (stream == nullptr) {
        mLastEntryLogged = false;
        return;
    }
    // One write per entry: a failure leaves no entry half-made from several writes.
    GBuffer line("\n");
    for (int32_t i = 0; i < mBlockDepth; ++i)
        line += mIndent;
    line += mPrefix;
    line += category;
    line += " ";
    if (mLogLocation) {
        line += LeafOf(location.fFileName);
        line += ":";
        line += GBuffer(static_cast<int>(location.fLine));
        if (location.fFunctionName != nullptr) {
            line += "@";
            line += location.fFunctionName;
        }
        line += " ";
    }
    if (mLogTime) {
        GString time;
        GDateTime(true).GetTimeAsString(time, false, GString());
        GBuffer bytes;
        time.GetBuffer(bytes, GEncodingFallback::GetPlatform());
        line += bytes;
        line += " ";
    }
    line += message;
    // A short write is treated as a full disk and thrown, so the caller disables tracing.
    if (stream->Write(line) != line.GetLength())
        throw PUNIXSystemException(ENOSPC);
    stream->Flush();
}

void GTrace::TraceStreamData(GInStream* stream, int count) {
    if (stream == nullptr || count <= 0)
        return;
    try {
        GTraceLock lock(*this);
        // Data goes out only after a logged entry, and only to a stream that is already open.
        if (!lock.IsOutermost() || !mLastEntryLogged || mStream == nullptr)
            return;
        // Reading happens on a clone rather than the given stream, in chunks of up to 4096 bytes,
        // stopping early when the data runs out.
        GAutoPtr<GInStream, GDeletePtr> clone(stream->CreateClone());
        if (clone.Get() == nullptr)
            return;
        GBuffer chunk;
        for (int left = count; left > 0;) {
            const int read = clone->Read(chunk, left < 4096 ? left : 4096);
            if (read <= 0)
                break;
            chunk.SetLength(read);
            if (mStream->Write(chunk) != read)
                throw PUNIXSystemException(ENOSPC);
            left -= read;
        }
        mStream->Flush();
    } catch (...) {
        Disable();
    }
}

GOutStream* GTrace::GetStream() {
    try {
        GMutexLocker lock(mMutex);
        // The open is attempted at most once; mOpenTried stops retries. A disabled trace returns
        // null even while its stream is still open.
        if (mStream != nullptr || !mEnabled || mDisabled || mOpenTried)
            return mDisabled ? nullptr : mStream;
        mOpenTried = true;
        OpenTraceFile();
        return mStream;
    } catch (...) {
        Disable();
        return nullptr;
    }
}

// With name "App" it first tries "App.tra". If that exists and new files are forced, an earlier
// attempt failed, or the file is in use, it tries "App (0).tra", "App (1).tra" and so on, taking
// the first name that is absent or not in use; past "(11)" it throws EBUSY. A failed open either
// rethrows (on a refusal or at the last counter) or marks failed and moves on to the next number.
void GTrace::OpenTraceFile() {
    const GString name = GetTraceName();
    const GPathName first = GetTraceFilePath(name + GString(".tra"));
    bool failed = false;
    for (int counter = 0;;) {
        GPathName path = first;
        if (GFileSystem::FileExists(first) && (mAlwaysUseNewFile || failed || GFileSystem::FileInUse(first))) {
            for (;;) {
                path.ReplaceLeaf(NumberedLeaf(name, counter));
                if (!GFileSystem::FileExists(path) || !GFileSystem::FileInUse(path))
                    break;
                if (++counter > cLastCounter)
                    throw PUNIXSystemException(EBUSY);
            }
        }
        try {
            using File = GFileOutStream::File;
            const int mode = PUNIXFileImp::cWrite | PUNIXFileImp::cCreate | PUNIXFileImp::cTruncate |
                             PUNIXFileImp::cOwnFile;
            GAutoPtr<File, GDeletePtr> file(new File(path, false));
            file->SetOpenMode(mode);
            file->Open(mode);
            file->SetIsOpen(true);
            mStream = new GFileOutStream(file);
            mOwnsStream = true;
            return;
        } catch (GException const& error) {
            if (counter >= cLastCounter || IsRefusal(error))
                throw;
            failed = true;
            ++counter;
        }
    }
}

bool GTrace::Enter() {
    // Each Enter must be matched by Leave, which unlocks the mutex locked here. Only the first
    // level returns true.
    mMutex.Lock();
    return ++mReentrancy == 1;
}

void GTrace::Leave() {
    --mReentrancy;
    mMutex.Unlock();
}

bool GTrace::OpenBlock(GBuffer const& category, GBuffer const& name, GCodeLocation const& location) {
    try {
        GTraceLock lock(*this);
        if (!lock.IsOutermost())
            return false;
        try {
            LogEntry(category, location, GBuffer("Beginning: ") += name);
        } catch (...) {
            Disable();
        }
        // Depth goes up even if writing the entry failed, so nesting is kept. It returns true only
        // when depth was raised.
        ++mBlockDepth;
        return true;
    } catch (...) {
        return false;
    }
}

void GTrace::CloseBlock(GBuffer const& category, GBuffer const& name, GCodeLocation const& location) {
    try {
        GTraceLock lock(*this);
        // Depth goes down at any nesting level, but never below zero.
        if (mBlockDepth > 0)
            --mBlockDepth;
        if (lock.IsOutermost())
            LogEntry(category, location, GBuffer("Ending: ") += name);
    } catch (...) {
        Disable();
    }
}

void GTrace::Disable() noexcept {
    try {
        // Being noexcept, this is safe to call from catch blocks.
        GMutexLocker lock(mMutex);
        mDisabled = true;
        mLastEntryLogged = false;
        // The file stays open (a stream being written up the stack may still hold it) until
        // the trace object goes.
    } catch (...) {
    }
}

void GTrace::TraceToInstance(GBuffer const& category, GCodeLocation const& location, GBuffer const& message) noexcept {
    // The entry is dropped when no instance is set.
    if (GTrace* trace = GetInstance())
        trace->TraceBuffer(category, location, message);
}

void GTrace::TraceStringPoolMessage(GString const& message) {
    try {
        GBuffer bytes;
        // The text becomes bytes in the platform encoding. Any failure is swallowed, as the caller
        // is string-pool code.
        message.GetBuffer(bytes, GEncodingFallback::GetPlatform());
        TraceToInstance(GBuffer(cStringPoolCategory), GCODE_LOCATION, bytes);
    } catch (...) {
    }
}
