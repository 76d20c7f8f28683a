#include "hostsdk/text/HostPdfDrawnCheck.h"

#include <QVarLengthArray>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <vector>

#include "hostsdk/pdfbytes/HostPdfWritten.h"
#include "hostsdk/pdfbytes/HostPdfWrittenFont.h"
#include "hostsdk/text/HostPdfFontChoice.h"

namespace {

// Room for rounding when advances are compared.
constexpr double cDrawnRoom = 1e-3;
// Room for where a glyph is shown: Qt's paint engines take positions in 64ths of a unit.
constexpr double cPlaceRoom = 1.0 / 32;

// The character of `text` that begins at `at`.
char32_t CharacterAt(const QString& text, int at) {
    if (at < 0 || at >= text.size())
        return 0;
    if (text[at].isHighSurrogate() && at + 1 < text.size() && text[at + 1].isLowSurrogate())
        return QChar::surrogateToUcs4(text[at], text[at + 1]);
    return text[at].unicode();
}

// The advances of a face's glyphs as its font holds them, in its units: its 'hmtx' table, whose
// last advance holds for the glyphs after it ('hhea'), or the face sized an em unit a pixel.
class Advances {
public:
    explicit Advances(const QRawFont& face) : mFace(face), mMetrics(face.fontTable("hmtx")) {
        const QByteArray header = face.fontTable("hhea");
        constexpr int cLongMetrics = 34;
        mLong = header.size() >= cLongMetrics + 2 ? Word(header, cLongMetrics) : 0;
        if (mLong == 0 || mMetrics.size() < mLong * 4)
            mFace.setPixelSize(face.unitsPerEm());
    }

    double operator()(quint32 glyph) const {
        if (mLong > 0 && mMetrics.size() >= mLong * 4)
            return Word(mMetrics, static_cast<int>(std::min<quint32>(glyph, static_cast<quint32>(mLong - 1))) * 4);
        return mFace.advancesForGlyphIndexes({glyph}, QRawFont::UseDesignMetrics).value(0).x();
    }

private:
    static int Word(const QByteArray& table, int at) {
        return static_cast<unsigned char>(table[at]) << 8 | static_cast<unsigned char>(table[at + 1]);
    }

    QRawFont mFace;
    QByteArray mMetrics;
    int mLong = 0;
};

}  // namespace

long long HostPdfDrawnCheck::FirstLacking(const QString& text, const HostPdfShapedRun& shaped, double measured,
                                          const std::function<bool(char32_t)>& named) {
    // Each UTF-16 unit of the text: whether a cluster the shaper made begins there, whether one of
    // its glyphs is the empty box, and whether that box is a character's named missing.
    enum : unsigned char { cBegins = 1, cBox = 2, cNamedBox = 4 };
    const int units = text.size();
    QVarLengthArray<unsigned char, 256> marks(units);
    std::fill(marks.begin(), marks.end(), static_cast<unsigned char>(0));
    const int count = std::min(shaped.glyphs.size(), shaped.clusters.size());
    for (int i = 0; i < count; ++i) {
        const int cluster = shaped.clusters[i];
        if (cluster >= 0 && cluster < units)
            marks[cluster] |= shaped.glyphs[i] == 0 ? cBegins | cBox : cBegins;
    }
    const bool wide = std::abs(measured - shaped.advance) <= cDrawnRoom;
    // The characters that draw something, each with the cluster holding it: the last that begins
    // at or before it.
    struct Drawn {
        char32_t character;
        int cluster;
    };
    QVarLengthArray<Drawn, 128> characters;
    int cluster = -1;
    for (int i = 0; i < units; ++i) {
        const char32_t character = CharacterAt(text, i);
        const int at = i;
        if (character > 0xFFFF)
            ++i;
        for (int unit = at; unit <= i; ++unit)
            if (marks[unit] & cBegins)
                cluster = unit;
        if (!HostPdfFontChoice::DrawsNothing(character))
            characters.append({character, cluster});
    }
    // A cluster may hold the empty box of a character named missing that the face lacks (a mark
    // no font has with its base): the box is that character's, not its base's. Only a cluster
    // with a box is asked about: the face is asked for each character once, below.
    for (const Drawn& drawn : characters)
        if (drawn.cluster >= 0 && (marks[drawn.cluster] & cBox) &&
            !shaped.face.supportsCharacter(static_cast<uint>(drawn.character)) && named(drawn.character))
            marks[drawn.cluster] |= cNamedBox;
    for (const Drawn& drawn : characters) {
        if (!wide || drawn.cluster < 0)
            return drawn.character;
        const bool box = (marks[drawn.cluster] & cBox) && !(marks[drawn.cluster] & cNamedBox);
        const bool lacking = box || !shaped.face.supportsCharacter(static_cast<uint>(drawn.character));
        if (lacking && !named(drawn.character))
            return drawn.character;
    }
    return -1;
}

std::string HostPdfDrawnCheck::CharacterName(char32_t character) {
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", static_cast<unsigned>(character));
    const uint ucs4 = static_cast<uint>(character);
    return std::string(code) + " \"" + QString::fromUcs4(&ucs4, 1).toStdString() + "\"";
}

void HostPdfDrawnCheck::Page(const std::string& where) {
    mPage = mPlaces.size();
    mPlaces.push_back(where);
}

void HostPdfDrawnCheck::Expect(const QString& text, const HostPdfShapedRun& shaped, const QPointF& origin) {
    // A run without glyphs hands the engine nothing.
    if (shaped.glyphs.isEmpty())
        return;
    if (mPage >= mPlaces.size())
        Page("a page");
    mRuns.push_back({mPage, text, shaped.face, shaped.glyphs, shaped.positions, shaped.clusters, origin});
}

void HostPdfDrawnCheck::Expect(const std::string& what, const QGlyphRun& glyphs, const QPointF& origin) {
    if (glyphs.glyphIndexes().isEmpty())
        return;
    mPlaces.push_back(what);
    mRuns.push_back({mPlaces.size() - 1, QString(), glyphs.rawFont(), glyphs.glyphIndexes(), glyphs.positions(),
                     QVector<int>(), origin});
}

int HostPdfDrawnCheck::FaceNumber(const QRawFont& face) {
    for (const auto& known : mFaces)
        if (known.first == face)
            return known.second;
    // One face at another size is a face of its own to Qt, but one font to its PDF writer.
    std::string key = face.familyName().toStdString() + '\0' + face.styleName().toStdString() + '\0';
    key += face.fontTable("head").toStdString();
    auto same = std::find(mFaceKeys.begin(), mFaceKeys.end(), key);
    if (same == mFaceKeys.end()) {
        same = mFaceKeys.insert(mFaceKeys.end(), key);
        mFaceFonts.push_back(face);
    }
    const int number = static_cast<int>(same - mFaceKeys.begin());
    mFaces.emplace_back(face, number);
    return number;
}

int HostPdfDrawnCheck::FirstApart(const Run& run, const std::string& where, const HostPdfPageText::Shown& shown) {
    const int count = std::min(run.glyphs.size(), run.positions.size());
    const int face = FaceNumber(run.face);
    // Each face is one font of the PDF, and each font one face.
    const auto font = mFontOfFace.emplace(face, shown.font).first;
    auto subset = mSubsets.find(shown.font);
    if (subset == mSubsets.end() && font->second == shown.font && shown.font > 0)
        subset = mSubsets.emplace(shown.font, Subset{face, {{0, 0}}, {Code()}}).first;
    if (subset == mSubsets.end() || subset->second.face != face ||
        std::abs(shown.size - run.face.pixelSize()) > cDrawnRoom)
        return 0;
    Subset& codes = subset->second;
    const int showns = static_cast<int>(shown.glyphs.size());
    for (int i = 0; i < count; ++i) {
        if (i >= showns)
            return i;
        const HostPdfPageText::Glyph& glyph = shown.glyphs[static_cast<std::size_t>(i)];
        const auto known = codes.codes.find(run.glyphs[i]);
        const unsigned code = known == codes.codes.end() ? static_cast<unsigned>(codes.drawn.size()) : known->second;
        const QPointF at = run.origin + run.positions[i];
        // A glyph whose place cannot be told (NaN) is apart.
        if (glyph.code != code || !(std::abs(glyph.x - at.x()) <= cPlaceRoom) ||
            !(std::abs(glyph.y - at.y()) <= cPlaceRoom))
            return i;
        if (known == codes.codes.end()) {
            codes.codes.emplace(run.glyphs[i], code);
            const char32_t character = run.text.isEmpty() ? 0 : CharacterAt(run.text, run.clusters.value(i, 0));
            codes.drawn.push_back({run.glyphs[i], where, character});
        }
    }
    // A glyph more belongs to the run's last cluster drawn.
    return showns > count ? std::max(count - 1, 0) : cAgrees;
}

std::string HostPdfDrawnCheck::Fault(const std::string& where, const Run& run, int glyph) {
    if (run.text.isEmpty())
        return Fault(where, 0);
    // The first character, in the text's order, of the glyph's cluster; of the run's first
    // cluster when the run is left out.
    int cluster = run.clusters.value(glyph, -1);
    if (glyph < 0)
        for (const int each : run.clusters)
            cluster = cluster < 0 ? each : std::min(cluster, each);
    return Fault(where, CharacterAt(run.text, std::max(cluster, 0)));
}

std::string HostPdfDrawnCheck::Fault(const std::string& where, char32_t character) {
    if (character == 0)
        return where + " is not drawn as it was laid out";
    return where + ": character " + CharacterName(character) + " is not drawn as it was set";
}

bool HostPdfDrawnCheck::Check(const char* pdf, std::size_t size, std::size_t from, std::string& error) {
    ++mPagesChecked;
    mPage = cNoPage;
    const bool same = Compare(pdf, size, from, error);
    // Forgotten whatever the page shows; their room is kept for the next page's.
    mRuns.clear();
    mPlaces.clear();
    return same;
}

bool HostPdfDrawnCheck::Compare(const char* pdf, std::size_t size, std::size_t from, std::string& error) {
    std::string reason;
    if (!HostPdfPageText::Read(pdf, size, from, mShown, reason)) {
        error = "page " + std::to_string(mPagesChecked) + " of the PDF cannot be read back: " + reason;
        return false;
    }
    for (std::size_t i = 0; i < mRuns.size(); ++i) {
        const Run& run = mRuns[i];
        const int apart = i < mShown.size() ? FirstApart(run, mPlaces[run.where], mShown[i]) : cLeftOut;
        if (apart == cAgrees)
            continue;
        error = Fault(mPlaces[run.where], run, apart);
        return false;
    }
    if (mShown.size() > mRuns.size()) {
        error = "page " + std::to_string(mPagesChecked) + " of the PDF shows text that was not set";
        return false;
    }
    return true;
}

bool HostPdfDrawnCheck::CheckFonts(const char* pdf, std::size_t size, std::size_t from, std::string& error) {
    const HostPdfWritten objects(pdf, size, from);
    HostPdfWrittenFont font;
    for (const auto& subset : mSubsets) {
        if (!font.Read(objects, subset.first, error))
            return false;
        const QRawFont& face = mFaceFonts[static_cast<std::size_t>(subset.second.face)];
        const Advances advances(face);
        const double units = face.unitsPerEm();
        const std::vector<Code>& drawn = subset.second.drawn;
        for (std::size_t code = 1; code < drawn.size(); ++code) {
            const quint32 glyph = drawn[code].glyph;
            // The PDF's widths are the face's own advances in thousandths of an em, rounded.
            const double advance = advances(glyph) * 1000 / units;
            bool same = std::abs(font.Width(static_cast<unsigned>(code)) - advance) <= 1;
            const QString characters = font.Characters(static_cast<unsigned>(code));
            if (same && !characters.isEmpty() && characters != QString(QChar(0)))
                same = face.glyphIndexesForString(characters) == QVector<quint32>{glyph};
            if (!same) {
                error = Fault(drawn[code].where, drawn[code].character);
                return false;
            }
        }
    }
    return true;
}
