/*
 * Reads and writes job-options text through one table of keys, each pairing a name with a reader
 * that checks and stores its value and a writer that formats it. Read loads the file with
 * HostFileReader and hands the text to Parse, prefixing any error with the file's shown path.
 * Parse fills fresh default settings and copies them out only after every line passed. Format
 * lists every key in table order.
 */
#include "hostsdk/pdf/HostJobOptions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <functional>
#include <locale>
#include <set>
#include <sstream>
#include <vector>

#include "hostsdk/base/IPDFExportPrefs.h"
#include "hostsdk/files/HostFilePath.h"
#include "hostsdk/files/HostFileReader.h"

namespace {

// Strips spaces, tabs and CRs from both ends; text of only those characters gives an empty string.
std::string Trimmed(const std::string& text) {
    const std::string::size_type first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos)
        return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// Only the exact lowercase words pass: "True" or "1" fail and leave the flag as it was.
bool ReadFlag(const std::string& value, bool& flag) {
    if (value != "true" && value != "false")
        return false;
    flag = value == "true";
    return true;
}

// The classic locale makes "8.5" read the same whatever the global locale is; empty text, trailing
// text such as "3pt", NaN or infinity, and values past either bound all fail, and `number` is set
// only on success.
bool ReadNumber(const std::string& value, double minimum, bool minimumAllowed, double maximum, double& number) {
    std::istringstream input(value);
    input.imbue(std::locale::classic());
    double read = 0;
    input >> read;
    if (!input || !input.eof() || !std::isfinite(read) || read > maximum || read < minimum ||
        (!minimumAllowed && read == minimum))
        return false;
    number = read;
    return true;
}

// One key of the file: its name, how its value is read into the settings and written from them.
struct Key {
    const char* name;
    std::function<bool(const std::string&, HostPdfSettings&)> read;
    std::function<std::string(const HostPdfSettings&)> write;
};

// The shortest text that reads back as the same number: six digits would lose what a file gave.
std::string Number(double value) {
    char text[32];
    // The shortest form that reads back unchanged, e.g. 0.1 gives "0.1".
    const std::to_chars_result written = std::to_chars(text, text + sizeof text, value);
    return std::string(text, written.ptr);
}

// The member pointer lets one helper serve every flag key.
Key Flag(const char* name, bool HostPdfSettings::*member) {
    return {name, [member](const std::string& value, HostPdfSettings& settings) { return ReadFlag(value, settings.*member); },
            [member](const HostPdfSettings& settings) { return std::string(settings.*member ? "true" : "false"); }};
}

// A length in points from 0 (allowed or not) up to maximum; field gives the number in the settings,
// read or written.
template <class Field>
Key Length(const char* name, Field field, bool zeroAllowed, double maximum) {
    // `field` returns a reference, so the reader stores straight into the settings; for the
    // writer's const settings the lambdas' `auto&` deduces a const reference.
    return {name,
            [=](const std::string& value, HostPdfSettings& settings) {
                return ReadNumber(value, 0, zeroAllowed, maximum, field(settings));
            },
            [=](const HostPdfSettings& settings) { return Number(field(settings)); }};
}

Key Bleed(const char* name, double HostEdges::*side) {
    // Bleeds reach through the settings' bleed edges to one side; zero is allowed.
    return Length(name, [side](auto& settings) -> auto& { return settings.bleed.*side; }, true,
                  IPDFExportPrefs::cMaximumBleed);
}

Key Length(const char* name, double HostPdfSettings::*member, bool zeroAllowed, double maximum) {
    // For lengths held directly in the settings.
    return Length(name, [member](auto& settings) -> auto& { return settings.*member; }, zeroAllowed, maximum);
}

// In the order a written file lists them.
const std::vector<Key>& Keys() {
    // Built once, on the first call; marksWeight alone refuses zero.
    static const std::vector<Key> cKeys = {
            Flag("useDocumentBleed", &HostPdfSettings::useDocumentBleed),
            Bleed("bleedTop", &HostEdges::top),
            Bleed("bleedBottom", &HostEdges::bottom),
            Bleed("bleedInside", &HostEdges::inside),
            Bleed("bleedOutside", &HostEdges::outside),
            Flag("includeSlug", &HostPdfSettings::includeSlug),
            Flag("spreads", &HostPdfSettings::spreads),
            Flag("cropMarks", &HostPdfSettings::cropMarks),
            Flag("bleedMarks", &HostPdfSettings::bleedMarks),
            Flag("registrationMarks", &HostPdfSettings::registrationMarks),
            Flag("colorBars", &HostPdfSettings::colorBars),
            Flag("pageInformation", &HostPdfSettings::pageInformation),
            Length("marksOffset", &HostPdfSettings::marksOffset, true, IPDFExportPrefs::cMaximumMarksOffset),
            Length("marksWeight", &HostPdfSettings::marksWeight, false, IPDFExportPrefs::cMaximumMarksWeight),
    };
    return cKeys;
}

const Key* FindKey(const std::string& name) {
    // Exact, case-sensitive match; the pointer into the static table stays valid for the program's
    // life.
    const auto found = std::find_if(Keys().begin(), Keys().end(), [&name](const Key& key) { return name == key.name; });
    return found == Keys().end() ? nullptr : &*found;
}

}  // namespace

bool HostJobOptions::Read(const std::string& file, HostPdfSettings& settings, std::string& error) {
    std::string text;
    if (!HostFileReader::Read(file, cMaximumSize, text, error) || !Parse(text, settings, error)) {
        error = HostFilePath::Shown(file) + ": " + error;
        return false;
    }
    return true;
}

bool HostJobOptions::Parse(const std::string& text, HostPdfSettings& settings, std::string& error) {
    // Checked here too, since Parse may be called on text that never went through the file reader.
    if (text.size() > cMaximumSize) {
        error = "larger than 64 KiB";
        return false;
    }
    // A lone CR and a CR LF both end a line; the empty lines this makes are skipped.
    std::string lines = text;
    for (char& c : lines)
        if (c == '\r')
            c = '\n';
    // Starting from defaults, a key not given keeps its default rather than the caller's value.
    HostPdfSettings read;
    std::set<std::string> seen;
    std::istringstream input(lines);
    std::string line;
    for (int number = 1; std::getline(input, line); ++number) {
        line = Trimmed(line);
        if (line.empty() || line[0] == '#')
            continue;
        const std::string::size_type equals = line.find('=');
        // With no "=" the whole line is taken as the key, then refused, e.g. "spreads" alone.
        const std::string key = Trimmed(line.substr(0, equals));
        const Key* const known = FindKey(key);
        const std::string where = "line " + std::to_string(number) + ": ";
        if (equals == std::string::npos || known == nullptr) {
            error = where + "not a known key and a value: " + line;
            return false;
        }
        // Refused even when both values are the same.
        if (!seen.insert(key).second) {
            error = where + key + " given twice";
            return false;
        }
        // A value of the wrong form, such as "yes" for a flag, is reported as out of range as
        // well.
        if (!known->read(Trimmed(line.substr(equals + 1)), read)) {
            error = where + "the value of " + key + " is out of its range";
            return false;
        }
    }
    // Assigned only here, so any failure above leaves the caller's settings untouched.
    settings = read;
    return true;
}

std::string HostJobOptions::Format(const HostPdfSettings& settings) {
    std::string text;
    for (const Key& key : Keys())
        text += std::string(key.name) + " = " + key.write(settings) + "\n";
    return text;
}
