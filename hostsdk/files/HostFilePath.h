#pragma once
// Paths as the system takes them: bytes, whatever encoding a name has (a file name on Linux need
// not be UTF-8). Paths are joined and cleaned by their bytes, never through a text type that would
// replace what is not UTF-8 and so name another file; shown, they are UTF-8 text.
#include <string>

class HostFilePath {
public:
    // `path` without "." and empty components, a ".." taking the component before it (at the root
    // it stays the root), and without a trailing "/": "/a/./b/../c/" is "/a/c". Relative paths stay
    // relative ("a/../.." is "..").
    static std::string Clean(const std::string& path);
    // `path` from the working folder when it is relative, cleaned.
    static std::string Absolute(const std::string& path);
    // `path` as the file `file` names it: from the folder of `file` unless it is absolute; cleaned.
    static std::string FromFolderOf(const std::string& file, const std::string& path);
    // The last component of `path`.
    static std::string Leaf(const std::string& path);
    // `path` as text: its UTF-8 as it is, each byte that is not part of a UTF-8 character as \xHH
    // ("caf\xE9"), so that a name is shown whole and told apart from another, never as U+FFFD.
    static std::string Shown(const std::string& path);
};
