/*
 * Ties a temporary file or folder to a numbered record in the user-level preferences, so the path
 * can still be deleted after a run that ended before the object did. The constructor and SetPath
 * record the path under a fresh key numbered from the stored MaxCount counter. The destructor
 * deletes the path and then drops that key. Initialize and Finalize are reference-counted. The
 * first start and the last stop sweep every recorded key numbered 1 to MaxCount, delete its path
 * and reset the counter to 0.
 */
#include "plugin/tools/GCPTSmartPathName.h"

#include <climits>

#include "core/base/GException.h"
#include "plugin/paths/GCPTTemporaryFolder.h"
#include "plugin/tools/GCPTPluginPrefTool.h"
#include "services/framework/GBasicFrameworkCoreLayer.h"
#include "services/preferences/GPrefModule.h"
#include "services/preferences/GPreferences.h"

using namespace GCPTPluginPrefTool;

// Nesting depth of Initialize calls; only the step from 0 to 1 and back to 0 does any work.
int GCPTSmartPathName::sInitCount = 0;

namespace {

// Records are written and removed at the user level.
constexpr int cLevel = GPreferences::cUserLevel;

// The n of "FilePathName_<n>" when key is one (decimal digits only, no sign), else -1.
long long KeyNumber(GBuffer const& key) {
    int const prefix = cFilePath_PrefIdNamePrefix.GetLength();
    // Rejects a bare prefix and more than ten digits, so n fits a long long; "FilePathName_12"
    // passes and the loop below yields 12.
    if (key.GetLength() <= prefix || key.GetLength() > prefix + 10)
        return -1;
    unsigned char const* bytes = key.GetPtr();
    for (int i = 0; i < prefix; ++i)
        if (bytes[i] != cFilePath_PrefIdNamePrefix.GetPtr()[i])
            return -1;
    long long n = 0;
    for (int i = prefix; i < key.GetLength(); ++i) {
        if (bytes[i] < '0' || bytes[i] > '9')
            return -1;
        n = n * 10 + (bytes[i] - '0');
    }
    return n;
}

}  // namespace

GCPTSmartPathName::GCPTSmartPathName(GPathName const& path) : mPath(path) { RegisterFilePath(mPath, mKey); }

GCPTSmartPathName::~GCPTSmartPathName() {
    try {
        // The path is deleted before the record is dropped, so a throw here leaves the record for
        // the next sweep.
        RemoveFromDisk(mPath);
        // An empty key means nothing was ever recorded (empty path); Has skips a record that
        // ClearOldFilePaths already swept.
        if (!mKey.IsEmpty() && GPreferences::Has(cLevel, cFilePath_GroupId, mKey)) {
            GPreferences::Remove(cLevel, cFilePath_GroupId, mKey);
            GPreferences::FlushPrefs();
        }
    } catch (...) {
        // The record is dropped at the next clean-up; an object's end never fails the caller.
    }
}

void GCPTSmartPathName::Remove() { RemoveFromDisk(mPath); }

void GCPTSmartPathName::SetPath(GPathName const& path) {
    // The old path is deleted before the new one is taken.
    RemoveFromDisk(mPath);
    mPath = path;
    if (mPath.IsEmpty())
        return;
    // A key whose record was swept meanwhile gets a fresh number; otherwise the same key is
    // overwritten and the counter does not grow.
    if (mKey.IsEmpty() || !GPreferences::Has(cLevel, cFilePath_GroupId, mKey))
        RegisterFilePath(mPath, mKey);
    else
        GPreferences::Set(cLevel, cFilePath_GroupId, mKey, mPath);
}

void GCPTSmartPathName::RemoveFromDisk(GPathName& path) {
    if (!path.IsEmpty())
        GCPTTemporaryFolder::RemoveBelowRoot(path);
    // Cleared even when RemoveBelowRoot left the path on disk, so the object never retries it.
    path.Clear();
}

void GCPTSmartPathName::RegisterFilePath(GPathName const& path, GBuffer& key) {
    if (path.IsEmpty())
        return;
    long long n = 1;
    if (GPreferences::Has(cLevel, cFilePath_GroupId, cFilePath_PrefIdMaxCount)) {
        GString const count = GPreferences::Get(cLevel, cFilePath_GroupId, cFilePath_PrefIdMaxCount);
        // A count planted out of range restarts the numbering instead of overflowing it.
        long long const stored = count.IsEmpty() ? 0 : count.GetInt64();
        // Example: stored 5 gives key suffix 6; stored INT_MAX or -3 restarts at 1, keeping the
        // cast to int below exact.
        n = stored >= 0 && stored < INT_MAX ? stored + 1 : 1;
    }
    key = cFilePath_PrefIdNamePrefix + GBuffer(static_cast<int>(n));
    GPreferences::Set(cLevel, cFilePath_GroupId, key, path);
    // The counter holds the highest number issued, so the sweep's range 1..MaxCount covers this
    // key.
    GPreferences::Set(cLevel, cFilePath_GroupId, cFilePath_PrefIdMaxCount, static_cast<int>(n));
    GPreferences::FlushPrefs();
}

void GCPTSmartPathName::ClearOldFilePaths() {
    GPrefModule* const module = GPreferences::GetPrefModule(cLevel);
    if (module == nullptr || !module->Has(cFilePath_GroupId, cFilePath_PrefIdMaxCount))
        return;
    long long const max = GPreferences::Get(cFilePath_GroupId, cFilePath_PrefIdMaxCount).GetInt64();
    GTable<GBuffer> keys;
    module->GetGroupPreferences(cFilePath_GroupId, keys);
    for (GBuffer const& key : keys) {
        long long const n = KeyNumber(key);
        // Skips MaxCount itself and any key outside 1..max; KeyNumber gives -1 for names not of
        // the numbered form.
        if (n < 1 || n > max)
            continue;
        GPathName path = GPreferences::GetPathName(cFilePath_GroupId, key);
        RemoveFromDisk(path);
        GPreferences::Remove(cLevel, cFilePath_GroupId, key);
    }
    // The next RegisterFilePath then starts again at 1.
    GPreferences::Set(cLevel, cFilePath_GroupId, cFilePath_PrefIdMaxCount, 0);
}

void GCPTSmartPathName::Initialize() {
    if (sInitCount++ != 0)
        return;
    // The core layer is started before the sweep reads preferences, and Finalize takes it down
    // only after its own sweep.
    GBasicFrameworkCoreLayer::Initialize();
    try {
        ClearOldFilePaths();
    } catch (GException const&) {
        // Files left behind are cleared at the next start; the plug-in starts regardless.
    }
}

void GCPTSmartPathName::Finalize() {
    if (--sInitCount != 0)
        return;
    try {
        ClearOldFilePaths();
    } catch (GException const&) {}
    GBasicFrameworkCoreLayer::Finalize();
}
