#include "hostsdk/text/HostPdfItemizer.h"

#include <unicode/ubidi.h>
#include <unicode/ubrk.h>
#include <unicode/uchar.h>

#include <algorithm>

#include "hostsdk/text/HostPdfFontChoice.h"

namespace {

// How many characters a look for the font of what follows characters all scripts share goes: a
// longer stretch of them at a paragraph's start is set in the text font.
constexpr int cMostAhead = 32;
// Embeddings and isolates nested deeper than this are not followed: the algorithm stops raising
// levels at 125, and what it does past that is not worth repeating here.
constexpr std::size_t cDeepest = 120;

// The script of a character, Common for one that every script shares (Common, Inherited and
// Unknown).
QChar::Script ScriptOf(char32_t character) {
    const QChar::Script script = QChar::script(static_cast<uint>(character));
    return script > QChar::Script_Common ? script : QChar::Script_Common;
}

// The character at `i` of `text` and its UTF-16 units; a lone half of a surrogate pair as itself.
char32_t CharacterAt(const QString& text, int i, int& length) {
    if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
        length = 2;
        return QChar::surrogateToUcs4(text[i], text[i + 1]);
    }
    length = 1;
    return text[i].unicode();
}

// The direction of the paragraph `text` holds or begins: that of its first strong character
// outside isolates (rule P2), 0 or 1; -1 when it has none.
int FirstStrong(const QString& text) {
    int isolates = 0;
    for (int i = 0, length = 1; i < text.size(); i += length) {
        switch (u_charDirection(static_cast<UChar32>(CharacterAt(text, i, length)))) {
        case U_LEFT_TO_RIGHT_ISOLATE:
        case U_RIGHT_TO_LEFT_ISOLATE:
        case U_FIRST_STRONG_ISOLATE:
            ++isolates;
            break;
        case U_POP_DIRECTIONAL_ISOLATE:
            isolates = std::max(0, isolates - 1);
            break;
        case U_LEFT_TO_RIGHT:
            if (isolates == 0)
                return 0;
            break;
        case U_RIGHT_TO_LEFT:
        case U_RIGHT_TO_LEFT_ARABIC:
            if (isolates == 0)
                return 1;
            break;
        default:
            break;
        }
    }
    return -1;
}

// A character's grapheme cluster break class; those of the CJK ideographs and the Hangul
// syllables, which much text is, without asking.
UGraphemeClusterBreak BreakClass(char32_t character) {
    if (character >= 0x4E00 && character <= 0x9FFF)
        return U_GCB_OTHER;
    if (character >= 0xAC00 && character <= 0xD7A3)
        return (character - 0xAC00) % 28 == 0 ? U_GCB_LV : U_GCB_LVT;
    return static_cast<UGraphemeClusterBreak>(
            u_getIntPropertyValue(static_cast<UChar32>(character), UCHAR_GRAPHEME_CLUSTER_BREAK));
}

// Whether a grapheme cluster ends between a character of class `first` and one of class `next`
// whatever comes before them, by the rules that look at these two alone; false where it does not
// or where more must be looked at (marks, joiners, regional indicators).
bool Apart(UGraphemeClusterBreak first, UGraphemeClusterBreak next) {
    if (next == U_GCB_EXTEND || next == U_GCB_ZWJ || next == U_GCB_SPACING_MARK || next == U_GCB_REGIONAL_INDICATOR)
        return false;
    switch (first) {
    // A joiner after a pictograph joins the next one to it (the pictograph may come before).
    case U_GCB_ZWJ:
    case U_GCB_PREPEND:
        return false;
    case U_GCB_CR:
        return next != U_GCB_LF;
    // Hangul syllables of conjoining jamo.
    case U_GCB_L:
        return next != U_GCB_L && next != U_GCB_V && next != U_GCB_LV && next != U_GCB_LVT;
    case U_GCB_LV:
    case U_GCB_V:
        return next != U_GCB_V && next != U_GCB_T;
    case U_GCB_LVT:
    case U_GCB_T:
        return next != U_GCB_T;
    default:
        return true;
    }
}

// A paired bracket as the algorithm compares them: U+2329 and U+232A are U+3008 and U+3009.
UChar32 Canonical(UChar32 bracket) { return bracket == 0x2329 ? 0x3008 : bracket == 0x232A ? 0x3009 : bracket; }

// How far the levels that the algorithm resolves for `text`, the beginning of a paragraph of level
// `level`, are those of the whole paragraph whatever follows: to the end of its last strong
// character that no embedding, override or isolate holds, where no bracket is open whose pair
// could resolve otherwise than it does unpaired. An opening bracket still unpaired resolves to the
// paragraph's direction whether a pair comes later or not when the first strong character after
// it is of that direction; when it is not, the bracket holds until its pair or the paragraph's
// end. Before such a character neutrals, numbers and marks are resolved by what the text holds.
int SettledEnd(const QString& text, int level) {
    // The embeddings and isolates open (true for an isolate), and the isolates among them.
    std::vector<bool> open;
    int isolates = 0;
    struct Bracket {
        UChar32 closing;
        // Whether the first strong character after it has come, and whether it was not of the
        // paragraph's direction.
        bool decided;
        bool holds;
    };
    std::vector<Bracket> brackets;
    int holding = 0;
    int settled = 0;
    for (int i = 0, length = 1; i < text.size(); i += length) {
        const UChar32 character = static_cast<UChar32>(CharacterAt(text, i, length));
        const UCharDirection direction = u_charDirection(character);
        switch (direction) {
        case U_LEFT_TO_RIGHT_EMBEDDING:
        case U_RIGHT_TO_LEFT_EMBEDDING:
        case U_LEFT_TO_RIGHT_OVERRIDE:
        case U_RIGHT_TO_LEFT_OVERRIDE:
            open.push_back(false);
            break;
        case U_POP_DIRECTIONAL_FORMAT:
            if (!open.empty() && !open.back())
                open.pop_back();
            break;
        case U_LEFT_TO_RIGHT_ISOLATE:
        case U_RIGHT_TO_LEFT_ISOLATE:
        case U_FIRST_STRONG_ISOLATE:
            open.push_back(true);
            ++isolates;
            break;
        case U_POP_DIRECTIONAL_ISOLATE:
            if (isolates > 0) {
                while (!open.back())
                    open.pop_back();
                open.pop_back();
                --isolates;
            }
            break;
        default:
            if (!open.empty())
                break;
            if (direction == U_OTHER_NEUTRAL) {
                const auto type = static_cast<UBidiPairedBracketType>(
                        u_getIntPropertyValue(character, UCHAR_BIDI_PAIRED_BRACKET_TYPE));
                if (type == U_BPT_OPEN) {
                    brackets.push_back({Canonical(u_getBidiPairedBracket(character)), false, false});
                } else if (type == U_BPT_CLOSE) {
                    // The pair closes, and the brackets opened inside it stay unpaired.
                    const UChar32 closing = Canonical(character);
                    auto pair = std::find_if(brackets.rbegin(), brackets.rend(),
                                             [closing](const Bracket& bracket) { return bracket.closing == closing; });
                    if (pair != brackets.rend()) {
                        const auto from = std::next(pair).base();
                        for (auto bracket = from; bracket != brackets.end(); ++bracket)
                            holding -= bracket->holds ? 1 : 0;
                        brackets.erase(from, brackets.end());
                    }
                }
                break;
            }
            const bool strong =
                    direction == U_LEFT_TO_RIGHT || direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC;
            if (!strong && direction != U_EUROPEAN_NUMBER && direction != U_ARABIC_NUMBER)
                break;
            const bool paragraphs = level % 2 == 0
                                            ? direction == U_LEFT_TO_RIGHT
                                            : direction == U_RIGHT_TO_LEFT || direction == U_RIGHT_TO_LEFT_ARABIC;
            for (auto bracket = brackets.rbegin(); bracket != brackets.rend() && !bracket->decided; ++bracket) {
                bracket->decided = true;
                bracket->holds = !paragraphs;
                holding += bracket->holds ? 1 : 0;
            }
            if (strong && holding == 0)
                settled = i + length;
            break;
        }
        if (open.size() > cDeepest)
            break;
    }
    return settled;
}

}  // namespace

void HostPdfItemizer::CloseClusters::operator()(UBreakIterator* clusters) const { ubrk_close(clusters); }

HostPdfItemizer::HostPdfItemizer(const QString& text, bool whole, HostPdfFontChoice& fonts)
    : mText(text),
      mFonts(fonts) {
    const int length = text.size();
    mLevels.assign(static_cast<std::size_t>(length), 0);
    // The paragraph's level as rule P2 finds it, isolates skipped, and left to right (P3) when it
    // has no strong character; given to ICU, which would take a separator of another kind (U+001C)
    // for the end of a paragraph of its own.
    const int strong = FirstStrong(text);
    mParagraphLevel = std::max(strong, 0);
    UErrorCode status = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_openSized(length, 0, &status);
    if (U_SUCCESS(status))
        ubidi_setPara(bidi, reinterpret_cast<const UChar*>(text.utf16()), length,
                      static_cast<UBiDiLevel>(mParagraphLevel), nullptr, &status);
    if (U_SUCCESS(status)) {
        const UBiDiLevel* levels = length > 0 ? ubidi_getLevels(bidi, &status) : nullptr;
        if (U_SUCCESS(status) && levels != nullptr)
            mLevels.assign(levels, levels + length);
        else
            mLevels.assign(static_cast<std::size_t>(length), static_cast<unsigned char>(mParagraphLevel));
    }
    ubidi_close(bidi);
    if (whole) {
        mSettled = length;
        return;
    }
    // The beginning of a paragraph: its direction needs a strong character, its levels settle at
    // one, and its last cluster and what a look ahead reads may go on past it.
    if (strong < 0)
        return;
    // The last cluster may go on past the text: it begins at the last boundary that the two
    // characters around it settle.
    int lastCluster = length;
    int step = 1;
    if (lastCluster > 1 && text[length - 1].isLowSurrogate() && text[length - 2].isHighSurrogate())
        step = 2;
    lastCluster -= step;
    UGraphemeClusterBreak after = lastCluster >= 0 ? BreakClass(CharacterAt(text, lastCluster, step)) : U_GCB_OTHER;
    while (lastCluster > 0) {
        int before = lastCluster - 1;
        if (before > 0 && text[before].isLowSurrogate() && text[before - 1].isHighSurrogate())
            --before;
        const UGraphemeClusterBreak first = BreakClass(CharacterAt(text, before, step));
        if (Apart(first, after))
            break;
        lastCluster = before;
        after = first;
    }
    mSettled = std::min({SettledEnd(text, mParagraphLevel), lastCluster, length - 2 * cMostAhead});
    mSettled = std::max(mSettled, 0);
}

HostPdfItemizer::~HostPdfItemizer() = default;

bool HostPdfItemizer::IsMark(char32_t character) {
    // None comes before the combining diacritics.
    if (character < 0x0300)
        return false;
    const QChar::Category category = QChar::category(static_cast<uint>(character));
    return category == QChar::Mark_NonSpacing || category == QChar::Mark_SpacingCombining ||
           category == QChar::Mark_Enclosing;
}

int HostPdfItemizer::ClusterEnd(int start) {
    int length = 1;
    const char32_t character = CharacterAt(mText, start, length);
    const int next = start + length;
    if (next >= mText.size())
        return mText.size();
    int nextLength = 1;
    const char32_t after = CharacterAt(mText, next, nextLength);
    // Nothing before U+0300 extends a cluster, and only a prepended sign (all from U+0600 on)
    // takes the character after it into its own.
    if (after < 0x0300 && character < 0x0600)
        return next;
    // Each character's class is looked up once: the next cluster begins with this one's next.
    const UGraphemeClusterBreak first =
            mBreakAt == start ? static_cast<UGraphemeClusterBreak>(mBreakClass) : BreakClass(character);
    const UGraphemeClusterBreak second = BreakClass(after);
    mBreakAt = next;
    mBreakClass = second;
    if (Apart(first, second))
        return next;
    if (!mClusters) {
        UErrorCode status = U_ZERO_ERROR;
        mClusters.reset(
                ubrk_open(UBRK_CHARACTER, "", reinterpret_cast<const UChar*>(mText.utf16()), mText.size(), &status));
        if (U_FAILURE(status)) {
            mClusters.reset();
            return next;
        }
    }
    const int32_t end = ubrk_following(mClusters.get(), start);
    return end == UBRK_DONE ? mText.size() : std::max(end, next);
}

int HostPdfItemizer::FontAhead(int start) {
    if (mAheadFrom >= 0 && mAheadFrom <= start && start <= mAheadAt)
        return mAheadFont;
    int at = start;
    int font = -1;
    bool found = false;
    for (int count = 0, length = 1; at < mText.size() && count < cMostAhead; at += length, ++count) {
        const char32_t character = CharacterAt(mText, at, length);
        if (character == '\t') {
            found = true;
            break;
        }
        if (ScriptOf(character) != QChar::Script_Common) {
            font = mFonts.FontFor(character);
            found = true;
            break;
        }
    }
    // A look that stopped at its limit says nothing of a look from further on.
    if (found || at >= mText.size()) {
        mAheadFrom = start;
        mAheadAt = at;
        mAheadFont = font;
    }
    return font;
}

void HostPdfItemizer::ChooseFont(int start, int end, std::u32string_view characters, bool common, int& font,
                                 bool& unshaped) {
    unshaped = false;
    // The characters a font must have to set the cluster: all that the shaper gives a glyph, which
    // is the font's empty box where the font lacks it, even for a space or a control; only the
    // default-ignorable code points get none.
    auto needs = [](char32_t character) { return !HostPdfFontChoice::IsDefaultIgnorable(character); };
    const char32_t base = characters.front();
    const bool single = characters.size() == 1;
    std::u32string needed;
    if (!single)
        for (const char32_t character : characters)
            if (needs(character))
                needed += character;
    if (common) {
        const bool around = !mItems.empty() && !mItems.back().tab && !mItems.back().unshaped;
        const int aroundFont = around ? mItems.back().font : FontAhead(end);
        if (aroundFont >= 0 &&
            (single ? !needs(base) || mFonts.Has(aroundFont, base) : mFonts.HasAll(aroundFont, needed))) {
            font = aroundFont;
            return;
        }
    }
    const int baseFont = mFonts.FontFor(base);
    if (baseFont >= 0 && (single || mFonts.HasAll(baseFont, needed))) {
        font = baseFont;
        return;
    }
    // Lists the characters after the first `skipped` of the cluster that `in` lacks as no font's.
    auto nameLacking = [&](std::size_t skipped, int in) {
        int at = start;
        for (std::size_t i = 0; i < characters.size(); ++i) {
            const char32_t character = characters[i];
            if (i >= skipped && !HostPdfFontChoice::DrawsNothing(character) && !mFonts.Has(in, character))
                mMissing.emplace_back(at, character);
            at += character > 0xFFFF ? 2 : 1;
        }
    };
    if (baseFont >= 0) {
        const int covering = mFonts.Covering(needed);
        font = covering >= 0 ? covering : baseFont;
        if (covering < 0)
            nameLacking(0, baseFont);
        return;
    }
    // No font draws the base: it is drawn as a box, in the font that has the marks set on it.
    unshaped = true;
    std::u32string marks;
    for (std::size_t i = 1; i < characters.size(); ++i)
        if (needs(characters[i]))
            marks += characters[i];
    const int covering = marks.empty() ? -1 : mFonts.Covering(marks);
    font = std::max(covering, 0);
    if (!HostPdfFontChoice::DrawsNothing(base))
        mMissing.emplace_back(start, base);
    nameLacking(1, font);
}

const std::vector<HostPdfItem>& HostPdfItemizer::Items(int end) {
    const QString& text = mText;
    while (mResolved < end && mResolved < text.size()) {
        const int i = mResolved;
        int length = 1;
        const char32_t character = CharacterAt(text, i, length);
        const bool after = !mItems.empty() && !mItems.back().tab;
        if (character == '\t') {
            mItems.push_back({i, i + length, 0, true, true, mParagraphLevel, QChar::Script_Common});
            mResolved = i + length;
            continue;
        }
        // What joins, selects or may hyphenate goes with the character before it, in its run:
        // the shaper needs it there, and it draws nothing that another font could.
        if (after && HostPdfFontChoice::IsDefaultIgnorable(character)) {
            mItems.back().end = i + length;
            mResolved = i + length;
            continue;
        }
        // Most text is of clusters of one character before U+0300, which nothing extends.
        const int next = i + length;
        const int clusterEnd =
                next >= text.size() || (text[next].unicode() < 0x0300 && character < 0x0600) ? next : ClusterEnd(i);
        const QChar::Script baseScript = ScriptOf(character);
        bool common = baseScript == QChar::Script_Common;
        int font = 0;
        bool unshaped = false;
        if (clusterEnd == next) {
            // A letter of a font: most clusters.
            font = common ? -1 : mFonts.FontFor(character);
            if (font < 0)
                ChooseFont(i, next, std::u32string_view(&character, 1), common, font, unshaped);
        } else {
            std::u32string characters(1, character);
            for (int at = next, step = 1; at < clusterEnd; at += step) {
                characters += CharacterAt(text, at, step);
                common = common && ScriptOf(characters.back()) == QChar::Script_Common;
            }
            ChooseFont(i, clusterEnd, characters, common, font, unshaped);
        }
        const int level = mLevels[static_cast<std::size_t>(i)];
        // One script a shaped run (the characters all scripts share go with it), one level, one
        // font.
        const QChar::Script script = unshaped ? QChar::Script_Common : baseScript;
        if (!after || mItems.back().font != font || mItems.back().unshaped != unshaped ||
            mItems.back().level != level ||
            (script != QChar::Script_Common && mItems.back().script != QChar::Script_Common &&
             script != mItems.back().script))
            mItems.push_back({i, i, font, unshaped, false, level, QChar::Script_Common});
        if (mItems.back().script == QChar::Script_Common)
            mItems.back().script = script;
        mItems.back().end = clusterEnd;
        mResolved = clusterEnd;
    }
    return mItems;
}
