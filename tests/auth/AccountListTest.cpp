#include "auth/AccountIndexStore.h"
#include "auth/AccountList.h"
#include "core/JsonCoder.h"
#include "platform/Keychain.h"
#include "support/OutputCapture.h"
#include "support/RunTask.h"

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;

namespace {

Account account(const QString& server, const QString& userId)
{
    return Account(server, userId, userId + QStringLiteral("-service"));
}

const QString serverA = QStringLiteral("https://a.example.org");
const QString serverB = QStringLiteral("http://127.0.0.1:3000");

TEST(AccountListTest, UpsertMergesProfileFieldsAndKeepsIdentity)
{
    AccountList list;
    Account stored = account(serverA, QStringLiteral("u1"));
    stored.name = QStringLiteral("Ann");
    stored.needsSignIn = true;
    list.upsert(stored);
    list.upsert(account(serverB, QStringLiteral("u2")));
    list.activeKey = stored.key;

    Account again(serverA + u'/', QStringLiteral("u1"), QStringLiteral("other-suffix"));
    again.email = QStringLiteral("ann@example.org");
    const Account merged = list.upsert(again);
    EXPECT_EQ(merged.name, QStringLiteral("Ann")) << "an absent name keeps the stored one";
    EXPECT_EQ(merged.email, QStringLiteral("ann@example.org"));
    EXPECT_FALSE(merged.needsSignIn) << "upserting false clears the flag";
    EXPECT_EQ(merged.keychainService, stored.keychainService);
    EXPECT_EQ(list.accounts.front(), merged) << "replaced in place";

    const Account third = list.upsert(account(serverB, QStringLiteral("u3")));
    EXPECT_EQ(list.accounts.back(), third);
    EXPECT_EQ(list.activeKey, stored.key) << "upsert never changes the active key";
}

TEST(AccountListTest, LooksUpAndRemoves)
{
    AccountList list;
    const Account a = list.upsert(account(serverA, QStringLiteral("u1")));
    const Account b = list.upsert(account(serverB, QStringLiteral("u1")));
    list.activeKey = QStringLiteral("nobody");
    EXPECT_EQ(list.activeAccount(), std::nullopt);

    EXPECT_EQ(list.account(QStringLiteral("u1"), serverB + QStringLiteral("/ ")), b);
    EXPECT_EQ(list.account(QStringLiteral("u1"), QString()), a);
    EXPECT_EQ(list.account(QStringLiteral("u1"), std::nullopt), a);
    EXPECT_EQ(list.account(QStringLiteral("u2"), std::nullopt), std::nullopt);

    list.activeKey = a.key;
    list.remove(b.key);
    EXPECT_EQ(list.activeKey, a.key);
    list.remove(a.key);
    EXPECT_TRUE(list.accounts.empty());
    EXPECT_EQ(list.activeKey, std::nullopt);
}

class AccountIndexStoreTest : public ::testing::Test {
protected:
    void SetUp() override { clearItem(); }
    void TearDown() override { clearItem(); }

    void clearItem()
    {
        runTask(keychain->remove(QLatin1String(AccountIndexStore::service), QLatin1String(AccountIndexStore::account)));
    }
    void writeItem(const QString& text)
    {
        runTask(keychain->setValue(QLatin1String(AccountIndexStore::service),
                                   QLatin1String(AccountIndexStore::account), text));
    }
    std::optional<QString> readItem()
    {
        return runTask(
            keychain->value(QLatin1String(AccountIndexStore::service), QLatin1String(AccountIndexStore::account)));
    }

    std::shared_ptr<Keychain> keychain = std::make_shared<SecretServiceKeychain>();
    AccountIndexStore store{keychain};
};

TEST_F(AccountIndexStoreTest, RoundTripsThroughTheKeychain)
{
    EXPECT_EQ(runTask(store.load()), AccountList{}) << "no item is the empty list";

    AccountList list;
    list.upsert(account(serverA, QStringLiteral("u1")));
    Account named = account(serverB, QStringLiteral("u2"));
    named.name = QStringLiteral("Bo");
    list.activeKey = list.upsert(named).key;
    runTask(store.save(list));
    EXPECT_EQ(runTask(store.load()), list);

    // Absent profile fields are left out of the stored JSON.
    const json::Json stored = json::parse(readItem()->toUtf8());
    EXPECT_FALSE(stored["accounts"][0].contains("name"));
    EXPECT_FALSE(stored["accounts"][0].contains("email"));
    EXPECT_EQ(stored["accounts"][1]["name"], "Bo");
}

TEST_F(AccountIndexStoreTest, UnreadableIndexLoadsEmptyAndIsKept)
{
    AccountList list;
    list.upsert(account(serverA, QStringLiteral("u1")));
    json::Json encoded;
    json::JsonCoder<AccountList>::encode(encoded, list);
    encoded["accounts"][0].erase("needsSignIn");
    for (const QString& text : {QString::fromUtf8(json::serialize(encoded)), QStringLiteral("{not json")}) {
        writeItem(text);
        OutputCapture output;
        EXPECT_EQ(runTask(store.load()), AccountList{});
        EXPECT_EQ(output.linesStartingWith(QStringLiteral("[Auth] ")).size(), 1);
        EXPECT_FALSE(output.lines().join(u'\n').contains(QStringLiteral("u1"))) << "the log quotes nothing stored";
        EXPECT_EQ(readItem(), text) << "nothing is deleted";
    }
}

TEST(AccountIndexStoreMemoryTest, KeepsTheListInMemoryWithoutAKeychain)
{
    AccountIndexStore store(nullptr);
    EXPECT_EQ(runTask(store.load()), AccountList{});
    AccountList list;
    list.upsert(account(serverA, QStringLiteral("u1")));
    runTask(store.save(list));
    EXPECT_EQ(runTask(store.load()), list);
}

} // namespace
