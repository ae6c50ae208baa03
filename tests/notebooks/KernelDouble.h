/*
 * Plays the part of the sandbox for notebook tests. ClaimingRunLoop claims runs through the run
 * API, starts a session when the first one arrives, passes each cell to DoubleKernel, reports the
 * outcome, and then pauses until the poll interval ends or a nudge or stop wakes it.
 * DoublePackages supplies a package check whose answer, failure or delay the test picks. Tests
 * read the public counters and lists directly and nothing is locked, so all of it belongs on one
 * event-loop thread.
 */
#pragma once

#include <sandcell/CancelledError.h>
#include <sandcell/NextTimeout.h>
#include <sandcell/NotebookRunLoop.h>
#include <sandcell/SetupPackages.h>

#include <QTimer>

#include <QCoroTimer>

#include <nlohmann/json.hpp>

#include <memory>
#include <optional>
#include <stop_token>
#include <vector>

namespace keldra::test {

// A kernel that knows two statements: print("text") writes the text to stdout, 1/0 raises
// ZeroDivisionError and ends the cell. The service only hands the session's channel on, so the run
// loop's double executes here instead.
class DoubleKernel {
public:
    // One executed source: "ok" or "error", and its outputs as output-row JSON objects.
    struct Outcome {
        QString status;
        std::optional<qint64> executionCount;
        std::vector<QByteArray> outputs;
    };

    std::vector<QString> executed;

    QCoro::Task<Outcome> execute(QString source)
    {
        // Recorded before running, because run() takes the list's size as the execution count: the
        // first cell gets 1.
        executed.push_back(source);
        co_return run(source);
    }

    // Works line by line and passes over statements it does not know, so a cell holding just "x =
    // 2" ends "ok" with no outputs.
    Outcome run(const QString& source)
    {
        Outcome outcome{QStringLiteral("ok"), qint64(executed.size()), {}};
        for (const QString& line : source.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
            const QString statement = line.trimmed();
            // The index is the number of rows already stored, so it equals the row's position; a
            // line without output leaves no gap.
            nlohmann::ordered_json row{{"index", outcome.outputs.size()}};
            if (statement == QLatin1String("1/0")) {
                row["outputType"] = "error";
                row["ename"] = "ZeroDivisionError";
                row["evalue"] = "division by zero";
                row["traceback"] = {"ZeroDivisionError: division by zero"};
                outcome.outputs.push_back(QByteArray::fromStdString(row.dump()));
                outcome.status = QStringLiteral("error");
                // Later lines do not run, but the rows written before the error are kept.
                return outcome;
            }
            if (statement.startsWith(QLatin1String("print(\"")) && statement.endsWith(QLatin1String("\")"))) {
                row["outputType"] = "stream";
                row["name"] = "stdout";
                // Seven characters precede the text and two follow it: print("hi") has 11, so
                // mid(7, 2) gives "hi". The newline is the one Python's print adds.
                row["text"] = statement.mid(7, statement.size() - 9).toStdString() + "\n";
                outcome.outputs.push_back(QByteArray::fromStdString(row.dump()));
            }
        }
        return outcome;
    }
};

// A package check whose report the test sets; it counts its calls.
struct DoublePackages {
    std::optional<sandcell::SetupPackages::Report> report = sandcell::SetupPackages::Report{};
    bool throws = false;
    // Holds each check until released, so a test can act while packages install.
    bool hold = false;
    // A held check resumes at this timer's next timeout, so a test lets it go by starting the
    // timer.
    QTimer release;
    std::vector<std::pair<std::vector<QString>, bool>> calls;

    auto checker()
    {
        // The lambda is a coroutine, and its captured pointer lives in the lambda and not in the
        // coroutine's frame. Both the returned checker and this object must outlive a check that
        // is still waiting.
        return [this](std::shared_ptr<sandcell::KernelChannel>, std::vector<QString> requirements,
                      bool install) -> QCoro::Task<std::optional<sandcell::SetupPackages::Report>> {
            // Noted before the wait, so a test can see that the check has begun; the report is
            // read after it and may be changed meanwhile.
            calls.emplace_back(requirements, install);
            if (hold)
                co_await sandcell::NextTimeout(&release);
            if (throws)
                throw std::runtime_error("the kernel went away");
            co_return report;
        };
    }
};

// The run loop's double: claims the notebook's runs, executes each cell on the session's kernel,
// reports and finishes through the run API, as the sandbox's loop does.
class ClaimingRunLoop : public sandcell::NotebookRunLoop {
public:
    ClaimingRunLoop(Parameters parameters, std::shared_ptr<DoubleKernel> kernel)
        : parameters(std::move(parameters)), kernel(std::move(kernel))
    {
    }

    Parameters parameters;
    std::shared_ptr<DoubleKernel> kernel;
    // Empty until the first claimed run starts a session, and again once the session is ended.
    std::optional<QString> sessionId;
    std::vector<QString> endReasons;
    int nudges = 0;
    // The runs handed to it, by id.
    std::vector<QString> adopted;
    int interrupts = 0;
    int runsDone = 0;
    bool ended = false;

    QCoro::Task<void> run(std::stop_token stop) override
    {
        // A stop is looked at between passes, so a run already claimed is executed and finished
        // first.
        while (!stop.stop_requested()) {
            std::vector<QString> capabilities{QStringLiteral("python")};
            const sandcell::ClaimAnswer answer =
                co_await parameters.api->claim(parameters.assetId, parameters.deviceId, std::move(capabilities));
            if (const auto* claim = std::get_if<sandcell::RunClaim>(&answer.value))
                co_await execute(*claim);
            co_await pause(stop);
        }
        // Set before the throw, since this coroutine ends by exception and does not return
        // normally.
        ended = true;
        throw sandcell::CancelledError();
    }
    void nudge() override
    {
        ++nudges;
        // Cuts a current pause short, so the next claim follows on the next pass of the event
        // loop.
        wake.start(0);
    }
    // Notes the id without executing the run.
    void adopt(sandcell::RunClaim claim) override { adopted.push_back(claim.runId); }
    QCoro::Task<InterruptResult> interrupt() override
    {
        ++interrupts;
        co_return InterruptResult::nothingRunning;
    }
    QCoro::Task<void> endSession(const QString& reason) override
    {
        endReasons.push_back(reason);
        // The id is cleared before the request is awaited, so a second call in the meantime sends
        // nothing. The reason above is recorded even when there is no session.
        if (const std::optional<QString> id = std::exchange(sessionId, std::nullopt))
            co_await parameters.api->endSession(parameters.assetId, *id, reason);
    }
    QCoro::Task<void> endForShutdown(const QString& reason, std::stop_token) override { co_await endSession(reason); }

private:
    QCoro::Task<void> execute(sandcell::RunClaim claim)
    {
        if (!sessionId)
            sessionId = co_await parameters.api->startSession(parameters.assetId, parameters.deviceId,
                                                              parameters.kernel.imageDigest);
        QString status = QStringLiteral("ok");
        for (const sandcell::RunClaim::Entry& entry : claim.manifest) {
            const DoubleKernel::Outcome outcome = co_await kernel->execute(entry.source);
            sandcell::ExecutionReport report = reportOf(entry, outcome);
            // Each cell is reported before the next one starts. A failing cell is reported too,
            // and the cells after it are left unexecuted.
            co_await parameters.api->reportExecution(claim.runId, claim.attemptId, *sessionId,
                                                     parameters.kernel.imageDigest, report);
            if (outcome.status != QLatin1String("ok")) {
                status = QStringLiteral("error");
                break;
            }
        }
        co_await parameters.api->finish(claim.runId, claim.attemptId, status);
        // Counted once the finish is answered but before afterRun, which may still be at work when
        // a test sees the new number.
        ++runsDone;
        if (parameters.afterRun)
            co_await parameters.afterRun(parameters.kernel.channel);
    }

    static sandcell::ExecutionReport reportOf(const sandcell::RunClaim::Entry& entry,
                                              const DoubleKernel::Outcome& outcome)
    {
        sandcell::ExecutionReport report;
        report.order = entry.order;
        report.status = outcome.status;
        report.executionCount = outcome.executionCount;
        report.outputs = outcome.outputs;
        return report;
    }

    QCoro::Task<void> pause(std::stop_token stop)
    {
        wake.setSingleShot(true);
        wake.start(parameters.pollInterval);
        // Must follow the start above: if the stop has already been requested, the callback runs
        // right here, and a later start would put the full interval back.
        std::stop_callback stopped(stop, [this] { wake.start(0); });
        co_await sandcell::NextTimeout(&wake);
    }

    QTimer wake;
};

} // namespace keldra::test
