/*
 * Joins and cleans paths by their bytes: Clean folds the components, Absolute and FromFolderOf put
 * the working folder or a file's folder before a relative path and then clean it, and Shown turns
 * the bytes into UTF-8 text for messages.
 */
#include "hostsdk/files/HostFilePath.h"

#include "hostsdk/files/HostJsonSyntax.h"

#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

std::string WorkingFolder() {
    std::vector<char> folder(4096);
    // getcwd fails with ERANGE while the buffer is too small, so the buffer doubles until the path
    // fits; any other failure gives the root.
    while (getcwd(folder.data(), folder.size()) == nullptr) {
        if (errno != ERANGE)
            return "/";
        folder.resize(folder.size() * 2);
    }
    return folder.data();
}

}  // namespace

std::string HostFilePath::Clean(const std::string& path) {
    const bool absolute = !path.empty() && path[0] == '/';
    std::vector<std::string> parts;
    std::size_t start = 0;
    // "<=" reads the part after the last slash too; a trailing "/" yields an empty part, skipped.
    while (start <= path.size()) {
        std::size_t end = path.find('/', start);
        if (end == std::string::npos)
            end = path.size();
        const std::string part = path.substr(start, end - start);
        start = end + 1;
        if (part.empty() || part == ".")
            continue;
        // An absolute path drops a ".." at the root; a relative one keeps it when nothing can be
        // taken.
        if (part == ".." && !parts.empty() && parts.back() != "..")
            parts.pop_back();
        else if (part != ".." || !absolute)
            parts.push_back(part);
    }
    std::string clean = absolute ? "/" : "";
    for (std::size_t i = 0; i < parts.size(); ++i)
        clean += (i == 0 ? "" : "/") + parts[i];
    // Nothing left, as for "a/..", means the current folder.
    return clean.empty() ? "." : clean;
}

std::string HostFilePath::Absolute(const std::string& path) {
    if (!path.empty() && path[0] == '/')
        return Clean(path);
    return Clean(WorkingFolder() + "/" + path);
}

std::string HostFilePath::FromFolderOf(const std::string& file, const std::string& path) {
    if (!path.empty() && path[0] == '/')
        return Clean(path);
    // The "/.." removes the file's own name: file "/x/doc.json" and path "b.json" give
    // "/x/b.json".
    return Clean(Absolute(file) + "/../" + path);
}

std::string HostFilePath::Leaf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string HostFilePath::Shown(const std::string& path) {
    static const char cDigits[] = "0123456789ABCDEF";
    std::string shown;
    shown.reserve(path.size());
    for (std::size_t at = 0; at < path.size();) {
        const std::size_t length = HostJsonSyntax::Utf8Length(path, at);
        if (length > 0) {
            shown.append(path, at, length);
            at += length;
            continue;
        }
        // A byte that starts no whole UTF-8 character (length 0) is shown as two hex digits: 0xE9
        // gives "\xE9".
        const auto byte = static_cast<unsigned char>(path[at++]);
        shown += std::string("\\x") + cDigits[byte >> 4] + cDigits[byte & 0xF];
    }
    return shown;
}
