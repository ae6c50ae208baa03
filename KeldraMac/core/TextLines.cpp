/*
 * Splits text into lines and trims blanks from its ends, keeping empty lines in between.
 */
#include "core/TextLines.h"

namespace keldra {

QStringList textLines(const QString& text)
{
    QStringList lines = text.split(QLatin1Char('\n'));
    // "a\r\nb\n" splits into "a\r", "b" and "", and ends as "a", "b"; empty text gives one empty
    // line.
    if (text.endsWith(QLatin1Char('\n')))
        lines.removeLast();
    for (QString& line : lines) {
        if (line.endsWith(QLatin1Char('\r')))
            line.chop(1);
    }
    return lines;
}

QString trimmedBlanks(const QString& text)
{
    qsizetype start = 0;
    qsizetype end = text.size();
    // The category also covers spaces beyond ASCII, such as the no-break space.
    const auto blank = [](QChar c) { return c == u'\t' || c.category() == QChar::Separator_Space; };
    while (start < end && blank(text[start]))
        ++start;
    while (end > start && blank(text[end - 1]))
        --end;
    return text.mid(start, end - start);
}

} // namespace keldra
