#pragma once
// Checks the text of a PDF against what reached the PDF writer. The painter hands the paint
// engine each run of set text as one glyph run, and the glyphs of whatever else it draws as text
// too, and names each to the check (Expect). Once a page is written, its text is read back from the
// PDF's bytes (HostPdfPageText), and each text object the page shows must be, in order, one run
// named for it: in the run's face at its size, with the run's glyphs, no more and no fewer, each
// where the run put it. A page that shows a glyph more or fewer, another glyph, a glyph elsewhere
// or in another face, or a run left out or one too many, fails with the first character (in the
// text's order) of the cluster where the page parts from the run. With each run's own check
// (FirstLacking: every character that draws has a glyph of its cluster in a face that has it, or
// is named as in no installed font), a PDF that passes shows every character of its text in the
// glyphs it was shaped with, where they were placed, and no text besides.
//
// The PDF names a glyph by its place in the subset of its font that Qt embeds, numbered in the
// order the glyphs are first drawn, the face's empty box (glyph 0) first: the check numbers each
// font's glyphs the same way, page after page, and so must see every page of one PDF in order.
#include <QGlyphRun>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <QVector>

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <unordered_map>
#include <vector>

#include "hostsdk/pdfbytes/HostPdfPageText.h"
#include "hostsdk/text/HostPdfShaper.h"

class HostPdfDrawnCheck {
public:
    // The first character of `text` that `shaped` does not show: one that draws something
    // without a glyph of its cluster, or drawn as the face's empty box or in a face that lacks it
    // and not `named` as in no installed font, or any when the run is not as wide as `measured`,
    // the width its line was set with; -1 when there is none.
    static long long FirstLacking(const QString& text, const HostPdfShapedRun& shaped, double measured,
                                  const std::function<bool(char32_t)>& named);
    // U+65E5 "日", as messages name a character.
    static std::string CharacterName(char32_t character);

    // The page whose text is handed over next, as messages name it: "page 2 of \"X.indd\"".
    void Page(const std::string& where);
    // A run of set text handed to the paint engine: the glyphs of `shaped` at `origin`, in the
    // painter's coordinates, for the characters of `text`. A run without glyphs draws nothing.
    void Expect(const QString& text, const HostPdfShapedRun& shaped, const QPointF& origin);
    // Glyphs handed over that are no set text (the page information), at `origin`; `what` names
    // them in messages.
    void Expect(const std::string& what, const QGlyphRun& glyphs, const QPointF& origin);
    // Reads back the page written last, from offset `from` of the `size` bytes of `pdf` written so
    // far, and compares the text it shows with the runs handed over since the last check, which
    // it then forgets. False with `error` set (the page and the character) when they differ.
    bool Check(const char* pdf, std::size_t size, std::size_t from, std::string& error);
    // Once the PDF is written whole, its fonts (written last, from offset `from` on): each code
    // must stand for the glyph the check numbered it for, as wide as that glyph is in its face
    // and, where the font maps the code to characters, for characters the face draws with that
    // glyph. This tells glyphs first drawn on one page apart, which their codes cannot.
    bool CheckFonts(const char* pdf, std::size_t size, std::size_t from, std::string& error);

private:
    struct Run {
        // The page or, for what is no set text, what it is.
        std::size_t where = 0;
        // Empty for what is no set text.
        QString text;
        QRawFont face;
        QVector<quint32> glyphs;
        QVector<QPointF> positions;
        QVector<int> clusters;
        QPointF origin;
    };
    // A code of a font of the PDF: the glyph it was given to, where that was first drawn and for
    // which character (0: for what is no set text).
    struct Code {
        quint32 glyph = 0;
        std::string where;
        char32_t character = 0;
    };
    // A font of the PDF: the face it is, and the codes its glyphs were given, in the order drawn.
    struct Subset {
        int face = 0;
        std::unordered_map<quint32, unsigned> codes;
        std::vector<Code> drawn;
    };

    // Check without forgetting the runs handed over.
    bool Compare(const char* pdf, std::size_t size, std::size_t from, std::string& error);
    // The same number for the same face, as Qt's PDF writer keeps one font for each face.
    int FaceNumber(const QRawFont& face);
    static constexpr int cAgrees = -1;
    static constexpr int cLeftOut = -2;

    // The first glyph of `run` (on page `where`) where `shown` parts from it, cAgrees when they
    // agree; the glyphs that agree take their codes in the font's subset.
    int FirstApart(const Run& run, const std::string& where, const HostPdfPageText::Shown& shown);
    // The failure of `run` on page `where` at `glyph`, or with all its glyphs (cLeftOut).
    static std::string Fault(const std::string& where, const Run& run, int glyph);
    // The failure of `character` on page `where`, or of what is no set text (0).
    static std::string Fault(const std::string& where, char32_t character);

    static constexpr std::size_t cNoPage = static_cast<std::size_t>(-1);

    // The pages and what else the runs handed over since the last check are, and the page the
    // next run of set text is on.
    std::vector<std::string> mPlaces;
    std::size_t mPage = cNoPage;
    std::vector<Run> mRuns;
    std::vector<std::pair<QRawFont, int>> mFaces;
    // Each face's key and the first QRawFont of it, by its number, and its font in the PDF.
    std::vector<std::string> mFaceKeys;
    std::vector<QRawFont> mFaceFonts;
    std::map<int, int> mFontOfFace;
    // The fonts of the PDF by object number.
    std::map<int, Subset> mSubsets;
    std::vector<HostPdfPageText::Shown> mShown;
    int mPagesChecked = 0;
};
