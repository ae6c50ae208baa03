#include "PlainTextFromMarkdown.h"

#include <QRegularExpression>

#include <array>
#include <utility>

namespace keldra {

namespace {

struct Replacement {
    QRegularExpression pattern;
    QString with;
};

// Every line break ends a line, not only a line feed: "." stops and "^" matches after a carriage
// return or a Unicode line separator too.
QRegularExpression lineRegex(const QString& pattern)
{
    return QRegularExpression(QStringLiteral("(*ANY)") + pattern,
                              QRegularExpression::MultilineOption | QRegularExpression::UseUnicodePropertiesOption);
}

// In this order: the longer marks first, so "***a***" is not read as "*" around "**a**".
const std::array<Replacement, 11>& replacements()
{
    static const std::array<Replacement, 11> all{{
        {lineRegex(QStringLiteral(R"(\*\*\*(.+?)\*\*\*)")), QStringLiteral("\\1")},
        {lineRegex(QStringLiteral(R"(___(.+?)___)")), QStringLiteral("\\1")},
        {lineRegex(QStringLiteral(R"(\*\*(.+?)\*\*)")), QStringLiteral("\\1")},
        {lineRegex(QStringLiteral(R"(__(.+?)__)")), QStringLiteral("\\1")},
        {lineRegex(QStringLiteral(R"((?<!\w)\*(.+?)\*(?!\w))")), QStringLiteral("\\1")},
        {lineRegex(QStringLiteral(R"((?<!\w)_(.+?)_(?!\w))")), QStringLiteral("\\1")},
        {lineRegex(QStringLiteral(R"(~~(.+?)~~)")), QStringLiteral("\\1")},
        {lineRegex(QStringLiteral(R"(`(.+?)`)")), QStringLiteral("\\1")},
        {lineRegex(QStringLiteral(R"(^#{1,6}\s+)")), QString()},
        {lineRegex(QStringLiteral(R"(^[-*]\s+)")), QString()},
        {lineRegex(QStringLiteral(R"(^\d+\.\s+)")), QString()},
    }};
    return all;
}

} // namespace

QString plainTextFromMarkdown(const QString& markdown)
{
    QString text = markdown;
    for (const Replacement& replacement : replacements())
        text.replace(replacement.pattern, replacement.with);
    return text;
}

} // namespace keldra
