#pragma once
// Small PDFs made by hand for the reader's tests: numbered objects in the given order, one
// classic cross-reference table that lists each of them (the numbers between them free) and a
// trailer, so that a case changes only what it is about.
#include <cstdio>
#include <map>
#include <string>
#include <vector>

namespace pdfbuilder {

struct Object {
    int number;
    // What stands between "n 0 obj" and "endobj".
    std::string body;
};

inline std::string TableEntry(std::size_t offset, int generation, char kind) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu %05d %c \n", offset, generation, kind);
    return entry;
}

// `trailer` is the trailer's entries besides /Size.
inline std::string Pdf(const std::vector<Object>& objects, const std::string& trailer = "/Root 1 0 R") {
    std::string pdf = "%PDF-1.4\n";
    std::map<int, std::size_t> offsets;
    for (const Object& object : objects) {
        offsets[object.number] = pdf.size();
        pdf += std::to_string(object.number) + " 0 obj\n" + object.body + "\nendobj\n";
    }
    const int size = offsets.empty() ? 1 : offsets.rbegin()->first + 1;
    const std::size_t table = pdf.size();
    pdf += "xref\n0 " + std::to_string(size) + "\n" + TableEntry(0, 65535, 'f');
    for (int number = 1; number < size; ++number) {
        const auto found = offsets.find(number);
        pdf += found == offsets.end() ? TableEntry(0, 0, 'f') : TableEntry(found->second, 0, 'n');
    }
    pdf += "trailer\n<< /Size " + std::to_string(size) + " " + trailer + " >>\nstartxref\n" + std::to_string(table) +
           "\n%%EOF\n";
    return pdf;
}

// A catalog (1) and a page tree (2) of `count` pages (3 on), each "<< /Type /Page /Parent 2 0 R >>".
inline std::vector<Object> Pages(int count) {
    std::string kids;
    for (int i = 0; i < count; ++i)
        kids += " " + std::to_string(3 + i) + " 0 R";
    std::vector<Object> objects = {
            {1, "<< /Type /Catalog /Pages 2 0 R >>"},
            {2, "<< /Type /Pages /Kids [" + kids + " ] /Count " + std::to_string(count) + " >>"}};
    for (int i = 0; i < count; ++i)
        objects.push_back({3 + i, "<< /Type /Page /Parent 2 0 R >>"});
    return objects;
}

}  // namespace pdfbuilder
