/*
 * Rewrites a text line by line, adding two spaces where Markdown would fold a typed line break
 * into its paragraph, and flipping a flag at each fence line so that code passes through
 * untouched.
 */
#include "ui/MarkdownHardLineBreaks.h"

#include <QStringList>

namespace keldra {

bool isSpaceOrTab(QChar c)
{
    return c == u' ' || c == u'\t';
}

namespace {

QStringView trimmed(QStringView line)
{
    qsizetype start = 0;
    qsizetype end = line.size();
    while (start < end && isSpaceOrTab(line[start]))
        ++start;
    while (end > start && isSpaceOrTab(line[end - 1]))
        --end;
    return line.sliced(start, end - start);
}

bool isFence(QStringView trimmedLine)
{
    return trimmedLine.startsWith(u"```") || trimmedLine.startsWith(u"~~~");
}

} // namespace

QString markdownWithHardLineBreaks(const QString& text)
{
    QStringList lines = text.split(u'\n');
    bool inFence = false;
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QString& line = lines[i];
        // The view points into line's own buffer, so it must not be read after the append below.
        const QStringView current = trimmed(line);
        if (isFence(current)) {
            inFence = !inFence;
            continue;
        }
        if (inFence || current.isEmpty() || i + 1 == lines.size())
            continue;
        // A blank next line already ends the paragraph: "a\n\nb" stays, while "a\nb" becomes "a
        // \nb".
        if (trimmed(lines[i + 1]).isEmpty() || line.endsWith(QLatin1String("  ")) || line.endsWith(u'\\'))
            continue;
        line.append(QLatin1String("  "));
    }
    return lines.join(u'\n');
}

} // namespace keldra
