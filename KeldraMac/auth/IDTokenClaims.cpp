#include "IDTokenClaims.h"

#include "core/JsonCoder.h"

#include <QByteArray>
#include <QStringList>

namespace keldra {

std::optional<json::Json> idTokenPayload(const QString& idToken)
{
    const QStringList parts = idToken.split(u'.', Qt::SkipEmptyParts);
    if (parts.size() < 2)
        return std::nullopt;
    QString text = parts[1];
    text.replace(u'-', u'+').replace(u'_', u'/');
    while (text.size() % 4 != 0)
        text += u'=';
    const auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    try {
        json::Json payload = json::parse(*decoded);
        if (!payload.is_object())
            return std::nullopt;
        return payload;
    } catch (const DecodingError&) {
        return std::nullopt;
    }
}

std::optional<QString> idTokenClaim(const QString& idToken, const char* claim)
{
    const auto payload = idTokenPayload(idToken);
    if (!payload)
        return std::nullopt;
    const auto found = payload->find(claim);
    if (found == payload->end() || !found->is_string())
        return std::nullopt;
    return json::JsonCoder<QString>::decode(*found);
}

} // namespace keldra
