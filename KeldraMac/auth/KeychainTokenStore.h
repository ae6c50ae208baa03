#pragma once

#include "AsyncMutex.h"
#include "api/TokenStore.h"
#include "core/Clock.h"

#include <map>
#include <memory>

namespace keldra {

class Keychain;

// The token store of the program: items in the keychain, or, for a store made for in-memory use,
// in a dictionary per service. Every request reads the set, so the store keeps what it last read
// or wrote of the current service's items and asks the keychain only for the others: the program
// is the only writer of its items.
class KeychainTokenStore : public TokenStore {
public:
    KeychainTokenStore(std::shared_ptr<Keychain> keychain, QString service = QString::fromLatin1(defaultService),
                       const Clock& clock = Clock::system());
    static std::shared_ptr<KeychainTokenStore> inMemoryStore(QString service = QString::fromLatin1(defaultService),
                                                             const Clock& clock = Clock::system());

    QCoro::Task<void> setService(QString service) override;
    QString service() const override { return service_; }
    QCoro::Task<void> clear() override;
    QCoro::Task<void> clear(QString service) override;
    QCoro::Task<QStringList> services(QString prefix) override;
    QCoro::Task<void> save(Tokens tokens) override;
    QCoro::Task<void> save(Tokens tokens, QString service) override;
    QCoro::Task<std::optional<Tokens>> load() override;
    QCoro::Task<std::optional<Tokens>> load(QString service) override;
    QCoro::Task<Pinned> loadPinned() override;
    QCoro::Task<bool> saveIfUnchanged(QString service, QString previousRefreshToken, Tokens tokens) override;
    QCoro::Task<bool> clearIfUnchanged(QString service, QString previousRefreshToken) override;
    QCoro::Task<bool> isExpiringSoon() override;
    QCoro::Task<std::optional<QString>> value(QString key) override;
    QCoro::Task<void> setValue(QString value, QString key) override;

    bool inMemory() const { return inMemory_; }

private:
    // The unlocked steps; every public operation takes the mutex once and runs them.
    QCoro::Task<std::optional<QString>> read(QString service, QString key);
    QCoro::Task<std::optional<QString>> readOrNone(QString service, QString key);
    QCoro::Task<void> write(QString service, QString key, QString value);
    QCoro::Task<void> removeAll(QString service);
    QCoro::Task<void> writeSet(QString service, Tokens tokens);
    QCoro::Task<void> saveSet(QString service, Tokens tokens);
    QCoro::Task<std::optional<Tokens>> loadSet(QString service);
    const std::optional<QString>* knownItem(const QString& service, const QString& key) const;
    void setKnown(const QString& service, const QString& key, std::optional<QString> value);
    void forget(const QString& service, const QString& key);

    std::shared_ptr<Keychain> keychain_;
    bool inMemory_;
    QString service_;
    std::map<QString, std::map<QString, QString>> inMemoryValues_;
    // The current service's items as the keychain holds them (no value: known to be absent). An
    // operation that fails forgets its item, whose state is then unknown; a switch forgets all.
    std::map<QString, std::optional<QString>> known_;
    const Clock& clock_;
    AsyncMutex mutex_;
};

} // namespace keldra
