/*
 * Reads macOS-style bundle layouts on a system with /proc and the dynamic loader's image list. A
 * bundle is a folder holding Contents/Info.plist, its executable sits in Contents/MacOS, and plist
 * strings are found by plain text search. MainBundle and FindLoaded start from an executable path
 * and climb two folders to reach its bundle; FindLoaded then matches CFBundleIdentifier through
 * InfoString.
 */
#include "standin/StandinBundle.h"

#include <link.h>
#include <sys/stat.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <vector>

#include "standin/StandinPathParts.h"

namespace {

// Replaces the five XML entities in one left-to-right pass without rescanning the output, so
// "&amp;lt;" becomes "&lt;", not "<". An unknown entity such as "&nbsp;" is copied as is.
std::string Unescape(std::string text) {
    static const std::pair<char const*, char const*> cEntities[] = {
        {"&lt;", "<"}, {"&gt;", ">"}, {"&quot;", "\""}, {"&apos;", "'"}, {"&amp;", "&"}};
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        bool replaced = false;
        if (text[i] == '&') {
            for (auto const& [entity, plain] : cEntities) {
                const std::string e(entity);
                if (text.compare(i, e.size(), e) == 0) {
                    out += plain;
                    i += e.size();
                    replaced = true;
                    break;
                }
            }
        }
        if (!replaced)
            out += text[i++];
    }
    return out;
}

// Unlike StandinPathParts::Branch, a path without "/" has no branch here.
std::string Branch(std::string const& path) {
    const std::size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return std::string();
    // "/a" gives "/", and "a/b" gives "a".
    return slash == 0 ? std::string("/") : path.substr(0, slash);
}

}  // namespace

bool StandinBundle::IsBundle(std::string const& folder) {
    struct stat info {};
    // Only a regular Info.plist file counts; a folder by that name does not.
    return stat((folder + "/Contents/Info.plist").c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

bool StandinBundle::InfoString(std::string const& bundle, std::string const& key, std::string& value) {
    std::ifstream in(bundle + "/Contents/Info.plist", std::ios::binary);
    if (!in)
        return false;
    std::stringstream buffer;
    buffer << in.rdbuf();
    const std::string text = buffer.str();
    const std::string tag = "<key>" + key + "</key>";
    // Only the first occurrence of the key is read, and its value must be a <string> element after
    // optional whitespace. Any other element, such as <true/>, gives false and leaves value
    // untouched.
    const std::size_t at = text.find(tag);
    if (at == std::string::npos)
        return false;
    std::size_t pos = text.find_first_not_of(" \t\r\n", at + tag.size());
    const std::string open = "<string>";
    if (pos == std::string::npos || text.compare(pos, open.size(), open) != 0)
        return false;
    pos += open.size();
    const std::size_t end = text.find("</string>", pos);
    if (end == std::string::npos)
        return false;
    value = Unescape(text.substr(pos, end - pos));
    return true;
}

std::string StandinBundle::Executable(std::string const& bundle) {
    std::string name;
    // Without a usable CFBundleExecutable, the leaf minus its extension is used: "/x/Tool.app"
    // gives "/x/Tool.app/Contents/MacOS/Tool".
    if (!InfoString(bundle, "CFBundleExecutable", name) || name.empty()) {
        name = StandinPathParts::Leaf(bundle);
        const std::size_t dot = name.find_last_of('.');
        if (dot != std::string::npos && dot > 0)
            name.resize(dot);
    }
    return bundle + "/Contents/MacOS/" + name;
}

std::string StandinBundle::BundleOfExecutable(std::string const& file) {
    // "/x/Tool.app/Contents/MacOS/Tool" climbs to "/x/Tool.app"; any path not inside
    // Contents/MacOS gives empty.
    const std::string macos = Branch(file);
    const std::string contents = Branch(macos);
    if (StandinPathParts::Leaf(macos) != "MacOS" || StandinPathParts::Leaf(contents) != "Contents")
        return std::string();
    return Branch(contents);
}

std::string StandinBundle::MainExecutable() {
    std::vector<char> buffer(4096);
    const ssize_t n = readlink("/proc/self/exe", buffer.data(), buffer.size());
    // readlink does not terminate the text, and a result that fills the buffer may be cut short,
    // so both that and an error give empty.
    if (n <= 0 || static_cast<std::size_t>(n) >= buffer.size())
        return std::string();
    return std::string(buffer.data(), static_cast<std::size_t>(n));
}

std::string StandinBundle::MainBundle() {
    const std::string exe = MainExecutable();
    const std::string bundle = BundleOfExecutable(exe);
    // A program outside a bundle uses its own folder; an unreadable executable path gives empty.
    return bundle.empty() ? Branch(exe) : bundle;
}

std::string StandinBundle::FindLoaded(std::string const& id) {
    struct Search {
        std::string id;
        std::string found;
    } search{id, std::string()};
    auto visit = [](dl_phdr_info* info, size_t, void* data) -> int {
        auto* s = static_cast<Search*>(data);
        std::string file = info->dlpi_name != nullptr ? info->dlpi_name : "";
        if (file.empty())
            file = MainExecutable();  // the program itself is listed without a name
        const std::string bundle = BundleOfExecutable(file);
        std::string value;
        if (!bundle.empty() && InfoString(bundle, "CFBundleIdentifier", value) && value == s->id) {
            s->found = bundle;
            return 1;
        }
        return 0;
    };
    // dl_iterate_phdr stops at the first callback that returns nonzero, so the first loaded image
    // whose bundle matches wins; the result is empty when none does.
    dl_iterate_phdr(visit, &search);
    return search.found;
}
