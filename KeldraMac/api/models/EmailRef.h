#pragma once

#include "core/JsonFwd.h"

#include <QHashFunctions>
#include <QString>

#include <functional>

namespace keldra {

// The reference of one email: the connected account that holds it and the provider's message id.
// Its two fields are also the two path segments of every per-email endpoint.
struct EmailRef {
    QString accountId;
    QString messageId;

    // "accountId:messageId", the identity of an email in lists.
    QString listId() const { return accountId + QLatin1Char(':') + messageId; }

    bool operator==(const EmailRef&) const = default;
};

inline size_t qHash(const EmailRef& ref, size_t seed = 0) noexcept
{
    return qHashMulti(seed, ref.accountId, ref.messageId);
}

void to_json(json::Json& j, const EmailRef& ref);
void from_json(const json::Json& j, EmailRef& ref);

} // namespace keldra

template <>
struct std::hash<keldra::EmailRef> {
    size_t operator()(const keldra::EmailRef& ref) const noexcept { return keldra::qHash(ref); }
};
