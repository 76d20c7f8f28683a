#pragma once
// GCPTTemporaryFolder: the plug-in's own folder for temporary files, "TrovelPluginTemp-<uid>" in the
// temporary folder (special path -2), with one folder per running plug-in instance below it
// (named by its process ID), and the only door through which recorded temporary paths are
// deleted.
//
// Callers may rely on:
// - The root is a private folder under the file system's rule (GFileSystem::OpenPrivateFolder):
//   the user's own, never a symbolic link, closed to others. When what stands there is not
//   (another user's folder, a link, a file, a folder others may write into), nothing is created
//   in it or deleted; bits that let others only read or search it are cleared.
// - RemoveBelowRoot deletes a file or a whole folder only strictly below the root, walking every
//   component without following a symbolic link: a path outside the root, the root itself, a
//   path through a link and a link itself are left alone. So is anything in the folder of
//   another instance that still runs.
// - The per-process folders live only as long as their process: each goes with its own
//   instance's stop, or with the next start after its process ended. So do the temporaries of an
//   export in its output folder.
// - The root is made only in a temporary folder that exists: nothing above it is made.
// - Nothing throws; failures are reported as false.

#include "services/filesystem/GFileSystem.h"
#include "services/paths/GPathName.h"

class GCPTTemporaryFolder {
public:
    GCPTTemporaryFolder() = delete;

    static GPathName GetRoot();
    // The root made (0700) when missing; false when it is not a private folder of ours, with why in
    // `fault` when given (the temporary folder or the root, and what is wrong with it).
    static bool EnsureRoot(GFileSystem::FolderFault* fault = nullptr);
    // The folder of this process below the root, made when missing; empty when it cannot be.
    static GPathName GetInstanceFolder();
    // True when the path was below the root, reached without links and is gone now.
    static bool RemoveBelowRoot(GPathName const& path);
    // True when the path lies strictly below the root (by its bytes; nothing is looked up).
    static bool IsBelowRoot(GPathName const& path);
    // A folder below the root (made when missing), open, under the file system's private-folder
    // rule: every folder from the root down is ours, never a link, and open to nobody else. No
    // descriptor when the root or a folder on the way is not usable; `fault`, when given, says which
    // and why.
    static GFileSystem::FolderHandle OpenPrivateFolder(GPathName const& folder,
                                                       GFileSystem::FolderFault* fault = nullptr);
    // The folder of this process goes when the plug-in's tools stop; what instances that no longer
    // run left goes at the next start: their folders (real folders of ours named by a process ID),
    // and the temporaries of their exports (hidden files) in the folders exports write into (those
    // of the root's other folders, and their numbered folders), wherever no running export holds a
    // name (GFileSystem::HoldNewNameIn).
    static void RemoveInstanceFolder();
    static void RemoveDeadLeftovers();
};
