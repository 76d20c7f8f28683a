/*
 * Builds the exception's text from the system's description of an errno value, read through
 * whichever strerror_r form the C library declares, and falls back to the number when no readable
 * text comes.
 */
#include "mac/filesystem/PUNIXSystemException.h"

#include <cstring>

#include "core/bytes/GBuffer.h"
#include "core/text/encodings/GUTF8Encoding.h"
#include "core/text/GString.h"

namespace {

// strerror_r comes in two forms; each overload takes one of their results.
[[maybe_unused]] const char* Message(int result, const char* buffer) { return result == 0 ? buffer : nullptr; }
// The integer form returns 0 and fills the buffer; the pointer form returns the text itself, which
// need not be in the buffer.
[[maybe_unused]] const char* Message(const char* result, const char*) { return result; }

GString Describe(int error) {
    char buffer[256] = {};
    const char* message = Message(strerror_r(error, buffer, sizeof buffer), buffer);
    // A null or empty message, or one that does not decode as UTF-8, falls through to the numbered
    // text.
    if (message != nullptr && *message != '\0') {
        GBuffer units;
        const int length = static_cast<int>(std::strlen(message));
        if (GUTF8Encoding::DecodeUTF8(reinterpret_cast<const unsigned char*>(message), length, units) != GEncoding::cConvertFailed)
            return GString(reinterpret_cast<const char16_t*>(units.GetPtr()));
    }
    return GString("UNIX error ") + GString(error);
}

}  // namespace

PUNIXSystemException::PUNIXSystemException(int error) : GCustomException(cID, Describe(error)), mErrno(error) {}

PUNIXSystemException::~PUNIXSystemException() = default;
