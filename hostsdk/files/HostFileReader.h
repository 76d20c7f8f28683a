#pragma once
// Reads the small files the host takes from users (documents, books, job options) as the host
// reads them all: opened without waiting (a pipe or a device at the path never holds the host), a
// link to a file followed, and read only when what was opened is a regular file; at most one byte
// more than the caller's limit is read, so that a huge or endless file costs no more than a small
// one and the caller can tell it is too large.
#include <cstddef>
#include <memory>
#include <string>

class HostInputFile;

class HostFileReader {
public:
    // True with the bytes of `file` (up to limit + 1 of them); false with why not, to follow the
    // file's name: "is not a regular file (a named pipe)" (a folder, a socket, a device),
    // "cannot be read: REASON", or "cannot be read: it holds the character U+0000" for a path the
    // system would read only up to that character.
    static bool Read(const std::string& file, std::size_t limit, std::string& bytes, std::string& error);
    // The same, the file opened kept as `opened`: what is read of it later is this file, whatever
    // its path reaches by then.
    static bool Read(const std::string& file, std::size_t limit, std::shared_ptr<const HostInputFile>& opened,
                     std::string& bytes, std::string& error);
};
