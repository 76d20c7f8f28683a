/*
 * Splits a paragraph into shaping runs on demand. The constructor resolves each UTF-16 unit's bidi
 * level with ICU up front. Each Items call then walks code points from where the last call
 * stopped, either extending the last run or opening a new one, and notes characters that no font
 * has. Fonts come only through the two callbacks, so only text that is reached costs a lookup. The
 * text is held by reference and must outlive the itemizer.
 */
#include "hostsdk/pdf/HostPdfItemizer.h"

#include <unicode/ubidi.h>

#include "hostsdk/pdf/HostPdfFontChoice.h"

namespace {

// The script of a character, Common for one that every script shares (Common, Inherited and
// Unknown).
QChar::Script ScriptOf(char32_t character) {
    const QChar::Script script = QChar::script(static_cast<uint>(character));
    // Relies on Qt listing Unknown, Inherited and Common before every real script, so all three
    // fold into Common.
    return script > QChar::Script_Common ? script : QChar::Script_Common;
}

}  // namespace

HostPdfItemizer::HostPdfItemizer(const QString& text, int level, FontFor fontFor, Has has)
    : mText(text),
      mFontFor(std::move(fontFor)),
      mHas(std::move(has)) {
    const int length = text.size();
    mLevels.assign(static_cast<std::size_t>(length), 0);
    // Until ICU succeeds, every unit is level 0 and a -1 request becomes 0, so a failed bidi pass
    // leaves the paragraph left to right.
    mParagraphLevel = level < 0 ? 0 : level;
    UErrorCode status = U_ZERO_ERROR;
    UBiDi* bidi = ubidi_openSized(length, 0, &status);
    if (U_SUCCESS(status))
        ubidi_setPara(bidi, reinterpret_cast<const UChar*>(text.utf16()), length,
                      level < 0 ? UBIDI_DEFAULT_LTR : static_cast<UBiDiLevel>(level), nullptr, &status);
    if (U_SUCCESS(status)) {
        mParagraphLevel = ubidi_getParaLevel(bidi);
        const UBiDiLevel* levels = length > 0 ? ubidi_getLevels(bidi, &status) : nullptr;
        if (U_SUCCESS(status) && levels != nullptr)
            mLevels.assign(levels, levels + length);
        else
            mLevels.assign(static_cast<std::size_t>(length), static_cast<unsigned char>(mParagraphLevel));
    }
    ubidi_close(bidi);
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

const std::vector<HostPdfItem>& HostPdfItemizer::Items(int end) {
    const QString& text = mText;
    // Resumes at mResolved. Runs already found stay as they are, but the last one may still grow
    // on a later call.
    while (mResolved < end && mResolved < text.size()) {
        const int i = mResolved;
        char32_t character = text[i].unicode();
        int length = 1;
        if (text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate()) {
            character = QChar::surrogateToUcs4(text[i], text[i + 1]);
            length = 2;
        }
        mResolved = i + length;
        // A tab run never takes the characters after it, so text after a tab always opens a new
        // run.
        const bool after = !mItems.empty() && !mItems.back().tab;
        if (character == '\t') {
            mItems.push_back({i, i + length, 0, true, true, mParagraphLevel, QChar::Script_Common});
            continue;
        }
        // What joins, selects or may hyphenate goes with the character before it, in its run:
        // the shaper needs it there, and it draws nothing that another font could.
        if (after && HostPdfFontChoice::IsDefaultIgnorable(character)) {
            mItems.back().end = i + length;
            continue;
        }
        int font = 0;
        bool unshaped = false;
        // A mark keeps its base's font and unshaped flag when that font has it, for example U+0301
        // after an 'e' set in the text font.
        if (after && IsMark(character) && mHas(mItems.back().font, character)) {
            font = mItems.back().font;
            unshaped = mItems.back().unshaped;
        } else {
            font = HostPdfFontChoice::IsDefaultIgnorable(character) ? -1 : mFontFor(character);
            if (font < 0) {
                // A character with no font still gets font 0 and is marked unshaped. Only
                // characters that draw something are listed as missing.
                if (!HostPdfFontChoice::DrawsNothing(character))
                    mMissing.emplace_back(i, character);
                font = 0;
                unshaped = true;
            }
        }
        const int level = mLevels[static_cast<std::size_t>(i)];
        // One script a shaped run (the characters all scripts share go with it; a mark never
        // begins a run), one level, one font.
        const QChar::Script script = unshaped ? QChar::Script_Common : ScriptOf(character);
        const bool mark = IsMark(character);
        // A mark never splits a run on level or script, only on font or the unshaped flag. Latin
        // 'a' then a Greek letter in the same font and level opens a new run, while 'a' then '1'
        // (Common) does not.
        if (!after || mItems.back().font != font || mItems.back().unshaped != unshaped ||
            (mItems.back().level != level && !mark) ||
            (script != QChar::Script_Common && mItems.back().script != QChar::Script_Common &&
             script != mItems.back().script && !mark))
            mItems.push_back({i, i, font, unshaped, false, level, QChar::Script_Common});
        if (mItems.back().script == QChar::Script_Common)
            mItems.back().script = script;
        mItems.back().end = i + length;
    }
    return mItems;
}
