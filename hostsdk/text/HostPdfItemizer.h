#pragma once
// Cuts a paragraph into the runs a text engine shapes: each of one bidi level, one script and one
// font. The levels are the Unicode Bidirectional Algorithm's for the whole paragraph, across its
// line separators, and its direction is the one the algorithm finds: that of its first strong
// character outside isolates, left to right when it has none.
// Each grapheme cluster is set in one font: its base's when that font has the whole cluster, else
// the first font in the fallback order that does (HostPdfFontChoice::Covering), else its base's,
// the marks that font lacks being listed as missing. A cluster of characters all scripts share
// (spaces, punctuation, digits) takes the font of the run before it where that font has it (at the
// paragraph's start or after a tab, the font of the text after it), so that a word of another
// script keeps its spaces and its signs. Joiners (U+200C, U+200D), variation selectors, soft
// hyphens and every other default-ignorable code point that begins a cluster stay in the run of
// the character before them and never pull in a font of their own. A tab is a run of its own at
// the paragraph's level, since its width depends on where its line begins. Characters no installed
// font has are kept apart (unshaped) with the marks set on them, and listed. Fonts are looked up
// only as far as runs are asked for.
// The text may be only the beginning of its paragraph, so that text left out of a frame is not
// read: then its runs are those of the whole paragraph as far as Settled() says, up to the last
// strong character that no embedding, isolate or bracket pair still open holds (what comes after
// it cannot change a level before it) and short of the text's last cluster.
#include <QChar>
#include <QString>

#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

class HostPdfFontChoice;
struct UBreakIterator;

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
    // `whole`: `text` is its paragraph whole, not only its beginning.
    HostPdfItemizer(const QString& text, bool whole, HostPdfFontChoice& fonts);
    ~HostPdfItemizer();
    HostPdfItemizer(const HostPdfItemizer&) = delete;
    HostPdfItemizer& operator=(const HostPdfItemizer&) = delete;

    int ParagraphLevel() const { return mParagraphLevel; }
    // How far the runs are those of the whole paragraph: the text's end when it is whole.
    int Settled() const { return mSettled; }
    // The runs, found at least as far as `end`.
    const std::vector<HostPdfItem>& Items(int end);
    // Characters no installed font has, by position, in order, as far as found.
    const std::vector<std::pair<int, char32_t>>& Missing() const { return mMissing; }

    static bool IsMark(char32_t character);

private:
    // The end of the grapheme cluster that begins at `start`.
    int ClusterEnd(int start);
    // The font of the first character after `start` that is not one all scripts share, -1 when
    // there is none near or no font has it.
    int FontAhead(int start);
    // The font of the cluster [start, end) of `characters` (`common`: all of them characters all
    // scripts share) into `font`, and whether no font draws its base into `unshaped`; lists what
    // no font has.
    void ChooseFont(int start, int end, std::u32string_view characters, bool common, int& font, bool& unshaped);

    const QString& mText;
    HostPdfFontChoice& mFonts;
    std::vector<unsigned char> mLevels;
    int mParagraphLevel = 0;
    int mSettled = 0;
    struct CloseClusters {
        void operator()(UBreakIterator* clusters) const;
    };
    std::unique_ptr<UBreakIterator, CloseClusters> mClusters;
    std::vector<HostPdfItem> mItems;
    int mResolved = 0;
    std::vector<std::pair<int, char32_t>> mMissing;
    // The last look ahead: the text from `mAheadFrom` to `mAheadAt` is all common, and the font of
    // what follows is `mAheadFont`.
    int mAheadFrom = -1;
    int mAheadAt = -1;
    int mAheadFont = -1;
    // The grapheme cluster break class of the character at `mBreakAt`, looked up last.
    int mBreakAt = -1;
    int mBreakClass = 0;
};
