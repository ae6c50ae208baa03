// The search list's e-mail section over the real e-mail search and the stand-in's mailbox: results
// with their notices and paging, the cards that say why there are none, and the actions that
// steer the search.

#include "search/MacSearchModel.h"

#include "api/catalog/EmailEndpoints.h"
#include "core/Defaults.h"
#include "search/EmailRecents.h"
#include "search/EmailSearchController.h"
#include "support/RunTask.h"
#include "support/TestBackend.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using test::runTask;
using test::waitUntil;

// Wires a search model to a test backend, with defaults and recents of its own in a temporary
// folder, so that tests share no stored state. Tests drive the model through its query, scope and
// actions, wait in settled(), and then read the rows of the e-mail section.
class MacSearchEmailSectionTest : public ::testing::Test {
protected:
    MacSearchEmailSectionTest()
    {
        // The service has to be in place before the capabilities are asked for, since they come
        // through it. Without this refresh e-mail search would not count as available when a test
        // begins. The zero debounce spares each changed query a delay.
        search.setService(std::make_shared<EmailEndpoints>(backend.client()));
        search.setCapabilityStore(&defaults);
        search.setDebounce(std::chrono::milliseconds(0));
        runTask(search.refreshCapabilities());
        model.setEmailRecents(&recents);
    }

    // The e-mail section once the search has settled.
    std::optional<MacSearchSection> settled()
    {
        // Both conditions are needed: the phase covers a fresh search, the second flag a further
        // page being added to results already shown.
        waitUntil([&] {
            return search.phase() != EmailSearchController::Phase::loading && !search.isLoadingMore();
        });
        for (const MacSearchSection& section : model.sections()) {
            // Matches by the beginning of the id because the section has more than one, such as
            // "emails-recent" for recently opened messages. Without such a section the result is
            // empty, which tests use to check that it is hidden.
            if (section.id.startsWith(QStringLiteral("emails")))
                return section;
        }
        return std::nullopt;
    }
    // Leaves the e-mail rows out unless asked for, so a test can compare the notices and actions
    // exactly without listing the messages between them.
    static QStringList ids(const MacSearchSection& section, bool withEmails = false)
    {
        QStringList found;
        for (const MacSearchRow& row : section.rows) {
            if (withEmails || !std::holds_alternative<MacSearchEmailRow>(row.value))
                found.append(row.id());
        }
        return found;
    }
    static int emailCount(const MacSearchSection& section)
    {
        return int(std::count_if(section.rows.begin(), section.rows.end(),
                                 [](const MacSearchRow& row) { return std::holds_alternative<MacSearchEmailRow>(row.value); }));
    }
    void perform(MacSearchAction::Kind kind) { model.perform(MacSearchAction::of(kind)); }

    // The order of the members matters: the defaults need the folder's path, the recents need the
    // defaults, and search refers into model. Destruction runs backwards, so the model goes before
    // the recents, defaults and backend it was given.
    test::TestBackend backend;
    QTemporaryDir folder;
    Defaults defaults{folder.filePath(QStringLiteral("defaults.json"))};
    EmailRecents recents{defaults};
    MacSearchModel model;
    EmailSearchController& search = model.emails();
};

TEST_F(MacSearchEmailSectionTest, ResultsPageInTheEmailsScopeAndPointThereFromAll)
{
    ASSERT_EQ(search.isAvailable(), true);
    const auto scopes = model.availableScopes();
    EXPECT_NE(std::find(scopes.begin(), scopes.end(), MacSearchScope::emails), scopes.end());

    // Thirty of the first account: the second asks to be connected again and finds nothing.
    model.setQuery(QStringLiteral("subject:offsite"));
    auto section = settled();
    ASSERT_TRUE(section);
    EXPECT_EQ(section->detail, QStringLiteral("Gmail search"));
    EXPECT_EQ(emailCount(*section), 5) << "a few beside the other kinds";
    // The expected id is taken from a row built with the same action, so the test does not depend
    // on how such ids are spelled.
    EXPECT_EQ(ids(*section).back(), MacSearchRow{MacSearchAction::of(MacSearchAction::Kind::seeAllEmails)}.id());
    const auto& first = std::get<MacSearchEmailRow>(section->rows.front().value);
    EXPECT_TRUE(first.showAccount) << "two accounts are known";

    perform(MacSearchAction::Kind::seeAllEmails);
    EXPECT_EQ(model.scope(), MacSearchScope::emails);
    section = settled();
    ASSERT_TRUE(section);
    // The first page holds 20 of the 30 matches. After them come the notice about the second
    // account, the action to reconnect it, and the action for the next page.
    EXPECT_EQ(emailCount(*section), 20);
    EXPECT_EQ(ids(*section), (QStringList{QStringLiteral("info:problem:google/work"),
                                          MacSearchRow{MacSearchAction::of(MacSearchAction::Kind::reconnectGmail)}.id(),
                                          MacSearchRow{MacSearchAction::of(MacSearchAction::Kind::showMoreEmails)}.id()}));
    perform(MacSearchAction::Kind::showMoreEmails);
    // Waits for the count and the flag together, so that the section is read only after the page
    // has been added and loading has ended.
    ASSERT_TRUE(waitUntil([&] { return search.items().size() == 30u && !search.isLoadingMore(); }));
    EXPECT_TRUE(std::all_of(search.items().begin(), search.items().end(),
                            [](const EmailSearchItem& item) { return item.ref.accountId == QLatin1String("google"); }));
    section = settled();
    // With all 30 shown, the closing row says so and takes the place of the action for more.
    EXPECT_EQ(ids(*section).back(), QStringLiteral("info:everything"));

    // The phase is read without waiting: leaving the e-mail scopes has to reset the search at
    // once.
    model.setScope(MacSearchScope::threads);
    EXPECT_EQ(search.phase(), EmailSearchController::Phase::idle) << "other scopes cancel the e-mail search";
    EXPECT_FALSE(settled());
}

TEST_F(MacSearchEmailSectionTest, NothingFoundAndFailuresShowTheirCards)
{
    model.setScope(MacSearchScope::emails);
    auto section = settled();
    ASSERT_TRUE(section);
    // With neither a query nor recents there is only the hint, and no detail naming a kind of
    // search.
    EXPECT_EQ(ids(*section), QStringList{QStringLiteral("info:email-hint")});
    EXPECT_FALSE(section->detail);

    model.setQuery(QStringLiteral("subject:nothing-like-this"));
    section = settled();
    ASSERT_TRUE(section);
    const QStringList noMatch = ids(*section);
    ASSERT_FALSE(noMatch.isEmpty());
    EXPECT_EQ(noMatch.front(), QStringLiteral("info:no-match"));
    EXPECT_EQ(noMatch.back(),
              MacSearchRow{MacSearchAction::askKeldra(QStringLiteral("subject:nothing-like-this"))}.id());
    model.setScope(MacSearchScope::all);
    EXPECT_FALSE(settled()) << "the all scope hides a search that found nothing";

    model.setScope(MacSearchScope::emails);
    // Returning to the scope may start a search of its own. It has to finish before the fault is
    // set up, or it would use up the failure meant for the next query.
    settled();
    devserver::Fault noGmail;
    noGmail.status = 400;
    // The error code in the body selects the card: this one offers to connect an account, while
    // the 503 below offers to try again.
    noGmail.body = R"({"error":{"code":"no_gmail_accounts","message":"None."}})";
    backend.server().failNext("POST", "/api/private/mobile/emails/search", noGmail);
    model.setQuery(QStringLiteral("from:ann.lee"));
    section = settled();
    ASSERT_TRUE(section);
    EXPECT_EQ(ids(*section), (QStringList{QStringLiteral("info:no-accounts"),
                                          MacSearchRow{MacSearchAction::of(MacSearchAction::Kind::connectGmail)}.id()}));

    devserver::Fault down;
    down.status = 503;
    down.body = R"({"error":"Unavailable"})";
    backend.server().failNext("POST", "/api/private/mobile/emails/search", down);
    // The query stays as it was; the action repeats the search, which now meets the second fault.
    perform(MacSearchAction::Kind::tryAgainEmails);
    section = settled();
    ASSERT_TRUE(section);
    EXPECT_EQ(ids(*section), (QStringList{QStringLiteral("info:email-failed"),
                                          MacSearchRow{MacSearchAction::of(MacSearchAction::Kind::tryAgainEmails)}.id()}));
    // Each fault applies to one request, so this attempt reaches the mailbox and finds the 15
    // messages.
    perform(MacSearchAction::Kind::tryAgainEmails);
    section = settled();
    ASSERT_TRUE(section);
    EXPECT_EQ(emailCount(*section), 15) << "trying again searched afresh";
}

TEST_F(MacSearchEmailSectionTest, AnOpenedEmailSaysWhetherTheUserChoseTheMode)
{
    std::vector<MacSearchEvent> events;
    model.setLogger([&](const MacSearchEvent& event) { events.push_back(event); });
    model.setScope(MacSearchScope::emails);
    model.setQuery(QStringLiteral("budget"));
    auto section = settled();
    ASSERT_TRUE(section);
    ASSERT_TRUE(std::holds_alternative<MacSearchEmailRow>(section->rows.front().value));
    model.open(section->rows.front());
    // From here on the mode is the user's choice. The section is fetched again, so the second
    // e-mail opened belongs to a search made under that choice.
    search.setModeOverride(EmailSearchMode::gmail);
    section = settled();
    ASSERT_TRUE(section);
    ASSERT_TRUE(std::holds_alternative<MacSearchEmailRow>(section->rows.front().value));
    model.open(section->rows.front());
    // Two e-mails were opened, yet three events arrive: one comes before them, so the openings are
    // at positions 1 and 2.
    ASSERT_EQ(events.size(), 3u);
    EXPECT_EQ(events[1].value, QStringLiteral("automatic"));
    EXPECT_EQ(events[2].value, QStringLiteral("chosen"));
}

TEST_F(MacSearchEmailSectionTest, RecentsShowForAnEmptyQueryAndNothingShowsWhileUnavailable)
{
    EmailSearchItem opened;
    opened.ref = {QStringLiteral("google"), QStringLiteral("em-ann-00")};
    opened.accountEmail = QStringLiteral("demo@keldra.local");
    opened.subject = QStringLiteral("Offsite logistics 45");
    // Stored before the scope changes, so the empty query finds recents to show in place of the
    // hint.
    recents.setItems({opened});
    model.setScope(MacSearchScope::emails);
    auto section = settled();
    ASSERT_TRUE(section);
    EXPECT_EQ(section->id, QStringLiteral("emails-recent"));
    EXPECT_EQ(section->title, QStringLiteral("Recently opened"));
    // The account is left out as all recents belong to one, unlike the search results of the first
    // test.
    EXPECT_FALSE(std::get<MacSearchEmailRow>(section->rows.front().value).showAccount) << "one account's recents";

    // A model given no service, capabilities or recents stands for unavailable e-mail: a typed
    // query brings no e-mail section, and the scope is not offered either.
    MacSearchModel other;
    other.setQuery(QStringLiteral("from:ann.lee"));
    for (const MacSearchSection& shown : other.sections())
        EXPECT_FALSE(shown.id.startsWith(QStringLiteral("emails")));
    const auto scopes = other.availableScopes();
    EXPECT_EQ(std::find(scopes.begin(), scopes.end(), MacSearchScope::emails), scopes.end());
}

} // namespace
} // namespace keldra
