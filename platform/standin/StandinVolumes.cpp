/*
 * Reads the process's mount table and turns its entries into volume descriptions. ReadMountTable
 * feeds each entry to a callback. VolumeOf keeps the last entry whose folder holds the resolved
 * path, and Mounted keeps every entry that is not a kernel file system. MakeVolume sorts an entry
 * into network or local by its type, and for local ones only reads removable and USB from the
 * block device's sysfs folder.
 */
#include "standin/StandinVolumes.h"

#include <mntent.h>
#include <stdio.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <set>

namespace {

bool IsNetworkType(std::string const& type) {
    static const std::set<std::string> cNetwork = {"nfs", "nfs4", "cifs", "smb3", "smbfs", "ncpfs", "afs",
                                                  "ceph", "9p", "glusterfs", "davfs", "fuse.sshfs", "fuse.s3fs",
                                                  "lustre", "afpfs", "fuse.afpfs"};
    // Types absent from the list, unknown fuse types included, count as local.
    return cNetwork.count(type) != 0;
}

std::string RemountURL(std::string const& type, std::string const& source) {
    if ((type == "cifs" || type == "smb3" || type == "smbfs") && source.compare(0, 2, "//") == 0)
        return "smb:" + source;
    if (type == "nfs" || type == "nfs4") {
        const std::size_t colon = source.find(':');
        if (colon != std::string::npos)
            return "nfs://" + source.substr(0, colon) + source.substr(colon + 1);
    }
    return std::string();
}

// What the block device of a volume tells: removable, and connected through USB.
void ReadDevice(dev_t device, bool& removable, bool& usb) {
    // Resolving this link leads to the device's folder in sysfs, whose path names the buses the
    // device hangs on.
    const std::string base = "/sys/dev/block/" + std::to_string(major(device)) + ":" + std::to_string(minor(device));
    char resolved[PATH_MAX];
    if (realpath(base.c_str(), resolved) == nullptr)
        return;
    const std::string path(resolved);
    usb = path.find("/usb") != std::string::npos;
    // A partition's folder has no removable file, so its parent disk's folder is read next. If
    // neither can be read, both flags keep the caller's values.
    for (std::string folder : {path, path.substr(0, path.find_last_of('/'))}) {
        std::ifstream in(folder + "/removable");
        int flag = 0;
        if (in >> flag) {
            removable = flag == 1;
            return;
        }
    }
}

// The volume of a mount entry; device: the volume's device when known (0: looked up).
StandinVolumes::Volume MakeVolume(mntent const& entry, dev_t device) {
    StandinVolumes::Volume volume;
    volume.folder = entry.mnt_dir;
    volume.source = entry.mnt_fsname;
    volume.type = entry.mnt_type;
    volume.readOnly = hasmntopt(&entry, "ro") != nullptr;
    volume.local = !IsNetworkType(volume.type);
    volume.remountURL = volume.local ? std::string() : RemountURL(volume.type, volume.source);
    bool usb = false;
    struct stat info {};
    // Only local volumes are stat'd, so a network mount's folder is never touched.
    if (device == 0 && volume.local && stat(volume.folder.c_str(), &info) == 0)
        device = info.st_dev;
    if (device != 0 && volume.local)
        ReadDevice(device, volume.removable, usb);
    volume.internal = volume.local && !volume.removable && !usb;
    return volume;
}

// Whether the mount folder holds the resolved path: equal to it or one of its parents.
bool Holds(std::string const& folder, std::string const& path) {
    if (folder == "/")
        return true;
    // The character after the prefix must be a slash, so "/mnt/a" holds "/mnt/a/x" but not
    // "/mnt/ab".
    return path.compare(0, folder.size(), folder) == 0 && (path.size() == folder.size() || path[folder.size()] == '/');
}

}  // namespace

bool StandinVolumes::IsKernelFileSystem(char const* type) {
    static const std::set<std::string> cPseudo = {
        "proc",     "sysfs",   "devpts",     "cgroup",  "cgroup2", "securityfs", "debugfs", "tracefs",
        "pstore",   "bpf",     "mqueue",     "hugetlbfs", "configfs", "fusectl", "autofs",  "binfmt_misc",
        "efivarfs", "nsfs",    "rpc_pipefs", "selinuxfs", "devtmpfs"};
    return cPseudo.count(type) != 0;
}

void StandinVolumes::ReadMountTable(char const* file, std::function<void(mntent const&)> const& visit) {
    // Mode "e" opens the table with close-on-exec.
    FILE* table = setmntent(file, "re");
    if (table == nullptr)
        return;
    mntent entry{};
    char buffer[4096];
    // Each entry's strings live in buffer and are overwritten by the next read, so visit must copy
    // whatever it keeps.
    while (getmntent_r(table, &entry, buffer, sizeof buffer) != nullptr)
        visit(entry);
    endmntent(table);
}

int StandinVolumes::VolumeOf(std::string const& path, Volume& out) {
    struct stat item {};
    if (stat(path.c_str(), &item) != 0)
        return errno;
    std::unique_ptr<char, decltype(&std::free)> resolved(realpath(path.c_str(), nullptr), &std::free);
    if (!resolved)
        return errno;
    bool found = false;
    ReadMountTable(cProcessMountTable, [&](mntent const& entry) {
        // The last entry that holds the path is the one mounted on top.
        if (Holds(entry.mnt_dir, resolved.get())) {
            // Item.st_dev is passed, so MakeVolume need not stat the mount folder.
            out = MakeVolume(entry, item.st_dev);
            found = true;
        }
    });
    if (!found) {
        out = Volume();
        out.folder = "/";
    }
    // The item's own view: a read-only bind mount of a writable file system counts as read-only.
    struct statvfs vfs {};
    // Statvfs reports the flags of the mount the path is reached through, which may differ from
    // the entry's options.
    if (statvfs(path.c_str(), &vfs) == 0)
        out.readOnly = (vfs.f_flag & ST_RDONLY) != 0;
    return 0;
}

std::vector<StandinVolumes::Volume> StandinVolumes::Mounted() {
    std::vector<Volume> volumes;
    ReadMountTable(cProcessMountTable, [&](mntent const& entry) {
        if (!IsKernelFileSystem(entry.mnt_type))
            volumes.push_back(MakeVolume(entry, 0));
    });
    return volumes;
}
