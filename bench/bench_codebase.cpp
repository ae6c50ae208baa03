// The codebase service's start: from start() to the stand-in tool's hello, against the same tool
// started to print one line (its usage) and exit, so the interpreter's own start is in both. And
// the Codex log's grouping of a full snapshot against parsing its answers alone, and storing and
// pruning one reply against its bare INSERT.

#include "BenchStats.h"
#include "BenchTask.h"
#include "BenchTiming.h"

#include "api/catalog/WorkerEndpoints.h"
#include "codebase/CodexActivityLog.h"
#include "codebase/CodexQuestionGroup.h"
#include "codebase/ManagedCodebaseService.h"
#include "codebase/ServiceLauncher.h"
#include "storage/AppDatabase.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <SQLiteCpp/Transaction.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>

#include <nlohmann/json.hpp>

#include <cstdio>
#include <stdexcept>

using namespace keldra;
using namespace keldra::bench;

namespace {

// Samples per timing in the start and grouping benches; their medians are taken, so a few slow
// rounds out of 15 do not move the result.
constexpr int rounds = 15;

// The start never relays: no backend is asked.
class NoBackend final : public WorkerRelayTransport {
    // Not a coroutine, as its body has no co_await or co_return. The exception therefore leaves at
    // the call itself, before a task exists, and passes straight through the overrides below,
    // which are plain functions too.
    static QCoro::Task<ServiceControlJSON> refuse() { throw std::runtime_error("no backend"); }

public:
    QCoro::Task<ServiceControlJSON> registerWorker(QString, WorkerRegisterRequest) const override { return refuse(); }
    QCoro::Task<ServiceControlJSON> claim(QString, QString, WorkerClaimRequest) const override { return refuse(); }
    QCoro::Task<ServiceControlJSON> heartbeat(QString, QString, WorkerHeartbeatRequest) const override { return refuse(); }
    QCoro::Task<ServiceControlJSON> complete(QString, QString, InvestigationCompleteRequest) const override
    {
        return refuse();
    }
    QCoro::Task<ServiceControlJSON> stop(QString, QString) const override { return refuse(); }
};

// The phase is read after start() has finished, since its await yields no result here. The service
// is held by reference and must outlive the task.
QCoro::Task<bool> startOnce(ManagedCodebaseService& service)
{
    co_await service.start();
    co_return service.phase() == ManagedCodebaseService::Phase::running;
}

// The true is no verdict on the binding; serviceStarts() ignores it.
QCoro::Task<bool> bindOnce(ManagedCodebaseService& service)
{
    auto binding = service.bind(CodebaseServiceScope{QStringLiteral("bench"), QStringLiteral("http://127.0.0.1")},
                                std::make_shared<NoBackend>(), ServiceCommandStopReason::accountChange);
    co_await std::move(binding);
    co_return true;
}

QCoro::Task<bool> stopOnce(ManagedCodebaseService& service)
{
    co_return co_await service.stop(ServiceCommandStopReason::user, false) == ManagedCodebaseService::StopOutcome::stopped;
}

// One service is bound once, then started and stopped 15 times, so binding and construction stay
// out of the samples. The service gets a pointer to work, which must outlive it; main() owns it.
std::vector<double> serviceStarts(const QString& tool, const QString& support, LocalWork& work)
{
    ManagedCodebaseService::Setup setup;
    // The path is captured by value, so the locator does not depend on the caller's reference. It
    // gives the same tool each time it is asked.
    setup.locateCLI = [tool] { return std::optional(BundledCLI{tool, std::nullopt, std::nullopt, std::nullopt}); };
    setup.launcher = std::make_shared<ProcessServiceLauncher>();
    setup.applicationSupport = support;
    setup.work = &work;
    ManagedCodebaseService service(std::move(setup));
    runLoop(bindOnce(service));
    std::vector<double> seconds;
    for (int i = 0; i < rounds; ++i) {
        const auto start = SteadyClock::now();
        if (!runLoop(startOnce(service)))
            std::fprintf(stderr, "the service did not start\n");
        // Taken before the stop below, so stopping is not timed. A failed start is reported on
        // stderr and still sampled, which keeps the count at 15.
        seconds.push_back(secondsSince(start));
        // The next round needs a stopped service, or its start() would have nothing to launch.
        runLoop(stopOnce(service));
    }
    return seconds;
}

// The reference for serviceStarts(). Each round makes a new QProcess and times its setup, the
// launch, the wait for exit and the reading of the output.
std::vector<double> linePrints(const QString& tool)
{
    std::vector<double> seconds;
    for (int i = 0; i < rounds; ++i) {
        const auto start = SteadyClock::now();
        QProcess process;
        process.setProcessEnvironment(QProcessEnvironment());
        process.start(tool, {});
        // Blocks without an event loop, for at most 30 seconds. QProcess buffers what the tool
        // prints meanwhile, so it can still be read after the exit.
        process.waitForFinished(30000);
        if (process.readAllStandardError().isEmpty())
            std::fprintf(stderr, "the tool printed nothing\n");
        seconds.push_back(secondsSince(start));
    }
    return seconds;
}

// 200 questions and 1,000 replies: per question four progress lines and one 4 KiB answer.
struct Snapshot {
    std::vector<CodexQuestionRecord> questions;
    std::vector<CodexReplyRecord> replies;
    // The same texts as the answer replies, already converted to std::string, so that the
    // reference loop times parsing and no conversion.
    std::vector<std::string> answers;
};

// Times keep the replies of one question together and ahead of the next question: question 2 is at
// 2000, its progress lines at 2000 to 2003 and its answer at 2010. The leading reply number
// restarts at 0 for each question and ends at 4 with the answer.
Snapshot snapshot()
{
    Snapshot made;
    // 3,900 letters and the JSON wrapped round them make up the 4 KiB answer.
    const QString filler(3900, u'a');
    for (int q = 0; q < 200; ++q) {
        const QString id = QStringLiteral("investigation-%1").arg(q);
        made.questions.push_back({id, QStringLiteral("run-1"), QStringLiteral("Where?"), QStringLiteral("answered"),
                                  std::nullopt, q * 1000, std::nullopt});
        for (int r = 0; r < 4; ++r)
            made.replies.push_back({r, QStringLiteral("d"), QStringLiteral("a"), id, QStringLiteral("Reading file %1.").arg(r), false, q * 1000 + r});
        const QString answer = QStringLiteral(R"({"status":"answered","answer":"%1","findings":[{"kind":"observed","detail":"x",)"
                                              R"("citations":[{"path":"src/a.c","line":12}]}],"unknowns":[],"questionsForKeldra":[]})").arg(filler);
        made.replies.push_back({4, QStringLiteral("d"), QStringLiteral("a"), id, answer, false, q * 1000 + 10});
        made.answers.push_back(answer.toStdString());
    }
    return made;
}

// The snapshot is built once, outside the timings. Grouping and parsing take turns within each
// round, so a slow spell of the machine falls on both sides, and the medians are compared.
double groupBuildRatio()
{
    const Snapshot made = snapshot();
    std::vector<double> ours;
    std::vector<double> reference;
    std::size_t seen = 0;
    for (int i = 0; i < rounds; ++i) {
        auto start = SteadyClock::now();
        seen += CodexQuestionGroup::build(made.questions, made.replies).size();
        ours.push_back(secondsSince(start));
        start = SteadyClock::now();
        for (const std::string& answer : made.answers)
            seen += nlohmann::json::parse(answer).size();
        reference.push_back(secondsSince(start));
    }
    if (seen == 0)
        std::fprintf(stderr, "nothing grouped\n");
    return printedRatio("group_build", percentile(ours, 0.5), "nlohmann_answers", percentile(reference, 0.5));
}

// Each reply in a transaction of its own, as the recorder writes them, on a log already full.
double logStoreRatio(const QString& folder)
{
    SQLite::Database db(QDir(folder).filePath(QStringLiteral("log.sqlite")).toStdString(),
                        SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    // Creates the tables, so it has to come before the first store.
    AppDatabase::runMigrations(db);
    const ServiceMessageCodexReply reply{QStringLiteral("design"), QStringLiteral("attempt"), QStringLiteral("investigation"),
                                         QString(400, u'r'), false, 1000};
    // Fills the log to its limit outside the timing, so that the timed stores meet a full log from
    // the first one on.
    for (int i = 0; i < CodexActivityLog::keptReplies; ++i)
        CodexActivityLog::store(db, reply);
    constexpr int stores = 2000;
    auto start = SteadyClock::now();
    // Both loops commit once per reply, so the cost of a commit weighs equally on each side and
    // the ratio shows what store() adds.
    for (int i = 0; i < stores; ++i) {
        SQLite::Transaction transaction(db);
        CodexActivityLog::store(db, reply);
        transaction.commit();
    }
    const double ours = secondsSince(start);
    start = SteadyClock::now();
    for (int i = 0; i < stores; ++i) {
        SQLite::Transaction transaction(db);
        // Prepared anew for each reply, so the reference includes compiling the SQL 2,000 times.
        SQLite::Statement insert(db, R"(INSERT INTO "codex_reply" ("designId", "attemptId", "investigationId", "text",
            "truncated", "atMs") VALUES (?, ?, ?, ?, ?, ?))");
        insert.bind(1, reply.designId.toStdString());
        insert.bind(2, reply.attemptId.toStdString());
        // Dereferenced without a check, which holds because the reply above is built with an
        // investigation id.
        insert.bind(3, reply.investigationId->toStdString());
        insert.bind(4, reply.text.toStdString());
        insert.bind(5, 0);
        insert.bind(6, static_cast<int64_t>(reply.atMs));
        insert.exec();
        transaction.commit();
    }
    const double reference = secondsSince(start);
    // Totals are compared here, not medians; both loops run the same 2,000 times, so the ratio is
    // also that of one store to one insert.
    return printedRatio("log_store", ours, "bare_insert", reference);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    QTemporaryDir folder;
    // The temporary folder holds the tool, the service's support files and the log database, and
    // is removed when main() returns.
    const QString tool = folder.filePath(QStringLiteral("keldra"));
    QFile::copy(QStringLiteral(KELDRA_CLI_STANDIN), tool);
    // Declared here because serviceStarts() hands its address to the service; it outlives the
    // service, which is local to that function.
    LocalWork work;
    const double ours = percentile(serviceStarts(tool, folder.path(), work), 0.5);
    const double reference = percentile(linePrints(tool), 0.5);
    std::printf("launch_ratio: %.3f\n", printedRatio("service_start", ours, "tool_line", reference));
    std::printf("group_build_ratio: %.3f\n", groupBuildRatio());
    std::printf("log_store_ratio: %.3f\n", logStoreRatio(folder.path()));
    return 0;
}
