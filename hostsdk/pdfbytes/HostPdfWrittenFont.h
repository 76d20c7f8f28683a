#pragma once
// What a composite font QPdfWriter wrote says of its glyphs, by code: the width of each (its
// descendant font's /W and /DW, in thousandths of an em) and the characters it stands for (its
// /ToUnicode map's bfchar and bfrange entries, as UTF-16). Read from the bytes written since a
// point (HostPdfWritten): the fonts of a PDF are written at its end.
#include <QString>

#include <string>
#include <unordered_map>

#include "hostsdk/pdfbytes/HostPdfWritten.h"

class HostPdfWrittenFont {
public:
    // Reads font object `number`; false with `error` set when it, its descendant or its map is
    // not written whole or cannot be read.
    bool Read(const HostPdfWritten& objects, int number, std::string& error);

    double Width(unsigned code) const;
    // The characters the code stands for; empty when the map names none.
    QString Characters(unsigned code) const;

private:
    bool ReadWidths(const HostPdfWritten& objects, const HostPdfObjects::Entries& descendant);
    bool ReadMap(const std::string& map);

    // The width of a code /W leaves out.
    double mDefaultWidth = 1000;
    std::unordered_map<unsigned, double> mWidths;
    std::unordered_map<unsigned, QString> mCharacters;
};
