#include "hostsdk/pdf/HostPdfTextSetter.h"

#include <QFontDatabase>
#include <QFontMetricsF>
#include <QTextBoundaryFinder>

namespace {

// Room for rounding when a line's width or depth is compared with its frame's.
constexpr double kTolerance = 1e-6;

// Characters that draw nothing of their own: never looked up, never missing.
bool DrawsNothing(char32_t character) {
    const QChar::Category category = QChar::category(static_cast<uint>(character));
    return QChar::isSpace(static_cast<uint>(character)) || category == QChar::Other_Control ||
           category == QChar::Other_Format;
}

bool IsMark(char32_t character) {
    const QChar::Category category = QChar::category(static_cast<uint>(character));
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

QString WithoutTrailingSpace(const QString& text) {
    int end = text.size();
    while (end > 0 && text[end - 1].isSpace())
        --end;
    return text.left(end);
}

}  // namespace

HostPdfTextSetter::HostPdfTextSetter(const QFont& font, double lineHeight, QPaintDevice* device)
    : mLineHeight(lineHeight),
      mDevice(device) {
    mFonts.push_back(font);
    mRaw.push_back(QRawFont::fromFont(font));
    mMetrics.emplace_back(font, device);
}

int HostPdfTextSetter::FallbackFor(char32_t character) {
    for (std::size_t i = 1; i < mRaw.size(); ++i)
        if (mRaw[i].supportsCharacter(static_cast<uint>(character)))
            return static_cast<int>(i);
    if (!mFamiliesRead) {
        // Only outline fonts: a bitmap font cannot be embedded at any size.
        const QFontDatabase database;
        for (const QString& family : database.families())
            if (database.isSmoothlyScalable(family))
                mFamilies.push_back(family);
        mFamiliesRead = true;
    }
    for (const QString& family : mFamilies) {
        if (family.compare(mFonts.front().family(), Qt::CaseInsensitive) == 0)
            continue;
        auto known = mFamilyFonts.find(family);
        if (known == mFamilyFonts.end())
            known = mFamilyFonts.emplace(family, QRawFont::fromFont(QFont(family))).first;
        if (!known->second.isValid() || !known->second.supportsCharacter(static_cast<uint>(character)))
            continue;
        QFont fallback(mFonts.front());
        fallback.setFamily(family);
        mFonts.push_back(fallback);
        mRaw.push_back(known->second);
        mMetrics.emplace_back(fallback, mDevice);
        return static_cast<int>(mFonts.size() - 1);
    }
    return -1;
}

int HostPdfTextSetter::FontFor(char32_t character, HostPdfSetText& set) {
    if (DrawsNothing(character))
        return 0;
    const auto chosen = mChosen.find(character);
    if (chosen != mChosen.end())
        return chosen->second;
    int font = mRaw.front().supportsCharacter(static_cast<uint>(character)) ? 0 : FallbackFor(character);
    if (font < 0) {
        font = 0;
        if (mReported.insert(character).second)
            set.missing.push_back(character);
    }
    mChosen.emplace(character, font);
    return font;
}

std::vector<HostPdfTextSetter::Piece> HostPdfTextSetter::Pieces(const QString& text, HostPdfSetText& set) {
    std::vector<Piece> pieces;
    for (int i = 0; i < text.size();) {
        char32_t character = text[i].unicode();
        int length = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            character = QChar::surrogateToUcs4(text[i], text[i + 1]);
            length = 2;
        }
        // A combining mark stays in its base character's font.
        const int font = IsMark(character) && !pieces.empty() ? pieces.back().font : FontFor(character, set);
        if (pieces.empty() || pieces.back().font != font)
            pieces.push_back({font, QString()});
        pieces.back().text += text.mid(i, length);
        i += length;
    }
    return pieces;
}

double HostPdfTextSetter::Advance(const Piece& piece) {
    return mMetrics[static_cast<std::size_t>(piece.font)].horizontalAdvance(piece.text);
}

double HostPdfTextSetter::Width(const QString& text, HostPdfSetText& set) {
    double width = 0;
    for (const Piece& piece : Pieces(text, set))
        width += Advance(piece);
    return width;
}

int HostPdfTextSetter::FitGraphemes(QTextBoundaryFinder& graphemes, int start, double width, HostPdfSetText& set) {
    const QString text = graphemes.string();
    graphemes.setPosition(start);
    // At least one grapheme a line, however narrow the frame: the clip cuts what sticks out.
    int fit = graphemes.toNextBoundary();
    double used = Width(text.mid(start, fit - start), set);
    for (int next = graphemes.toNextBoundary(); next != -1; next = graphemes.toNextBoundary()) {
        used += Width(text.mid(fit, next - fit), set);
        if (used > width + kTolerance)
            break;
        fit = next;
    }
    return fit;
}

int HostPdfTextSetter::LineEnd(QTextBoundaryFinder& breaks, QTextBoundaryFinder& graphemes, int start, double width,
                               HostPdfSetText& set) {
    const QString paragraph = breaks.string();
    // Each piece between break opportunities is measured once; the spaces that end a line take
    // no room on it.
    breaks.setPosition(start);
    double used = 0;
    int fit = start;
    for (int next = breaks.toNextBoundary(); next != -1; next = breaks.toNextBoundary()) {
        const QString piece = paragraph.mid(fit, next - fit);
        if (used + Width(WithoutTrailingSpace(piece), set) > width + kTolerance)
            break;
        used += Width(piece, set);
        fit = next;
    }
    return fit > start ? fit : FitGraphemes(graphemes, start, width, set);
}

HostPdfSetText HostPdfTextSetter::Set(const std::vector<std::string>& paragraphs, const QRectF& frame) {
    HostPdfSetText set;
    const QFontMetricsF& metrics = mMetrics.front();
    double baseline = frame.top() + metrics.ascent();
    for (const std::string& bytes : paragraphs) {
        const QString paragraph = QString::fromStdString(bytes);
        if (!set.overset.empty()) {
            set.overset.push_back(paragraph);
            continue;
        }
        // Each finder reads the whole paragraph once, when made.
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, paragraph);
        QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, paragraph);
        int start = 0;
        do {
            if (baseline + metrics.descent() > frame.bottom() + kTolerance) {
                set.overset.push_back(paragraph.mid(start));
                break;
            }
            const int end = paragraph.isEmpty() ? 0 : LineEnd(breaks, graphemes, start, frame.width(), set);
            double x = frame.left();
            for (Piece& piece : Pieces(WithoutTrailingSpace(paragraph.mid(start, end - start)), set)) {
                const double advance = Advance(piece);
                set.runs.push_back({QPointF(x, baseline), piece.font, std::move(piece.text)});
                x += advance;
            }
            baseline += mLineHeight;
            start = end;
        } while (start < paragraph.size());
    }
    return set;
}
