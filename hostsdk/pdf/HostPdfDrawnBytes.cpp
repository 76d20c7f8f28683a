#include "hostsdk/pdf/HostPdfDrawnBytes.h"

#include <new>

HostPdfDrawnBytes::HostPdfDrawnBytes(std::size_t room) {
    mBytes.reserve(room);
    // Never read, and written at its end only: no buffer of QIODevice's own in between.
    open(QIODevice::WriteOnly | QIODevice::Unbuffered);
}

qint64 HostPdfDrawnBytes::readData(char*, qint64) { return -1; }

qint64 HostPdfDrawnBytes::writeData(const char* data, qint64 size) {
    if (size < 0)
        return -1;
    try {
        mBytes.append(data, static_cast<std::size_t>(size));
    } catch (const std::bad_alloc&) {
        // A write that fails, as QPdfWriter's device may fail one, not an exception through Qt.
        return -1;
    }
    return size;
}
