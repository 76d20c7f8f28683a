/*
 * Parses a zip archive's end record and central directory straight from the file, keeping each
 * entry's raw name, comment, flags and extra field with the file offsets of the flags and the
 * extra field. When the 32-bit fields of the end record are saturated, the counts and offsets come
 * from the zip64 locator and record instead. Patches turns those entries into same-length byte
 * replacements at absolute file offsets, for ZipArchiveSource to lay over the file.
 * IsStandardExtraField and FindNameRecord parse extra-field bytes on their own. Patches has
 * nothing to give until a Read has succeeded.
 */
#include "plugin/zip/ZipCentralDirectory.h"

#include "plugin/text/GBQCEncode.h"

#include <algorithm>
#include <cstring>

namespace {

// Signatures are compared against 32-bit little-endian reads of the record's first four bytes.
constexpr quint32 cEndSignature = 0x06054b50;
constexpr quint32 cEnd64Signature = 0x06064b50;
constexpr quint32 cEnd64LocatorSignature = 0x07064b50;
constexpr quint32 cCentralSignature = 0x02014b50;
// These are the fixed sizes of the end record (before its comment) and of a central header (before
// its name, extra field and comment).
constexpr qint64 cEndSize = 22;
constexpr qint64 cCentralSize = 46;
constexpr qint64 cFlagsAt = 8;
constexpr quint16 cUtf8Flag = 0x0800;
// A central directory larger than this is not one of ours; libzip alone reads it.
constexpr quint64 cMaxDirectorySize = quint64(256) << 20;

// Bytes are assembled one at a time, so the result does not depend on host byte order or
// alignment.
quint16 Get16(char const* p) {
    auto const* u = reinterpret_cast<unsigned char const*>(p);
    return quint16(u[0] | (u[1] << 8));
}

quint32 Get32(char const* p) { return quint32(Get16(p)) | (quint32(Get16(p + 2)) << 16); }

quint64 Get64(char const* p) { return quint64(Get32(p)) | (quint64(Get32(p + 4)) << 32); }

// Only a read of the whole length counts as success; a short read is a failure.
bool ReadAt(GFileSystem::FileHandle const& file, quint64 offset, char* buffer, size_t length) {
    return GFileSystem::ReadAt(file, offset, buffer, length) == int64_t(length);
}

}  // namespace

bool ZipCentralDirectory::Read(GFileSystem::FileHandle const& file, quint64 fileSize) {
    // Entries are cleared first, so every failing return leaves none.
    mEntries.clear();
    if (fileSize < quint64(cEndSize))
        return false;
    // The end record is within the last 22 + 65,535 bytes (its comment at most that long); most
    // archives have no comment, so a short tail is tried first.
    QByteArray tail;
    quint64 tailStart = 0;
    qint64 endAt = -1;
    // For a 5000-byte file, the first pass reads the last 1024 bytes (from 3976). If no exact
    // record is found there, the second pass reads min(5000, 65557), which is the whole file.
    for (quint64 want : {quint64(1024), quint64(cEndSize + 0xFFFF)}) {
        const quint64 tailSize = std::min<quint64>(fileSize, want);
        tail = QByteArray(int(tailSize), '\0');
        tailStart = fileSize - tailSize;
        if (!ReadAt(file, tailStart, tail.data(), size_t(tailSize)))
            return false;
        // Prefer the last end record whose comment reaches exactly to the end of the file.
        endAt = -1;
        // The scan runs backwards and keeps the first hit (the last in the file) as a fallback,
        // because signature bytes can also occur inside a comment.
        for (qint64 i = qint64(tailSize) - cEndSize; i >= 0; --i) {
            if (Get32(tail.constData() + i) != cEndSignature)
                continue;
            if (endAt < 0)
                endAt = i;
            // For example, a record at 1002 in a 1024-byte tail with a comment length of 0 gives
            // 1002 + 22 + 0 = 1024, so it is exact.
            if (quint64(i) + cEndSize + Get16(tail.constData() + i + 20) == tailSize) {
                endAt = i;
                break;
            }
        }
        bool const exact = endAt >= 0 && quint64(endAt) + cEndSize + Get16(tail.constData() + endAt + 20) == tailSize;
        // The larger tail is read only when no exact record was found and the file has not been
        // read whole; otherwise the fallback record stands.
        if (exact || tailSize == fileSize)
            break;
    }
    if (endAt < 0)
        return false;
    char const* end = tail.constData() + endAt;
    quint64 count = Get16(end + 10);
    quint64 directorySize = Get32(end + 12);
    quint64 directoryOffset = Get32(end + 16);
    quint64 endOffset = tailStart + quint64(endAt);
    // A saturated field means zip64. The 20-byte locator lies just before the end record, and its
    // offset 8 holds where the zip64 end record is.
    if (count == 0xFFFF || directorySize == 0xFFFFFFFF || directoryOffset == 0xFFFFFFFF) {
        char locator[20];
        if (endOffset < 20 || !ReadAt(file, endOffset - 20, locator, sizeof locator) ||
            Get32(locator) != cEnd64LocatorSignature)
            return false;
        quint64 end64Offset = Get64(locator + 8);
        char end64[56];
        if (end64Offset > fileSize - sizeof end64 || !ReadAt(file, end64Offset, end64, sizeof end64) ||
            Get32(end64) != cEnd64Signature)
            return false;
        // The zip64 record holds the entry count at 32, the directory size at 40 and the directory
        // offset at 48.
        count = Get64(end64 + 32);
        directorySize = Get64(end64 + 40);
        directoryOffset = Get64(end64 + 48);
    }
    // The directory must lie inside the file, and count is capped by how many minimal headers fit:
    // a 460-byte directory allows at most 10. This also bounds the reserve below, and keeps
    // int(directorySize) in range.
    if (directorySize > cMaxDirectorySize || directoryOffset > fileSize || directorySize > fileSize - directoryOffset ||
        count > directorySize / cCentralSize)
        return false;
    QByteArray directory(int(directorySize), '\0');
    if (!ReadAt(file, directoryOffset, directory.data(), size_t(directorySize)))
        return false;

    // Entries are built in a local vector, so a failure part-way through keeps none of them.
    std::vector<Entry> entries;
    entries.reserve(size_t(count));
    qint64 at = 0;
    for (quint64 i = 0; i < count; ++i) {
        // Each header is checked to fit before any of its fields is read.
        if (at + cCentralSize > directory.size())
            return false;
        char const* header = directory.constData() + at;
        if (Get32(header) != cCentralSignature)
            return false;
        qint64 nameLength = Get16(header + 28);
        qint64 extraLength = Get16(header + 30);
        qint64 commentLength = Get16(header + 32);
        // The next header follows this one's name, extra field and comment, whose lengths sit at
        // 28, 30 and 32.
        qint64 next = at + cCentralSize + nameLength + extraLength + commentLength;
        if (next > directory.size())
            return false;
        Entry entry;
        entry.name = QByteArray(header + cCentralSize, int(nameLength));
        entry.extra = QByteArray(header + cCentralSize + nameLength, int(extraLength));
        // Offsets are absolute in the file, because patches replace file bytes and not directory
        // bytes.
        entry.extraOffset = directoryOffset + quint64(at + cCentralSize + nameLength);
        entry.comment = QByteArray(header + cCentralSize + nameLength + extraLength, int(commentLength));
        entry.flags = Get16(header + cFlagsAt);
        entry.flagsOffset = directoryOffset + quint64(at + cFlagsAt);
        entries.push_back(std::move(entry));
        at = next;
    }
    mEntries = std::move(entries);
    return true;
}

std::vector<ZipCentralDirectory::Patch> ZipCentralDirectory::Patches() const {
    std::vector<Patch> patches;
    for (Entry const& entry : mEntries) {
        // Only the UTF-8 bit is cleared, and the two flag bytes are written back little-endian at
        // the flags' own offset.
        if ((entry.flags & cUtf8Flag) != 0 &&
            (!GBQCEncode::isValidUtf8(entry.name) || !GBQCEncode::isValidUtf8(entry.comment))) {
            const quint16 flags = entry.flags & ~cUtf8Flag;
            char const bytes[2] = {char(flags & 0xFF), char(flags >> 8)};
            patches.push_back(Patch{entry.flagsOffset, QByteArray(bytes, 2)});
        }
        if (IsStandardExtraField(entry.extra))
            continue;
        Patch patch;
        patch.offset = entry.extraOffset;
        patch.bytes = entry.extra;
        char* p = patch.bytes.data();
        // The first four bytes become one header whose length covers the rest, and the other bytes
        // stay as stored. A 30-byte extra field gets length 26 (bytes 26, 0). The extra field's
        // length is 16-bit, so size - 4 fits in the quint16.
        if (patch.bytes.size() >= 4) {
            // One field of our own tag over all the bytes; libzip keeps unknown tags as they are.
            quint16 length = quint16(patch.bytes.size() - 4);
            p[0] = char(0xD3);
            p[1] = char(0xD7);
            p[2] = char(length & 0xFF);
            p[3] = char(length >> 8);
        } else {
            // Fewer than four bytes cannot hold a header; zeroed, they pass IsStandardExtraField
            // as padding.
            std::memset(p, 0, size_t(patch.bytes.size()));
        }
        patches.push_back(std::move(patch));
    }
    return patches;
}

bool ZipCentralDirectory::IsStandardExtraField(QByteArray const& extra) {
    qint64 at = 0;
    const qint64 size = extra.size();
    // Take a 9-byte extra field holding one field of length 3: that field ends at 7, and the 2
    // bytes left must be zero.
    while (size - at >= 4) {
        qint64 length = Get16(extra.constData() + at + 2);
        if (at + 4 + length > size)
            return false;
        at += 4 + length;
    }
    for (; at < size; ++at) {
        if (extra[int(at)] != '\0')
            return false;
    }
    return true;
}

bool ZipCentralDirectory::FindNameRecord(QByteArray const& extra, QByteArray& name) {
    static char const cBom[] = "\xEF\xBB\xBF";
    auto const* bytes = reinterpret_cast<unsigned char const*>(extra.constData());
    const qint64 size = extra.size();
    qint64 at = 0;
    // Custom records have a 2-byte tag and a 4-byte big-endian length, so each needs 6 bytes
    // before its data. For example, D3 D7 00 00 00 08 followed by the mark and 5 bytes yields
    // those 5 bytes as the name.
    while (size - at >= 6) {
        quint64 length = (quint64(bytes[at + 2]) << 24) | (quint64(bytes[at + 3]) << 16) |
                         (quint64(bytes[at + 4]) << 8) | quint64(bytes[at + 5]);
        // A record claiming more than is left ends the walk: its data is not there.
        if (length > quint64(size - at - 6))
            return false;
        char const* data = extra.constData() + at + 6;
        if (bytes[at] == 0xD3 && bytes[at + 1] == 0xD7 && length >= 3 && std::memcmp(data, cBom, 3) == 0) {
            name = QByteArray(data + 3, int(length - 3));
            return true;
        }
        // A record that is not a matching name record is skipped by its own length, so a later one
        // can still be found.
        at += 6 + qint64(length);
    }
    return false;
}
