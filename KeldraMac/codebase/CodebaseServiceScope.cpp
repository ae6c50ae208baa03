/*
 * Hashes the user and origin together into a name that is always 32 characters long.
 */
#include "CodebaseServiceScope.h"

#include <QCryptographicHash>

namespace keldra {

QString CodebaseServiceScope::identifier() const
{
    // Without the newline, "ab" + "c" and "a" + "bc" would hash alike.
    const QByteArray digest =
        QCryptographicHash::hash((userID + u'\n' + origin).toUtf8(), QCryptographicHash::Sha256);
    return QStringLiteral("service-") + QString::fromLatin1(digest.left(12).toHex());
}

} // namespace keldra
