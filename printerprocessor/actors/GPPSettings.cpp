/*
 * Builds the cache and settings folders under special path 53 and reads values from paths below
 * them. The build number is the first folder below the cache folder in ApplicationPath, and the
 * GUID is the first folder below the settings folder in ContextFilePath. UpdateGUID renames that
 * one folder inside ContextFilePath and changes nothing on disk.
 */
#include "printerprocessor/actors/GPPSettings.h"

#include "core/base/GException.h"
#include "services/filesystem/GFileSystem.h"

namespace {

constexpr int cPackageCacheRoot = 53;

bool IsUpLevel(GString const& component) { return component == GString(".."); }

// The first component of path taken from folder; empty when path is folder itself or lies
// outside it (a relative path that climbs out is not a component of the folder).
GString FirstComponentBelow(GPathName const& path, GPathName const& folder) {
    GPathName relative = path.GetRelativePathFrom(folder);
    if (relative.IsEmpty() || !relative.IsRelative())
        return GString();
    // Climbs to the top component. For example, "412/App/bin" becomes "412/App" and then "412",
    // whose branch is empty, so the leaf is "412".
    for (GPathName branch = relative.GetBranch(); !branch.IsEmpty(); branch = relative.GetBranch())
        relative = branch;
    GString first = relative.GetLeaf();
    // A leading ".." means the path climbed out of the folder, so it names no component of it.
    return IsUpLevel(first) ? GString() : first;
}

// A GUID names one folder: no separator, never "." or "..".
bool IsFolderName(GString const& name) {
    return !name.IsEmpty() && name.FindFirst('/') < 0 && name != GString(".") && !IsUpLevel(name);
}

}  // namespace

GPathName GPPSettings::GetCacheFolder() {
    GPathName folder = GFileSystem::GetSpecialPath(cPackageCacheRoot);
    folder.Append(GString("Trovelor"));
    folder.Append(GString("Cache"));
    return folder;
}

GPathName GPPSettings::GetSettingsFolder() {
    GPathName folder = GetCacheFolder();
    folder.Append(GString("Settings"));
    return folder;
}

// Starts from "0", so an ApplicationPath outside the cache folder, or a path error, reads as 0.
// For example, <cache>/412/App gives 412.
int GPPSettings::GetBuildNumber(GPPSettings const& settings) {
    GString number("0");
    if (settings.ApplicationPath.IsEmpty())
        return 0;
    try {
        const GString first = FirstComponentBelow(settings.ApplicationPath, GetCacheFolder());
        if (!first.IsEmpty())
            number = first;
    } catch (GException const&) {
    }
    return number.GetInt32();
}

bool GPPSettings::GetGUID(GPPSettings const& settings, GString& guid) {
    guid.Clear();
    if (settings.ContextFilePath.IsEmpty())
        return false;
    try {
        return GetGUID(settings, GetSettingsFolder(), guid);
    } catch (GException const&) {
        guid.Clear();
        return false;
    }
}

// Returns true with an empty guid when the path lies outside settingsFolder; UpdateGUID turns that
// case into false.
bool GPPSettings::GetGUID(GPPSettings const& settings, GPathName const& settingsFolder, GString& guid) {
    guid.Clear();
    if (settings.ContextFilePath.IsEmpty())
        return false;
    try {
        guid = FirstComponentBelow(settings.ContextFilePath, settingsFolder);
        return true;
    } catch (GException const&) {
        guid.Clear();
        return false;
    }
}

bool GPPSettings::UpdateGUID(GString const& newGuid, GPPSettings& settings) {
    GString current;
    if (!GetGUID(settings, current))
        return false;
    // An unchanged GUID succeeds before newGuid is checked as a folder name.
    if (newGuid == current)
        return true;
    if (current.IsEmpty() || !IsFolderName(newGuid))
        return false;
    try {
        // Only the GUID's own folder is renamed: the same text elsewhere in the path stays.
        const GPathName settingsFolder = GetSettingsFolder();
        GPathName guidFolder = settings.ContextFilePath;
        // Stops at the folder whose parent is the settings folder. For example, from
        // <settings>/abc/ctx/file it stops at <settings>/abc, so below is "ctx/file" and the
        // result is <settings>/new/ctx/file.
        while (!guidFolder.IsEmpty() && guidFolder.GetBranch() != settingsFolder)
            guidFolder = guidFolder.GetBranch();
        if (guidFolder.IsEmpty())
            return false;
        const GPathName below = settings.ContextFilePath.GetRelativePathFrom(guidFolder);
        GPathName updated = guidFolder.GetBranch();
        updated.Append(newGuid);
        // below is empty when ContextFilePath is the GUID folder itself.
        if (!below.IsEmpty())
            updated /= below;
        settings.ContextFilePath = updated;
        return true;
    } catch (GException const&) {
        return false;
    }
}
