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
    : mLineHeight(lineHeight), mDevice(device) {
    mFonts.push_back(font);
    mRaw.push_back(QRawFont::fromFont(font));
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

double HostPdfTextSetter::Width(const QString& text, HostPdfSetText& set) {
    double width = 0;
    for (const Piece& piece : Pieces(text, set))
        width += QFontMetricsF(Font(piece.font), mDevice).horizontalAdvance(piece.text);
    return width;
}

int HostPdfTextSetter::FitGraphemes(const QString& text, double width, HostPdfSetText& set) {
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    // At least one grapheme a line, however narrow the frame: the clip cuts what sticks out.
    int fit = graphemes.toNextBoundary();
    for (int next = graphemes.toNextBoundary(); next != -1; next = graphemes.toNextBoundary()) {
        if (Width(text.left(next), set) > width + kTolerance)
            break;
        fit = next;
    }
    return fit;
}

std::vector<QString> HostPdfTextSetter::Wrap(const QString& paragraph, double width, HostPdfSetText& set) {
    if (paragraph.isEmpty())
        return {QString()};
    std::vector<QString> lines;
    int start = 0;
    while (start < paragraph.size()) {
        QTextBoundaryFinder breaks(QTextBoundaryFinder::Line, paragraph);
        breaks.setPosition(start);
        int fit = -1;
        for (int next = breaks.toNextBoundary(); next != -1; next = breaks.toNextBoundary()) {
            if (Width(WithoutTrailingSpace(paragraph.mid(start, next - start)), set) > width + kTolerance)
                break;
            fit = next;
        }
        if (fit == -1)
            fit = start + FitGraphemes(paragraph.mid(start), width, set);
        lines.push_back(WithoutTrailingSpace(paragraph.mid(start, fit - start)));
        start = fit;
    }
    return lines;
}

HostPdfSetText HostPdfTextSetter::Set(const std::vector<std::string>& paragraphs, const QRectF& frame) {
    HostPdfSetText set;
    const QFontMetricsF metrics(mFonts.front(), mDevice);
    double baseline = frame.top() + metrics.ascent();
    for (const std::string& paragraph : paragraphs) {
        for (const QString& line : Wrap(QString::fromStdString(paragraph), frame.width(), set)) {
            if (set.overset > 0 || baseline + metrics.descent() > frame.bottom() + kTolerance) {
                ++set.overset;
                continue;
            }
            double x = frame.left();
            for (Piece& piece : Pieces(line, set)) {
                const double advance = QFontMetricsF(Font(piece.font), mDevice).horizontalAdvance(piece.text);
                set.runs.push_back({QPointF(x, baseline), piece.font, std::move(piece.text)});
                x += advance;
            }
            baseline += mLineHeight;
        }
    }
    return set;
}
