/*
 * Runs AxiomLogger against a local TLS ingest server and follows entries from the log call to the
 * server. Logged entries are queued, reach the buffer and the pending file once events are
 * processed, and leave in a batch when a flush is asked for or the fiftieth entry starts one.
 * Depending on the answer, a failed batch is dropped or put back in front. Starting a logger also
 * ships crash records from the error log. Loggers within a test share one caches folder, which is
 * how a restart is imitated; the crash tests also fork a child that dies with the handlers
 * installed.
 */
#include "logging/AxiomLogger.h"

#include "auth/SessionCleanup.h"
#include "devserver/DevServer.h"
#include "devserver/LogIngest.h"
#include "logging/CrashHandlers.h"
#include "logging/CrashReporter.h"
#include "support/OutputCapture.h"
#include "support/RunTask.h"
#include "support/TestClock.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QScopeGuard>
#include <QSslConfiguration>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <csignal>
#include <functional>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace keldra {
namespace {

using devserver::Fault;
using nlohmann::ordered_json;
using test::runTask;

constexpr char dataset[] = "keldra-test";
constexpr char token[] = "xaat-ingest-token";
constexpr char orgId[] = "org-7";
// Used both to arm faults and to look up requests, so it has to equal the path the logger builds
// from the dataset's name.
const std::string ingestPath = std::string("/v1/datasets/") + dataset + "/ingest";

// The stand-in's https ingest, its certificate trusted for the test, and a logger of its own over a fresh
// caches folder and error log.
class AxiomLoggerTest : public testing::Test {
protected:
    AxiomLoggerTest()
    {
        devserver::DevServer::Options options;
        options.dataDir = serverData.path().toStdString();
        options.tls = true;
        server = std::make_unique<devserver::DevServer>(options);
        server->start();
        server->logIngest().acceptDataset(dataset, token, orgId);
        // The default TLS configuration belongs to the whole process. The server's authority is
        // added to a copy of it, and the destructor puts the saved one back so that later tests
        // don't trust this certificate.
        QSslConfiguration trusting = QSslConfiguration::defaultConfiguration();
        trusting.addCaCertificates(QString::fromStdString(server->certificateAuthority().string()));
        QSslConfiguration::setDefaultConfiguration(trusting);
        crashes = std::make_unique<CrashReporter>(caches.path() + QStringLiteral("/keldra_error_log.txt"), clock);
    }
    ~AxiomLoggerTest() override { QSslConfiguration::setDefaultConfiguration(untrusting); }

    // A complete set of settings; tests that need a gap reset a single field of their copy.
    LogSettings configured() const
    {
        LogSettings settings;
        settings.axiomToken = QString::fromLatin1(token);
        settings.axiomDataset = QString::fromLatin1(dataset);
        settings.axiomOrgId = QString::fromLatin1(orgId);
        settings.host = QStringLiteral("127.0.0.1:%1").arg(server->tlsPort());
        return settings;
    }

    std::unique_ptr<AxiomLogger> makeLogger(const LogSettings& settings)
    {
        return makeLogger(settings, *crashes);
    }
    std::unique_ptr<AxiomLogger> makeLogger(const LogSettings& settings, CrashReporter& reporter)
    {
        // The folder is the same for each logger of a test, so a later logger finds the pending
        // file an earlier one left.
        return std::make_unique<AxiomLogger>(settings, caches.path() + u'/', reporter, clock);
    }

    // Lets the queued entries reach the buffer and the pending file.
    static void settle(AxiomLogger& logger)
    {
        // The order matters: log calls only queue their entries, so writing the file before the
        // events are processed would miss them. The direct write spares the test from waiting for
        // the logger to do it.
        QCoreApplication::processEvents();
        logger.writePendingNow();
    }

    void logMessages(AxiomLogger& logger, int count, const QString& prefix = QStringLiteral("entry "))
    {
        for (int i = 0; i < count; ++i)
            logger.log(RemoteLog::Level::info, prefix + QString::number(i), QStringLiteral("Test"), std::nullopt);
    }

    // Lists what the server accepted. A refused batch shows up in requests() but not here, which
    // lets tests tell an attempt from a delivery.
    std::vector<std::string> ingestedMessages() const
    {
        std::vector<std::string> messages;
        for (const ordered_json& entry : server->logIngest().entries(dataset))
            messages.push_back(entry.at("message").get<std::string>());
        return messages;
    }

    std::vector<std::string> bufferedMessages(const AxiomLogger& logger) const
    {
        std::vector<std::string> messages;
        for (const auto& entry : logger.buffer())
            messages.push_back(entry.message.toStdString());
        return messages;
    }

    QByteArray pendingFile(const AxiomLogger& logger) const
    {
        QFile file(logger.persistencePath());
        // A file that can't be opened reads as no bytes.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

    // Declared with an initialiser, so it is taken before the constructor body changes the
    // default.
    const QSslConfiguration untrusting = QSslConfiguration::defaultConfiguration();
    // Members are destroyed in reverse order, so the reporter and the server go before the clock
    // and the folders they work with.
    QTemporaryDir serverData;
    QTemporaryDir caches;
    test::TestClock clock;
    std::unique_ptr<devserver::DevServer> server;
    std::unique_ptr<CrashReporter> crashes;
};

TEST_F(AxiomLoggerTest, UnconfiguredLoggerBuildsWritesAndSendsNothing)
{
    LogSettings withoutDataset = configured();
    withoutDataset.axiomDataset.reset();
    auto logger = makeLogger(withoutDataset);
    // 60 is more than the 50 that start a flush, so neither the count, nor the start, nor the
    // explicit flush may send or write anything.
    logMessages(*logger, 60);
    settle(*logger);
    runTask(logger->start());
    runTask(logger->flush());
    EXPECT_TRUE(logger->buffer().empty());
    EXPECT_FALSE(QFile::exists(logger->persistencePath()));
    EXPECT_TRUE(server->requests("POST", ingestPath).empty());
}

// The line names the one key that is missing and where to put it: the file this program reads,
// not another platform's.
TEST_F(AxiomLoggerTest, AnUnconfiguredStartNamesTheMissingKeyAndTheSettingsFileItReads)
{
    const QString settingsPath = caches.path() + QStringLiteral("/elsewhere/log-settings.json");
    qputenv(LogSettings::pathVariable, settingsPath.toUtf8());
    // The guard also runs when an assertion leaves the test early, so the variable can't reach
    // later tests.
    const auto unset = qScopeGuard([] { qunsetenv(LogSettings::pathVariable); });
    LogSettings withoutToken = configured();
    withoutToken.axiomToken.reset();
    LogSettings withoutDataset = configured();
    withoutDataset.axiomDataset.reset();
    // With both keys missing, the line names the token alone, so the token takes precedence over
    // the dataset.
    const struct {
        const char* name;
        LogSettings settings;
        const char* key;
    } cases[] = {
        {"neither", LogSettings(), "AXIOM_TOKEN"},
        {"no token", withoutToken, "AXIOM_TOKEN"},
        {"no dataset", withoutDataset, "AXIOM_DATASET"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::OutputCapture output;
        // The temporary logger lives until the end of this statement and so outlasts the task that
        // works on it.
        runTask(makeLogger(c.settings)->start());
        const QStringList lines = output.linesStartingWith(QStringLiteral("AxiomLogger disabled"));
        ASSERT_EQ(lines.size(), 1);
        EXPECT_EQ(lines.front(), QStringLiteral("AxiomLogger disabled — no %1 in %2").arg(QLatin1String(c.key), settingsPath));
    }
}

TEST_F(AxiomLoggerTest, EntryCarriesTheWireFormatAndTheHeaders)
{
    auto logger = makeLogger(configured());
    logger->setUserId(QStringLiteral("user-1"));
    logger->logFields(RemoteLog::Level::warning, QStringLiteral("Shape sync failed"), QStringLiteral("Sync"),
                      {{QStringLiteral("shape"), QStringLiteral("threads")}});
    // Both entries are logged before any events are processed. The first can carry "user-1" only
    // if the id is taken at the log call and not when the queue is worked off.
    logger->setUserId(std::nullopt);
    logger->log(RemoteLog::Level::info, QStringLiteral("User switched section"), QStringLiteral("Analytics"),
                std::nullopt);
    settle(*logger);
    runTask(logger->flush());

    const auto sent = server->requests("POST", ingestPath);
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].header("Authorization"), std::string("Bearer ") + token);
    EXPECT_EQ(sent[0].header("X-Axiom-Org-Id"), std::string(orgId));
    const auto entries = server->logIngest().entries(dataset);
    ASSERT_EQ(entries.size(), 2u);
    const ordered_json& first = entries[0];
    // The time comes from the test clock handed to the logger, written in UTC with whole seconds.
    EXPECT_EQ(first.at("timestamp"), "2025-06-15T15:06:40Z");
    EXPECT_EQ(first.at("level"), "warning");
    EXPECT_EQ(first.at("clientId"), "keldra.mac");
    EXPECT_EQ(first.at("platform"), "macos");
    EXPECT_EQ(first.at("channel"), "release");
    EXPECT_EQ(first.at("userId"), "user-1");
    EXPECT_EQ(first.at("deviceId").get<std::string>().size(), 36u);
    // The fields travel as a string that holds JSON, not as a nested object.
    EXPECT_EQ(first.at("keyValues"), R"({"shape":"threads"})");
    const ordered_json& second = entries[1];
    // A value that isn't set leaves its key out altogether; it isn't sent as null.
    for (const char* absent : {"userId", "path", "keyValues"})
        EXPECT_FALSE(second.contains(absent)) << absent;
    EXPECT_TRUE(second.contains("channel"));
    EXPECT_TRUE(logger->buffer().empty());
}

TEST_F(AxiomLoggerTest, WithoutAnOrganisationNoOrganisationHeaderIsSent)
{
    // The fixture's dataset was registered with an organisation, so this test registers another
    // one without.
    server->logIngest().acceptDataset("no-org", token);
    LogSettings settings = configured();
    settings.axiomDataset = QStringLiteral("no-org");
    settings.axiomOrgId.reset();
    auto logger = makeLogger(settings);
    logMessages(*logger, 1);
    settle(*logger);
    runTask(logger->flush());
    const auto sent = server->requests("POST", "/v1/datasets/no-org/ingest");
    ASSERT_EQ(sent.size(), 1u);
    // Asks whether the header is there at all; an empty header would fail too.
    EXPECT_FALSE(sent[0].header("X-Axiom-Org-Id"));
    EXPECT_EQ(server->logIngest().entries("no-org").size(), 1u);
}

TEST_F(AxiomLoggerTest, TheFiftiethEntryStartsAFlushAndTheFortyNinthDoesNot)
{
    auto logger = makeLogger(configured());
    // One below the threshold: after settling, the entries wait in the buffer and no request has
    // been made.
    logMessages(*logger, 49);
    settle(*logger);
    EXPECT_EQ(logger->buffer().size(), 49u);
    EXPECT_TRUE(server->requests("POST", ingestPath).empty());
    logMessages(*logger, 1, QStringLiteral("last "));
    // The logger starts this flush itself, so there is no task to run and the test has to wait for
    // the result.
    ASSERT_TRUE(test::waitUntil([&] { return ingestedMessages().size() == 50; }));
    EXPECT_EQ(ingestedMessages().back(), "last 0");
}

// A failed batch back in the buffer keeps it at 50 or more: the next entry starts a flush again.
TEST_F(AxiomLoggerTest, AnEntryAfterAFailedBatchSendsItAgain)
{
    auto logger = makeLogger(configured());
    // Armed before logging, because the fiftieth entry starts the flush without further calls.
    server->failNext("POST", ingestPath, Fault{.status = 503});
    logMessages(*logger, 50);
    // The server counts the request before the logger has dealt with the answer. Waiting for 50
    // buffered entries as well makes sure the batch is back before the next entry is logged.
    ASSERT_TRUE(test::waitUntil([&] { return server->requests("POST", ingestPath).size() == 1 && logger->buffer().size() == 50; }));
    EXPECT_TRUE(ingestedMessages().empty());
    logMessages(*logger, 1, QStringLiteral("after "));
    // The 50 returned entries and the new one arrive together, with "entry 0" still first.
    ASSERT_TRUE(test::waitUntil([&] { return ingestedMessages().size() == 51; }));
    EXPECT_EQ(ingestedMessages().front(), "entry 0");
    EXPECT_EQ(ingestedMessages().back(), "after 0");
    EXPECT_TRUE(logger->buffer().empty());
}

// A logger that goes while its batch is on its way (a quit) ends that flush; the next logger ships
// what it is given.
TEST_F(AxiomLoggerTest, ALoggerGoneWhileItsBatchIsOnItsWayEndsThatFlush)
{
    auto logger = makeLogger(configured());
    // The delay holds the answer back long enough for the logger to be destroyed in between.
    server->failNext("POST", ingestPath, Fault{.delay = std::chrono::milliseconds(200), .status = 503});
    logMessages(*logger, 50);
    ASSERT_TRUE(test::waitUntil([&] { return server->requests("POST", ingestPath).size() == 1; }));
    logger.reset();

    auto next = makeLogger(configured());
    logMessages(*next, 50, QStringLiteral("next "));
    // Exactly 50 entries with "next 0" in front show that nothing of the first logger's batch was
    // delivered or sent again.
    ASSERT_TRUE(test::waitUntil([&] { return ingestedMessages().size() == 50; }));
    EXPECT_EQ(ingestedMessages().front(), "next 0");
}

// Which answers put a batch back in front and which drop it; a stall past the time-out and a
// dropped connection count as transport errors.
TEST_F(AxiomLoggerTest, RetryableAnswersRequeueTheBatchAheadOfNewerEntries)
{
    struct Case {
        const char* name;
        Fault fault;
        bool requeued;
    };
    // A 200 whose body is cut short: despite the good status, the broken transfer must put the
    // batch back.
    Fault drop;
    drop.status = 200;
    drop.body = "{}";
    drop.truncateBody = true;
    // Among the 4xx answers, 408 and 429 put the batch back while 400, 401 and 413 drop it; the
    // 5xx answers put it back.
    const std::vector<Case> cases{
        {"401", Fault{.status = 401}, false},   {"413", Fault{.status = 413}, false},
        {"400", Fault{.status = 400}, false},   {"408", Fault{.status = 408}, true},
        {"429", Fault{.status = 429}, true},    {"503", Fault{.status = 503}, true},
        {"500", Fault{.status = 500}, true},    {"dropped", drop, true},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        auto logger = makeLogger(configured());
        // The case before may have left entries in the shared pending file, which this logger has
        // just loaded; without clearing, they would add up from case to case.
        logger->clearPending();
        logMessages(*logger, 2, QStringLiteral("sent "));
        settle(*logger);
        server->failNext("POST", ingestPath, item.fault);
        // The task is held while one more entry is logged, which makes that entry newer than the
        // batch. After a 503 the buffer reads "sent 0", "sent 1", "during 0"; after a 400 only
        // "during 0" is left.
        auto flushing = logger->flush();
        logMessages(*logger, 1, QStringLiteral("during "));
        runTask(std::move(flushing));
        settle(*logger);
        const std::vector<std::string> expected = item.requeued
            ? std::vector<std::string>{"sent 0", "sent 1", "during 0"}
            : std::vector<std::string>{"during 0"};
        EXPECT_EQ(bufferedMessages(*logger), expected);
        // The file has to follow the buffer, so that a restart after a failed flush finds the same
        // number of entries.
        EXPECT_EQ(AxiomLogger::decode(pendingFile(*logger))->size(), expected.size());
    }
    EXPECT_TRUE(server->logIngest().entries(dataset).empty());
}

TEST_F(AxiomLoggerTest, RequeueKeepsTheNewestFiveHundred)
{
    std::vector<AxiomLogger::LogEntry> left;
    {
        auto logger = makeLogger(configured());
        logMessages(*logger, 1);
        settle(*logger);
        // Copies of a real entry keep its other fields valid; only the messages are made distinct,
        // so that order and loss can be seen.
        left.assign(520, logger->buffer().front());
        for (std::size_t i = 0; i < left.size(); ++i)
            left[i].message = QStringLiteral("left %1").arg(i);
        logger->clearPending();
    }
    // The place where a logger on this caches folder looks for pending entries.
    QFile file(caches.path() + QStringLiteral("/axiom_pending_logs.json"));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(AxiomLogger::encode(left));
    file.close();
    auto logger = makeLogger(configured());
    // Loading doesn't apply the limit: all 520 entries are there until a batch is put back.
    ASSERT_EQ(logger->buffer().size(), 520u);
    server->failNext("POST", ingestPath, Fault{.status = 503});
    runTask(logger->flush());
    const auto messages = bufferedMessages(*logger);
    ASSERT_EQ(messages.size(), 500u);
    // 520 entries against a limit of 500 lose the 20 oldest, "left 0" to "left 19".
    EXPECT_EQ(messages.front(), "left 20");
    EXPECT_EQ(messages.back(), "left 519");
}

TEST_F(AxiomLoggerTest, PendingEntriesSurviveARestartAndACorruptFileIsReplaced)
{
    {
        // The block destroys this logger before the next one reads the file, as a restart would.
        auto logger = makeLogger(configured());
        logMessages(*logger, 3);
        settle(*logger);
    }
    auto restored = makeLogger(configured());
    EXPECT_EQ(bufferedMessages(*restored), (std::vector<std::string>{"entry 0", "entry 1", "entry 2"}));

    QFile file(restored->persistencePath());
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // JSON that breaks off in the middle, as after an interrupted write.
    file.write("[{\"timestamp\":");
    file.close();
    auto afterCorruption = makeLogger(configured());
    EXPECT_TRUE(afterCorruption->buffer().empty());
    logMessages(*afterCorruption, 1, QStringLiteral("fresh "));
    settle(*afterCorruption);
    // One readable entry shows that the damaged content was replaced and not added to.
    EXPECT_EQ(AxiomLogger::decode(pendingFile(*afterCorruption))->size(), 1u);
}

TEST_F(AxiomLoggerTest, StartShipsCrashRecordsAndDeletesTheLogButKeepsPlainRecordLines)
{
    QFile log(crashes->logFilePath());
    ASSERT_TRUE(log.open(QIODevice::WriteOnly));
    // A record line alone is no crash, so the first start must send nothing and leave the log in
    // place.
    log.write("[HTTP] 2025-06-15T15:00:00Z GET /api/x -> 500\n");
    log.close();
    auto logger = makeLogger(configured());
    runTask(logger->start());
    EXPECT_TRUE(ingestedMessages().empty());
    EXPECT_TRUE(QFile::exists(crashes->logFilePath()));

    ASSERT_TRUE(log.open(QIODevice::Append));
    // Appended to the kept line. The log is split at "---", which gives two pieces: the HTTP line
    // with the signal, and the crash with its long reason.
    log.write("[SIGNAL] 2025-06-15T15:01:00Z Signal: 11\n---\n[CRASH] 2025-06-15T15:02:00Z\nName: E\nReason: "
              + QByteArray(3000, 'r') + "\n---");
    log.close();
    runTask(logger->start());
    const auto messages = ingestedMessages();
    ASSERT_EQ(messages.size(), 2u);
    // The record lines before a crash record share its piece of the log.
    EXPECT_EQ(messages[0], "[HTTP] 2025-06-15T15:00:00Z GET /api/x -> 500\n[SIGNAL] 2025-06-15T15:01:00Z Signal: 11");
    // The reason alone has 3000 characters, so the message must be cut to 2000.
    EXPECT_EQ(QString::fromStdString(messages[1]).size(), 2000);
    EXPECT_EQ(server->logIngest().entries(dataset)[0].at("category"), "CRASH");
    EXPECT_FALSE(QFile::exists(crashes->logFilePath()));
}

// A running program as its crash handlers see it: a child with them installed on a log, waiting to
// be killed.
class HandledChild {
public:
    explicit HandledChild(const QString& logPath)
    {
        // The child sends one byte through the pipe once its handlers are installed. A signal sent
        // earlier would kill it without leaving a record.
        int ready[2];
        // On failure pid_ stays -1 and ready_ false, so isReady() reports it and the destructor
        // has nothing to kill.
        if (::pipe(ready) != 0)
            return;
        pid_ = ::fork();
        if (pid_ == 0) {
            // A sanitizer's handler, which ours hands the signal on to, would end the child its own way.
            std::signal(SIGSEGV, SIG_DFL);
            CrashHandlers::installUncaughtExceptionHandler(logPath);
            CrashHandlers::installSignalHandlers(logPath);
            const char byte = 1;
            [[maybe_unused]] const auto written = ::write(ready[1], &byte, 1);
            // pause() returns after a handled signal, hence the loop; the child must never run on
            // into the test program's code.
            for (;;)
                ::pause();
        }
        ::close(ready[1]);
        // A generous deadline: a child forked from a busy test process fails rather than hangs it.
        pollfd readable{ready[0], POLLIN, 0};
        char byte = 0;
        // If the child dies early, poll() also wakes up, but read() then returns 0 and the child
        // doesn't count as ready. That works because the parent has closed its own writing end.
        ready_ = pid_ > 0 && ::poll(&readable, 1, 30000) == 1 && ::read(ready[0], &byte, 1) == 1;
        ::close(ready[0]);
    }
    ~HandledChild()
    {
        // The check on pid_ matters: kill() with -1 would signal every process this user may
        // signal. A child already waited for is skipped, since its number may belong to another
        // process by now.
        if (pid_ > 0 && !reaped_) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    // A copy would kill and wait for the same child a second time.
    HandledChild(const HandledChild&) = delete;
    HandledChild& operator=(const HandledChild&) = delete;

    bool isReady() const { return ready_; }

    // The signal the child died of, or 0.
    int killWith(int signal)
    {
        int status = 0;
        // waitpid() blocks until the child has ended, so whatever its handler writes is in the log
        // when this returns.
        if (::kill(pid_, signal) != 0 || ::waitpid(pid_, &status, 0) != pid_)
            return 0;
        reaped_ = true;
        return WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    }

private:
    pid_t pid_ = -1;
    bool ready_ = false;
    bool reaped_ = false;
};

// Shipping the last run's crash, sign-out and the size limit each delete the log while the program
// runs; a crash after any of them still reaches the log and goes out at the next start.
TEST_F(AxiomLoggerTest, ACrashAfterTheLogWasDeletedIsShippedAtTheNextStart)
{
    const auto writeLog = [](CrashReporter& reporter, const QByteArray& bytes) {
        QFile log(reporter.logFilePath());
        // Opening for writing only truncates, so each case starts with exactly these bytes.
        ASSERT_TRUE(log.open(QIODevice::WriteOnly));
        log.write(bytes);
    };
    struct Case {
        const char* name;
        CrashReporter& reporter;
        std::function<void(CrashReporter&)> deleteLog;
    };
    // Sign-out clears the log without being given a reporter, so that case works on the shared
    // one; the others use the fixture's.
    const Case cases[] = {
        {"shipping the last run's crash", *crashes,
         [&](CrashReporter& reporter) {
             writeLog(reporter, "[SIGNAL] 2025-06-15T15:01:00Z Signal: 6\n---\n");
             runTask(makeLogger(configured(), reporter)->start());
         }},
        {"sign-out", CrashReporter::shared(),
         [&](CrashReporter& reporter) {
             writeLog(reporter, "[HTTP] 2025-06-15T15:00:00Z GET /api/x -> 500\n");
             runTask(ProgramSessionCleanup().clearCrashLog());
         }},
        {"the size limit", *crashes,
         [&](CrashReporter& reporter) {
             // One byte over the limit, so that the next record makes the reporter delete the log.
             writeLog(reporter, QByteArray(CrashReporter::maxLogSize + 1, 'x'));
             reporter.record(QStringLiteral("HTTP"), QStringLiteral("GET /api/y -> 500"), std::nullopt, std::nullopt);
             // The record has to be finished before the child is killed, or the deletion could
             // take the child's crash with it.
             reporter.waitForPending();
         }},
    };
    for (const Case& c : cases) {
        // The child starts before the log is deleted, because the point is that handlers already
        // installed still reach the log afterwards.
        HandledChild child(c.reporter.logFilePath());
        ASSERT_TRUE(child.isReady()) << c.name;
        c.deleteLog(c.reporter);
        // Dying of the same signal shows that the handler passes it on after recording it.
        EXPECT_EQ(child.killWith(SIGSEGV), SIGSEGV) << c.name;
        // The cases share one server, and the first has already shipped a record of its own, so
        // only the increase is checked.
        const std::size_t before = ingestedMessages().size();
        runTask(makeLogger(configured(), c.reporter)->start());
        const auto messages = ingestedMessages();
        ASSERT_EQ(messages.size(), before + 1) << c.name;
        // Only the end is compared, because record lines written before the crash may share its
        // piece, as after the size limit.
        EXPECT_TRUE(QString::fromStdString(messages.back()).endsWith(QStringLiteral(" Signal: 11"))) << c.name;
        EXPECT_EQ(server->logIngest().entries(dataset).back().at("category"), "CRASH") << c.name;
    }
}

// What leaves the machine has signed queries, tokens and addresses masked.
TEST_F(AxiomLoggerTest, ShippedEntriesAreRedacted)
{
    auto logger = makeLogger(configured());
    // The whole query is masked, not just its value, while host and path stay readable; the
    // address in the text becomes "<email>".
    logger->log(RemoteLog::Level::error,
                QStringLiteral("GET https://storage.example/a.m4a?X-Amz-Signature=abc123 failed for ann@example.com"),
                QStringLiteral("NETWORK"), QStringLiteral("/api/private/mobile/files?token=secret"));
    settle(*logger);
    runTask(logger->flush());
    const auto entries = server->logIngest().entries(dataset);
    ASSERT_EQ(entries.size(), 1u);
    const std::string message = entries[0].at("message");
    EXPECT_EQ(message, "GET https://storage.example/a.m4a?<redacted> failed for <email>");
    // The path is a field of its own and must be masked as well.
    EXPECT_EQ(entries[0].at("path"), "/api/private/mobile/files?<redacted>");
}

TEST_F(AxiomLoggerTest, ClearPendingEmptiesTheBufferAndDeletesTheFile)
{
    auto logger = makeLogger(configured());
    logMessages(*logger, 3);
    settle(*logger);
    // Without this check, the file's absence at the end would prove nothing.
    ASSERT_TRUE(QFile::exists(logger->persistencePath()));
    logger->clearPending();
    // Settling again shows that writing an empty buffer doesn't bring the file back.
    settle(*logger);
    EXPECT_TRUE(logger->buffer().empty());
    EXPECT_FALSE(QFile::exists(logger->persistencePath()));
}

TEST(LogSettingsTest, ReadsTheKeysAndRefusesAFileOthersMayRead)
{
    QTemporaryDir folder;
    const QString path = folder.path() + QStringLiteral("/log-settings.json");
    LogSettings written;
    written.axiomToken = QStringLiteral("t");
    written.axiomDataset = QStringLiteral("d");
    written.host = QStringLiteral("127.0.0.1:4443");
    ASSERT_TRUE(written.write(path));
    // write() itself has to keep group and others from reading, since the file holds the token.
    EXPECT_FALSE(QFile::permissions(path) & (QFileDevice::ReadGroup | QFileDevice::ReadOther));
    // The organisation was never set and must come back unset for the two to be equal.
    EXPECT_EQ(LogSettings::read(path), written);
    EXPECT_TRUE(LogSettings::read(path).isConfigured());

    // The content stays the same and one permission bit is added, so the refusal can only come
    // from the permissions.
    QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ReadOther);
    EXPECT_FALSE(LogSettings::read(path).isConfigured());
    // A missing file yields default settings, which leave the logger disabled.
    EXPECT_EQ(LogSettings::read(folder.path() + QStringLiteral("/missing.json")), LogSettings{});
}

} // namespace
} // namespace keldra
