#include "ContentDigest.h"

#include <QCryptographicHash>

namespace keldra {

QString contentDigest(const QString& first, const std::optional<QString>& second, const std::optional<QString>& third)
{
    return sha256Hex(first + u'\n' + second.value_or(QString()).trimmed() + u'\n' + third.value_or(QString()).trimmed());
}

QString sha256Hex(const QString& text)
{
    return QString::fromLatin1(QCryptographicHash::hash(text.toUtf8(), QCryptographicHash::Sha256).toHex());
}

} // namespace keldra
