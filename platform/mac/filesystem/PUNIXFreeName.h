#pragma once
// PUNIXFreeName: gives an item its name only while nothing stands there (a file, a folder, a link,
// also one that leads nowhere), and makes the hidden names new items are made under beside their
// own. Whatever the file-system layer names that must never replace anything is named here.
//
// Callers may rely on:
// - A name is given the first way the file system offers: a rename that does not replace
//   (rename-no-replace); for anything but a folder a hard link, the old name then removed; for a
//   folder an empty folder made at the name (which nothing else can have made), then replaced by
//   the rename. A way is left only where the system answers that it is not supported there; any
//   other answer is this name's, and the item stays where it was, nothing left at the name.
// - PlaceNewFile goes one way further for a new regular file: where the file system offers none
//   of those, the file is made at its name exclusively and filled with the bytes, synced; a
//   failure seen then removes it while it is still the one made.
// - Only ENOTSUP says that no way was there; EEXIST says the name is taken.
#include <string>

class PUNIXFreeName {
public:
    PUNIXFreeName() = delete;

    // ".<leaf>.XXXXX" beside path (five random letters or digits), the leaf cut at its end before
    // a whole UTF-8 character so that the name fits the system's 255 bytes.
    static std::string HiddenBeside(std::string const& path);
    // The item at from (a folder, a file, a link or a special file) named to, on the same file
    // system: 0, EEXIST when something stands at to, ENOTSUP when the file system has no way,
    // or the system's error; from stays as it is unless the answer is 0.
    static int Rename(std::string const& from, std::string const& to);
    // The new regular file at from (the caller's, made to be named) synced, named to and its
    // folder synced: 0; else the answer as Rename gives it (never ENOTSUP: the exclusive way is
    // taken then), and from removed.
    static int PlaceNewFile(std::string const& from, std::string const& to);
};
