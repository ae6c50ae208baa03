/*
 * Leaves text bare only when all its characters are on a short ASCII list; empty text becomes ''
 * so that it still counts as an argument.
 */
#include "core/ShellQuoted.h"

#include <QList>

#include <algorithm>

namespace keldra {

namespace {

bool isSafe(char32_t scalar)
{
    static const QString safe = QStringLiteral("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789@%+=:,./_-");
    // The range check must come first: narrowed to 16 bits, U+10061 would pass as "a".
    return scalar < 0x80 && safe.contains(QChar(char16_t(scalar)));
}

} // namespace

QString shellQuoted(const QString& text)
{
    const QList<uint> scalars = text.toUcs4();
    if (!text.isEmpty() && std::all_of(scalars.begin(), scalars.end(), [](uint scalar) { return isSafe(scalar); }))
        return text;
    QString escaped = text;
    // For example, it's becomes 'it'\''s'.
    escaped.replace(u'\'', QStringLiteral("'\\''"));
    return u'\'' + escaped + u'\'';
}

} // namespace keldra
