/*
 * Drives ChatCodingAgentSessions, which serves a design document by its asset id from a checkout
 * of the repository named in refresh. Refusals go to the backend as reports; otherwise a design is
 * prepared, reported as attached, and the run in the reply is attached at the host. One document
 * is attached at a time, so another one takes its place. Fakes stand for the backend, the Codex
 * check and the host, while the connection store and the locator are real. Idle checks are called
 * by hand with a chosen time.
 */
#include "codebase/ChatCodingAgentSessions.h"
#include "codebase/DesignHostingFake.h"
#include "core/Defaults.h"
#include "support/RunTask.h"

#include <QCoroSignal>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace keldra {
namespace {

using test::runTask;
using Reason = ServiceCommandReleaseRunReason;
using Status = CodebaseConnectionStatus;
using namespace std::chrono_literals;

const QString repository = QStringLiteral("github.com/acme/shop");

// Records each call before it may fail, so a failed report still appears in the list.
class SessionAPIFake final : public CodingAgentSessionAPI {
public:
    QCoro::Task<CodingAgentSessionReply> report(QString assetID, CodingAgentSessionReport report) override
    {
        reports.emplace_back(assetID, report);
        // Refusals still get through; just the report that offers a worker fails.
        if (reportFails && report.state == QLatin1String("attached"))
            throw CodebaseServiceError::failed(QStringLiteral("The backend is away."));
        co_return reply;
    }
    QCoro::Task<void> end(QString assetID, QString workerID) override
    {
        ended.emplace_back(assetID, workerID);
        co_return;
    }

    std::vector<std::pair<QString, CodingAgentSessionReport>> reports;
    std::vector<std::pair<QString, QString>> ended;
    CodingAgentSessionReply reply{QStringLiteral("attached"), QStringLiteral("worker-local"), QStringLiteral("run-1"),
                                  QStringLiteral("rev-1")};
    bool reportFails = false;
};

// Answers without a problem text even when not ready, so the reported reason has to come from the
// ready flag.
class ReadyCodex final : public CodexChecking {
public:
    QCoro::Task<CodexCheck> checkCodex(std::optional<QString> path) override
    {
        co_return CodexCheck{path, QStringLiteral("0.162.1"), ready, std::nullopt};
    }
    bool ready = true;
};

class ChatCodingAgentSessionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        store.setScope(CodebaseServiceScope{QStringLiteral("alice"), QStringLiteral("http://127.0.0.1")});
        runTask(locator.choose(QStringLiteral("/usr/bin/true"), codex));
        // The test runs each idle check itself: the watcher's pauses last as long as the test.
        sessions.setSleep([this](std::chrono::milliseconds) -> QCoro::Task<void> {
            // Waits for an object destroyed after all the other members, so the watcher makes no
            // check of its own during a test.
            co_await qCoro(&endOfTest, &QObject::destroyed);
        });
    }

    CodebaseConnection connected(const QString& name, bool authorized, Status status = {Status::Details{repository}})
    {
        const QString folder = QDir(support.path()).filePath(name);
        // Copied before authorization and status are set, so later code should rely on just its id
        // and folder path.
        CodebaseConnection made = store.connect(folder, repository);
        if (authorized)
            store.authorize(made.id, QDateTime::currentDateTimeUtc());
        store.setStatus(status, made.id);
        return made;
    }

    // Lower case without braces, the form in which ids are reported and attached.
    QString newAsset() const { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(); }
    // Valid only after a report has been recorded; the tests check the count first or have just
    // caused one.
    const CodingAgentSessionReport& lastReport() const { return api.reports.back().second; }

    QObject endOfTest;
    QTemporaryDir support;
    Defaults defaults{QDir(support.path()).filePath(QStringLiteral("defaults.json"))};
    CodebaseConnectionStore store{support.path()};
    // Treats each path as executable, which leaves the Codex check as the one thing that can
    // refuse.
    CodexLocator locator{defaults, {}, [](const QString&) { return true; }};
    ReadyCodex codex;
    test::DesignHostingFake host;
    SessionAPIFake api;
    ChatCodingAgentSessions sessions{host, &api, store, locator, nullptr, QStringLiteral("Keldra on desk")};
};

TEST_F(ChatCodingAgentSessionsTest, RefusalsAreReportedOnceWithTheirReason)
{
    struct Case {
        const char* name;
        std::function<void()> arrange;
        QString state;
        // Empty for busy alone; the other refusals share the state not_ready and differ by this
        // reason.
        std::optional<QString> why;
    };
    const std::vector<Case> cases = {
        {"no connection", [] {}, QStringLiteral("not_ready"), QStringLiteral("folder_missing")},
        {"never authorized", [&] { connected(QStringLiteral("a"), false); }, QStringLiteral("not_ready"), QStringLiteral("not_authorized")},
        {"unavailable", [&] { connected(QStringLiteral("a"), true, {Status::Unavailable{QStringLiteral("x")}}); },
         QStringLiteral("not_ready"), QStringLiteral("service_unavailable")},
        {"moved", [&] { connected(QStringLiteral("a"), true, {Status::Moved{QStringLiteral("/b")}}); },
         QStringLiteral("not_ready"), QStringLiteral("folder_missing")},
        {"checking", [&] { connected(QStringLiteral("a"), true, {Status::Checking{}}); },
         QStringLiteral("not_ready"), QStringLiteral("folder_missing")},
        {"codex missing", [&] {
             connected(QStringLiteral("a"), true);
             codex.ready = false;
             // The locator has to check again before it knows of the changed flag.
             runTask(locator.choose(QStringLiteral("/usr/bin/true"), codex));
         }, QStringLiteral("not_ready"), QStringLiteral("codex_not_found")},
        {"codex unavailable", [&] {
             connected(QStringLiteral("a"), true);
             // The locator's check passed, so this failure appears at prepare, but it is reported
             // with the same reason as a missing Codex.
             host.prepareFailure = std::make_exception_ptr(CodebaseServiceError(CodebaseServiceError::Case::codexUnavailable, QStringLiteral("gone")));
         }, QStringLiteral("not_ready"), QStringLiteral("codex_not_found")},
        {"checkout changed", [&] {
             connected(QStringLiteral("a"), true);
             host.prepareFailure = std::make_exception_ptr(CodebaseServiceError(CodebaseServiceError::Case::checkoutChanged));
         }, QStringLiteral("not_ready"), QStringLiteral("checkout_changed")},
        {"busy", [&] {
             connected(QStringLiteral("a"), true);
             host.prepareFailure = std::make_exception_ptr(CodebaseServiceError(CodebaseServiceError::Case::busy));
         }, QStringLiteral("busy"), std::nullopt},
        {"stopped", [&] {
             connected(QStringLiteral("a"), true);
             host.prepareFailure = std::make_exception_ptr(CodebaseServiceError(CodebaseServiceError::Case::stoppedByUser));
         }, QStringLiteral("not_ready"), QStringLiteral("service_unavailable")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A copy is looped over, since forget shortens the store's own list.
        for (const CodebaseConnection& connection : std::vector(store.connections()))
            runTask(store.forget(connection.id));
        host.prepareFailure = nullptr;
        codex.ready = true;
        // Undoes the codex row for the cases after it by running the check again with ready set.
        runTask(locator.choose(QStringLiteral("/usr/bin/true"), codex));
        api.reports.clear();
        c.arrange();
        runTask(sessions.refresh(newAsset(), repository));
        // The same sessions object serves all cases, so the reports are cleared each time and one
        // entry means one refusal.
        ASSERT_EQ(api.reports.size(), 1u);
        EXPECT_EQ(lastReport().state, c.state);
        EXPECT_EQ(lastReport().why, c.why);
        EXPECT_FALSE(lastReport().workerId);
        // Holds the reason's code, not a sentence, and falls back to the state for busy, which has
        // no why.
        EXPECT_EQ(sessions.lastProblem(), c.why ? c.why : std::optional(QStringLiteral("busy")));
        EXPECT_FALSE(sessions.attached());
    }
    // Nothing clears this list between the cases, so it speaks for each of them.
    EXPECT_TRUE(host.released.empty()) << "nothing prepared is left to release";
}

// The asset id names the design: only an id in the plain UUID form, of either case, is served.
TEST_F(ChatCodingAgentSessionsTest, OnlyAnAssetIdInThePlainUuidFormIsServed)
{
    const QString plain = newAsset();
    // QUuid::fromString also accepts the form with braces, so parsing alone would let the third id
    // through.
    const struct {
        QString asset;
        bool served;
    } cases[] = {
        {plain, true},
        {plain.toUpper(), true},
        {u'{' + plain + u'}', false},
        {plain + u' ', false},
        {plain + QStringLiteral("00"), false},
    };
    for (const auto& c : cases) {
        api.reports.clear();
        runTask(sessions.refresh(c.asset, repository));
        // No codebase is connected, so an accepted id yields one refusal report and a rejected id
        // yields none. The count therefore tells the two apart.
        EXPECT_EQ(api.reports.size(), c.served ? 1u : 0u) << c.asset.toStdString();
    }
}

TEST_F(ChatCodingAgentSessionsTest, AnAuthorizedCheckoutIsAttachedAndAnotherDocumentTakesItsPlace)
{
    // Same repository but never authorized: it must be passed over in favour of the second,
    // without asking for a choice.
    connected(QStringLiteral("first"), false);
    const CodebaseConnection second = connected(QStringLiteral("second"), true);
    const QString a = newAsset();
    runTask(sessions.refresh(a, repository));
    ASSERT_EQ(host.prepared.size(), 1u);
    EXPECT_EQ(host.prepared[0].folder, second.folderPath);
    EXPECT_EQ(host.prepared[0].purpose, SessionSummaryPurpose::chat);
    // The asset's UUID is the design id, so host and backend speak of the same document.
    EXPECT_EQ(host.prepared[0].designID, QUuid::fromString(a));
    EXPECT_EQ(lastReport().state, QStringLiteral("attached"));
    EXPECT_EQ(lastReport().workerId, QStringLiteral("worker-local"));
    EXPECT_EQ(lastReport().reading->commit, QStringLiteral("abc123"));
    const auto& attach = std::get<ServiceCommandAttachRun>(host.commands.at(0).value);
    EXPECT_EQ(attach.designId, a);
    // The run comes from the backend's reply to the attached report.
    EXPECT_EQ(attach.runId, QStringLiteral("run-1"));
    EXPECT_EQ(sessions.attached(), (ChatCodingAgentSessions::Attached{a, QUuid::fromString(a), QStringLiteral("worker-local"), second.id}));
    EXPECT_FALSE(sessions.lastProblem());

    runTask(sessions.refresh(a, repository));
    EXPECT_EQ(api.reports.size(), 1u) << "an attached document is not reported again";

    const QString b = newAsset();
    runTask(sessions.refresh(b, repository));
    // In order: a attached, a busy because it gives way, b attached.
    ASSERT_EQ(api.reports.size(), 3u);
    EXPECT_EQ(api.reports[1].first, a);
    EXPECT_EQ(api.reports[1].second.state, QStringLiteral("busy"));
    EXPECT_EQ(sessions.attached()->assetID, b);

    runTask(sessions.close(b));
    EXPECT_FALSE(sessions.attached());
    EXPECT_EQ(host.released.back(), std::make_pair(QUuid::fromString(b), Reason::released));
    EXPECT_EQ(api.ended.back(), std::make_pair(b, QStringLiteral("worker-local")));
    // Closing b removes it from the open documents. The first one lost its session to b but was
    // not closed, so it remains.
    EXPECT_EQ(sessions.open().size(), 1u);
}

TEST_F(ChatCodingAgentSessionsTest, AHandOutThatCannotBeAttachedReleasesTheDesign)
{
    connected(QStringLiteral("a"), true);
    struct Case {
        const char* name;
        std::function<void()> arrange;
        // Tells a hand-out that went wrong from one that was no longer wanted: a document closed
        // during prepare is released, not failed.
        Reason reason;
        // The backend is told of an end where it had handed out a run that is not used, as after a
        // refused attach or a document closed meanwhile.
        bool endsSession;
        std::optional<QString> problem;
    };
    const std::vector<Case> cases = {
        {"no run", [&] { api.reply.runId.reset(); }, Reason::failed, false, std::nullopt},
        {"report failed", [&] { api.reportFails = true; }, Reason::failed, false, QStringLiteral("The backend is away.")},
        {"attach refused", [&] { host.attachReply = ServiceMessage{ServiceMessageStatus{}}; }, Reason::failed, true,
         QStringLiteral("unexpected reply to attach")},
        {"closed meanwhile", [&] { host.whilePreparing = [&] { sessions.clearOpen(); }; }, Reason::released, true, std::nullopt},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Assigned in place because sessions keeps a pointer to it; this also empties the recorded
        // ends, so the count below is for one case.
        api = SessionAPIFake{};
        host.attachReply = ServiceMessage{ServiceMessageOk{}};
        // The hook would otherwise close the documents of later cases as well.
        host.whilePreparing = nullptr;
        c.arrange();
        const QString asset = newAsset();
        runTask(sessions.refresh(asset, repository));
        EXPECT_FALSE(sessions.attached());
        EXPECT_EQ(host.released.back(), std::make_pair(QUuid::fromString(asset), c.reason));
        EXPECT_EQ(api.ended.size(), c.endsSession ? 1u : 0u);
        if (c.problem) {
            // Compares a part of the message; cases without a problem leave lastProblem unchecked.
            EXPECT_TRUE(sessions.lastProblem()->contains(*c.problem)) << sessions.lastProblem()->toStdString();
        }
    }
}

TEST_F(ChatCodingAgentSessionsTest, AnIdleSessionEndsAfterTheLimitAndAVanishedDesignSilently)
{
    using Stage = CodebaseDesignSession::Stage;
    connected(QStringLiteral("a"), true);
    const QString asset = newAsset();
    runTask(sessions.refresh(asset, repository));
    const QUuid design = QUuid::fromString(asset);
    // check takes the time as an argument, so the limit is tested without waiting.
    const auto start = ChatCodingAgentSessions::Clock::now();
    host.designs[design].stage = Stage::investigating;
    // Far beyond the limit since the attach, but the investigating stage keeps the session and
    // restarts the idle count at this moment.
    runTask(sessions.check(start + 2000s));
    EXPECT_TRUE(sessions.attached()) << "an agent at work is never idle";
    host.designs[design].stage = Stage::delivered;
    // 899 seconds after the agent was last seen at work, one short of the limit. Counted from the
    // attach it would be 2899, long past it.
    runTask(sessions.check(start + 2000s + 899s));
    EXPECT_TRUE(sessions.attached());
    // At exactly 900 seconds the session ends, so the limit itself already counts as idle.
    runTask(sessions.check(start + 2000s + 900s));
    EXPECT_FALSE(sessions.attached());
    EXPECT_EQ(api.ended.size(), 1u);

    const QString next = newAsset();
    runTask(sessions.refresh(next, repository));
    host.designs.clear();
    const std::size_t reports = api.reports.size();
    // The time given is earlier than this session's attach, so idleness cannot be what ends it;
    // the design missing from the host is.
    runTask(sessions.check(start));
    EXPECT_FALSE(sessions.attached());
    EXPECT_EQ(api.reports.size(), reports);
    // Still the one end from the idle session: a design that vanished is dropped without a word to
    // the backend.
    EXPECT_EQ(api.ended.size(), 1u);
}

} // namespace
} // namespace keldra
