#pragma once
// Reads the small JSON files that stand for the host's documents and books. Each is one JSON
// object; keys not listed here are ignored, so that later versions can add keys (layers, links)
// and older files still read; a key given twice in one object is refused (HostJsonSyntax).
//
// Document (lengths are points, 1/72 inch):
//   "name"     text, required: the name the host shows ("Brochure.indd"), and the name an
//              untitled document is saved under; a file name, so not "." or "..", not only
//              white space, and without "/" or U+0000.
//   "saved"    true or false, default false: false for a document never saved (untitled).
//   "path"     text: the document's file, which is this file (relative to this file's folder, or
//              absolute; read as this file's absolute path); required when saved, not allowed when
//              untitled. One that names another file is refused. Written, it is this file's name.
//   "modified" true or false, default false: a saved document has changes its file does not hold
//              yet (what is described here is what the host shows, not what the file holds).
//              Not allowed for an untitled document, which has no file.
//   "pageSize" [width, height], default [612, 792]; each from 1 to 14400.
//   "bleed", "slug"  a number for all four edges, or {"top", "bottom", "inside", "outside"}
//              (each optional, default 0), from 0 to 432. Inside is a single page's left edge.
//   "pages"    array of page objects, default one empty page; at most 10000. A page object has
//              "text" (array of texts, one paragraph each), "frame" (the text's frame, [x, y,
//              width, height] from the page's top left; default the page within 36 points on
//              every side) and "rectangle" (artwork, [x, y, width, height]), all optional. The x
//              and y of a frame or rectangle are from -432 (into the bleed) to 14400, its width
//              and height from 0 to 14400.
//   "sections" array of {"page": position from 1, "prefix": text, "start": 1 to 1000000}, in
//              page order: from that page on, pages are numbered from "start" and belong to
//              the section "prefix" (no ":", ",", "-", "+" or blank in it). Pages before the
//              first section form a section without prefix numbered from 1.
//   "fonts"    array of {"name": text, "missing": true or false (default false)}: the fonts
//              the document uses, missing when the host does not find them.
// Book:
//   "name"      text, required, not empty ("Catalogue.indb").
//   "path"      text: the book's file, which is this file (relative to this file's folder or
//               absolute; one that names another file is refused). Read as an absolute path;
//               written as the file's name.
//   "chapters"  array of texts, default empty: the chapters' document files (JSON files as
//               above), relative to the book file's folder or absolute, in book order; written
//               relative to the book file's folder.
//   "selection" array of integers, default empty: the selected chapters, by index from 0, each
//               at most once.
//   "modified"  true or false, default false: the book has changes not saved yet.
//
// A file that lists "chapters" is a book: read as a document, it is refused. A book one of whose
// chapters is the book's own file, or a book, is refused when it is read (a chapter that cannot
// be read is not: the export that needs it says so).
//
// A file is opened without waiting and read only when it is a regular file (a link to one is
// followed): a folder, a named pipe or a device is refused with what it is. A record read from a
// file keeps that file open as its `file`: the file it was read from, whatever the path reaches
// later.
// A file that cannot be read, is not JSON (RFC 8259, see HostJsonSyntax; a leading UTF-8
// byte-order mark is skipped), is larger than 1 MiB, or breaks the rules above gives false and an
// error that names the file (and the line and column of a JSON syntax error).
#include <memory>
#include <string>
#include <vector>

#include "hostsdk/files/HostBookRecord.h"
#include "hostsdk/files/HostDocumentRecord.h"
#include "hostsdk/files/HostInputFile.h"

class HostDocumentFile {
public:
    static bool ReadDocument(const std::string& file, HostDocumentRecord& document, std::string& error);
    static bool ReadBook(const std::string& file, HostBookRecord& book, std::string& error);
    // What the host makes of `file` given to open as a document or a book, before it is opened:
    // true when it is a document or a book (`book` says which) the host opens, and for a book
    // when each chapter can be read as well (a regular file of at most 1 MiB; what a chapter
    // holds is read when the export needs it). False with the error, naming the file; when a
    // chapter cannot be read, `unread` is that chapter.
    static bool Check(const std::string& file, bool& book, std::string& unread, std::string& error);
    // The same for the bytes of `file`, already read.
    static bool ParseDocument(const std::string& bytes, const std::string& file, HostDocumentRecord& document,
                              std::string& error);
    static bool ParseBook(const std::string& bytes, const std::string& file, HostBookRecord& book, std::string& error);
    // The JSON text of a record, which reads back as the same record.
    static std::string FormatDocument(const HostDocumentRecord& document);
    static std::string FormatBook(const HostBookRecord& book);
    // Why `name` cannot be a file's name in a folder (empty, only white space, "." or "..", or
    // holding "/" or U+0000); empty when it can.
    static std::string FileNameFault(const std::string& name);
    // Writes `text` to `file` through a temporary file beside it, renamed over it once written:
    // the file is the old or the new one, never cut. `written`, when given, gets the file written,
    // open.
    static bool WriteFile(const std::string& file, const std::string& text, std::string& error,
                          std::shared_ptr<const HostInputFile>* written = nullptr);

    // A document's or book's file copied into another folder under `name` (a package): the
    // copy's "path" is made to name the copy where it would not (an absolute one, one through
    // another folder, another name), the rest kept byte for byte. Changes `bytes` so and says
    // how, in words for the package's report; empty when nothing changes, as for bytes that are
    // no such file.
    static std::string AsCopyNamed(const std::string& name, std::string& bytes);
    // The same for a book's copy whose chapters are the copies named `chapters` beside it, in the
    // book's order: its "chapters" list them so, unless it does already.
    static std::string WithChapters(const std::vector<std::string>& chapters, std::string& bytes);
};
