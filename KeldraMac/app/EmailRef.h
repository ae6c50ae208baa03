#pragma once

#include <QHashFunctions>
#include <QString>

namespace keldra {

// The reference of one email: the account it belongs to and the provider's message id.
struct EmailRef {
    QString accountId;
    QString messageId;

    bool operator==(const EmailRef&) const = default;
};

inline size_t qHash(const EmailRef& ref, size_t seed = 0) noexcept
{
    return qHashMulti(seed, ref.accountId, ref.messageId);
}

} // namespace keldra
