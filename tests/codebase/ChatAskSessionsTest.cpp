/*
 * Drives ChatAskSessions, which lends a connected codebase to a chat, against fakes for the
 * backend, the Codex check and the design host, with a real connection store and locator. A
 * refresh either reports a refusal or prepares a design, reports it as attached and passes the run
 * from the backend's reply on to the host. When the backend does not know the chat yet, the
 * prepared design waits until confirm brings a reply. The watcher's pauses are parked, so tests
 * run its ticks through check. The fakes record what they receive, and the tests read the protocol
 * from those lists.
 */
#include "api/APIError.h"
#include "codebase/ChatAskSessions.h"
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

const QString shop = QStringLiteral("github.com/acme/shop");

class AskAPIFake final : public AskSessionAPI {
public:
    QCoro::Task<CodingAgentSessionReply> report(QString conversationID, CodingAgentSessionReport report) override
    {
        reports.emplace_back(conversationID, report);
        // Refusal reports still get the normal reply; just the attached report can fail. Since
        // this is a coroutine, the exception reaches the caller when the task is awaited.
        if (attachedFailure && report.state == QLatin1String("attached"))
            std::rethrow_exception(attachedFailure);
        // A copy: co_return moves from what it is given, members too.
        CodingAgentSessionReply answer = reply;
        co_return answer;
    }
    QCoro::Task<void> end(QString conversationID, QString workerID) override
    {
        ended.emplace_back(conversationID, workerID);
        co_return;
    }

    std::vector<std::pair<QString, CodingAgentSessionReport>> reports;
    std::vector<std::pair<QString, QString>> ended;
    // The default hands out a run. Clearing runId turns it into an answer that accepts the report
    // but gives nothing to attach.
    CodingAgentSessionReply reply{QStringLiteral("attached"), QStringLiteral("worker-local"), QStringLiteral("run-1"),
                                  QStringLiteral("rev-1")};
    std::exception_ptr attachedFailure;
};

// Ready, refusing with a problem, or out of reach.
class CodexFake final : public CodexChecking {
public:
    QCoro::Task<CodexCheck> checkCodex(std::optional<QString> path) override
    {
        // Throwing is different from an answer with ready false: here the check itself could not
        // be made, and the status shows this message instead of "Too old."
        if (unreachable)
            throw CodebaseServiceError::failed(QStringLiteral("The codebase tool is not running."));
        co_return CodexCheck{path, QStringLiteral("0.162.1"), ready, ready ? std::nullopt : std::optional(QStringLiteral("Too old."))};
    }
    bool ready = true;
    bool unreachable = false;
};

// The 404 with code not_found is the failure that makes a design wait for its chat; a timeout, by
// contrast, releases the design.
std::exception_ptr unknownChat()
{
    return std::make_exception_ptr(APIError::serverError(
        404, QStringLiteral("Not found"), ServerErrorPayload{QStringLiteral("Not found"), QStringLiteral("not_found"), std::nullopt}));
}

class ChatAskSessionsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Set before a test connects anything, so the store's connections belong to this one
        // account and server.
        store.setScope(CodebaseServiceScope{QStringLiteral("alice"), QStringLiteral("http://127.0.0.1")});
        runTask(locator.choose(QStringLiteral("/usr/bin/true"), codex));
        // The test runs each watcher tick itself: the watcher's pauses last as long as the test.
        asks.setSleep([this](std::chrono::milliseconds) -> QCoro::Task<void> { co_await qCoro(&endOfTest, &QObject::destroyed); });
    }

    CodebaseConnection connected(const QString& name, bool authorized = true, Status status = {Status::Details{shop}})
    {
        // The copy is taken before authorize and setStatus, so it does not show their effect.
        // Tests use just its id and folder path.
        CodebaseConnection made = store.connect(QDir(support.path()).filePath(name), shop);
        if (authorized)
            store.authorize(made.id, QDateTime::currentDateTimeUtc());
        store.setStatus(status, made.id);
        return made;
    }

    void setCodex(bool ready, bool unreachable = false)
    {
        codex.ready = ready;
        codex.unreachable = unreachable;
        // The check has to run again for the locator to take up the new flags.
        runTask(locator.choose(QStringLiteral("/usr/bin/true"), codex));
    }

    void clearAll()
    {
        // Lets go of the session while its connection still exists, and without telling the
        // backend.
        runTask(asks.detach(false));
        // Loops over a copy because forget removes entries from the store's own list.
        for (const CodebaseConnection& connection : std::vector(store.connections()))
            runTask(store.forget(connection.id));
        host.prepareFailure = nullptr;
        setCodex(true);
        // Assigned in place, so the pointer that asks holds stays valid. It comes last to wipe
        // whatever the steps above recorded. The host's lists are not cleared, and neither is the
        // executable flag.
        api = AskAPIFake{};
    }

    // Lower case without braces is the form in which chat ids are compared below; an id that is no
    // UUID gets no report at all.
    static QString newChat() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toLower(); }
    // Needs at least one recorded report, because back on an empty vector is undefined.
    const CodingAgentSessionReport& lastReport() const { return api.reports.back().second; }

    // Declared first and therefore destroyed last: the parked pause, which waits for its destroyed
    // signal, does not end while asks or the fakes exist.
    QObject endOfTest;
    QTemporaryDir support;
    Defaults defaults{QDir(support.path()).filePath(QStringLiteral("defaults.json"))};
    CodebaseConnectionStore store{support.path()};
    bool executable = true;
    // The lambda answers for whichever path is asked about, so the tests do not depend on what is
    // installed on the machine.
    CodexLocator locator{defaults, {}, [this](const QString&) { return executable; }};
    CodexFake codex;
    test::DesignHostingFake host;
    AskAPIFake api;
    // Declared after the members it is handed, so it is built after them and destroyed before
    // them. "desk" comes back as the device in each status.
    ChatAskSessions asks{host, &api, store, locator, nullptr, QStringLiteral("Keldra on desk"), QStringLiteral("desk")};
};

TEST_F(ChatAskSessionsTest, EveryRefusalIsReportedOnceAndKeptAsTheLastReason)
{
    using Case = CodebaseServiceError::Case;
    struct Row {
        const char* name;
        std::function<void()> arrange;
        QString state;
        // Empty for busy, where the state alone says everything.
        std::optional<QString> why;
        // Set for two errors raised by prepare, codexUnavailable and stoppedByUser. Refusals found
        // before prepare leave a reason but no problem text.
        bool setsProblem;
    };
    const std::vector<Row> rows = {
        {"no connection", [] {}, QStringLiteral("not_ready"), QStringLiteral("folder_missing"), false},
        {"never authorized", [&] { connected(QStringLiteral("a"), false); }, QStringLiteral("not_ready"), QStringLiteral("not_authorized"), false},
        {"two ready, none chosen", [&] { connected(QStringLiteral("a")); connected(QStringLiteral("b")); },
         QStringLiteral("not_ready"), QStringLiteral("several_codebases"), false},
        {"folder unavailable", [&] { connected(QStringLiteral("a"), true, {Status::Unavailable{QStringLiteral("x")}}); },
         QStringLiteral("not_ready"), QStringLiteral("service_unavailable"), false},
        {"folder moved", [&] { connected(QStringLiteral("a"), true, {Status::Moved{QStringLiteral("/b")}}); },
         QStringLiteral("not_ready"), QStringLiteral("folder_missing"), false},
        {"codex refused", [&] { connected(QStringLiteral("a")); setCodex(false); }, QStringLiteral("not_ready"), QStringLiteral("codex_not_found"), false},
        {"codex gone from the service", [&] {
             // The locator still holds a good check here, so the missing Codex comes to light only
             // at prepare; the reported reason is the same as in the row above.
             connected(QStringLiteral("a"));
             host.prepareFailure = std::make_exception_ptr(CodebaseServiceError(Case::codexUnavailable, QStringLiteral("gone")));
         }, QStringLiteral("not_ready"), QStringLiteral("codex_not_found"), true},
        {"checkout changed", [&] {
             connected(QStringLiteral("a"));
             host.prepareFailure = std::make_exception_ptr(CodebaseServiceError(Case::checkoutChanged));
         }, QStringLiteral("not_ready"), QStringLiteral("checkout_changed"), false},
        {"busy", [&] {
             connected(QStringLiteral("a"));
             host.prepareFailure = std::make_exception_ptr(CodebaseServiceError(Case::busy));
         }, QStringLiteral("busy"), std::nullopt, false},
        {"service stopped", [&] {
             connected(QStringLiteral("a"));
             host.prepareFailure = std::make_exception_ptr(CodebaseServiceError(Case::stoppedByUser));
         }, QStringLiteral("not_ready"), QStringLiteral("service_unavailable"), true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Runs before arrange, which adds its connections and failures to an empty start.
        clearAll();
        row.arrange();
        // A fresh model each time: what an earlier refusal left is kept until a session attaches.
        ChatAskSessions fresh{host, &api, store, locator, nullptr, QStringLiteral("Keldra on desk"), std::nullopt};
        const QString chat = newChat();
        runTask(fresh.refresh(chat));
        ASSERT_EQ(api.reports.size(), 1u);
        EXPECT_EQ(api.reports[0].first, chat);
        EXPECT_EQ(lastReport().state, row.state);
        EXPECT_EQ(lastReport().why, row.why);
        // A refusal has no worker to name, since nothing was prepared.
        EXPECT_FALSE(lastReport().workerId);
        // A refusal without a why falls back to its state: the busy row reports why as nullopt and
        // leaves "busy" as the last reason.
        EXPECT_EQ(fresh.lastReason(), row.why ? row.why : std::optional(QStringLiteral("busy")));
        EXPECT_EQ(fresh.lastProblem().has_value(), row.setsProblem);
        EXPECT_FALSE(fresh.attached());
        EXPECT_FALSE(fresh.waiting());
    }
    // clearAll keeps the host's list, so this covers the refusals of all the rows together.
    EXPECT_TRUE(host.released.empty()) << "nothing prepared is left to release";

    clearAll();
    runTask(asks.refresh(QStringLiteral("not-a-uuid")));
    EXPECT_TRUE(api.reports.empty());
    // The chat on screen is remembered even when its id cannot name a design.
    EXPECT_EQ(asks.focused(), QStringLiteral("not-a-uuid"));
}

TEST_F(ChatAskSessionsTest, TheChosenCodebaseServesTheChatUntilItIsForgotten)
{
    // Both are authorized and ready, so refresh cannot pick one and the chat stays refused until
    // choose names b.
    const CodebaseConnection a = connected(QStringLiteral("a"));
    const CodebaseConnection b = connected(QStringLiteral("b"));
    const QString chat = newChat();
    runTask(asks.refresh(chat));
    EXPECT_EQ(lastReport().why, QStringLiteral("several_codebases"));

    // A further ready codebase, to show that the explicit choice decides and not the number of
    // candidates.
    connected(QStringLiteral("c"));
    runTask(asks.choose(b.id, chat));
    ASSERT_EQ(host.prepared.size(), 1u);
    EXPECT_EQ(host.prepared[0].folder, b.folderPath);
    EXPECT_EQ(host.prepared[0].purpose, SessionSummaryPurpose::ask);
    // The chat's own UUID serves as the design id, which is why an id that is no UUID cannot be
    // served.
    EXPECT_EQ(host.prepared[0].designID, QUuid::fromString(chat));
    EXPECT_EQ(host.prepared[0].label, QStringLiteral("Keldra on desk"));
    EXPECT_EQ(lastReport().state, QStringLiteral("attached"));
    EXPECT_EQ(lastReport().reading->treeFingerprint, test::fakeReading.treeFingerprint);
    const auto& attach = std::get<ServiceCommandAttachRun>(host.commands.at(0).value);
    EXPECT_EQ(attach.designId, chat);
    // Run and revision are taken from the backend's reply to the attached report, here the fake's
    // "rev-1".
    EXPECT_EQ(attach.revision, QStringLiteral("rev-1"));
    EXPECT_EQ(asks.attached(), (ChatAskSessions::Attached{chat, QUuid::fromString(chat), QStringLiteral("worker-local"), b.id}));
    EXPECT_EQ(host.attached, std::vector{QUuid::fromString(chat)});
    // The several_codebases reason from the first refresh is gone once a session attaches.
    EXPECT_FALSE(asks.lastReason());

    runTask(asks.refresh(chat));
    EXPECT_EQ(host.prepared.size(), 1u) << "an attached chat is served as it is";

    // Changing the codebase of an attached chat ends the session on b before the folder of a is
    // prepared.
    runTask(asks.choose(a.id, chat));
    EXPECT_EQ(api.ended.at(0), std::make_pair(chat, QStringLiteral("worker-local"))) << "another codebase ends the session";
    EXPECT_EQ(host.prepared.back().folder, a.folderPath);

    runTask(asks.forget(a.id));
    // Forgetting a codebase also drops the choices that name it, so the chat does not return to it
    // later.
    EXPECT_TRUE(asks.choices().empty());
    EXPECT_FALSE(asks.attached());
    EXPECT_EQ(host.released.back(), std::make_pair(QUuid::fromString(chat), Reason::released));
    // One end came from moving from b to a, the second from forgetting a.
    EXPECT_EQ(api.ended.size(), 2u);
}

TEST_F(ChatAskSessionsTest, AChatTheBackendDoesNotKnowWaitsForItsFirstMessage)
{
    const CodebaseConnection folder = connected(QStringLiteral("a"));
    runTask(asks.refresh(QStringLiteral("not-a-uuid")));
    const QString chat = newChat();
    // Attaches an unrelated chat first, so that the waiting design has a session to displace.
    runTask(asks.refresh(newChat()));
    EXPECT_TRUE(asks.attached());
    api.attachedFailure = unknownChat();
    runTask(asks.refresh(chat));
    EXPECT_FALSE(asks.attached()) << "the attached chat gives way to the one prepared";
    ASSERT_TRUE(asks.waiting());
    EXPECT_EQ(asks.waiting()->conversationID, chat);
    EXPECT_EQ(asks.waiting()->connectionID, folder.id);
    // Waiting is not a refusal, so no reason is left for the status to show.
    EXPECT_FALSE(asks.lastReason());
    EXPECT_TRUE(asks.isWatching());

    // The report the backend turned down can still be read while the design waits, with the same
    // worker and reading, and for this chat alone.
    const std::optional<CodingAgentSessionReport> pending = asks.pendingReport(chat);
    ASSERT_TRUE(pending);
    EXPECT_EQ(pending->state, QStringLiteral("attached"));
    EXPECT_EQ(pending->workerId, QStringLiteral("worker-local"));
    EXPECT_EQ(pending->reading->commit, test::fakeReading.commit);
    EXPECT_FALSE(pending->why);
    EXPECT_FALSE(asks.pendingReport(newChat()));

    // Counted before both confirms, so the single new command below also proves that the reply for
    // the other chat sent none.
    const std::size_t commands = host.commands.size();
    runTask(asks.confirm(newChat(), api.reply));
    EXPECT_TRUE(asks.waiting()) << "a reply for another chat changes nothing";
    // run-9 and rev-9 differ from the fake's run-1 and rev-1, so the attach must have taken its
    // run from the confirmed reply.
    runTask(asks.confirm(chat, {QStringLiteral("attached"), QStringLiteral("worker-local"), QStringLiteral("run-9"), QStringLiteral("rev-9")}));
    ASSERT_EQ(host.commands.size(), commands + 1);
    const auto& attach = std::get<ServiceCommandAttachRun>(host.commands.back().value);
    EXPECT_EQ(attach.runId, QStringLiteral("run-9"));
    // The reading made at prepare goes along with the attach, although the reply carries none.
    EXPECT_EQ(attach.expectedReading, test::fakeReading);
    EXPECT_EQ(asks.attached()->conversationID, chat);
    EXPECT_FALSE(asks.waiting());
    EXPECT_FALSE(asks.lastProblem());

    const QString refused = newChat();
    // attachedFailure is still set, so this chat waits as well instead of attaching.
    runTask(asks.refresh(refused));
    // A confirmed reply can also refuse. The design is then released as failed, and the reply's
    // state appears in brackets in the problem.
    runTask(asks.confirm(refused, {QStringLiteral("not_ready"), std::nullopt, std::nullopt, std::nullopt}));
    EXPECT_EQ(asks.lastProblem(), QStringLiteral("Keldra did not attach this chat's codebase (not_ready)."));
    EXPECT_EQ(host.released.back(), std::make_pair(QUuid::fromString(refused), Reason::failed));
    EXPECT_FALSE(asks.waiting());
}

TEST_F(ChatAskSessionsTest, ARefusalForAnotherChatLeavesTheAttachedOneAndAFailedHandOutReleases)
{
    connected(QStringLiteral("a"));
    const QString first = newChat();
    runTask(asks.refresh(first));
    // The new chat is refused at prepare, before it could take the first chat's place, so that
    // session goes on and the backend hears of no end.
    host.prepareFailure = std::make_exception_ptr(CodebaseServiceError(CodebaseServiceError::Case::busy));
    runTask(asks.refresh(newChat()));
    EXPECT_EQ(asks.attached()->conversationID, first);
    EXPECT_TRUE(api.ended.empty());
    host.prepareFailure = nullptr;

    struct Row {
        const char* name;
        std::function<void()> arrange;
        // True where the backend had already handed out a run and the host then refused it; the
        // worker must be ended there. Without a run, or without an answer, there is no session to
        // end.
        bool endsSession;
        std::optional<QString> problem;
    };
    const std::vector<Row> rows = {
        {"no run handed out", [&] { api.reply.runId.reset(); }, false, std::nullopt},
        {"report failed", [&] { api.attachedFailure = std::make_exception_ptr(APIError::timeout()); }, false, QStringLiteral("timed out")},
        {"attach refused", [&] { host.attachReply = ServiceMessage{ServiceMessageStatus{}}; }, true,
         QStringLiteral("unexpected reply to attach")},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Drops what the row before left, so that released.back() below belongs to this row's
        // chat.
        runTask(asks.detach(false));
        api = AskAPIFake{};
        // The host is kept across the rows, so its reply is put back before the row arranges its
        // own.
        host.attachReply = ServiceMessage{ServiceMessageOk{}};
        row.arrange();
        const QString chat = newChat();
        runTask(asks.refresh(chat));
        EXPECT_FALSE(asks.attached());
        // A timeout says nothing about whether the chat exists, so unlike the 404 it does not
        // leave the design waiting.
        EXPECT_FALSE(asks.waiting());
        EXPECT_EQ(host.released.back(), std::make_pair(QUuid::fromString(chat), Reason::failed));
        EXPECT_EQ(api.ended.size(), row.endsSession ? 1u : 0u);
        if (row.problem) {
            // Just a part of the text is compared, ignoring case, because the wording around it
            // comes from elsewhere.
            EXPECT_TRUE(asks.lastProblem()->contains(*row.problem, Qt::CaseInsensitive)) << asks.lastProblem()->toStdString();
        }
    }
}

TEST_F(ChatAskSessionsTest, ClosingAndDetachingLetGoOfWhatTheyHold)
{
    connected(QStringLiteral("a"));
    const QString chat = newChat();
    runTask(asks.refresh(chat));
    const QString other = newChat();
    // Takes the session over from the first chat, which is then closed without owning one.
    runTask(asks.refresh(other));
    runTask(asks.close(chat));
    EXPECT_EQ(asks.attached()->conversationID, other) << "closing a chat without a session only drops its focus";
    EXPECT_FALSE(asks.focused() == chat);

    // Counted only now, so an end sent while the second chat took over does not matter.
    const std::size_t ended = api.ended.size();
    runTask(asks.detach(false));
    EXPECT_FALSE(asks.attached());
    EXPECT_EQ(host.released.back(), std::make_pair(QUuid::fromString(other), Reason::released));
    EXPECT_EQ(api.ended.size(), ended) << "a detach without report leaves the backend alone";
    EXPECT_FALSE(asks.isWatching());
}

TEST_F(ChatAskSessionsTest, TheWatcherKeepsAWaitingDesignAliveAndNoticesWhatEnded)
{
    const CodebaseConnection folder = connected(QStringLiteral("a"));
    api.attachedFailure = unknownChat();
    const QString chat = newChat();
    runTask(asks.refresh(chat));
    runTask(asks.check());
    runTask(asks.check());
    // One prepare from refresh and one from each of the two checks. The backend is not asked
    // again; its reply has to come through confirm.
    EXPECT_EQ(host.prepared.size(), 3u) << "prepared again at every tick";
    EXPECT_EQ(api.reports.size(), 1u);
    EXPECT_TRUE(asks.waiting());

    struct Row {
        const char* name;
        std::function<void()> end;
    };
    // Three ways in which a waiting design loses its ground. In each the next tick drops it
    // without preparing anew.
    const std::vector<Row> rows = {
        {"design ended", [&] { host.designs.clear(); }},
        {"codex gone", [&] { setCodex(false); }},
        {"connection forgotten", [&] { runTask(store.forget(folder.id)); }},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        if (store.connections().empty())
            connected(QStringLiteral("a"));
        // The codex row leaves the check refused, and a refresh would then stop before anything
        // waits.
        setCodex(true);
        runTask(asks.detach(false));
        runTask(asks.refresh(newChat()));
        ASSERT_TRUE(asks.waiting());
        row.end();
        // Counted after the row's event, so any prepare found later was made by the tick.
        const std::size_t prepared = host.prepared.size();
        runTask(asks.check());
        EXPECT_FALSE(asks.waiting());
        EXPECT_EQ(host.prepared.size(), prepared);
    }

    // The last row forgot the only connection, so the attached case needs a new one.
    connected(QStringLiteral("a"));
    setCodex(true);
    // With the failure gone the same chat attaches instead of waiting, and the tick meets an
    // attached session.
    api.attachedFailure = nullptr;
    runTask(asks.refresh(chat));
    ASSERT_TRUE(asks.attached());
    host.designs.clear();
    const std::size_t reports = api.reports.size();
    runTask(asks.check());
    EXPECT_FALSE(asks.attached()) << "the service ended the design";
    EXPECT_FALSE(asks.isWatching());
    EXPECT_EQ(api.reports.size(), reports);
    // Covers the whole test: neither the detaches without report nor the vanished design told the
    // backend of an end.
    EXPECT_TRUE(api.ended.empty());
}

TEST_F(ChatAskSessionsTest, ReadinessSaysWhatIsMissingAndWhichCodebaseIsRead)
{
    // The fields are ready, reason, fix, codebase, device and whether a choice is needed.
    EXPECT_EQ(asks.status(newChat()),
              (LocalCodingStatus{false, QStringLiteral("folder_missing"),
                                 QStringLiteral("Connect a codebase in Settings › Codebase on this computer."), std::nullopt,
                                 QStringLiteral("desk"), false}));
    const CodebaseConnection a = connected(QStringLiteral("alpha"), false);
    // Permission and Codex are both missing now, which shows their order in the status.
    setCodex(false);
    EXPECT_EQ(asks.status(std::nullopt).reason, QStringLiteral("not_authorized")) << "permission is told before Codex";
    EXPECT_EQ(asks.status(std::nullopt).fix, QStringLiteral("Allow Keldra to use the codebase folder in Settings › Codebase."));

    store.authorize(a.id, QDateTime::currentDateTimeUtc());
    store.setStatus({Status::Unavailable{QStringLiteral("x")}}, a.id);
    // Before any refresh the status judges the folder by itself and says folder_missing. The
    // refusal that follows reports service_unavailable, and from then on that reason is shown.
    EXPECT_EQ(asks.status(std::nullopt).reason, QStringLiteral("folder_missing"));
    runTask(asks.refresh(newChat()));
    const LocalCodingStatus unavailable = asks.status(std::nullopt);
    EXPECT_EQ(unavailable.reason, QStringLiteral("service_unavailable"));
    EXPECT_EQ(unavailable.fix, QStringLiteral("The codebase folder is not ready. Check it in Settings › Codebase."));

    // With the folder in order the Codex check is next. Its problem comes ahead of the refusal
    // still remembered from the refresh above.
    store.setStatus({Status::Details{shop}}, a.id);
    EXPECT_EQ(asks.status(std::nullopt).fix, QStringLiteral("Too old.")) << "an unsupported Codex tells its problem";
    setCodex(false, true);
    EXPECT_TRUE(asks.status(std::nullopt).fix->contains(QStringLiteral("not running"))) << "an unreachable service tells its message";
    // Takes effect at the locator's next refresh, which then finds no Codex to check.
    executable = false;
    runTask(locator.refresh(codex));
    EXPECT_EQ(asks.status(std::nullopt).fix, QStringLiteral("Keldra could not find Codex. Install it, or choose where it is."));
    executable = true;
    setCodex(true);

    // Everything is in order again, yet the remembered refusal holds until a session attaches.
    const LocalCodingStatus afterRefusal = asks.status(std::nullopt);
    EXPECT_FALSE(afterRefusal.ready) << "the last refusal shows for every chat";
    EXPECT_EQ(afterRefusal.reason, QStringLiteral("service_unavailable"));
    EXPECT_EQ(afterRefusal.codebase, QStringLiteral("alpha"));

    const QString chat = newChat();
    runTask(asks.refresh(chat));
    EXPECT_EQ(asks.status(chat), (LocalCodingStatus{true, std::nullopt, std::nullopt, QStringLiteral("alpha"), QStringLiteral("desk"), false}));
    const CodebaseConnection b = connected(QStringLiteral("beta"));
    // A chat without a choice still counts as ready with two codebases and asks for one; refresh
    // would refuse it with several_codebases.
    const LocalCodingStatus several = asks.status(newChat());
    EXPECT_TRUE(several.ready);
    EXPECT_TRUE(several.needsChoice);
    EXPECT_FALSE(several.codebase);
    runTask(asks.choose(b.id, chat));
    EXPECT_EQ(asks.status(chat).codebase, QStringLiteral("beta"));
    EXPECT_FALSE(asks.status(chat).needsChoice);
    EXPECT_TRUE(asks.status(std::nullopt).needsChoice) << "a chat without an ID never uses the choices";

    // Removed from the store directly and not through asks.forget, so the session stays attached
    // and only the codebase's name can no longer be found.
    runTask(store.forget(b.id));
    EXPECT_EQ(asks.status(chat), (LocalCodingStatus{true, std::nullopt, std::nullopt, std::nullopt, QStringLiteral("desk"), false}))
        << "attached through a connection since removed";
}

} // namespace
} // namespace keldra
