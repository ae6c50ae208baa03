#pragma once

#include "platform/Keychain.h"

#include <chrono>
#include <memory>

namespace keldra {

// The keychain gave no answer in time: a locked keyring waiting for its password, or a Secret
// Service that hangs.
class KeychainTimeoutError : public KeychainError {
public:
    KeychainTimeoutError() : KeychainError(Code::unavailable) {}
    QString userMessage() const override;
};

// A keychain whose every operation ends within a limit. An operation still running at the limit
// is left to finish on its own (a write may still land once the keyring is unlocked); the caller
// gets KeychainTimeoutError and nothing already stored is touched.
class TimedKeychain final : public Keychain {
public:
    static constexpr std::chrono::seconds defaultLimit{15};

    explicit TimedKeychain(std::shared_ptr<Keychain> keychain, std::chrono::milliseconds limit = defaultLimit);

    QCoro::Task<std::optional<QString>> value(QString service, QString key) override;
    QCoro::Task<void> setValue(QString service, QString key, QString value) override;
    QCoro::Task<void> remove(QString service, QString key) override;
    QCoro::Task<QStringList> services(QString prefix) override;

private:
    std::shared_ptr<Keychain> keychain_;
    std::chrono::milliseconds limit_;
};

} // namespace keldra
