/* Preloaded into a test's process, makes the system's calls fail as on a file system without hard
 * links (vfat, exFAT, many FUSE and SMB mounts): link and linkat with EPERM. Built with
 * TROVEL_NO_RENAME_NOREPLACE, renameat2 with flags fails with EINVAL too, as where a file system
 * has no rename-no-replace; a plain rename still works. */
#define _GNU_SOURCE
#include <errno.h>
#include <stdio.h>
#include <unistd.h>

int link(const char* from, const char* to) {
    (void)from;
    (void)to;
    errno = EPERM;
    return -1;
}

int linkat(int fromFolder, const char* from, int toFolder, const char* to, int flags) {
    (void)fromFolder;
    (void)from;
    (void)toFolder;
    (void)to;
    (void)flags;
    errno = EPERM;
    return -1;
}

#ifdef TROVEL_NO_RENAME_NOREPLACE
int renameat2(int fromFolder, const char* from, int toFolder, const char* to, unsigned int flags) {
    if (flags != 0) {
        errno = EINVAL;
        return -1;
    }
    return renameat(fromFolder, from, toFolder, to);
}
#endif
