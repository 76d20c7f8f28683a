/*
 * Builds an index of a PDF's objects straight from its bytes. Open finds the offset named after
 * the last "startxref", reads that classic cross-reference table and its trailer, then follows
 * each /Prev back through older tables, filling mTable from object number to offset, generation
 * and in-use flag. Because emplace keeps the first row of a number, the newest table's entry wins.
 * Body, Dictionary and Array look an object up, check its generation and that "n g obj" stands at
 * its offset, then parse what follows with HostPdfScanner. Every lookup reads mPdf, so it needs a
 * successful Open first.
 */
#include "hostsdk/pdfbytes/HostPdfObjects.h"

#include "hostsdk/pdfbytes/HostPdfScanner.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <limits>
#include <set>
#include <string_view>

namespace {

// The offset that the "startxref" at the end names; false when there is none or it lies
// outside the file.
bool StartOfLastTable(const char* pdf, std::size_t size, std::size_t& offset) {
    static const char cKeyword[] = "startxref";
    // Only the last 1024 bytes are searched, and rfind takes the last "startxref" among them; a
    // file shorter than that is searched whole.
    const std::size_t tail = std::min<std::size_t>(size, 1024);
    const std::string end(pdf + size - tail, tail);
    const std::string::size_type at = end.rfind(cKeyword);
    if (at == std::string::npos)
        return false;
    // The scanner runs over the copied tail, starting just past the keyword's 9 letters.
    HostPdfScanner scanner(end.data(), end.size(), at + sizeof cKeyword - 1);
    long long value = 0;
    // Integer takes no sign, so the offset is never negative; it must also lie inside the file, so
    // a 4000-byte file rejects 4000.
    if (!scanner.Integer(value) || static_cast<unsigned long long>(value) >= size)
        return false;
    offset = static_cast<std::size_t>(value);
    return true;
}

}  // namespace

std::string HostPdfObjects::Id::Text() const { return std::to_string(number) + " " + std::to_string(generation); }

bool HostPdfObjects::Open(const char* pdf, std::size_t size, std::string& error) {
    mPdf = pdf;
    mSize = size;
    // Cleared so that a second Open does not mix in the rows or trailer of an earlier file.
    mTrailer.clear();
    mTable.clear();
    if (!StartOfLastTable(pdf, size, mLastTable)) {
        error = "the PDF has no cross-reference table at its end";
        return false;
    }
    // Offsets already read: if table A's /Prev names B and B's names A, the second visit to A
    // fails instead of looping forever.
    std::set<std::size_t> read;
    for (std::size_t offset = mLastTable;;) {
        if (!read.insert(offset).second) {
            error = "the PDF's cross-reference tables go round in a circle";
            return false;
        }
        Entries trailer;
        if (!ReadTable(offset, trailer)) {
            // An update can only follow a classic table, not a cross-reference stream.
            error = "the PDF's cross-reference table at " + std::to_string(offset) + " cannot be read";
            return false;
        }
        // Only the first table read, the last in the file, gives the trailer that Trailer returns.
        if (offset == mLastTable)
            mTrailer = trailer;
        // A trailer without /Prev ends the chain; that is the only successful way out of the loop.
        const Entry* previous = Find(trailer, "/Prev");
        if (previous == nullptr)
            return true;
        const std::string value = Value(*previous);
        HostPdfScanner scanner(value.data(), value.size(), 0);
        long long next = 0;
        if (!scanner.Integer(next) || static_cast<unsigned long long>(next) >= size) {
            error = "the PDF's trailer names no earlier table it has: /Prev " + value;
            return false;
        }
        offset = static_cast<std::size_t>(next);
    }
}

bool HostPdfObjects::ReadTable(std::size_t offset, Entries& trailer) {
    // A table is "xref", then sections of "first count" and count rows of "offset generation n|f",
    // then "trailer" and its dictionary.
    HostPdfScanner scanner(mPdf, mSize, offset);
    if (!scanner.Keyword("xref"))
        return false;
    for (;;) {
        const std::size_t at = scanner.At();
        if (scanner.Keyword("trailer"))
            return scanner.Entries(0, &trailer);
        // The section is read from `at`, where the test for "trailer" began, not from wherever
        // that test left the scanner.
        HostPdfScanner section(mPdf, mSize, at);
        long long first = 0;
        long long count = 0;
        // Each entry takes 20 bytes: a count the rest of the file cannot hold is a broken one.
        if (!section.Integer(first) || !section.Integer(count) || first > std::numeric_limits<int>::max() - count ||
            static_cast<unsigned long long>(count) > (mSize - section.At()) / 20)
            return false;
        mTable.reserve(mTable.size() + static_cast<std::size_t>(count));
        for (long long i = 0; i < count; ++i) {
            long long entryOffset = 0;
            int generation = 0;
            if (!section.Integer(entryOffset) || !section.Number(generation))
                return false;
            const std::string_view kind = section.Word();
            if (kind != "n" && kind != "f")
                return false;
            // The newest table is read first: an older entry of the same object stays unread.
            mTable.emplace(static_cast<int>(first + i),
                           Row{static_cast<std::size_t>(entryOffset), generation, kind == "n"});
        }
        // The outer scanner goes on after this section's last row.
        scanner = section;
    }
}

bool HostPdfObjects::Body(Id id, std::size_t& at, std::string& error) const {
    const auto row = mTable.find(id.number);
    // A free ("f") row or another generation counts as absent, so an object replaced by a later
    // update cannot be reached by its old generation.
    if (row == mTable.end() || !row->second.used || row->second.generation != id.generation) {
        error = "object " + id.Text() + " is not in the PDF's cross-reference table";
        return false;
    }
    HostPdfScanner scanner(mPdf, mSize, row->second.offset);
    Id found;
    // The bytes at the offset must repeat the same number and generation before "obj"; a stale or
    // wrong offset fails here.
    if (row->second.offset >= mSize || !scanner.Number(found.number) || !scanner.Number(found.generation) ||
        !(found == id) || !scanner.Keyword("obj")) {
        error = "object " + id.Text() + " is not where the PDF's cross-reference table says";
        return false;
    }
    at = scanner.At();
    return true;
}

bool HostPdfObjects::Dictionary(Id id, Entries& entries, std::string& error) const {
    entries.clear();
    std::size_t at = 0;
    if (!Body(id, at, error))
        return false;
    HostPdfScanner scanner(mPdf, mSize, at);
    if (!scanner.Entries(0, &entries)) {
        error = "object " + id.Text() + " is no dictionary that can be read";
        return false;
    }
    return true;
}

bool HostPdfObjects::Array(Id id, std::vector<Id>& ids, std::string& error) const {
    ids.clear();
    std::size_t at = 0;
    if (!Body(id, at, error))
        return false;
    HostPdfScanner scanner(mPdf, mSize, at);
    if (!scanner.References(ids)) {
        ids.clear();
        error = "object " + id.Text() + " is no array of references";
        return false;
    }
    return true;
}

const HostPdfObjects::Entry* HostPdfObjects::Find(const Entries& entries, const char* key) {
    const auto found =
            std::find_if(entries.begin(), entries.end(), [&](const Entry& entry) { return entry.key == key; });
    // Keys keep their slash, so callers pass "/Prev", not "Prev"; the first entry with that key is
    // returned.
    return found == entries.end() ? nullptr : &*found;
}

std::string HostPdfObjects::Value(const Entry& entry) const {
    // For "/Prev 1234" beginning at 100, reading starts at 105, Skip passes the space, and "1234"
    // is returned.
    HostPdfScanner scanner(mPdf, mSize, entry.begin + entry.key.size());
    scanner.Skip();
    // Clamped to entry.end so that the length below can never wrap.
    const std::size_t begin = std::min(scanner.At(), entry.end);
    return std::string(mPdf + begin, entry.end - begin);
}

bool HostPdfObjects::References(const Entry& entry, std::vector<Id>& ids) const {
    ids.clear();
    HostPdfScanner scanner(mPdf, mSize, entry.begin + entry.key.size());
    Id id;
    // A lone "3 0 R" is tried first; otherwise the value must be a direct array of references
    // only.
    if (scanner.Reference(id)) {
        ids.push_back(id);
        return true;
    }
    if (scanner.References(ids))
        return true;
    ids.clear();
    return false;
}
