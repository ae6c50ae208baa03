/*
 * Tests the token store, which spreads a token set over one keychain item per field under a
 * service name and keeps the set it has read or written in memory. The tests save, load and clear
 * through the store, then compare the result with single items, with a second store on the same
 * keychain, or with the error thrown. A keychain wrapper passes calls on to the real one and fails
 * on demand, which shows what the store does when a write breaks off or the keychain is locked.
 * Items in the real keychain outlast a test, so each one works under random service names and
 * clears them at the end.
 */
#include "auth/KeychainTokenStore.h"
#include "platform/Keychain.h"
#include "support/RunTask.h"
#include "support/TestClock.h"

#include <QUuid>

#include <functional>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;
using namespace std::chrono_literals;

namespace {

// The real keychain, with writes that fail on demand: a locked or absent keychain, or one write
// going wrong.
class FaultyKeychain final : public Keychain {
public:
    // As this is a coroutine, the exception reaches the caller when the task is awaited, not at
    // the call.
    QCoro::Task<std::optional<QString>> value(QString service, QString key) override
    {
        if (unavailable)
            throw KeychainError(KeychainError::Code::unavailable);
        co_return co_await real.value(std::move(service), std::move(key));
    }
    QCoro::Task<void> setValue(QString service, QString key, QString value) override
    {
        // With failingKey "refresh_token" and failingWrites 1, the id_token write passes, the
        // first refresh_token write throws and the next one passes. The count also drops while the
        // keychain is unavailable and may go below zero, which the test for > 0 takes as no
        // failures left.
        if (unavailable || (failingWrites > 0 && key == failingKey)) {
            --failingWrites;
            throw KeychainError(KeychainError::Code::accessDenied);
        }
        co_await real.setValue(std::move(service), std::move(key), std::move(value));
    }
    QCoro::Task<void> remove(QString service, QString key) override
    {
        if (unavailable)
            throw KeychainError(KeychainError::Code::unavailable);
        co_await real.remove(std::move(service), std::move(key));
    }
    QCoro::Task<QStringList> services(QString prefix) override
    {
        if (unavailable)
            throw KeychainError(KeychainError::Code::unavailable);
        co_return co_await real.services(std::move(prefix));
    }

    SecretServiceKeychain real;
    // While this is set, reads, writes, removals and listings all fail, whatever the key.
    bool unavailable = false;
    // Limits the counted failures to one item, so that a save can break off halfway.
    QString failingKey;
    int failingWrites = 0;
};

class KeychainTokenStoreTest : public ::testing::Test {
protected:
    // A save stores this address beside the tokens as api_base_url.
    void SetUp() override { qputenv("KELDRA_API_BASE_URL", "http://127.0.0.1:9/base"); }
    void TearDown() override
    {
        // The fault goes off first, because clearing removes items and would throw otherwise. Both
        // services are named, so it does not matter which one the test left current.
        keychain->unavailable = false;
        for (const QString& name : {service, other})
            runTask(store.clear(name));
        qunsetenv("KELDRA_API_BASE_URL");
    }

    // The keychain is shared with whatever else runs on the machine; a random name keeps a run
    // away from items it did not write.
    static QString uniqueService()
    {
        return QStringLiteral("ai.keldraapp.test.") + QUuid::createUuid().toString(QUuid::WithoutBraces);
    }

    std::optional<QString> item(const QString& key) { return runTask(store.value(key)); }

    // The tokens are derived from the id, so fullSet("a") holds "refresh-a" and sets with
    // different ids differ in each token but share the expiry. Tests that spell out a refresh
    // token, such as "refresh-two", rely on this pattern.
    static TokenStore::Tokens fullSet(const QString& id)
    {
        return {.idToken = id,
                .accessToken = QStringLiteral("access-") + id,
                .refreshToken = QStringLiteral("refresh-") + id,
                .apiToken = QStringLiteral("api-") + id,
                .apiTokenM = QStringLiteral("api-m-") + id,
                .expiresAt = Timestamp{1'750'000'000s}};
    }

    // Just the two tokens without which a load finds no set.
    static TokenStore::Tokens minimalSet(const QString& id)
    {
        return {.idToken = id, .refreshToken = QStringLiteral("refresh-") + id};
    }

    TestClock clock;
    // Declared before the store, as are the clock and the service name, because members are
    // initialised in that order and the store is built from all three.
    std::shared_ptr<FaultyKeychain> keychain = std::make_shared<FaultyKeychain>();
    QString service = uniqueService();
    QString other = uniqueService();
    KeychainTokenStore store{keychain, service, clock};
};

TEST_F(KeychainTokenStoreTest, SaveWritesPresentFieldsAndLeavesEarlierOnesInPlace)
{
    runTask(store.save(fullSet(QStringLiteral("one"))));
    // The expiry is stored as decimal seconds since the epoch, with ".0" even for a whole number.
    EXPECT_EQ(item(QStringLiteral("expires_at")), QStringLiteral("1750000000.0"));
    EXPECT_EQ(item(QStringLiteral("api_base_url")), QStringLiteral("http://127.0.0.1:9/base"));
    EXPECT_EQ(runTask(store.load()), fullSet(QStringLiteral("one")));

    runTask(store.save(minimalSet(QStringLiteral("two"))));
    // A field missing from the saved set is not removed: access-one, both API tokens and the
    // expiry of the first set remain, and only the ID and refresh tokens change.
    TokenStore::Tokens expected = fullSet(QStringLiteral("one"));
    expected.idToken = QStringLiteral("two");
    expected.refreshToken = QStringLiteral("refresh-two");
    EXPECT_EQ(runTask(store.load()), expected);
}

// The base URL is stored as it is written: Qt's parse would lower the scheme and the host.
TEST_F(KeychainTokenStoreTest, TheBaseURLIsStoredAsWritten)
{
    for (const char* written : {"http://127.0.0.1:9/base", "http://Dev.Keldra.Test:9", "HTTPS://Keldra.Example/Api/"}) {
        // The variable is read at each save, so every round stores the text it has just set.
        qputenv("KELDRA_API_BASE_URL", written);
        runTask(store.save(minimalSet(QStringLiteral("one"))));
        EXPECT_EQ(item(QStringLiteral("api_base_url")), QString::fromLatin1(written));
    }
}

TEST_F(KeychainTokenStoreTest, ASetNeedsBothTheIDTokenAndTheRefreshToken)
{
    // The store's setValue takes the value first and then the key, the reverse of the keychain's
    // own. Both are strings, so a swap would compile.
    runTask(store.setValue(QStringLiteral("id"), QStringLiteral("id_token")));
    EXPECT_EQ(runTask(store.load()), std::nullopt);
    runTask(store.setValue(QStringLiteral("refresh"), QStringLiteral("refresh_token")));
    const TokenStore::Tokens expected{.idToken = QStringLiteral("id"), .refreshToken = QStringLiteral("refresh")};
    EXPECT_EQ(runTask(store.load()), expected);
}

TEST_F(KeychainTokenStoreTest, ExpiryTextAndTheRefreshMargin)
{
    runTask(store.save(minimalSet(QStringLiteral("id"))));
    EXPECT_TRUE(runTask(store.isExpiringSoon())) << "no expiry stored";

    // Gives an expiry relative to the test clock: with the clock at 1000, an offset of 299.9
    // yields "1299.9". The fixed format matters, as the default one would round to six digits and
    // use an exponent.
    const auto seconds = [&](double offset) {
        const double at = std::chrono::duration<double>(clock.now().time_since_epoch()).count() + offset;
        return QString::number(at, 'f', 1);
    };
    // Text that is not a plain finite number, such as "1e400", which overflows a double, or " 12"
    // with its leading space, loads as no expiry, and no expiry counts as expiring soon. The
    // margin is 300 seconds: exactly 300 left is not yet soon, 299.9 is.
    const struct {
        QString text;
        bool loadsExpiry;
        bool expiringSoon;
    } cases[] = {
        {QStringLiteral("abc"), false, true},
        {QStringLiteral("1e400"), false, true},
        {QStringLiteral(" 12"), false, true},
        {seconds(300), true, false},
        {seconds(3600), true, false},
        {seconds(299.9), true, true},
        {seconds(-60), true, true},
    };
    for (const auto& c : cases) {
        // Replaces the expiry item alone. The tokens saved above stay, so load still finds a set
        // to dereference.
        runTask(store.setValue(c.text, QStringLiteral("expires_at")));
        EXPECT_EQ(runTask(store.load())->expiresAt.has_value(), c.loadsExpiry) << c.text.toStdString();
        EXPECT_EQ(runTask(store.isExpiringSoon()), c.expiringSoon) << c.text.toStdString();
    }

    TokenStore::Tokens fractional = minimalSet(QStringLiteral("id"));
    // 250,000 microseconds are a quarter of a second. The text has as many decimals as it needs,
    // and the expiry comes back unchanged.
    fractional.expiresAt = Timestamp{1'750'000'000'250'000us};
    runTask(store.save(fractional));
    EXPECT_EQ(item(QStringLiteral("expires_at")), QStringLiteral("1750000000.25"));
    EXPECT_EQ(runTask(store.load())->expiresAt, fractional.expiresAt);
}

TEST_F(KeychainTokenStoreTest, EachServiceKeepsItsOwnSet)
{
    runTask(store.save(fullSet(QStringLiteral("a"))));
    runTask(store.setService(other));
    EXPECT_EQ(runTask(store.load()), std::nullopt);
    runTask(store.save(fullSet(QStringLiteral("b"))));

    // Names the first service while the second is current; the clear without an argument further
    // down acts on the current one.
    runTask(store.clear(service));
    EXPECT_EQ(runTask(store.load()), fullSet(QStringLiteral("b"))) << "clearing another service keeps the current one";
    EXPECT_EQ(runTask(store.load(service)), std::nullopt);
    EXPECT_NO_THROW(runTask(store.clear(service))) << "nothing to remove is no error";
    runTask(store.clear());
    EXPECT_EQ(runTask(store.load()), std::nullopt);
    EXPECT_EQ(runTask(store.value(QStringLiteral("api_base_url"))), std::nullopt);
}

TEST_F(KeychainTokenStoreTest, PinnedSaveGoesToItsServiceOnlyWhileThatSetIsUnchanged)
{
    runTask(store.save(fullSet(QStringLiteral("a"))));
    // The service comes back together with the tokens, so a renewal knows where its result belongs
    // even if the current service changes meanwhile.
    const TokenStore::Pinned pinned = runTask(store.loadPinned());
    ASSERT_EQ(pinned.service, service);
    // The refresh token stands for the whole set: the calls below compare it with the stored one
    // to tell whether the set is still the same.
    const QString previous = pinned.tokens->refreshToken;

    // Another account becomes current while the refresh runs: the result still lands in its own service.
    runTask(store.setService(other));
    runTask(store.save(fullSet(QStringLiteral("b"))));
    // The first service still holds refresh-a, so the save goes through although another service
    // is current. The same call further down finds refresh-a2 instead, and succeeds because the
    // set it brings is the one already stored.
    EXPECT_TRUE(runTask(store.saveIfUnchanged(service, previous, fullSet(QStringLiteral("a2")))));
    EXPECT_EQ(runTask(store.load(service)), fullSet(QStringLiteral("a2")));
    EXPECT_EQ(runTask(store.load()), fullSet(QStringLiteral("b")));
    // A renewal joined by two callers is saved by both.
    EXPECT_TRUE(runTask(store.saveIfUnchanged(service, previous, fullSet(QStringLiteral("a2")))));

    // Signed out meanwhile: nothing comes back.
    runTask(store.clear(service));
    // With no set left there is nothing to match, so the save answers false and writes nothing;
    // otherwise a late renewal would undo the sign-out.
    EXPECT_FALSE(runTask(store.saveIfUnchanged(service, previous, fullSet(QStringLiteral("a3")))));
    EXPECT_FALSE(runTask(store.clearIfUnchanged(service, previous)));
    EXPECT_EQ(runTask(store.load(service)), std::nullopt);

    // Signed in afresh meanwhile: the newer set stays.
    runTask(store.save(fullSet(QStringLiteral("fresh")), service));
    // The stored token is refresh-fresh, not refresh-a, so neither the late save nor the late
    // clear touches the new set.
    EXPECT_FALSE(runTask(store.saveIfUnchanged(service, previous, fullSet(QStringLiteral("a4")))));
    EXPECT_FALSE(runTask(store.clearIfUnchanged(service, previous)));
    EXPECT_EQ(runTask(store.load(service)), fullSet(QStringLiteral("fresh")));
    EXPECT_TRUE(runTask(store.clearIfUnchanged(service, QStringLiteral("refresh-fresh"))));
    EXPECT_EQ(runTask(store.load(service)), std::nullopt);
}

TEST_F(KeychainTokenStoreTest, OperationsDoNotInterleave)
{
    runTask(store.save(fullSet(QStringLiteral("old"))));
    std::optional<TokenStore::Tokens> duringSave;
    std::optional<TokenStore::Tokens> afterSwitch;
    // The captures live in the lambda object, not in the coroutine. That object lasts until the
    // end of this statement, and runTask returns only once the task is done, so the references
    // hold.
    runTask([&]() -> QCoro::Task<void> {
        // The tasks start when they are called, so all five are under way before the first await.
        // The store has to finish them in call order: the load sees the whole new set and no mix
        // with the old one, the pinned load still names the first service, and the last load looks
        // in the second, which is empty.
        auto save = store.save(fullSet(QStringLiteral("new")));
        auto load = store.load();
        auto pinned = store.loadPinned();
        auto switching = store.setService(other);
        auto loadAfterSwitch = store.load();
        co_await std::move(save);
        duringSave = co_await std::move(load);
        const TokenStore::Pinned pinnedDuringSave = co_await std::move(pinned);
        EXPECT_EQ(pinnedDuringSave.service, service);
        co_await std::move(switching);
        afterSwitch = co_await std::move(loadAfterSwitch);
    }());
    EXPECT_EQ(duringSave, fullSet(QStringLiteral("new")));
    EXPECT_EQ(afterSwitch, std::nullopt);
}

TEST_F(KeychainTokenStoreTest, AFailedWriteClearsTheServiceAndWritesOnceMore)
{
    runTask(store.save(fullSet(QStringLiteral("old"))));
    keychain->failingKey = QStringLiteral("refresh_token");
    // The save breaks off at the refresh token, clears the service and writes again. That is why
    // the result is the minimal set alone, without the older access token that an ordinary save
    // would have left.
    keychain->failingWrites = 1;
    runTask(store.save(minimalSet(QStringLiteral("new"))));
    EXPECT_EQ(runTask(store.load()), minimalSet(QStringLiteral("new"))) << "the retry starts from a cleared service";

    // Enough for the first attempt and the retry, after which the store gives up and passes the
    // error on.
    keychain->failingWrites = 2;
    try {
        runTask(store.save(fullSet(QStringLiteral("newer"))));
        ADD_FAILURE() << "the second failure reaches the caller";
    } catch (const KeychainError& error) {
        EXPECT_EQ(error.code(), KeychainError::Code::accessDenied);
    }
    // The ID token is written before the refresh token, so the retry leaves it behind; without its
    // partner it does not load as a set.
    EXPECT_EQ(item(QStringLiteral("id_token")), QStringLiteral("newer")) << "items written before the failure stay";
    EXPECT_EQ(runTask(store.load()), std::nullopt);
}

// The set the store keeps is the one the keychain holds, after each kind of change and each failure.
TEST_F(KeychainTokenStoreTest, TheKeptSetIsTheKeychainsAfterEveryChange)
{
    struct Step {
        const char* name;
        std::function<void()> run;
    };
    const auto failingRefreshWrites = [&](int count) {
        keychain->failingKey = QStringLiteral("refresh_token");
        keychain->failingWrites = count;
    };
    // The steps build on one another. The renewal passes refresh-two, which the second step stored
    // and the third left alone, so reordering the steps would make its comparison fail.
    const Step steps[] = {
        {"a full set", [&] { runTask(store.save(fullSet(QStringLiteral("one")))); }},
        {"a smaller set", [&] { runTask(store.save(minimalSet(QStringLiteral("two")))); }},
        {"one item", [&] { runTask(store.setValue(QStringLiteral("access-2"), QStringLiteral("access_token"))); }},
        {"a renewal",
         [&] { runTask(store.saveIfUnchanged(service, QStringLiteral("refresh-two"), fullSet(QStringLiteral("three")))); }},
        {"a write failing once",
         [&] {
             failingRefreshWrites(1);
             runTask(store.save(minimalSet(QStringLiteral("four"))));
         }},
        {"a write failing twice",
         [&] {
             failingRefreshWrites(2);
             EXPECT_THROW(runTask(store.save(fullSet(QStringLiteral("five")))), KeychainError);
         }},
        {"a set again", [&] { runTask(store.save(fullSet(QStringLiteral("six")))); }},
        {"a clear", [&] { runTask(store.clear()); }},
    };
    for (const Step& step : steps) {
        step.run();
        // A new store has kept nothing yet and must read the keychain, so it shows what is really
        // stored.
        KeychainTokenStore reading{keychain, service, clock};
        EXPECT_EQ(runTask(store.load()), runTask(reading.load())) << step.name;
    }
}

// A program that starts while the keychain is locked finds no set; one that has read its set keeps
// using it.
TEST_F(KeychainTokenStoreTest, AnUnavailableKeychainReadsAsNoSetAndFailsWrites)
{
    runTask(store.save(fullSet(QStringLiteral("kept"))));
    EXPECT_EQ(runTask(store.load()), fullSet(QStringLiteral("kept")));
    keychain->unavailable = true;
    // Answered from the kept set, as each keychain read fails now.
    EXPECT_EQ(runTask(store.load()), fullSet(QStringLiteral("kept")));

    KeychainTokenStore starting{keychain, service, clock};
    EXPECT_EQ(runTask(starting.load()), std::nullopt);
    EXPECT_TRUE(runTask(starting.isExpiringSoon()));
    // A load turns the unavailable keychain into no set, while reading a single item lets the
    // error through.
    EXPECT_THROW(runTask(starting.value(QStringLiteral("id_token"))), KeychainError);
    for (KeychainTokenStore* failing : {&store, &starting}) {
        try {
            runTask(failing->save(fullSet(QStringLiteral("lost"))));
            ADD_FAILURE() << "no error";
        } catch (const KeychainError& error) {
            EXPECT_FALSE(error.userMessage().isEmpty());
        }
    }
    keychain->unavailable = false;
    // The clear that follows a failed write failed as well, so the stored set is intact. The store
    // that started while the keychain was locked finds it now, which shows that it did not
    // remember its empty answer.
    for (KeychainTokenStore* reading : {&store, &starting})
        EXPECT_EQ(runTask(reading->load()), fullSet(QStringLiteral("kept"))) << "a failed attempt loses nothing";
}

TEST(InMemoryTokenStoreTest, KeepsSetsPerServiceInMemory)
{
    const auto store = KeychainTokenStore::inMemoryStore(QStringLiteral("a"));
    EXPECT_TRUE(store->inMemory());
    const TokenStore::Tokens tokens{.idToken = QStringLiteral("id"), .refreshToken = QStringLiteral("r")};
    runTask(store->save(tokens));
    // Switching the service drops nothing: the set of "a" can still be loaded and cleared by name.
    runTask(store->setService(QStringLiteral("b")));
    EXPECT_EQ(runTask(store->load()), std::nullopt);
    EXPECT_EQ(runTask(store->load(QStringLiteral("a"))), tokens);
    runTask(store->clear(QStringLiteral("a")));
    EXPECT_EQ(runTask(store->load(QStringLiteral("a"))), std::nullopt);
}

} // namespace
