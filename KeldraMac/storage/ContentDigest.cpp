/*
 * Turns texts into hexadecimal keys through one shared SHA-256 step over their UTF-8 bytes, so
 * equal texts give equal keys on every run.
 */
#include "ContentDigest.h"

#include <QCryptographicHash>

namespace keldra {

namespace {

QByteArray utf8Sha256(const QString& text)
{
    return QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256);
}

} // namespace

QString contentDigest(const QString& first, const std::optional<QString>& second, const std::optional<QString>& third)
{
    // A missing text, an empty one and one of spaces alone all give the same digest.
    const QString joined = first + u'\n' + second.value_or(QString()).trimmed() + u'\n' + third.value_or(QString()).trimmed();
    return QString::fromLatin1(utf8Sha256(joined).toHex());
}

QString sha256Hex(const QString& text)
{
    return QString::fromLatin1(utf8Sha256(text).first(12).toHex());
}

} // namespace keldra
