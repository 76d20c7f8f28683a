/*
 * Translates errno values into the classic result codes of the header and throws the layer's
 * GCustomException failures. FromErrno folds related errnos onto one code and sends every unlisted
 * value to cIOErr. The throwing helpers take their message from PUNIXSystemException's description
 * of the errno.
 */
#include "mac/filesystem/PMacFileErrors.h"

#include <cerrno>

#include "core/base/GException.h"
#include "core/text/GString.h"
#include "mac/filesystem/PUNIXSystemException.h"

int16_t PMacFileErrors::FromErrno(int error) noexcept {
    switch (error) {
    case 0:
        return cNoErr;
    case ENOENT:
    case ENOTDIR:
    case ELOOP:
        return cFileNotFound;
    case EEXIST:
        return cDuplicate;
    case EACCES:
    case EPERM:
        return cAccessDenied;
    case ENAMETOOLONG:
    case EILSEQ:
        return cBadName;
    case EXDEV:
        return cDifferentVolumes;
    case ENOSPC:
    case EDQUOT:
        return cDiskFull;
    case EROFS:
        return cVolumeLocked;
    case EBUSY:
    case ETXTBSY:
    case ENOTEMPTY:
        return cBusy;
    case EMFILE:
    case ENFILE:
        return cTooManyFiles;
    case EISDIR:
        return cNotAFile;
    case EFBIG:
        return cFileTooLarge;
    case ENOMEM:
        return cMemoryFull;
    case EINVAL:
        return cParamErr;
    case ENODEV:
    case ENXIO:
        return cNoSuchVolume;
    default:
        return cIOErr;
    }
}

void PMacFileErrors::ThrowInternal(int error) {
    const PUNIXSystemException system(error);
    throw GCustomException(cInternalError, *system.GetCustomText());
}

void PMacFileErrors::ThrowBadName() { throw GCustomException(cBadNameException); }

void PMacFileErrors::ThrowInternalFor(int error, std::string const& path) {
    // Bytes from space to tilde are copied, except the backslash. The backslash and every other
    // byte become \x with two hex digits, so an escape in the text can't be confused with a
    // literal backslash. Byte 0xE9 gives cHex[14] and cHex[9], that is \xE9; a backslash gives
    // \x5C.
    static char const* const cHex = "0123456789ABCDEF";
    std::string named;
    for (const char c : path) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7F && byte != '\\') {
            named += c;
        } else {
            named += "\\x";
            named += cHex[byte >> 4];
            named += cHex[byte & 15];
        }
    }
    const PUNIXSystemException system(error);
    // The thrown text is the escaped path, then ": ", then the system's description of error.
    GString text(named.c_str());
    text += GString(": ");
    text += *system.GetCustomText();
    throw GCustomException(cInternalError, text);
}
