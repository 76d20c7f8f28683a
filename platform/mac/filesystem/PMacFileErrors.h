#pragma once
// PMacFileErrors: the classic file-manager result codes that the platform file-system layer
// reports, and the one mapping from the system's errno values to them. Every file-system
// operation that returns a code takes it from FromErrno, so that a failure of the same kind is
// reported with the same code everywhere; the facade turns the codes into exceptions.
//
// Callers may rely on:
// - FromErrno(0) is cNoErr; an errno without an entry of its own is cIOErr, never success.
// - ThrowInternal throws GCustomException cInternalError carrying the system's description.
#include <cstdint>
#include <string>

#include "core/base/GCustomException.h"

class PMacFileErrors {
public:
    PMacFileErrors() = delete;

    static constexpr int16_t cNoErr = 0;
    static constexpr int16_t cDiskFull = -34;        // ENOSPC, EDQUOT
    static constexpr int16_t cNoSuchVolume = -35;    // ENODEV, ENXIO
    static constexpr int16_t cIOErr = -36;           // EIO and anything without an entry
    static constexpr int16_t cBadName = -37;         // ENAMETOOLONG, EILSEQ, undecodable text
    static constexpr int16_t cMemoryFull = -41;      // ENOMEM
    static constexpr int16_t cTooManyFiles = -42;    // EMFILE, ENFILE
    static constexpr int16_t cFileNotFound = -43;    // ENOENT, ENOTDIR, ELOOP
    static constexpr int16_t cVolumeLocked = -44;    // EROFS
    static constexpr int16_t cBusy = -47;            // EBUSY, ETXTBSY, ENOTEMPTY
    static constexpr int16_t cDuplicate = -48;       // EEXIST
    static constexpr int16_t cParamErr = -50;        // EINVAL
    static constexpr int16_t cBadMove = -122;
    static constexpr int16_t cNotAFile = -1302;      // EISDIR
    static constexpr int16_t cDifferentVolumes = -1303;  // EXDEV
    static constexpr int16_t cFileTooLarge = -1309;  // EFBIG
    static constexpr int16_t cAccessDenied = -5000;  // EACCES, EPERM

    // Exception ids of the layer's own failures.
    static constexpr int cBadNameException = 40004;
    static constexpr int cInternalError = 40275;
    static constexpr int cInvalidDomain = 40276;
    static constexpr int cInvalidFolderType = 40277;
    static constexpr int cNoDateToQuery = 40278;
    static constexpr int cCannotFindFile = 40281;

    static int16_t FromErrno(int error) noexcept;

    // The system's description of error, in a GCustomException cInternalError.
    [[noreturn]] static void ThrowInternal(int error);
    [[noreturn]] static void ThrowBadName();
    // The same, the description preceded by the item's path bytes (any byte outside printable
    // ASCII as \xNN, so that a name without a text form is still named).
    [[noreturn]] static void ThrowInternalFor(int error, std::string const& path);
};
