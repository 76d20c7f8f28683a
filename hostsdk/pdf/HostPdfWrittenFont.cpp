/*
 * Reads back one font object that QPdfWriter wrote into the PDF: the widths of its single
 * descendant font and, when present, its ToUnicode map from codes to UTF-16 text. Read resets the
 * state, then reads the widths and then the map, using HostPdfWritten to resolve dictionaries,
 * references and streams. Width and Characters then look codes up, giving the default width or an
 * empty string for a code that was not listed. All codes are taken as at most two bytes, below
 * cMostCodes.
 */
#include "hostsdk/pdf/HostPdfWrittenFont.h"

#include <vector>

#include "hostsdk/pdf/HostPdfScanner.h"

namespace {

// A code, and the characters of a map's entry, from their bytes (big-endian, as CMaps write them).
unsigned Code(const std::string& bytes) {
    // Big-endian: bytes 0x01 0x2A give 0x012A, and no bytes give 0.
    unsigned code = 0;
    for (const char byte : bytes)
        code = code << 8 | static_cast<unsigned char>(byte);
    return code;
}

QString Utf16(const std::string& bytes) {
    QString text;
    // Units are taken two bytes at a time, so bytes 00 41 give "A"; an odd last byte is dropped.
    for (std::size_t i = 0; i + 1 < bytes.size(); i += 2)
        text += QChar(static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) << 8 |
                                            static_cast<unsigned char>(bytes[i + 1])));
    return text;
}

// No code of a font QPdfWriter writes is this large: its codes are two bytes each.
constexpr long long cMostCodes = 1 << 16;

}  // namespace

bool HostPdfWrittenFont::Read(const HostPdfWritten& objects, int number, std::string& error) {
    // The maps and the default are cleared before reading, so nothing from a font read earlier
    // answers for this one.
    mWidths.clear();
    mCharacters.clear();
    mDefaultWidth = 1000;
    // Only generation 0 of `number` is looked up.
    const HostPdfObjects::Id id{number, 0};
    const std::string what = "the font " + id.Text();
    HostPdfObjects::Entries font;
    if (!objects.Dictionary(id, font)) {
        error = what + " is not written whole";
        return false;
    }
    const HostPdfObjects::Entry* descendants = HostPdfObjects::Find(font, "/DescendantFonts");
    std::vector<HostPdfObjects::Id> ids;
    HostPdfObjects::Entries descendant;
    // Exactly one descendant font must resolve to a dictionary with readable widths; any other
    // count fails the read.
    if (descendants == nullptr || !objects.References(*descendants, ids) || ids.size() != 1 ||
        !objects.Dictionary(ids.front(), descendant) || !ReadWidths(objects, descendant)) {
        error = what + " has no widths that can be read";
        return false;
    }
    const HostPdfObjects::Entry* map = HostPdfObjects::Find(font, "/ToUnicode");
    // A font without a map is not an error: Characters then gives an empty string for every code.
    if (map == nullptr)
        return true;
    if (!objects.References(*map, ids) || ids.size() != 1) {
        error = what + "'s map of characters is not one stream";
        return false;
    }
    std::string bytes;
    if (!objects.Stream(ids.front(), what + "'s map of characters", bytes, error))
        return false;
    if (!ReadMap(bytes)) {
        error = what + "'s map of characters cannot be read";
        return false;
    }
    return true;
}

double HostPdfWrittenFont::Width(unsigned code) const {
    const auto width = mWidths.find(code);
    // A code missing from /W has the /DW width, or 1000 when /DW is absent.
    return width == mWidths.end() ? mDefaultWidth : width->second;
}

QString HostPdfWrittenFont::Characters(unsigned code) const {
    const auto characters = mCharacters.find(code);
    return characters == mCharacters.end() ? QString() : characters->second;
}

bool HostPdfWrittenFont::ReadWidths(const HostPdfWritten& objects, const HostPdfObjects::Entries& descendant) {
    if (const HostPdfObjects::Entry* standard = HostPdfObjects::Find(descendant, "/DW")) {
        HostPdfScanner scanner(objects.Bytes(), objects.Size(), objects.Value(*standard));
        if (!scanner.Real(mDefaultWidth))
            return false;
    }
    const HostPdfObjects::Entry* widths = HostPdfObjects::Find(descendant, "/W");
    if (widths == nullptr)
        return true;
    HostPdfScanner scanner(objects.Bytes(), objects.Size(), objects.Value(*widths));
    HostPdfObjects::Id id;
    // /W may be written as a reference; the scanner then moves to the body of the referenced
    // object.
    if (scanner.Reference(id))
        scanner = HostPdfScanner(objects.Bytes(), objects.Size(), objects.Body(id));
    // "[ first [w w ...] first last w ... ]"
    if (!scanner.Take("["))
        return false;
    while (!scanner.Take("]")) {
        long long first = 0;
        long long last = 0;
        double width = 0;
        if (!scanner.Integer(first) || first >= cMostCodes)
            return false;
        // Array form: consecutive codes from `first`, so "5 [500 600]" gives code 5 width 500 and
        // code 6 width 600.
        if (scanner.Take("[")) {
            for (long long code = first; !scanner.Take("]"); ++code) {
                if (code >= cMostCodes || !scanner.Real(width))
                    return false;
                mWidths[static_cast<unsigned>(code)] = width;
            }
            continue;
        }
        // Range form: "10 12 250" gives codes 10, 11 and 12 width 250; a range that ends before it
        // starts is rejected.
        if (!scanner.Integer(last) || last < first || last >= cMostCodes || !scanner.Real(width))
            return false;
        for (long long code = first; code <= last; ++code)
            mWidths[static_cast<unsigned>(code)] = width;
    }
    return true;
}

bool HostPdfWrittenFont::ReadMap(const std::string& map) {
    HostPdfScanner scanner(map.data(), map.size(), 0);
    std::string low;
    std::string high;
    std::string target;
    for (char next = scanner.Peek(); next != '\0'; next = scanner.Peek()) {
        // Operator words are read here, and only the bfchar and bfrange sections fill the map;
        // other words, such as those of the CMap's header, are passed over.
        if (next != '/' && next != '(' && next != '<' && next != '[') {
            const std::string_view word = scanner.Word();
            if (word.empty())
                return false;
            if (word == "beginbfchar") {
                // "<code> <characters>" pairs.
                while (!scanner.Keyword("endbfchar")) {
                    // A code longer than two bytes fails the map rather than being folded into a
                    // wrong code.
                    if (!scanner.String(low) || low.size() > 2 || !scanner.String(target))
                        return false;
                    mCharacters[Code(low)] = Utf16(target);
                }
            } else if (word == "beginbfrange") {
                // "<low> <high> <first characters>" or "<low> <high> [<characters> ...]".
                while (!scanner.Keyword("endbfrange")) {
                    // Two-byte codes, as the code space of the fonts Qt writes.
                    if (!scanner.String(low) || !scanner.String(high) || low.size() > 2 || high.size() > 2 ||
                        Code(high) < Code(low))
                        return false;
                    // A bracket after the two codes means one string per code, not one string to
                    // count up from.
                    const bool listed = scanner.Take("[");
                    // Because high is at most 0xFFFF, `code` can pass it without wrapping, so the
                    // loop always ends.
                    for (unsigned code = Code(low); code <= Code(high); ++code) {
                        if (listed) {
                            if (!scanner.String(target))
                                return false;
                            mCharacters[code] = Utf16(target);
                            continue;
                        }
                        // Only the first code of the range reads a string; each later code reuses
                        // that `target`.
                        if (code == Code(low) && !scanner.String(target))
                            return false;
                        // Each code after the first stands for the characters of the one before,
                        // the last unit one more.
                        QString characters = Utf16(target);
                        // <0003> <0005> <0041> gives 3 → "A", 4 → "B" and 5 → "C"; only the last
                        // unit is raised, with no carry into earlier ones.
                        if (!characters.isEmpty())
                            characters.back() =
                                    QChar(static_cast<char16_t>(characters.back().unicode() + (code - Code(low))));
                        mCharacters[code] = characters;
                    }
                    // A listed range must be closed by its own bracket before the next entry.
                    if (listed && !scanner.Take("]"))
                        return false;
                }
            }
            continue;
        }
        // Names, strings, arrays and dictionaries outside the entries: passed over.
        if (!scanner.Value(0))
            return false;
    }
    return true;
}
