#pragma once
// Cuts a paragraph into the runs a text engine shapes: each of one bidi level (the Unicode
// Bidirectional Algorithm, from the paragraph's first strong character unless its level is
// given), one script and one font. Joiners (U+200C, U+200D), variation selectors, soft hyphens
// and every other default-ignorable code point stay in the run of the character before them and
// never pull in a font of their own; a combining mark stays in its base's run when that font has
// it. A tab is a run of its own at the paragraph's level, since its width depends on where its
// line begins. Characters no installed font has are kept apart (unshaped) and listed. Fonts are
// looked up only as far as they are asked for, so that text left out of a frame costs nothing.
#include <QChar>
#include <QString>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

struct UBiDi;

struct HostPdfItem {
    // [start, end) in UTF-16 units of the paragraph.
    int start = 0;
    int end = 0;
    int font = 0;
    // Characters no installed font has (and marks set with them), or that draw nothing and no
    // font has: set a character at a time.
    bool unshaped = false;
    bool tab = false;
    // The bidi level: odd is right to left.
    int level = 0;
    // Common while the run holds only characters all scripts share.
    QChar::Script script = QChar::Script_Common;
};

class HostPdfItemizer {
public:
    // The font of a character, -1 when no installed font has it; whether a font has one.
    using FontFor = std::function<int(char32_t)>;
    using Has = std::function<bool(int, char32_t)>;

    // `level` is the paragraph's bidi level, or -1 to take it from its first strong character.
    HostPdfItemizer(const QString& text, int level, FontFor fontFor, Has has);
    ~HostPdfItemizer();
    HostPdfItemizer(const HostPdfItemizer&) = delete;
    HostPdfItemizer& operator=(const HostPdfItemizer&) = delete;

    int ParagraphLevel() const { return mParagraphLevel; }
    // The runs, found at least as far as `end`.
    const std::vector<HostPdfItem>& Items(int end);
    // Characters no installed font has, by position, in order, as far as found.
    const std::vector<std::pair<int, char32_t>>& Missing() const { return mMissing; }

    static bool IsMark(char32_t character);

private:
    const QString& mText;
    FontFor mFontFor;
    Has mHas;
    std::vector<unsigned char> mLevels;
    int mParagraphLevel = 0;
    std::vector<HostPdfItem> mItems;
    int mResolved = 0;
    std::vector<std::pair<int, char32_t>> mMissing;
};
