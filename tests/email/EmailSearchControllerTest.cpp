/*
 * Tests the controller behind email search, from a typed query to the status, items and coverage
 * text it exposes. A query given to update() waits out a debounce, is sent in meaning or Gmail
 * mode, and leaves its answer in the controller; loadMore() then appends further pages. Whether
 * anything is sent depends on capabilities, which come from the server or a stored copy, so most
 * tests call available() first. The debounce runs on a ManualSleep and replies arrive through the
 * event loop, so a test advances the first and waits for the second. Scripted replies stand in for
 * answers the test server would not give by itself.
 */
#include "api/catalog/EmailEndpoints.h"
#include "core/Defaults.h"
#include "devserver/DevServer.h"
#include "search/EmailSearchController.h"
#include "support/ManualSleep.h"
#include "support/RunTask.h"
#include "support/ScriptedReply.h"
#include "support/TestBackend.h"

#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

using namespace keldra;
using namespace keldra::test;
using SearchStatus = EmailSearchController::Status::Kind;

namespace {

const std::string searchPath = "/api/private/mobile/emails/search";
const std::string capabilitiesPath = "/api/private/mobile/emails/capabilities";

// Builds one result in which only the message id varies. The account is fixed, so two items with
// the same message id are the same email to the controller.
std::string searchItemJson(const std::string& messageId)
{
    return R"({"ref":{"accountId":"google","messageId":")" + messageId
        + R"("},"gmailThreadId":"t","accountEmail":"a@x.io","subject":"s","from":"f","to":[],"date":"d",)"
          R"("snippet":"","matchedBy":[],"externalUrl":"https://mail.google.com/"})";
}

// One page of results as the server sends it.
std::string searchPageJson(const std::vector<std::string>& ids, const char* cursor = nullptr, bool partial = false)
{
    std::string items;
    for (const std::string& id : ids)
        items += (items.empty() ? "" : ",") + searchItemJson(id);
    std::string page = R"({"items":[)" + items + R"(],"executed":{"mode":"native"},"accounts":[],"coverage":{"semantic":{}},"partial":)"
        + (partial ? "true" : "false");
    // The field is left out altogether when there is no cursor, which marks the last page.
    if (cursor)
        page += std::string(R"(,"nextCursor":")") + cursor + '"';
    return page + "}";
}

std::vector<QString> itemIds(const EmailSearchController& controller)
{
    std::vector<QString> ids;
    for (const EmailSearchItem& item : controller.items())
        ids.push_back(item.ref.messageId);
    return ids;
}

nlohmann::json sentBody(const devserver::RecordedRequest& request)
{
    return nlohmann::json::parse(request.body);
}

class EmailSearchControllerTest : public ::testing::Test {
protected:
    // Gives the controller its service, store and clock but no capabilities, so each test begins
    // with availability unknown.
    EmailSearchControllerTest()
    {
        controller.setService(service);
        controller.setCapabilityStore(&defaults);
        controller.setSleep(sleep.sleeper());
    }

    // Capabilities from the stand-in, so that search is available.
    void available()
    {
        runTask(controller.refreshCapabilities());
        ASSERT_EQ(controller.isAvailable(), true);
        // Empties the log so that later counts leave out the capability request.
        backend.server().clearRequests();
    }

    std::vector<devserver::RecordedRequest> searches() { return backend.server().requests("POST", searchPath); }

    // Types the query and lets the debounce run out.
    void search(const QString& query, qint64 limit = 20)
    {
        controller.update(query, limit);
        sleep.advance(controller.debounce());
        // The wait is for the end of loading, not for success: a search that fails or is never
        // sent gets through here too, and the caller checks which it was.
        ASSERT_TRUE(waitUntil([&] { return controller.phase() != EmailSearchController::Phase::loading; }));
    }

    TestBackend backend;
    QTemporaryDir folder;
    Defaults defaults{folder.filePath(QStringLiteral("defaults.json"))};
    std::shared_ptr<const EmailServing> service = std::make_shared<EmailEndpoints>(backend.client());
    ManualSleep sleep;
    // Declared last and therefore destroyed first, while the store, the clock and the server it
    // uses still exist.
    EmailSearchController controller;
};

TEST_F(EmailSearchControllerTest, TypingSettlesIntoOneMeaningSearch)
{
    available();
    // A successful refresh also writes the capabilities to the store, where a later launch can
    // find them.
    EXPECT_TRUE(EmailCapabilities::stored(defaults));
    // The second update replaces the first before any time has passed, so a single request goes
    // out, with the blanks around the query removed.
    controller.update(QStringLiteral("  pri"), 20);
    controller.update(QStringLiteral("  pricing  "), 20);
    EXPECT_EQ(controller.status().kind, SearchStatus::searching);
    EXPECT_TRUE(searches().empty());
    // The debounce is 500 milliseconds: nothing is sent at 499, and the last millisecond releases
    // the search.
    sleep.advance(std::chrono::milliseconds(499));
    EXPECT_TRUE(searches().empty());
    sleep.advance(std::chrono::milliseconds(1));
    ASSERT_TRUE(waitUntil([&] { return controller.phase() == EmailSearchController::Phase::loaded; }));

    const auto sent = searches();
    ASSERT_EQ(sent.size(), 1u);
    // Comparing parsed JSON ignores the order of fields but not extra ones, so with no account
    // selected the body must not contain "accountIds".
    EXPECT_EQ(sentBody(sent[0]), nlohmann::json::parse(R"({"mode":"semantic","semanticText":"pricing","limit":20})"));
    EXPECT_EQ(controller.status().kind, SearchStatus::results);
    EXPECT_EQ(controller.executedMode(), EmailSearchMode::meaning);
    EXPECT_EQ(controller.coverageText(), QStringLiteral("Meaning search covers: your newest 1,000 emails from the last 90 days"));
    EXPECT_EQ(controller.knownAccounts().size(), 2u);
    EXPECT_TRUE(controller.needsReconnect());
    EXPECT_TRUE(controller.partial());
}

TEST_F(EmailSearchControllerTest, GmailOperatorsAndModeChoice)
{
    // An operator counts only with a known name and a value after the colon. "report from:" has no
    // value, the quotes after "subject:" are empty, and "colour" is not an operator. Case does not
    // matter, and a leading minus, bracket, brace or quote is skipped.
    const struct {
        const char* query;
        bool gmail;
    } cases[] = {
        {"from:ann", true}, {"-from:ann", true}, {"(subject:report)", true}, {"FROM:ann", true},
        {"\"{to:bo}\"", true}, {"report from:", false}, {"colour:red", false}, {"subject:\"\"", false},
        {"plain words", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EmailSearchController::containsGmailOperator(QString::fromUtf8(c.query)), c.gmail) << c.query;

    // Unknown capabilities: meaning search cannot run, so Gmail's does.
    EXPECT_EQ(controller.mode(QStringLiteral("budget")), EmailSearchMode::gmail);
    available();
    EXPECT_EQ(controller.mode(QStringLiteral("budget")), EmailSearchMode::meaning);
    EXPECT_EQ(controller.mode(QStringLiteral("from:dana")), EmailSearchMode::gmail);
    // A forced mode wins over the operators in the query, which would otherwise choose Gmail as
    // they did just above.
    controller.setModeOverride(EmailSearchMode::meaning);
    EXPECT_EQ(controller.mode(QStringLiteral("from:dana")), EmailSearchMode::meaning);
    EXPECT_FALSE(controller.queryUsesGmailOperators());
    EXPECT_EQ(controller.modes(), (std::vector<EmailSearchMode>{EmailSearchMode::meaning, EmailSearchMode::gmail}));

    // Clearing the query drops the forced mode.
    controller.update(QStringLiteral(" "), 20);
    EXPECT_EQ(controller.modeOverride(), std::nullopt);
}

TEST_F(EmailSearchControllerTest, ShortQueriesAndUnknownAvailabilitySendNothing)
{
    // The query is remembered although nothing can be sent yet. The clock is never advanced before
    // the search below, so that search does not go through the debounce.
    controller.update(QStringLiteral("budget"), 20);
    EXPECT_EQ(controller.phase(), EmailSearchController::Phase::idle);
    // The first refresh that offers search runs the typed query at once.
    runTask(controller.refreshCapabilities());
    ASSERT_TRUE(waitUntil([&] { return controller.phase() == EmailSearchController::Phase::loaded; }));
    EXPECT_EQ(searches().size(), 1u);

    // The same capabilities again, with results shown: no new search.
    runTask(controller.refreshCapabilities());
    EXPECT_EQ(searches().size(), 1u);

    // One character remains after trimming, which is too short to search for. The earlier results
    // are cleared instead of being left under a query they do not belong to.
    controller.update(QStringLiteral(" b "), 20);
    sleep.advance(controller.debounce());
    EXPECT_EQ(controller.phase(), EmailSearchController::Phase::idle);
    EXPECT_TRUE(controller.items().empty());
    EXPECT_EQ(searches().size(), 1u);
}

TEST_F(EmailSearchControllerTest, PagesAppendWithoutDuplicatesAndKeepTheirRequest)
{
    available();
    controller.setSelectedAccountIds({QStringLiteral("google")});
    // The limit of 3 makes the first page small enough to leave a cursor for the next one.
    search(QStringLiteral("from:example"), 3);
    ASSERT_TRUE(controller.nextCursor());
    EXPECT_EQ(controller.items().size(), 3u);
    EXPECT_TRUE(controller.knownAccounts().empty());

    runTask(controller.loadMore());
    const auto sent = searches();
    ASSERT_EQ(sent.size(), 2u);
    // Copies the first request and adds only the second one's cursor. Equality then proves that
    // the next page repeats the account, query and limit unchanged, which matters because a cursor
    // belongs to its own search.
    nlohmann::json expected = sentBody(sent[0]);
    expected["cursor"] = sentBody(sent[1])["cursor"];
    EXPECT_EQ(sentBody(sent[1]), expected);
    EXPECT_EQ(sentBody(sent[0])["accountIds"], nlohmann::json::parse(R"(["google"])"));
    EXPECT_EQ(controller.items().size(), 6u);

    // A page that repeats an item lists it once, at its first place; a failed page keeps the rest.
    backend.server().failNext("POST", searchPath, scriptedReply(200, searchPageJson({"em-demo-thread-5", "x-new"}, "c-next", true)));
    runTask(controller.loadMore());
    EXPECT_EQ(controller.items().size(), 7u);
    EXPECT_EQ(controller.items().back().ref.messageId, QStringLiteral("x-new"));
    EXPECT_TRUE(controller.partial());
    // A refused page is reported through loadMoreFailure. The cursor and the seven items stay, and
    // the loading flag is lowered so that another attempt is possible.
    backend.server().failNext("POST", searchPath, scriptedReply(400, R"({"error":{"code":"invalid_cursor","message":"Gone."}})"));
    runTask(controller.loadMore());
    EXPECT_EQ(controller.loadMoreFailure(), EmailFailure::invalidRequest(QStringLiteral("Gone.")));
    EXPECT_EQ(controller.nextCursor(), QStringLiteral("c-next"));
    EXPECT_EQ(controller.items().size(), 7u);
    EXPECT_FALSE(controller.isLoadingMore());
}

TEST_F(EmailSearchControllerTest, AnAnswerForAnOlderGenerationIsDropped)
{
    available();
    // The two scripted replies are used in the order they are set: the delayed "old" goes to the
    // first search and "new" to the one after the restart.
    devserver::Fault slow = scriptedReply(200, searchPageJson({"old"}));
    slow.delay = std::chrono::milliseconds(300);
    backend.server().failNext("POST", searchPath, slow);
    backend.server().failNext("POST", searchPath, scriptedReply(200, searchPageJson({"new"})));
    controller.setDebounce(std::chrono::milliseconds(0));
    controller.update(QStringLiteral("launch"), 20);
    // The first request must have reached the server before the restart. Otherwise the second
    // search could take the slow reply, and the test would prove nothing.
    ASSERT_TRUE(waitUntil([&] { return searches().size() == 1; }));
    controller.restart(true);
    ASSERT_TRUE(waitUntil([&] { return controller.phase() == EmailSearchController::Phase::loaded; }));
    EXPECT_EQ(itemIds(controller), std::vector<QString>{QStringLiteral("new")});
    // A condition that is never true just keeps the event loop running for 400 milliseconds of
    // real time. That is longer than the 300 millisecond delay, so the old answer has had time to
    // arrive and be ignored.
    waitUntil([] { return false; }, std::chrono::milliseconds(400));
    EXPECT_EQ(itemIds(controller), std::vector<QString>{QStringLiteral("new")});

    controller.cancel();
    EXPECT_EQ(controller.status().kind, SearchStatus::idle);
    EXPECT_TRUE(controller.items().empty());
}

TEST_F(EmailSearchControllerTest, StatusesOfEmptyAndFailedSearches)
{
    available();
    // An empty list alone would look like no results. With the only selected account unable to
    // answer, the status says so and the account is listed.
    controller.setSelectedAccountIds({QStringLiteral("google/work")});
    search(QStringLiteral("from:dana"));
    EXPECT_EQ(controller.status().kind, SearchStatus::accountsUnavailable);
    EXPECT_EQ(controller.unavailableAccounts().size(), 1u);

    // An empty selection removes the restriction to chosen accounts.
    controller.setSelectedAccountIds({});
    search(QStringLiteral("from:nobody-at-all"));
    EXPECT_EQ(controller.status().kind, SearchStatus::noResults);

    // Both scripted answers have no items and differ only in the semantic state. "no_index" gives
    // notIndexed without a coverage text, while "ok" is an ordinary empty result, with a general
    // sentence because the coverage holds no figures.
    backend.server().failNext("POST", searchPath,
        scriptedReply(200, R"({"items":[],"semantic":{"state":"no_index"},"executed":{"mode":"semantic"},"accounts":[],"coverage":{"semantic":{}},"partial":false})"));
    search(QStringLiteral("quarterly plans"));
    EXPECT_EQ(controller.status().kind, SearchStatus::notIndexed);
    EXPECT_EQ(controller.coverageText(), std::nullopt);
    backend.server().failNext("POST", searchPath,
        scriptedReply(200, R"({"items":[],"semantic":{"state":"ok"},"executed":{"mode":"semantic"},"accounts":[],"coverage":{"semantic":{}},"partial":false})"));
    search(QStringLiteral("quarterly plans again"));
    EXPECT_EQ(controller.status().kind, SearchStatus::noResults);
    EXPECT_EQ(controller.coverageText(), QStringLiteral("Meaning search covers only part of your mailbox."));

    // This error code does more than fail the search: it also turns availability off, so the next
    // query stays idle and is not sent.
    backend.server().failNext("POST", searchPath,
        scriptedReply(403, R"({"error":{"code":"email_search_disabled","message":"Off."}})"));
    search(QStringLiteral("anything"));
    EXPECT_EQ(controller.status(), (EmailSearchController::Status{SearchStatus::failed, EmailFailure::of(EmailFailure::Kind::disabled)}));
    EXPECT_EQ(controller.isAvailable(), false);
    // Earlier searches in this test are in the log as well, so the count is compared with its
    // value here and not with zero.
    const auto sentBefore = searches().size();
    search(QStringLiteral("anything else"));
    EXPECT_EQ(controller.phase(), EmailSearchController::Phase::idle);
    EXPECT_EQ(searches().size(), sentBefore);
}

// The stand-in's meaning index as the controller reads it: results while it is ready, and while it
// is not, a meaning search finds nothing and says which; Gmail search does without it.
TEST_F(EmailSearchControllerTest, TheMeaningIndexStatesReachTheStatus)
{
    using devserver::EmailSemanticIndex;
    available();
    struct Case {
        EmailSemanticIndex index;
        const char* query;
        SearchStatus status;
        const char* state;
    };
    const Case cases[] = {
        {EmailSemanticIndex::noIndex, "offsite", SearchStatus::notIndexed, "no_index"},
        {EmailSemanticIndex::unavailable, "offsite logistics", SearchStatus::meaningUnavailable, "unavailable"},
        {EmailSemanticIndex::ready, "logistics offsite", SearchStatus::results, "ok"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.state);
        // The state is changed on the server alone. The controller learns of it from the answer to
        // the next search, without a new capability request.
        backend.server().setEmailSemanticIndex(c.index);
        search(QString::fromLatin1(c.query));
        EXPECT_EQ(sentBody(searches().back())["mode"], "semantic");
        EXPECT_EQ(controller.status().kind, c.status);
        // Stops the test when there is no semantic part, since the next line dereferences it.
        ASSERT_TRUE(controller.semantic());
        EXPECT_EQ(controller.semantic()->state, QString::fromLatin1(c.state));
        EXPECT_TRUE(controller.needsReconnect()) << "the second account asks to be connected again";
    }
    backend.server().setEmailSemanticIndex(EmailSemanticIndex::noIndex);
    // The operator selects Gmail mode, so the missing index plays no part. The 20 items fill the
    // default limit of search().
    search(QStringLiteral("subject:offsite"));
    EXPECT_EQ(controller.status().kind, SearchStatus::results);
    EXPECT_EQ(controller.items().size(), 20u);
}

TEST_F(EmailSearchControllerTest, ForcedMeaningWithoutTheCapabilitySendsNothing)
{
    // Has to be set before available(), whose refresh uses it up. Search still counts as available
    // because the native kind is offered.
    backend.server().failNext("GET", capabilitiesPath,
        scriptedReply(200, R"({"native":true,"semantic":false,"interest":false})"));
    available();
    // The forced mode is not quietly replaced by Gmail's: the status reports that meaning search
    // is unavailable, and no request is made.
    controller.setModeOverride(EmailSearchMode::meaning);
    search(QStringLiteral("budget"));
    EXPECT_EQ(controller.status().kind, SearchStatus::meaningUnavailable);
    EXPECT_EQ(controller.coverageText(), std::nullopt);
    EXPECT_TRUE(searches().empty());
}

TEST_F(EmailSearchControllerTest, CachedCapabilitiesAndADisabledRefresh)
{
    // Puts a stored copy in place as an earlier launch would have left it. Loading it makes search
    // available without asking the server.
    EmailCapabilities{true, true, false, {}}.store(defaults);
    controller.loadCachedCapabilities();
    EXPECT_EQ(controller.capabilities(), (EmailCapabilities{true, true, false, {}}));
    EXPECT_EQ(controller.isAvailable(), true);

    // A passing server error says nothing about the feature, so both the availability and the
    // stored copy survive it.
    backend.server().failNext("GET", capabilitiesPath, scriptedReply(503, R"({"code":"unknown"})"));
    runTask(controller.refreshCapabilities());
    EXPECT_EQ(controller.isAvailable(), true);
    EXPECT_TRUE(EmailCapabilities::stored(defaults));

    // The explicit "disabled" answer turns search off and deletes the stored copy, so a later
    // launch does not begin with search available. The capabilities in memory stay readable, which
    // is why isAvailable has to be asked separately.
    backend.server().failNext("GET", capabilitiesPath,
        scriptedReply(403, R"({"error":{"code":"email_search_disabled","message":"Off."}})"));
    runTask(controller.refreshCapabilities());
    EXPECT_EQ(controller.isAvailable(), false);
    EXPECT_FALSE(EmailCapabilities::stored(defaults));
    EXPECT_TRUE(controller.capabilities());

    // Stored bytes that do not read are ignored.
    EmailSearchController fresh;
    // An unfinished JSON object. A new controller is used because the fixture's one already holds
    // capabilities, which would hide a failed load.
    defaults.setData(QStringLiteral("emails.capabilities.v1"), QByteArray("{"));
    fresh.setCapabilityStore(&defaults);
    fresh.loadCachedCapabilities();
    EXPECT_FALSE(fresh.capabilities());
}

} // namespace
