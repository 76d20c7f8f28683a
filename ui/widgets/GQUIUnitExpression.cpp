/*
 * Reads text as a chain of up to cMaxTerms terms, each an optional operator, a signed decimal
 * number and an optional unit symbol. Validate uses the parse to tell a QValidator whether the
 * text is complete, ends in a half-typed unit symbol, or is invalid. Evaluate folds the terms left
 * to right into one value scaled by the units' factors. The constructor caches each unit's
 * lower-cased symbol and its factor, so ReadUnit can match symbols regardless of case.
 */
#include "ui/widgets/GQUIUnitExpression.h"

#include <charconv>
#include <cmath>

#include "plugin/qtstrings/GQStringSupport.h"
#include "services/units/GUnitSupport.h"

namespace {

bool IsDigit(QChar c) { return c >= QLatin1Char('0') && c <= QLatin1Char('9'); }

bool IsOperator(QChar c) {
    return c == QLatin1Char('+') || c == QLatin1Char('|') || c == QLatin1Char('*') || c == QLatin1Char('/');
}

void SkipSpace(QString const& text, int& pos) {
    while (pos < text.size() && text.at(pos).isSpace())
        ++pos;
}

}  // namespace

GQUIUnitExpression::GQUIUnitExpression() {
    for (int code = 0; code < cUnitCount; ++code) {
        auto const unit = static_cast<GUnitSupport::Unit>(code);
        mSymbols[code] = GQStringSupport::ToQString(GUnitSupport::GetSymbolForUnitCode(unit)).toLower();
        mFactors[code] = GUnitSupport::GetFactorForUnitCode(unit);
    }
}

// The longest whole match wins, so a symbol that starts a longer one does not cut it short. prefix
// is set when a symbol matches only partway because the text ends there. With no whole match, the
// result is -1 and pos stays put.
int GQUIUnitExpression::ReadUnit(QString const& text, int& pos, bool& prefix) const {
    int best = -1;
    int bestLength = 0;
    for (int code = 0; code < cUnitCount; ++code) {
        QString const& symbol = mSymbols[code];
        int matched = 0;
        while (matched < symbol.size() && pos + matched < text.size() &&
               text.at(pos + matched).toLower() == symbol.at(matched))
            ++matched;
        if (matched == symbol.size() && matched > bestLength) {
            best = code;
            bestLength = matched;
        } else if (matched > 0 && matched < symbol.size() && pos + matched == text.size()) {
            prefix = true;
        }
    }
    pos += bestLength;
    return best;
}

GQUIUnitExpression::Parse GQUIUnitExpression::Read(QString const& text) const {
    Parse parse;
    int pos = 0;
    // A term that reads nothing ends the loop, so end stops at the first character no term fits,
    // and count holds only the terms that read something.
    for (int k = 0; k < cMaxTerms && pos < text.size(); ++k) {
        int const start = pos;
        Term& term = parse.terms[k];
        if (IsOperator(text.at(pos)))
            term.op = text.at(pos++);
        SkipSpace(text, pos);
        term.numberStart = pos;
        // The number may carry its own sign and use '.' or ',' as the decimal mark. It may also be
        // empty, which leaves numberLength at 0.
        if (pos < text.size() && (text.at(pos) == QLatin1Char('+') || text.at(pos) == QLatin1Char('-')))
            ++pos;
        while (pos < text.size() && IsDigit(text.at(pos)))
            ++pos;
        if (pos < text.size() && (text.at(pos) == QLatin1Char('.') || text.at(pos) == QLatin1Char(',')))
            ++pos;
        while (pos < text.size() && IsDigit(text.at(pos)))
            ++pos;
        term.numberLength = pos - term.numberStart;
        SkipSpace(text, pos);
        bool prefix = false;
        term.unit = ReadUnit(text, pos, prefix);
        SkipSpace(text, pos);
        if (pos == start) {
            parse.unitPrefixLeft = prefix;
            break;
        }
        parse.count = k + 1;
        // Only the last term's partial match counts, and only when that term found no whole unit.
        parse.unitPrefixLeft = prefix && term.unit < 0;
    }
    parse.end = pos;
    return parse;
}

QValidator::State GQUIUnitExpression::Validate(QString const& text) const {
    Parse const parse = Read(text);
    // Acceptable only when every character was read, which includes the empty text.
    if (parse.end == text.size())
        return QValidator::Acceptable;
    if (parse.unitPrefixLeft)
        return QValidator::Intermediate;
    return QValidator::Invalid;
}

double GQUIUnitExpression::NumberValue(QString const& text, int start, int length) {
    char digits[64];
    int n = 0;
    bool negative = false;
    int i = start;
    int const end = start + length;
    if (i < end && (text.at(i) == QLatin1Char('+') || text.at(i) == QLatin1Char('-')))
        negative = text.at(i++) == QLatin1Char('-');
    // Digits beyond what a double holds only round; the count is kept so the magnitude stays.
    int integerDigits = 0;
    for (; i < end && IsDigit(text.at(i)); ++i, ++integerDigits)
        if (n < 40)
            digits[n++] = static_cast<char>(text.at(i).unicode());
    // scale is the number of integer digits dropped beyond the 40 kept: a 45-digit integer keeps
    // 40 digits and is multiplied by 10^5. Fraction digits are added only when none were dropped.
    int const scale = integerDigits - (n < integerDigits ? n : integerDigits);
    if (i < end && scale == 0 && n < 41) {
        // The decimal mark is written as '.', because from_chars reads only '.', whether the text
        // used '.' or ','.
        digits[n++] = '.';
        for (++i; i < end && n < 60; ++i)
            digits[n++] = static_cast<char>(text.at(i).unicode());
    }
    double value = 0;
    if (n > 0)
        std::from_chars(digits, digits + n, value, std::chars_format::fixed);
    if (scale > 0)
        value *= std::pow(10.0, scale);
    return negative ? -value : value;
}

double GQUIUnitExpression::Evaluate(QString const& text) const {
    return Evaluate(text, GUnitSupport::GetDefaultUnitCode());
}

double GQUIUnitExpression::Evaluate(QString const& text, int defaultUnit) const {
    Parse const parse = Read(text);
    // defaultUnit indexes mFactors without a check, so it must be a valid unit code.
    double const defaultFactor = mFactors[defaultUnit];
    double v = 0;
    int firstUnit = -1;
    bool converted = false;
    for (int k = 0; k < parse.count; ++k) {
        Term const& term = parse.terms[k];
        // A term with no digits ends the evaluation, and every term after it is ignored.
        if (term.numberLength == 0)
            break;
        double const n = NumberValue(text, term.numberStart, term.numberLength);
        double const factor = term.unit < 0 ? defaultFactor : mFactors[term.unit];
        if (firstUnit < 0 && term.unit >= 0)
            firstUnit = term.unit;
        // A term made of '-' alone with no operator has its sign read as the whole number, so it
        // negates the term that follows.
        bool const loneMinus =
                term.op.isNull() && term.numberLength == 1 && text.at(term.numberStart) == QLatin1Char('-');
        if (loneMinus) {
            // The next term is negated in place; its operator and symbol's claim to be first do not count.
            if (++k >= parse.count)
                break;
            Term const& negated = parse.terms[k];
            if (negated.numberLength == 0)
                continue;
            double const m = NumberValue(text, negated.numberStart, negated.numberLength);
            v -= m * (negated.unit < 0 ? defaultFactor : mFactors[negated.unit]);
            converted = converted || firstUnit >= 0;
            continue;
        }
        ushort const op = term.op.unicode();
        if (op == 0 || op == '+') {
            v += n * factor;
            converted = converted || firstUnit >= 0;
        } else if (op == '*') {
            // Once a term has been added with a unit, or while no unit has been seen, the number
            // multiplies v alone. When the first unit appears on a multiplier, the product is
            // re-scaled: 2 and then *3 in unit u turn v from 2 times the default factor into 6
            // times u's factor.
            if (converted || firstUnit < 0) {
                v *= n;
            } else {
                v = v / defaultFactor * n * factor;
                converted = true;
            }
        } else if (op == '/' && n != 0) {
            if (converted || firstUnit < 0) {
                v /= n;
            } else {
                v = v / defaultFactor / n * factor;
                converted = true;
            }
        }
    }
    // An overflowed number times 0 gives NaN, which the spin box would bound to its minimum.
    return std::isnan(v) ? 0.0 : v;
}
