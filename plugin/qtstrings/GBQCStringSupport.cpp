/*
 * Wraps tool-tip text in one pass: `column` counts characters since the last line end, and once it
 * reaches cToolTipLineLength the next space or break character ends the line.
 */
#include "plugin/qtstrings/GBQCStringSupport.h"

bool GBQCStringSupport::CanInsertBreakAfter(QChar c) {
    return c.isPunct() || c == QLatin1Char('\\') || c == QLatin1Char('/');
}

QString GBQCStringSupport::FormatToolTip(QString const& text) {
    QString const trimmed = text.trimmed();
    QString out;
    // Leaves room for one inserted line end per full line plus one; for example, 200 characters
    // reserve 200 + 2 + 1 = 203.
    out.reserve(trimmed.size() + trimmed.size() / cToolTipLineLength + 1);
    int column = 0;
    for (int i = 0; i < trimmed.size(); ++i) {
        QChar const c = trimmed.at(i);
        if (c == QLatin1Char('\r')) {
            // In a CR LF pair the CR is skipped so the LF alone ends the line; a lone CR becomes
            // an LF.
            if (i + 1 < trimmed.size() && trimmed.at(i + 1) == QLatin1Char('\n'))
                continue;
            out.append(QLatin1Char('\n'));
            column = 0;
        } else if (c == QLatin1Char('\n')) {
            out.append(c);
            column = 0;
        } else if (column < cToolTipLineLength) {
            out.append(c);
            ++column;
        } else if (c.isSpace()) {
            out.append(QLatin1Char('\n'));
            column = 0;
        } else if (CanInsertBreakAfter(c)) {
            out.append(c);
            out.append(QLatin1Char('\n'));
            column = 0;
        } else {
            out.append(c);
            ++column;
        }
    }
    return out;
}
