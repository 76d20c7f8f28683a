/*
 * Tests StandinStringCompare::Compare on UTF-16 buffers. It returns -1, 0 or 1, and its option
 * bits choose between literal code-unit order, canonical equivalence, case folding and
 * language-aware collation. For localized comparison the language comes from LANGUAGE, LC_ALL,
 * LC_MESSAGES and LANG, which are read again on every call. Neither ICU's default locale nor the C
 * library's locale takes part. SetLanguages writes all four variables, so the machine's own
 * settings never leak into a case. The last test runs comparisons from several threads at once
 * under one Swedish setting.
 */
#include "standin/StandinStringCompare.h"

#include <gtest/gtest.h>
#include <unicode/locid.h>

#include <string>
#include <thread>
#include <vector>

#include "support/ScopedEnvironment.h"

namespace {

using SC = StandinStringCompare;

// These are the two option sets most cases use: cLocalized adds canonical equivalence to the
// language's order, and cIgnoringCase also folds case.
constexpr unsigned cLocalized = SC::cCompareLocalized | SC::cCompareNonliteral;
constexpr unsigned cIgnoringCase = cLocalized | SC::cCompareCaseInsensitive;

int Compare(std::u16string const& a, std::u16string const& b, unsigned options) {
    return SC::Compare(a.data(), a.size(), b.data(), b.size(), options);
}

// The variables the user's languages are read from; nullptr unsets one.
struct Languages {
    char const* language;
    char const* lcAll;
    char const* lcMessages;
    char const* lang;
};

void SetLanguages(ScopedEnvironment& env, Languages const& languages) {
    // Unsetting matters as much as setting, because a variable left over from the host or from an
    // earlier case would change which language decides.
    auto apply = [&env](char const* name, char const* value) {
        if (value)
            env.Set(name, value);
        else
            env.Unset(name);
    };
    apply("LANGUAGE", languages.language);
    apply("LC_ALL", languages.lcAll);
    apply("LC_MESSAGES", languages.lcMessages);
    apply("LANG", languages.lang);
}

constexpr Languages cNoLanguage = {nullptr, nullptr, nullptr, nullptr};
constexpr Languages cSwedish = {nullptr, nullptr, nullptr, "sv_SE.UTF-8"};

TEST(StandinStringCompare, OptionsAsTheFrameworkUsesThem) {
    ScopedEnvironment env;
    SetLanguages(env, cNoLanguage);
    struct Case {
        char const* what;
        std::u16string a;
        std::u16string b;
        unsigned options;
        int expected;
    };
    // With options 0, code units are compared as numbers. B is 0x42 and a is 0x61, so B sorts
    // first (-1). U+00E9 is above the e (0x65) that starts its decomposed form, so it gives 1.
    // With case folded but accents kept, é still sorts after E.
    const Case cases[] = {
        {"literal: unit order", u"B", u"a", 0, -1},
        {"literal: composed and decomposed differ", u"\u00E9", u"e\u0301", 0, 1},
        {"non-literal: canonically equal", u"\u00E9", u"e\u0301", SC::cCompareNonliteral, 0},
        {"literal, case folded", u"ABC", u"abc", SC::cCompareCaseInsensitive, 0},
        {"localized: letters before case", u"B", u"a", cLocalized, 1},
        {"localized: lower case first", u"a", u"A", cLocalized, -1},
        {"localized: accents after letters", u"\u00E9a", u"eb", cLocalized, -1},
        {"localized, ignoring case", u"Stra\u00DFe", u"STRA\u00DFE", cIgnoringCase, 0},
        {"localized, ignoring case: accents count", u"\u00E9", u"E", cIgnoringCase, 1},
        {"localized, canonical", u"\u00C5", u"A\u030A", cLocalized, 0},
        {"empty", u"", u"", cLocalized, 0},
        {"prefix first", u"ab", u"abc", cLocalized, -1},
    };
    for (Case const& c : cases)
        EXPECT_EQ(Compare(c.a, c.b, c.options), c.expected) << c.what;
    // A null pointer with length 0 acts as the empty string, which sorts before a.
    EXPECT_EQ(SC::Compare(nullptr, 0, u"a", 1, cLocalized), -1);
}

// Orders in which a tailored language differs from the root order.
TEST(StandinStringCompare, LocalizedFollowsTheUsersFirstLanguage) {
    struct Case {
        char const* what;
        Languages languages;
        std::u16string a;
        std::u16string b;
        unsigned options;
        int expected;
    };
    // Precedence shown by these cases: the first entry of LANGUAGE wins over LANG, and LC_MESSAGES
    // wins over LANG. LC_ALL=C gives root order even though LANG names Swedish. Unknown,
    // untailored or unreadable tags fall back to root order, while a -u-co- keyword in the tag
    // selects that collation.
    const Case cases[] = {
        {"no language: root order", cNoLanguage, u"\u00F6", u"z", cLocalized, -1},
        {"Swedish from LANG", cSwedish, u"\u00F6", u"z", cLocalized, 1},
        {"Swedish: a-ring after z", cSwedish, u"\u00E5", u"z", cLocalized, 1},
        {"Swedish, ignoring case", cSwedish, u"\u00D6L", u"zebra", cIgnoringCase, 1},
        {"Swedish, ignoring case: equal", cSwedish, u"\u00D6", u"\u00F6", cIgnoringCase, 0},
        {"Swedish, non-literal", cSwedish, u"o\u0308", u"\u00F6", cLocalized, 0},
        {"Swedish, decomposed after z", cSwedish, u"o\u0308", u"z", cLocalized, 1},
        {"Swedish, literal but localized", cSwedish, u"\u00F6", u"z", SC::cCompareLocalized, 1},
        {"Swedish does not change literal order", cSwedish, u"\u00F6", u"z", SC::cCompareCaseInsensitive, 1},
        {"Lithuanian: y sorts with i", {nullptr, nullptr, nullptr, "lt_LT.UTF-8"}, u"y", u"j", cLocalized, -1},
        {"root: y after j", cNoLanguage, u"y", u"j", cLocalized, 1},
        {"Danish: upper case first", {nullptr, nullptr, nullptr, "da_DK.UTF-8"}, u"a", u"A", cLocalized, 1},
        {"LC_MESSAGES before LANG", {nullptr, nullptr, "sv_SE", "de_DE.UTF-8"}, u"\u00F6", u"z", cLocalized, 1},
        {"LANGUAGE first entry decides", {"de:sv", nullptr, nullptr, "sv_SE.UTF-8"}, u"\u00F6", u"z", cLocalized, -1},
        {"LANGUAGE before LANG", {"sv:de", nullptr, nullptr, "de_DE.UTF-8"}, u"\u00F6", u"z", cLocalized, 1},
        {"LC_ALL=C names no language", {nullptr, "C", nullptr, "sv_SE.UTF-8"}, u"\u00F6", u"z", cLocalized, -1},
        {"a language without tailoring", {nullptr, nullptr, nullptr, "en_US.UTF-8"}, u"\u00F6", u"z", cLocalized, -1},
        {"an unknown language", {nullptr, nullptr, nullptr, "xx_YY"}, u"\u00F6", u"z", cLocalized, -1},
        {"a tag ICU cannot read", {"sv-!!:sv", nullptr, nullptr, nullptr}, u"\u00F6", u"z", cLocalized, -1},
        {"a collation keyword in the tag", {"de-u-co-phonebk", nullptr, nullptr, nullptr}, u"\u00E4z", u"af", cLocalized, -1},
        {"German without it", {"de", nullptr, nullptr, nullptr}, u"\u00E4z", u"af", cLocalized, 1},
    };
    for (Case const& c : cases) {
        ScopedEnvironment env;
        SetLanguages(env, c.languages);
        EXPECT_EQ(Compare(c.a, c.b, c.options), c.expected) << c.what;
        // Swapping the operands must negate the result, which also checks that equal cases give 0
        // both ways.
        EXPECT_EQ(Compare(c.b, c.a, c.options), -c.expected) << c.what << " (swapped)";
    }
}

TEST(StandinStringCompare, ALanguageChangeTakesEffectOnTheNextCall) {
    ScopedEnvironment env;
    SetLanguages(env, cNoLanguage);
    EXPECT_EQ(Compare(u"\u00F6", u"z", cLocalized), -1);
    // A variable changed between two calls takes effect on the second call, so the language is not
    // cached across calls.
    env.Set("LANG", "sv_SE.UTF-8");
    EXPECT_EQ(Compare(u"\u00F6", u"z", cLocalized), 1);
    env.Set("LANGUAGE", "fi:sv");
    EXPECT_EQ(Compare(u"\u00F6", u"z", cLocalized), 1);
    env.Set("LANGUAGE", "de");
    EXPECT_EQ(Compare(u"\u00F6", u"z", cLocalized), -1);
    // Once LANGUAGE is unset, the Swedish in LANG decides again.
    env.Unset("LANGUAGE");
    EXPECT_EQ(Compare(u"\u00F6", u"z", cLocalized), 1);
}

// Only the user's languages count: neither ICU's default locale nor the C library's.
TEST(StandinStringCompare, IcuDefaultLocaleChangesNothing) {
    ScopedEnvironment env;
    SetLanguages(env, cNoLanguage);
    icu::Locale const saved = icu::Locale::getDefault();
    UErrorCode error = U_ZERO_ERROR;
    // ICU's default is set to Swedish, yet both comparisons below must give root or German order,
    // where ö sorts before z.
    icu::Locale::setDefault(icu::Locale("sv", "SE"), error);
    const int withoutLanguage = Compare(u"\u00F6", u"z", cLocalized);
    env.Set("LANG", "de_DE.UTF-8");
    const int german = Compare(u"\u00F6", u"z", cLocalized);
    error = U_ZERO_ERROR;
    // The default is restored before any expectation runs, so later tests see ICU's original
    // default.
    icu::Locale::setDefault(saved, error);
    EXPECT_EQ(withoutLanguage, -1);
    EXPECT_EQ(german, -1);
}

TEST(StandinStringCompare, ThreadsCompareAtOnce) {
    ScopedEnvironment env;
    SetLanguages(env, cSwedish);
    std::vector<std::thread> threads;
    // Each thread counts wrong results in its own slot, so no two threads write the same int.
    std::vector<int> failures(4, 0);
    for (int t = 0; t < 4; ++t) {
        threads.emplace_back([t, &failures] {
            for (int i = 0; i < 500; ++i) {
                // The checks mix case folding, accents and the Swedish order, so any interference
                // between concurrent calls shows up as a miss.
                const bool right = Compare(u"r\u00E9sum\u00E9", u"R\u00C9SUM\u00C9", cIgnoringCase) == 0 &&
                                   Compare(u"a", u"b", cIgnoringCase) == -1 &&
                                   Compare(u"\u00D6", u"z", cIgnoringCase) == 1 &&
                                   Compare(u"\u00F6", u"z", cLocalized) == 1;
                if (!right)
                    ++failures[static_cast<std::size_t>(t)];
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(failures, std::vector<int>(4, 0));
}

} // namespace
