#include "plugin/paths/GCPTTemporaryFolder.h"

#include <unistd.h>

#include <string>
#include <utility>
#include <vector>

#include "core/support/GStdSupport.h"
#include "mac/ipc/PIPCProcessCheck.h"
#include "services/filesystem/GFileSystem.h"
#include "services/paths/GNativePath.h"

namespace {

using Descriptor = GFileSystem::FolderHandle;
using ItemKind = GFileSystem::ItemKind;

// The root, open, when it is private under the file system's rule; it is not made here.
Descriptor OpenRoot() {
    GPathName const root = GCPTTemporaryFolder::GetRoot();
    return GFileSystem::OpenPrivateFolder(root, root);
}

// The item named leaf in the open folder (reached without links) removed through the file
// system's removal, which never follows a link it meets: below a private root nobody else can
// swap a folder for a link meanwhile. True when nothing stands there afterwards.
bool RemoveItem(Descriptor const& folder, std::string const& leaf, GPathName const& path) {
    ItemKind const kind = GFileSystem::GetItemKindIn(folder, leaf);
    if (kind == ItemKind::cMissing || kind == ItemKind::cUnknown)
        return kind == ItemKind::cMissing;
    if (kind == ItemKind::cFolder)
        GFileSystem::TryToRemoveFolder(path, GFileSystem::cAllKinds, GFileSystem::cDescendFolders);
    else
        GFileSystem::TryToRemoveFile(path);
    return GFileSystem::GetItemKindIn(folder, leaf) == ItemKind::cMissing;
}

std::vector<std::string> Components(std::string const& relative) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (start <= relative.size()) {
        size_t const end = relative.find('/', start);
        parts.push_back(relative.substr(start, end == std::string::npos ? std::string::npos : end - start));
        if (end == std::string::npos)
            break;
        start = end + 1;
    }
    return parts;
}

bool IsProcessID(std::string const& text, int& pid) {
    if (text.empty() || text.size() > 9)
        return false;
    for (char c : text)
        if (c < '0' || c > '9')
            return false;
    pid = std::stoi(text);
    return true;
}

// The folder of another instance that still runs holds its live files.
bool BelongsToAnotherLiveInstance(std::string const& first) {
    int pid = 0;
    if (!IsProcessID(first, pid))
        return false;
    return pid != PIPCProcessCheck::GetCurrentProcessID() && PIPCProcessCheck::IsRunning(pid);
}

}  // namespace

GPathName GCPTTemporaryFolder::GetRoot() {
    GPathName root = GFileSystem::GetSpecialPath(GFileSystem::cTempPath);
    GString leaf("TrovelPluginTemp-");
    leaf += GString(static_cast<unsigned int>(geteuid()));
    root.Append(leaf);
    return root;
}

bool GCPTTemporaryFolder::EnsureRoot(GFileSystem::FolderFault* fault) {
    try {
        GFileSystem::CreatePrivateFolder(GetRoot(), true, fault);
        return true;
    } catch (...) {
        return false;
    }
}

GPathName GCPTTemporaryFolder::GetInstanceFolder() {
    try {
        GPathName folder = GetRoot();
        folder.Append(GString(PIPCProcessCheck::GetCurrentProcessID()));
        return OpenPrivateFolder(folder).Get() < 0 ? GPathName() : folder;
    } catch (...) {
        return GPathName();
    }
}

bool GCPTTemporaryFolder::IsBelowRoot(GPathName const& path) {
    try {
        std::string const root = NativePathBytes(GetRoot());
        std::string const target = NativePathBytes(path);
        return !root.empty() && target.size() > root.size() + 1 && target.compare(0, root.size(), root) == 0 &&
               target[root.size()] == '/';
    } catch (...) {
        return false;
    }
}

GFileSystem::FolderHandle GCPTTemporaryFolder::OpenPrivateFolder(GPathName const& folder,
                                                                 GFileSystem::FolderFault* fault) {
    if (!EnsureRoot(fault) || !IsBelowRoot(folder))
        return GFileSystem::FolderHandle();
    try {
        return GFileSystem::OpenPrivateFolder(GetRoot(), folder, fault);
    } catch (...) {
        return GFileSystem::FolderHandle();
    }
}

void GCPTTemporaryFolder::RemoveInstanceFolder() {
    try {
        GPathName folder = GetRoot();
        folder.Append(GString(PIPCProcessCheck::GetCurrentProcessID()));
        RemoveBelowRoot(folder);
    } catch (...) {
        // Left for the next start, which finds its process gone.
    }
}

namespace {

// A folder below the root, with the handle its opening under the root's rule gave.
struct OpenedFolder {
    GPathName path;
    GFileSystem::FolderHandle handle;
};

OpenedFolder OpenChild(GPathName const& root, GPathName const& parent, GString const& leaf) {
    GPathName path = parent;
    path.Append(leaf);
    GFileSystem::FolderHandle handle = GFileSystem::OpenPrivateFolder(root, path);
    return {path, std::move(handle)};
}

// The temporaries that exports which ended left in the folders they write into: the folders of
// the root's folders other than the instances' (the Trovelors' output folders) and the numbered
// folders in those. A package folder goes only while it is empty and its hold (GFileSystem::HoldNameOf)
// is left beside it: one an export was making when its host ended.
void RemoveDeadExportTemporaries(GPathName const& root) {
    GFileSystem::FolderHandle const top = GFileSystem::OpenPrivateFolder(root, root);
    if (top.Get() < 0)
        return;
    int pid = 0;
    for (GString const& outputLeaf : GFileSystem::ListOwnFoldersIn(top)) {
        if (IsProcessID(GStdSupport::ToUTF8(outputLeaf), pid))
            continue;
        OpenedFolder const output = OpenChild(root, root, outputLeaf);
        if (output.handle.Get() < 0)
            continue;
        for (GString const& leaf : GFileSystem::ListOwnFoldersIn(output.handle)) {
            OpenedFolder const folder = OpenChild(root, output.path, leaf);
            if (folder.handle.Get() < 0)
                continue;
            GFileSystem::RemoveUnheldHiddenFilesIn(folder.handle);
            for (GString const& numbered : GFileSystem::ListOwnFoldersIn(folder.handle)) {
                if (!IsProcessID(GStdSupport::ToUTF8(numbered), pid))
                    continue;
                OpenedFolder const inner = OpenChild(root, folder.path, numbered);
                if (inner.handle.Get() >= 0)
                    GFileSystem::RemoveUnheldHiddenFilesIn(inner.handle);
            }
        }
    }
}

}  // namespace

void GCPTTemporaryFolder::RemoveDeadLeftovers() {
    try {
        RemoveDeadExportTemporaries(GetRoot());
    } catch (...) {
        // Left for a later start.
    }
    try {
        Descriptor const root = OpenRoot();
        if (root.Get() < 0)
            return;
        // Only real folders of ours: a link or another user's item stays as it is.
        for (GString const& folderLeaf : GFileSystem::ListOwnFoldersIn(root)) {
            int pid = 0;
            std::string const leaf = GStdSupport::ToUTF8(folderLeaf);
            if (!IsProcessID(leaf, pid) || pid <= 0 || pid == PIPCProcessCheck::GetCurrentProcessID() ||
                PIPCProcessCheck::IsRunning(pid))
                continue;
            GPathName folder = GetRoot();
            folder.Append(folderLeaf);
            RemoveItem(root, leaf, folder);
        }
    } catch (...) {
        // Left for a later start.
    }
}

bool GCPTTemporaryFolder::RemoveBelowRoot(GPathName const& path) {
    try {
        if (!IsBelowRoot(path))
            return false;
        std::string const root = NativePathBytes(GetRoot());
        std::string const target = NativePathBytes(path);
        std::vector<std::string> const parts = Components(target.substr(root.size() + 1));
        for (std::string const& part : parts)
            if (part.empty() || part == "." || part == "..")
                return false;
        if (BelongsToAnotherLiveInstance(parts.front()))
            return false;
        Descriptor folder = OpenRoot();
        if (folder.Get() < 0)
            return false;
        for (size_t i = 0; i + 1 < parts.size(); ++i) {
            folder = GFileSystem::EnterFolderIn(folder, parts[i], false);
            if (folder.Get() < 0)
                return false;
        }
        std::string const& leaf = parts.back();
        ItemKind const kind = GFileSystem::GetItemKindIn(folder, leaf);
        if (kind == ItemKind::cMissing || kind == ItemKind::cUnknown || kind == ItemKind::cLink)
            return false;
        return RemoveItem(folder, leaf, path);
    } catch (...) {
        return false;
    }
}
