#pragma once

#include "core/Timestamp.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <chrono>
#include <optional>

namespace keldra {

// Where the account's token set is kept: one item per key under a keychain service per account.
// Operations run one at a time (a save is never interleaved with a load, a clear or a switch).
// The forms that name a service act on that service whatever the current one is, so an operation
// that waits (a refresh) can pin the service it started with.
class TokenStore {
public:
    struct Tokens {
        QString idToken;
        std::optional<QString> accessToken;
        QString refreshToken;
        std::optional<QString> apiToken;
        std::optional<QString> apiTokenM;
        std::optional<Timestamp> expiresAt;

        bool operator==(const Tokens&) const = default;
    };

    // The current service and its set, read in one step.
    struct Pinned {
        QString service;
        std::optional<Tokens> tokens;
    };

    static constexpr char defaultService[] = "ai.keldraapp.ios";
    static constexpr std::chrono::seconds refreshMargin{300};

    // True unless the expiry is known and at least 300 seconds after now.
    static bool isExpiringSoon(const std::optional<Timestamp>& expiresAt, Timestamp now);

    virtual ~TokenStore() = default;

    // Points the store at another service; the same name changes nothing.
    virtual QCoro::Task<void> setService(QString service) = 0;
    // The current service, as the switches applied so far left it.
    virtual QString service() const = 0;
    // Removes every item of the current (or the named) service; no item is no error.
    virtual QCoro::Task<void> clear() = 0;
    virtual QCoro::Task<void> clear(QString service) = 0;
    // The services holding items whose name begins with the prefix. Throws the keychain's error.
    virtual QCoro::Task<QStringList> services(QString prefix) = 0;
    // Writes the set; on a failure clears the service and writes once more, throwing that error.
    virtual QCoro::Task<void> save(Tokens tokens) = 0;
    virtual QCoro::Task<void> save(Tokens tokens, QString service) = 0;
    // The stored set; no value when the ID token or the refresh token is missing. Never fails.
    virtual QCoro::Task<std::optional<Tokens>> load() = 0;
    virtual QCoro::Task<std::optional<Tokens>> load(QString service) = 0;
    virtual QCoro::Task<Pinned> loadPinned() = 0;
    // Save or clear the named service only while it still holds the set of `previousRefreshToken`
    // (or, for a save, already the new one): a set removed or replaced meanwhile is left alone.
    // Answers whether it acted.
    virtual QCoro::Task<bool> saveIfUnchanged(QString service, QString previousRefreshToken, Tokens tokens) = 0;
    virtual QCoro::Task<bool> clearIfUnchanged(QString service, QString previousRefreshToken) = 0;
    // Whether the stored ID token must be refreshed before use; unreadable counts as expiring.
    virtual QCoro::Task<bool> isExpiringSoon() = 0;
    // One item of the current service. Throw the keychain's error.
    virtual QCoro::Task<std::optional<QString>> value(QString key) = 0;
    virtual QCoro::Task<void> setValue(QString value, QString key) = 0;
};

} // namespace keldra
