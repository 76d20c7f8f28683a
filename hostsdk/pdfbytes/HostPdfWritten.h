#pragma once
// The objects of a PDF that QPdfWriter is writing, read from the bytes it has written since a
// point, before any cross-reference table stands: an object is found by its header ("12 0 obj")
// among those bytes, and a stream's bytes are decoded (Flate, or none). Values are read as
// HostPdfScanner reads them; a reference ("12 0 R") is followed to the object it names.
//
// The bytes are not copied: they must outlive the reader.
#include <cstddef>
#include <string>
#include <vector>

#include "hostsdk/pdfbytes/HostPdfObjects.h"

class HostPdfWritten {
public:
    HostPdfWritten(const char* pdf, std::size_t size, std::size_t from) : mPdf(pdf), mSize(size), mFrom(from) {}

    // Where the body of object `id` begins (just after "n g obj"); 0 when it is not written.
    std::size_t Body(HostPdfObjects::Id id) const;
    // The entries of the dictionary that begins at `at`.
    bool Dictionary(std::size_t at, HostPdfObjects::Entries& entries) const;
    bool Dictionary(HostPdfObjects::Id id, HostPdfObjects::Entries& entries) const;
    // The dictionary an entry's value is, directly or by reference.
    bool Dictionary(const HostPdfObjects::Entry& entry, HostPdfObjects::Entries& entries) const;
    // The references of an entry's value: one, or a direct array of them.
    bool References(const HostPdfObjects::Entry& entry, std::vector<HostPdfObjects::Id>& ids) const;
    // An entry's value as a whole number, direct or by reference.
    bool Integer(const HostPdfObjects::Entry& entry, long long& value) const;
    // Where an entry's value begins, for a scanner.
    std::size_t Value(const HostPdfObjects::Entry& entry) const { return entry.begin + entry.key.size(); }
    // The decoded bytes of stream object `id`, appended to `data`; false with `error` set (what
    // the stream is, `what`, and why) when it is not written whole or cannot be decoded.
    bool Stream(HostPdfObjects::Id id, const std::string& what, std::string& data, std::string& error) const;

    const char* Bytes() const { return mPdf; }
    std::size_t Size() const { return mSize; }

private:
    const char* mPdf;
    std::size_t mSize;
    std::size_t mFrom;
};
