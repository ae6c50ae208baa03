/*
 * Picks the preferred text or flattens the fallback: each line loses its block marker, the
 * remaining lines are joined by spaces, and inline marks are dropped. Either way the length is cut
 * last.
 */
#include "core/MarkdownPreview.h"

#include "core/Graphemes.h"
#include "core/SpacesAndTabs.h"

#include <QRegularExpression>
#include <QStringList>

namespace keldra {

namespace {

QString plainPreviewLine(const QString& line)
{
    // One per thread: the list converts rows off the main thread.
    static thread_local const QRegularExpression prefix(QStringLiteral("^(#{1,6}\\s+|[-*+]\\s+|>\\s*|\\d+[.)]\\s+)"));
    QString text = trimmedSpacesAndTabs(line);
    const QRegularExpressionMatch match = prefix.match(text);
    // Only one marker goes, so "> - milk" becomes "- milk".
    if (match.hasMatch())
        text.remove(0, match.capturedLength());
    return trimmedSpacesAndTabs(text);
}

} // namespace

QString markdownPreview(const std::optional<QString>& preferred, const std::optional<QString>& fallback,
                        int maxLength)
{
    if (preferred && !preferred->trimmed().isEmpty())
        return leadingCharacters(*preferred, maxLength);
    QStringList lines;
    for (const QString& line : fallback.value_or(QString()).split(u'\n', Qt::SkipEmptyParts)) {
        QString plain = plainPreviewLine(line);
        if (!plain.isEmpty())
            lines.append(std::move(plain));
    }
    QString text = lines.join(u' ');
    // Marks go wherever they stand, even inside a word: "a__b" becomes "ab".
    text.remove(QStringLiteral("**"));
    text.remove(QStringLiteral("__"));
    text.remove(u'`');
    // Collapsing white space before the cut keeps gaps left by removed marks from using up
    // maxLength.
    return leadingCharacters(text.simplified(), maxLength);
}

} // namespace keldra
