#include "hostsdk/pdf/HostPdfBoxes.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <exception>
#include <map>
#include <set>
#include <utility>

#include "hostsdk/pdfbytes/HostPdfObjects.h"

namespace {

// A length as PDF writes a real: fixed point, no trailing zeros.
std::string PdfReal(double value) {
    // Most lengths are whole points.
    if (value == std::floor(value) && std::fabs(value) < 1e9)
        return std::to_string(static_cast<long long>(value));
    // Not printf: the host's Qt sets the C locale from the environment, and a German one would
    // write "8,5039", which no PDF reader takes for a number.
    char text[64];
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, value, std::chars_format::fixed, 4);
    std::string number(text, written.ec == std::errc() ? written.ptr : text);
    if (number.empty())
        return "0";
    number.erase(number.find_last_not_of('0') + 1);
    if (number.back() == '.')
        number.pop_back();
    return number == "-0" ? "0" : number;
}

// A rectangle given from the sheet's top left, in the page's coordinates (y up from the bottom,
// which is the sheet's bottom).
std::string Box(const HostPdfRect& rect, double top) {
    return "[ " + PdfReal(rect.x) + " " + PdfReal(top - rect.y - rect.height) + " " + PdfReal(rect.x + rect.width) +
           " " + PdfReal(top - rect.y) + " ]";
}

using Id = HostPdfObjects::Id;
using Page = std::pair<Id, HostPdfObjects::Entries>;

// The pages under the page tree nodes `kids`, in order, each with its dictionary. `seen` holds
// the tree's objects met so far: a tree that names one twice would be walked without end.
bool CollectPages(const HostPdfObjects& objects, const std::vector<Id>& kids, int depth, std::set<int>& seen,
                  std::vector<Page>& pages, std::string& error) {
    if (depth > 32) {
        error = "the PDF's page tree is too deep";
        return false;
    }
    for (const Id& id : kids) {
        if (!seen.insert(id.number).second) {
            error = "the PDF's page tree names object " + id.Text() + " twice";
            return false;
        }
        HostPdfObjects::Entries entries;
        if (!objects.Dictionary(id, entries, error)) {
            error = "page object " + id.Text() + " cannot be read: " + error;
            return false;
        }
        const HostPdfObjects::Entry* type = HostPdfObjects::Find(entries, "/Type");
        const std::string kind = type == nullptr ? std::string() : objects.Value(*type);
        if (kind == "/Page") {
            pages.emplace_back(id, std::move(entries));
            continue;
        }
        if (kind != "/Pages") {
            error = "object " + id.Text() + " in the page tree is no page";
            return false;
        }
        // The kids are an array, or an array object of their own.
        const HostPdfObjects::Entry* kidsEntry = HostPdfObjects::Find(entries, "/Kids");
        std::vector<Id> next;
        if (kidsEntry == nullptr || !objects.References(*kidsEntry, next)) {
            error = "the page tree node " + id.Text() + " has no list of kids";
            return false;
        }
        if (objects.Value(*kidsEntry).front() != '[' && !objects.Array(next.front(), next, error))
            return false;
        if (!CollectPages(objects, next, depth + 1, seen, pages, error))
            return false;
    }
    return true;
}

// The catalog's page tree root.
bool PageTree(const HostPdfObjects& objects, std::vector<Id>& root, std::string& error) {
    const HostPdfObjects::Entry* catalogEntry = HostPdfObjects::Find(objects.Trailer(), "/Root");
    std::vector<Id> catalog;
    HostPdfObjects::Entries entries;
    if (catalogEntry == nullptr || !objects.References(*catalogEntry, catalog) || catalog.size() != 1 ||
        !objects.Dictionary(catalog.front(), entries, error)) {
        error = "the PDF's catalog cannot be read";
        return false;
    }
    const HostPdfObjects::Entry* pages = HostPdfObjects::Find(entries, "/Pages");
    if (pages == nullptr || !objects.References(*pages, root) || root.size() != 1) {
        error = "the PDF's catalog names no page tree";
        return false;
    }
    return true;
}

// The page's dictionary with the sheet's boxes, its other entries as they were drawn.
std::string Dictionary(const char* pdf, const HostPdfObjects::Entries& entries, const HostPdfSheet& sheet) {
    std::string text = "<<";
    for (const HostPdfObjects::Entry& entry : entries)
        if (entry.key != "/MediaBox" && entry.key != "/CropBox" && entry.key != "/TrimBox" && entry.key != "/BleedBox")
            text.append(" ").append(pdf + entry.begin, entry.end - entry.begin);
    const double top = sheet.height;
    return text + " /MediaBox " + Box({0, 0, sheet.width, sheet.height}, top) + " /TrimBox " + Box(sheet.trim, top) +
           " /BleedBox " + Box(sheet.bleed, top) + " >>";
}

std::string Entry(std::size_t offset, int generation) {
    char entry[32];
    std::snprintf(entry, sizeof entry, "%010zu %05d n\r\n", offset, generation);
    return entry;
}

// The last trailer with /Prev naming the last table, its keys in order: the update's trailer.
std::string Trailer(const HostPdfObjects& objects) {
    // A key given twice keeps its first value, as the reader finds it.
    std::map<std::string, std::string> entries;
    for (const HostPdfObjects::Entry& entry : objects.Trailer())
        entries.emplace(entry.key, objects.Value(entry));
    // The tables of this update are classic ones only.
    entries.erase("/XRefStm");
    entries["/Prev"] = std::to_string(objects.LastTable());
    std::string text = "<<";
    for (const auto& entry : entries)
        text.append(" ").append(entry.first).append(" ").append(entry.second);
    return text + " >>";
}

bool Build(const char* pdf, std::size_t size, const std::vector<HostPdfSheet>& sheets, std::string& update,
           std::string& error) {
    HostPdfObjects objects;
    std::vector<Id> root;
    std::vector<Page> pages;
    std::set<int> seen;
    if (!objects.Open(pdf, size, error) || !PageTree(objects, root, error) ||
        !CollectPages(objects, root, 0, seen, pages, error))
        return false;
    if (pages.size() != sheets.size()) {
        error = "the PDF has " + std::to_string(pages.size()) + " pages, not " + std::to_string(sheets.size());
        return false;
    }
    if (size > 0 && pdf[size - 1] != '\n' && pdf[size - 1] != '\r')
        update += '\n';
    std::vector<std::pair<Id, std::size_t>> written;
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const Id id = pages[i].first;
        written.emplace_back(id, size + update.size());
        update += std::to_string(id.number) + " " + std::to_string(id.generation) + " obj\n" +
                  Dictionary(pdf, pages[i].second, sheets[i]) + "\nendobj\n";
    }
    const std::size_t table = size + update.size();
    std::sort(written.begin(), written.end(),
              [](const auto& a, const auto& b) { return a.first.number < b.first.number; });
    update += "xref\n";
    for (std::size_t first = 0; first < written.size();) {
        std::size_t last = first + 1;
        while (last < written.size() && written[last].first.number == written[last - 1].first.number + 1)
            ++last;
        update += std::to_string(written[first].first.number) + " " + std::to_string(last - first) + "\n";
        for (; first < last; ++first)
            update += Entry(written[first].second, written[first].first.generation);
    }
    update += "trailer\n" + Trailer(objects) + "\nstartxref\n" + std::to_string(table) + "\n%%EOF\n";
    return true;
}

}  // namespace

bool HostPdfBoxes::Update(const char* pdf, std::size_t size, const std::vector<HostPdfSheet>& sheets,
                          std::string& update, std::string& error) {
    update.clear();
    try {
        if (Build(pdf, size, sheets, update, error))
            return true;
    } catch (const std::exception& exception) {
        error = exception.what();
    }
    update.clear();
    return false;
}
