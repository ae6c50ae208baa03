// Token sets and the account index over the real keychain: a sign-in stopped between its writes
// leaves no token set that no account names, and the launch removes such sets left by earlier
// programs while every named one stays.

#include "support/AuthStateFixture.h"

#include <QUuid>

#include <functional>

using namespace keldra;
using namespace keldra::test;

namespace {

// The keychain of a program that is killed before a chosen write: that write and every later
// operation never reach the keychain.
class DyingKeychain final : public Keychain {
public:
    explicit DyingKeychain(std::shared_ptr<Keychain> real) : real_(std::move(real)) {}

    // Decides, for each write in turn, whether the program dies just before it.
    std::function<bool(const QString& service)> diesBefore;
    bool dead = false;

    QCoro::Task<std::optional<QString>> value(QString service, QString key) override
    {
        ensureAlive();
        co_return co_await real_->value(std::move(service), std::move(key));
    }
    QCoro::Task<void> setValue(QString service, QString key, QString value) override
    {
        if (!dead && diesBefore && diesBefore(service))
            dead = true;
        ensureAlive();
        co_await real_->setValue(std::move(service), std::move(key), std::move(value));
    }
    QCoro::Task<void> remove(QString service, QString key) override
    {
        ensureAlive();
        co_await real_->remove(std::move(service), std::move(key));
    }
    QCoro::Task<QStringList> services(QString prefix) override
    {
        ensureAlive();
        co_return co_await real_->services(std::move(prefix));
    }

private:
    void ensureAlive() const
    {
        if (dead)
            throw KeychainError(KeychainError::Code::unavailable);
    }

    std::shared_ptr<Keychain> real_;
};

class TokenSetCleanupTest : public AuthStateFixture {
protected:
    QStringList storedSets() { return runTask(keychain->services(QLatin1String(Account::servicePrefix))); }

    // The index as the keychain holds it, read by a store of its own.
    AccountList storedIndex() { return runTask(AccountIndexStore(keychain).load()); }

    static bool names(const AccountList& list, const QString& service)
    {
        return std::any_of(list.accounts.begin(), list.accounts.end(),
                           [&](const Account& account) { return account.keychainService == service; });
    }

    // A token set under a service of the sign-in's form that no account names.
    QString plantUnnamedSet()
    {
        const QString service = QLatin1String(Account::servicePrefix)
            + QUuid::createUuid().toString(QUuid::WithoutBraces).toLower();
        usedServices.push_back(service);
        runTask(store->save(TokenStore::Tokens{.idToken = QStringLiteral("h.e30.s"), .refreshToken = QStringLiteral("r")},
                            service));
        return service;
    }
};

// Killed before the index write that follows its token set's (as a kill at the settings file's
// rename during the activation stops it): the index written before the set already names it.
TEST_F(TokenSetCleanupTest, ASignInStoppedAfterItsTokenSetLeavesNoSetThatNoAccountNames)
{
    const std::shared_ptr<Keychain> real = keychain;
    auto dying = std::make_shared<DyingKeychain>(real);
    bool tokenSetWritten = false;
    dying->diesBefore = [&](const QString& service) {
        if (service.startsWith(QLatin1String(Account::servicePrefix)))
            tokenSetWritten = true;
        return tokenSetWritten && service == QLatin1String(AccountIndexStore::service);
    };
    keychain = dying;
    state = makeState();
    runTask(state->restore());
    signInAs(QStringLiteral("demo-user"), true);
    ASSERT_TRUE(dying->dead) << "the sign-in reached the index write after its token set";
    ASSERT_TRUE(tokenSetWritten);

    keychain = real;
    store = std::make_shared<KeychainTokenStore>(keychain, QLatin1String(TokenStore::defaultService), clock);
    const AccountList index = storedIndex();
    const QStringList sets = storedSets();
    usedServices.insert(usedServices.end(), sets.begin(), sets.end());
    ASSERT_EQ(sets.size(), 1);
    EXPECT_TRUE(names(index, sets.front())) << "the set is named by the index written before it";
}

// The launch lists the sets, reads the index and removes the sets it names no account for, but
// only from an index it could read: an unreadable one says nothing about which sets are in use.
TEST_F(TokenSetCleanupTest, TheLaunchRemovesOnlyTokenSetsThatNoAccountNames)
{
    struct Case {
        const char* name;
        bool unreadableIndex;
    };
    for (const Case& test : {Case{"readable index", false}, Case{"unreadable index", true}}) {
        SCOPED_TRACE(test.name);
        state = makeState();
        const auto [first, second] = twoAccounts();
        const QString unnamed = plantUnnamedSet();
        runTask(store->save(TokenStore::Tokens{.idToken = QStringLiteral("h.e30.s"), .refreshToken = QStringLiteral("r")},
                            QLatin1String(TokenStore::defaultService)));
        if (test.unreadableIndex) {
            runTask(keychain->setValue(QLatin1String(AccountIndexStore::service),
                                       QLatin1String(AccountIndexStore::account), QStringLiteral("{not json")));
        }

        state = makeState();
        runTask(state->restore());
        EXPECT_TRUE(tokensOf(first));
        EXPECT_TRUE(tokensOf(second));
        EXPECT_TRUE(runTask(store->load(QLatin1String(TokenStore::defaultService))))
            << "the single-account set is not one of the sign-in's";
        EXPECT_EQ(runTask(store->load(unnamed)).has_value(), test.unreadableIndex);
        EXPECT_EQ(storedSets().contains(unnamed), test.unreadableIndex);

        usedServices.push_back(first.keychainService);
        usedServices.push_back(second.keychainService);
        state.reset();
        clearKeychain();
    }
}

} // namespace
