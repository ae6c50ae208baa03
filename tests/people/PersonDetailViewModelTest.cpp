// A person page's model against the stand-in: both parts load at once, the e-mails page as rows
// come into view, the page cache spares a second visit its requests, and failures land in their
// own sections.

#include "people/PersonDetailViewModel.h"

#include "api/catalog/EmailEndpoints.h"
#include "api/catalog/PersonEndpoints.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

namespace keldra {
namespace {

using test::runTask;
using test::waitUntil;
using Kind = PersonDetailViewModel::EmailsState::Kind;
using State = PersonDetailViewModel::SectionState;

// Runs the person page's model without widgets, against a test server that records its requests.
// Every model a test makes shares the fixture's cache, so making a second one stands for a second
// visit, and a clock moved by hand decides how old the cached page is. runTask() sees a load
// through to its end, but thread links and row-triggered pages go on in the background and are
// waited for by polling. Most checks pair the model's state with the number of requests sent,
// since a needless request would not show in the state.
const std::string interactionsPath = "/api/private/people/interactions";
const std::string searchPath = "/api/private/mobile/emails/search";
const std::string linksPath = "/api/private/people/thread-links";

// With a single address, the mail query has exactly three terms, and the same address is the id
// under which the cache keeps this person's page.
Person ann()
{
    return Person(QStringLiteral("ann.lee@acme.io"), QStringLiteral("Ann Lee"), {QStringLiteral("ann.lee@acme.io")},
                  Person::KnownFrom::replied, 14);
}

// The default body has no error code, so the status alone decides the outcome. Tests pass a body
// of their own when the code inside it is what the model must react to.
devserver::Fault refusal(int status, const std::string& body = R"({"error":"Internal error"})")
{
    devserver::Fault fault;
    fault.status = status;
    fault.body = body;
    return fault;
}

class PersonDetailViewModelTest : public ::testing::Test {
protected:
    // With both accounts connected the person's mail comes from both.
    PersonDetailViewModelTest() { backend.server().setSecondMailAccountConnected(true); }

    std::unique_ptr<PersonDetailViewModel> model(Person person = ann())
    {
        return std::make_unique<PersonDetailViewModel>(std::move(person),
                                                       std::make_shared<PersonEndpoints>(backend.client()),
                                                       std::make_shared<EmailEndpoints>(backend.client()), cache);
    }
    // Counts everything sent since the test began, failed attempts included, so expected numbers
    // add up over a test.
    std::size_t sent(const char* method, const std::string& path)
    {
        return backend.server().requests(method, path).size();
    }

    // The cache reads the time through the fixture's clock, so the clock is declared before it and
    // outlives it.
    test::TestBackend backend;
    test::TestClock clock;
    PersonPageCache cache{[this] { return clock.now(); }};
};

TEST(PersonGmailQueryTest, ThreeTermsForEachOfTheFirstEightValidAddresses)
{
    Person two = ann();
    two.addresses = {QStringLiteral("a@x.io"), QStringLiteral("not an address"), QStringLiteral(" B@Y.io ")};
    EXPECT_EQ(PersonDetailViewModel::gmailQuery(two),
              QStringLiteral("(from:a@x.io OR to:a@x.io OR cc:a@x.io OR from:b@y.io OR to:b@y.io OR cc:b@y.io)"));
    Person many = ann();
    many.addresses.clear();
    // Ten valid addresses, p0 to p9. Each one used adds a single from: term, so counting those
    // counts the addresses: the first eight.
    for (int i = 0; i < 10; ++i)
        many.addresses.push_back(QStringLiteral("p%1@x.io").arg(i));
    EXPECT_EQ(PersonDetailViewModel::gmailQuery(many)->count(QStringLiteral("from:")), 8);
    Person none = ann();
    none.addresses = {QStringLiteral("nobody")};
    // Without a valid address there is no query at all, rather than an empty one, and the model
    // can then skip the search.
    EXPECT_FALSE(PersonDetailViewModel::gmailQuery(none));
}

TEST_F(PersonDetailViewModelTest, LoadsBothPartsThenPagesAsTheLastRowsAppear)
{
    auto page = model();
    runTask(page->load());
    ASSERT_EQ(page->threads().state, State::loaded);
    EXPECT_EQ(page->threads().value.size(), 3u);
    EXPECT_EQ(page->memories().value.size(), 2u);
    ASSERT_EQ(page->emailsState().kind, Kind::ready);
    ASSERT_EQ(page->emails().size(), 20u);
    const auto search = backend.server().requests("POST", searchPath);
    ASSERT_EQ(search.size(), 1u);
    const nlohmann::json expected{{"mode", "native"},
                                  {"gmailQuery", "(from:ann.lee@acme.io OR to:ann.lee@acme.io OR cc:ann.lee@acme.io)"},
                                  {"limit", 20}};
    // Compared as parsed JSON, so the order of the keys in the body does not matter.
    EXPECT_EQ(nlohmann::json::parse(search[0].body), expected);
    EXPECT_EQ(page->emails()[3].ref.accountId, QStringLiteral("google")) << "both accounts' mail";
    EXPECT_EQ(page->emails()[2].ref.accountId, QStringLiteral("google/work"));
    ASSERT_TRUE(waitUntil([&] { return !page->threadLinks().empty(); }));
    EXPECT_TRUE(page->threadLinks().contains(QStringLiteral("gt-ann-00")));
    // The server answers for this id with an empty list, and the model keeps no entry for it.
    EXPECT_FALSE(page->threadLinks().contains(QStringLiteral("gt-ann-01")));

    // Of 20 rows, index 14 is the sixth from the end and index 15 the fifth, so these calls sit on
    // either side of the limit: the last five rows ask for more. Index 19 is also among them, but
    // by then a page is already on its way.
    page->emailRowAppeared(page->emails()[14]);
    QCoreApplication::processEvents();
    EXPECT_EQ(sent("POST", searchPath), 1u) << "the sixth row from the end asks nothing";
    page->emailRowAppeared(page->emails()[15]);
    page->emailRowAppeared(page->emails()[19]);
    ASSERT_TRUE(waitUntil([&] { return page->emails().size() == 40u && !page->isLoadingMoreEmails(); }));
    EXPECT_EQ(sent("POST", searchPath), 2u) << "a page running takes no second start";
    runTask(page->loadMoreEmails());
    EXPECT_EQ(page->emails().size(), 45u);
    EXPECT_FALSE(page->nextCursor());
    runTask(page->loadMoreEmails());
    EXPECT_EQ(sent("POST", searchPath), 3u) << "no cursor, no further page";
    // At most one link request for each of the three pages. It is an upper bound because links
    // load in the background, and the last request may not have gone out yet. No batch may exceed
    // 20 ids, as the server refuses more.
    EXPECT_LE(sent("POST", linksPath), 3u);
    for (const auto& request : backend.server().requests("POST", linksPath))
        EXPECT_LE(nlohmann::json::parse(request.body)["gmailThreadIds"].size(), 20u);
}

TEST_F(PersonDetailViewModelTest, ASecondVisitWithinTwoMinutesAsksOnlyForWhatFailed)
{
    backend.server().failNext("GET", interactionsPath, refusal(500));
    auto first = model();
    runTask(first->load());
    EXPECT_EQ(first->threads(), PersonDetailViewModel::Section<std::vector<PersonThread>>::failed(
                                    QStringLiteral("Couldn't load this person's Threads and Memories.")));
    EXPECT_EQ(first->memories().state, State::failed);
    EXPECT_EQ(first->emails().size(), 20u) << "one failing section hides nothing of the other";
    // The links have to be in before the second visit, which is expected to find them in the
    // snapshot along with the e-mails.
    ASSERT_TRUE(waitUntil([&] { return !first->threadLinks().empty(); }));

    // Exactly the freshness limit, which still counts as fresh; one millisecond more would make
    // the second visit load everything again.
    clock.advance(PersonPageCache::freshness);
    auto second = model();
    runTask(second->load());
    EXPECT_EQ(second->emails(), first->emails()) << "shown at once from the snapshot";
    EXPECT_EQ(second->threadLinks(), first->threadLinks());
    // The snapshot holds e-mails but no Threads, so this visit asks again for the failed part
    // alone: two interactions requests in all, and still one search.
    ASSERT_TRUE(waitUntil([&] { return second->threads().state == State::loaded; }));
    EXPECT_EQ(sent("GET", interactionsPath), 2u);
    EXPECT_EQ(sent("POST", searchPath), 1u);

    auto third = model();
    runTask(third->load());
    // Gives a request that should not be sent the chance to go out before the counts are read.
    QCoreApplication::processEvents();
    EXPECT_EQ(third->threads().state, State::loaded);
    EXPECT_EQ(sent("GET", interactionsPath), 2u) << "a full snapshot asks nothing";
    EXPECT_EQ(sent("POST", searchPath), 1u);
}

TEST_F(PersonDetailViewModelTest, EmailFailuresTellNoGmailRetryableAndNextPageApart)
{
    backend.server().failNext("POST", searchPath,
                              refusal(400, R"({"error":{"code":"no_gmail_accounts","message":"None"}})"));
    auto page = model();
    runTask(page->load());
    // The code in the body gives this failure a state of its own, apart from failed, and it leaves
    // the Threads untouched.
    EXPECT_EQ(page->emailsState().kind, Kind::noGmail);
    EXPECT_EQ(page->threads().state, State::loaded);

    backend.server().failNext("POST", searchPath, refusal(503));
    page->setEmailsLoading();
    runTask(page->loadEmails());
    EXPECT_EQ(page->emailsState(), (PersonDetailViewModel::EmailsState{
                                       Kind::failed, QStringLiteral("Couldn't reach Keldra. Check your connection and try again."), true}));

    page->setEmailsLoading();
    runTask(page->loadEmails());
    ASSERT_EQ(page->emailsState().kind, Kind::ready);
    // A failure of a later page is kept apart from the section's state: the 20 rows stay, and so
    // does the cursor, which lets the next attempt ask for the same page and reach 40.
    backend.server().failNext("POST", searchPath, refusal(500));
    runTask(page->loadMoreEmails());
    EXPECT_EQ(page->moreEmailsProblem(), QStringLiteral("Couldn't load more emails."));
    EXPECT_EQ(page->emailsState().kind, Kind::ready);
    EXPECT_EQ(page->emails().size(), 20u);
    EXPECT_TRUE(page->nextCursor());
    runTask(page->loadMoreEmails());
    EXPECT_FALSE(page->moreEmailsProblem()) << "cleared when the next attempt starts";
    EXPECT_EQ(page->emails().size(), 40u);
}

TEST_F(PersonDetailViewModelTest, APersonWithoutAnAddressSearchesNothing)
{
    Person nobody(QStringLiteral("not an address"), {}, {}, Person::KnownFrom::typed, 0);
    auto page = model(nobody);
    runTask(page->load());
    // Having nothing to search for counts as a finished, empty result and not as a failure. There
    // is no cursor either, so loading more sends nothing.
    EXPECT_EQ(page->emailsState().kind, Kind::ready);
    EXPECT_TRUE(page->emails().empty());
    runTask(page->loadMoreEmails());
    EXPECT_EQ(sent("POST", searchPath), 0u);
}

TEST_F(PersonDetailViewModelTest, AnotherAccountsResultsLandNowhere)
{
    // Both replies are held back for 300 ms, so that the reset falls between the start of the load
    // and its answers.
    devserver::Fault slow;
    slow.delay = std::chrono::milliseconds(300);
    backend.server().failNext("GET", interactionsPath, slow);
    backend.server().failNext("POST", searchPath, slow);
    auto page = model();
    auto loading = page->load();
    cache.reset();
    runTask(std::move(loading));
    // The late answers are dropped entirely: the sections become neither loaded nor failed, and no
    // snapshot is stored under the person's id in the emptied cache.
    EXPECT_EQ(page->threads().state, State::loading);
    EXPECT_EQ(page->emailsState().kind, Kind::loading);
    EXPECT_FALSE(cache.snapshot(ann().id));
}

} // namespace
} // namespace keldra
