#pragma once
// Reads back the text a page of a PDF shows, from the bytes QPdfWriter has written so far: the
// first page object at or after a given offset, the fonts its resources name, and its content
// (uncompressed or Flate), as the text objects (BT ... ET) it holds. Each is read as the glyphs
// it shows, in order, in one font and size (a font set again in mid-object begins another): the
// font's object number, and each glyph's code and the origin it is shown at, in the user space
// the object is drawn in (Tm, Td, TD, T*, TL and Ts as PDF defines them). Codes are two bytes each,
// as in the Identity-H encoding of the fonts Qt writes. A glyph whose origin only the font's
// widths would tell (one after another in a string) has none (NaN), and what is shown invisibly
// (render modes 3 and 7) is left out: it does not reach the reader.
#include <cstddef>
#include <string>
#include <vector>

class HostPdfPageText {
public:
    struct Glyph {
        unsigned code = 0;
        double x = 0;
        double y = 0;
    };
    struct Shown {
        // The font's object number, 0 when the page's resources name no font by the name shown.
        int font = 0;
        double size = 0;
        std::vector<Glyph> glyphs;
    };

    // The text objects of the first page of `pdf` (`size` bytes) whose object begins at or after
    // `from`; false with `error` set when no whole page stands there or its content cannot be
    // read.
    static bool Read(const char* pdf, std::size_t size, std::size_t from, std::vector<Shown>& shown,
                     std::string& error);
};
