#include "hostsdk/pdfbytes/HostPdfWritten.h"

#include <zlib.h>

#include <algorithm>
#include <charconv>
#include <limits>
#include <string_view>

#include "hostsdk/pdfbytes/HostPdfScanner.h"

namespace {

// A stream larger than this is taken for a broken one: a page of the largest size full of small
// text holds less.
constexpr std::size_t cLargestStream = std::size_t{1} << 28;

using Id = HostPdfObjects::Id;

// A decoder kept for the thread and reset for each stream: one made and freed for each page's
// content (its state and its window) would cost about what decoding the page does.
class KeptInflater {
public:
    KeptInflater() = default;
    KeptInflater(const KeptInflater&) = delete;
    KeptInflater& operator=(const KeptInflater&) = delete;
    ~KeptInflater() {
        if (mReady)
            inflateEnd(&mStream);
    }

    // The decoder, reset; null when zlib has no memory for it.
    z_stream* Reset() {
        if (!mReady)
            mReady = inflateInit(&mStream) == Z_OK;
        else if (inflateReset(&mStream) != Z_OK)
            return nullptr;
        return mReady ? &mStream : nullptr;
    }

private:
    z_stream mStream{};
    bool mReady = false;
};

bool Inflate(const char* bytes, std::size_t size, std::string& data) {
    thread_local KeptInflater fInflater;
    z_stream* stream = fInflater.Reset();
    if (stream == nullptr)
        return false;
    stream->next_in = reinterpret_cast<Bytef*>(const_cast<char*>(bytes));
    stream->avail_in = static_cast<uInt>(std::min<std::size_t>(size, std::numeric_limits<uInt>::max()));
    data.reserve(data.size() + size * 4);
    // Decoded a piece at a time and appended: the string is never filled only to be overwritten.
    static constexpr std::size_t cPiece = 1 << 14;
    // Left uninitialised: zlib writes each byte before it is read.
    Bytef piece[cPiece];
    int result = Z_OK;
    while (result == Z_OK && data.size() < cLargestStream) {
        stream->next_out = piece;
        stream->avail_out = static_cast<uInt>(cPiece);
        result = inflate(stream, Z_NO_FLUSH);
        data.append(reinterpret_cast<const char*>(piece), cPiece - stream->avail_out);
    }
    // Nothing of this stream is held past it.
    stream->next_in = nullptr;
    stream->next_out = nullptr;
    return result == Z_STREAM_END;
}

}  // namespace

std::size_t HostPdfWritten::Body(Id id) const {
    // "12 0 obj", made without an allocation: objects are looked up several times a page.
    char text[32];
    char* end = std::to_chars(text, text + 11, id.number).ptr;
    *end++ = ' ';
    end = std::to_chars(end, end + 11, id.generation).ptr;
    const std::string_view header(text, static_cast<std::size_t>(std::copy_n(" obj", 4, end) - text));
    const std::string_view bytes(mPdf, mSize);
    for (std::size_t at = bytes.find(header, mFrom); at != std::string_view::npos; at = bytes.find(header, at + 1)) {
        const std::size_t end = at + header.size();
        if ((at == 0 || HostPdfScanner::IsSpace(mPdf[at - 1])) &&
            (end == mSize || !HostPdfScanner::IsRegular(mPdf[end])))
            return end;
    }
    return 0;
}

bool HostPdfWritten::Dictionary(std::size_t at, HostPdfObjects::Entries& entries) const {
    HostPdfScanner scanner(mPdf, mSize, at);
    entries.clear();
    return at > 0 && scanner.Entries(0, &entries);
}

bool HostPdfWritten::Dictionary(Id id, HostPdfObjects::Entries& entries) const { return Dictionary(Body(id), entries); }

bool HostPdfWritten::Dictionary(const HostPdfObjects::Entry& entry, HostPdfObjects::Entries& entries) const {
    HostPdfScanner scanner(mPdf, mSize, Value(entry));
    Id id;
    return scanner.Reference(id) ? Dictionary(id, entries) : Dictionary(scanner.At(), entries);
}

bool HostPdfWritten::References(const HostPdfObjects::Entry& entry, std::vector<Id>& ids) const {
    HostPdfScanner scanner(mPdf, mSize, Value(entry));
    Id id;
    ids.clear();
    if (scanner.Reference(id)) {
        ids.push_back(id);
        return true;
    }
    return scanner.References(ids);
}

bool HostPdfWritten::Integer(const HostPdfObjects::Entry& entry, long long& value) const {
    HostPdfScanner scanner(mPdf, mSize, Value(entry));
    Id id;
    if (!scanner.Reference(id))
        return scanner.Integer(value);
    const std::size_t body = Body(id);
    HostPdfScanner object(mPdf, mSize, body);
    return body > 0 && object.Integer(value);
}

bool HostPdfWritten::Stream(Id id, const std::string& what, std::string& data, std::string& error) const {
    const std::size_t body = Body(id);
    HostPdfScanner scanner(mPdf, mSize, body);
    HostPdfObjects::Entries entries;
    if (body == 0 || !scanner.Entries(0, &entries) || !scanner.Keyword("stream")) {
        error = what + " " + id.Text() + " is no stream written whole";
        return false;
    }
    const HostPdfObjects::Entry* length = HostPdfObjects::Find(entries, "/Length");
    long long bytes = 0;
    if (length == nullptr || !Integer(*length, bytes)) {
        error = what + " " + id.Text() + " has no length that can be read";
        return false;
    }
    bool flate = false;
    if (const HostPdfObjects::Entry* filter = HostPdfObjects::Find(entries, "/Filter")) {
        // "/FlateDecode", alone or as an array's one filter.
        HostPdfScanner value(mPdf, mSize, Value(*filter));
        const bool array = value.Take("[");
        std::string name;
        flate = value.Name(name) && name == "/FlateDecode" && (!array || value.Take("]"));
        if (!flate) {
            error = what + " " + id.Text() + " is in a filter other than Flate";
            return false;
        }
    }
    // The data begin after the end of the line "stream" stands on.
    std::size_t at = scanner.At();
    if (at < mSize && mPdf[at] == '\r')
        ++at;
    if (at < mSize && mPdf[at] == '\n')
        ++at;
    if (static_cast<unsigned long long>(bytes) > mSize - at) {
        error = what + " " + id.Text() + " is longer than what is written";
        return false;
    }
    if (!flate) {
        data.append(mPdf + at, static_cast<std::size_t>(bytes));
        return true;
    }
    if (!Inflate(mPdf + at, static_cast<std::size_t>(bytes), data)) {
        error = what + " " + id.Text() + " cannot be decoded";
        return false;
    }
    return true;
}
