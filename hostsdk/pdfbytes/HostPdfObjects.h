#pragma once
// Reads the objects of a PDF straight from its bytes, as far as setting its page boxes needs: the
// classic cross-reference tables, from the last one back through each /Prev (an object's newest
// entry wins), the last trailer, and an object's dictionary as its entries' text. Streams are
// never decoded and nothing is mended: a cross-reference stream, a table or dictionary that does
// not parse, or an entry that does not point at its object fails with a message that says which.
//
// The bytes are not copied: they must outlive the reader.
#include <cstddef>
#include <string>
#include <unordered_map>
#include <vector>

class HostPdfObjects {
public:
    struct Id {
        int number = 0;
        int generation = 0;
        bool operator==(const Id& other) const { return number == other.number && generation == other.generation; }
        // "6 0", for messages.
        std::string Text() const;
    };
    // A dictionary's entry: its key ("/Type") and the bytes of key and value as they stand.
    struct Entry {
        std::string key;
        std::size_t begin = 0;
        std::size_t end = 0;
    };
    using Entries = std::vector<Entry>;

    // Reads the tables and the trailer of `pdf` (`size` bytes).
    bool Open(const char* pdf, std::size_t size, std::string& error);
    // The offset of the last cross-reference table.
    std::size_t LastTable() const { return mLastTable; }
    const Entries& Trailer() const { return mTrailer; }
    // The entries of object `id`'s dictionary.
    bool Dictionary(Id id, Entries& entries, std::string& error) const;
    // The references of the array object `id` ("n g obj [ 6 0 R 11 0 R ] endobj").
    bool Array(Id id, std::vector<Id>& ids, std::string& error) const;

    // The first entry of `entries` named `key`, or null.
    static const Entry* Find(const Entries& entries, const char* key);
    // The text of the entry's value ("3 0 R", "[ 6 0 R ]").
    std::string Value(const Entry& entry) const;
    // The objects the value refers to: a lone reference, or the references of a direct array.
    // False, with no ids, when the value is neither or the array holds anything else.
    bool References(const Entry& entry, std::vector<Id>& ids) const;

private:
    struct Row {
        std::size_t offset = 0;
        int generation = 0;
        bool used = false;
    };

    bool ReadTable(std::size_t offset, Entries& trailer);
    // The offset just after "n g obj" of object `id`, as its table entry says.
    bool Body(Id id, std::size_t& at, std::string& error) const;

    const char* mPdf = nullptr;
    std::size_t mSize = 0;
    std::size_t mLastTable = 0;
    Entries mTrailer;
    std::unordered_map<int, Row> mTable;
};
