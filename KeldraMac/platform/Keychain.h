#pragma once

#include "core/Error.h"

#include <QCoroTask>
#include <QString>
#include <QStringList>

#include <optional>

namespace keldra {

// A failure of the keychain other than a missing item: locked, absent, access denied.
class KeychainError : public Error {
public:
    enum class Code { accessDenied, unavailable, failed };

    explicit KeychainError(Code code) : code_(code) {}
    Code code() const { return code_; }
    QString userMessage() const override;

private:
    Code code_;
};

// Generic-password items, one UTF-8 value per service and key. All operations throw KeychainError.
class Keychain {
public:
    virtual ~Keychain() = default;

    // No value when the item does not exist.
    virtual QCoro::Task<std::optional<QString>> value(QString service, QString key) = 0;
    // Replaces the item of that service and key, or adds one.
    virtual QCoro::Task<void> setValue(QString service, QString key, QString value) = 0;
    // A missing item counts as removed.
    virtual QCoro::Task<void> remove(QString service, QString key) = 0;
    // The services, each once, of the items whose service name begins with the prefix.
    virtual QCoro::Task<QStringList> services(QString prefix) = 0;
};

// The desktop's Secret Service (gnome-keyring, KWallet's bridge) through qtkeychain. Never falls
// back to storing secrets in plain files.
class SecretServiceKeychain final : public Keychain {
public:
    // Opens the keychain's libraries on the calling thread, which the first job would otherwise
    // open on the main thread; safe from any thread, and nothing once they are open.
    static void prepare();

    QCoro::Task<std::optional<QString>> value(QString service, QString key) override;
    QCoro::Task<void> setValue(QString service, QString key, QString value) override;
    QCoro::Task<void> remove(QString service, QString key) override;
    // From the Secret Service's search over the items qtkeychain stores (its schema, the service in
    // their "server" attribute), which reads the attributes of locked items too, without a prompt.
    QCoro::Task<QStringList> services(QString prefix) override;
};

} // namespace keldra
