// The contacts store against the stand-in's contact list: one fetch at a time, none while the list
// is fresh, and a failed fetch that keeps what was there.

#include "people/ContactsStore.h"

#include "support/RunTask.h"
#include "support/TestBackend.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

namespace keldra {
namespace {

using test::runTask;

const std::string contactsPath = "/api/private/email-contacts";

// Ties a store to a test backend and a clock that moves when told to. GoogleTest builds a new
// fixture for each test, so fetch counts and the list start from nothing every time.
class ContactsStoreTest : public ::testing::Test {
protected:
    // The store reads the time through this fixture's clock, which is declared before the store
    // and so outlives it.
    ContactsStoreTest() { store.setNow([this] { return clock.now(); }); }

    // Counts the requests that reached the server, refused ones included.
    std::size_t fetches() { return backend.server().requests("GET", contactsPath).size(); }
    void load() { runTask(store.loadIfNeeded(backend.sharedClient())); }

    // Arms a single failure: the next fetch gets a 500, and the one after it succeeds again.
    void refuseNext()
    {
        devserver::Fault refusal;
        refusal.status = 500;
        refusal.body = R"({"error":"Internal error"})";
        backend.server().failNext("GET", contactsPath, refusal);
    }

    test::TestBackend backend;
    test::TestClock clock;
    ContactsStore store;
};

TEST_F(ContactsStoreTest, FetchesOnceAndAgainOnlyWhenStale)
{
    // Held but not yet run to its end, so the fetch is still under way when the second call comes.
    auto first = store.loadIfNeeded(backend.sharedClient());
    EXPECT_TRUE(store.loading());
    runTask(store.loadIfNeeded(backend.sharedClient()));
    EXPECT_TRUE(store.loading()) << "a second call returns at once and leaves the fetch running";
    runTask(std::move(first));
    EXPECT_EQ(fetches(), 1u);
    EXPECT_FALSE(store.loading());
    EXPECT_TRUE(store.loaded());
    EXPECT_EQ(store.loadedAt(), clock.now());

    ASSERT_EQ(store.contacts().size(), 13u);
    const EmailContact& self = store.contacts().front();
    EXPECT_TRUE(self.isSelf);
    EXPECT_EQ(self.label, "Demo User");
    // Index 8 counts the user's own entry at the front. In people(), which leaves that entry out,
    // the same contact stands at 7.
    const EmailContact& unnamed = store.contacts()[8];
    EXPECT_EQ(unnamed.id, "ops@acme.io");
    EXPECT_EQ(unnamed.label, unnamed.id) << "no name from the server: the address";

    // The limit itself still counts as fresh. One second more makes the list stale and brings the
    // second fetch.
    clock.advance(ContactsStore::freshness);
    load();
    EXPECT_EQ(fetches(), 1u) << "exactly five minutes old is still fresh";
    clock.advance(std::chrono::seconds(1));
    load();
    EXPECT_EQ(fetches(), 2u);
    EXPECT_EQ(store.loadedAt(), clock.now());
}

TEST_F(ContactsStoreTest, AFailedFetchKeepsTheListAndTriesAgain)
{
    refuseNext();
    load();
    EXPECT_FALSE(store.loaded());
    EXPECT_FALSE(store.loading());
    EXPECT_TRUE(store.contacts().empty());
    load();
    EXPECT_EQ(fetches(), 2u) << "never loaded: the next call fetches";
    ASSERT_TRUE(store.loaded());

    const auto list = store.contacts();
    const auto loadedAt = store.loadedAt();
    // Past the five minutes of freshness, so the next call does fetch and meets the refusal.
    clock.advance(std::chrono::minutes(6));
    refuseNext();
    load();
    EXPECT_EQ(store.contacts(), list);
    EXPECT_EQ(store.loadedAt(), loadedAt);
    load();
    // Refused, loaded, refused, loaded makes four. The failed refresh left the load time alone,
    // which is why the list is still stale here.
    EXPECT_EQ(fetches(), 4u) << "still stale: the next call fetches";
}

TEST_F(ContactsStoreTest, SelfAddressesAreTheOwnContactsAddressesAndTheGivenOneLowerCased)
{
    // Before any load there are no contacts to draw on, so the given address stands alone, in
    // lower case.
    EXPECT_EQ(store.ownAddresses(QStringLiteral("Me@Example.COM")), std::set<QString>{"me@example.com"});
    load();
    // With no address given, the set is just the two addresses of the own contact.
    EXPECT_EQ(store.ownAddresses(std::nullopt), (std::set<QString>{"demo@keldra.local", "demo@acme.io"}));
    EXPECT_EQ(store.ownAddresses(QStringLiteral("Me@Example.COM")),
              (std::set<QString>{"demo@keldra.local", "demo@acme.io", "me@example.com"}));
}

// Sign-out or another account: the list goes, and a fetch still running for the earlier account
// does not bring it back.
TEST_F(ContactsStoreTest, AResetDropsTheListAndALateFetch)
{
    load();
    ASSERT_FALSE(store.people().empty());
    EXPECT_EQ(store.people().size(), store.contacts().size() - 1) << "the user's own entry is no person";
    const Person unnamed = store.people()[7];
    EXPECT_EQ(unnamed.id, QStringLiteral("ops@acme.io"));
    EXPECT_TRUE(unnamed.name.isEmpty());

    store.reset();
    EXPECT_TRUE(store.contacts().empty());
    EXPECT_TRUE(store.needsLoad());
    // The reset comes between the start of this fetch and its end. Its answer must then be thrown
    // away, leaving neither contacts nor a load time.
    auto late = store.loadIfNeeded(backend.sharedClient());
    store.reset();
    runTask(std::move(late));
    EXPECT_TRUE(store.contacts().empty());
    EXPECT_EQ(store.loadedAt(), std::nullopt);
    // Dropping the late answer must not block the store: a new call fetches and fills the list.
    load();
    EXPECT_EQ(store.contacts().size(), 13u);
}

// The list's odd entries: a label that is the address, an id listed twice, an entry without "data".
TEST_F(ContactsStoreTest, OddEntriesBecomePeopleAsTheyAre)
{
    load();
    const std::vector<Person> people = store.people();
    // Thirteen contacts less the user's own. The indexes below depend on this count.
    ASSERT_EQ(people.size(), 12u);
    EXPECT_EQ(people[9].id, QStringLiteral("ivy.moss@example.net"));
    EXPECT_TRUE(people[9].name.isEmpty()) << "a label equal to the id is no name";
    // People are not merged by id, so an id alone does not identify one entry in this list.
    EXPECT_EQ(people[10].id, people[8].id) << "two entries of one address stay two people";
    EXPECT_EQ(people[10].name, QStringLiteral("Hana Ito (home)"));
    EXPECT_EQ(people[11].name, QStringLiteral("Jo Wade"));
    EXPECT_EQ(people[11].addresses, std::vector<QString>{QStringLiteral("jo.wade@example.net")})
        << "without data the id is the one address";
}

} // namespace
} // namespace keldra
