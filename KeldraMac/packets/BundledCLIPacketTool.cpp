/*
 * Runs the bundled command-line tool for packet pushes and pull-request searches and turns its
 * output into an outcome. Both commands take the same path: find the tool, check the id, copy the
 * settings, build the arguments with the account, run, then parse. Each step that fails ends the
 * path with its own message. After the first await only local copies are used, so the pusher or
 * searcher may be destroyed meanwhile.
 */
#include "packets/BundledCLIPacketTool.h"

#include "codebase/BundledCLI.h"
#include "codebase/BundledCLIAccounts.h"
#include "codebase/CodexLocator.h"
#include "codebase/ServiceEnvironment.h"
#include "codebase/ToolRun.h"
#include "core/Clock.h"
#include "core/Defaults.h"
#include "core/ServerEnvironment.h"

#include <QCoroSignal>
#include <QProcessEnvironment>

#include <limits>
#include <memory>

namespace keldra {

namespace {

const QString noPacketTool = QStringLiteral("This copy of Keldra has no command line tool");
const QString packetToolDidNotStart = QStringLiteral("The command line tool didn't start");

// An id the backend gave is an argument: one that reads as an option ("--api-base=…") would
// redirect the tool's sign-in.
bool isSafePacketArgument(const QString& packetID)
{
    // Only the first character counts: "a-b" passes and "-a" is refused.
    return !packetID.isEmpty() && !packetID.startsWith(QLatin1Char('-'));
}

// Callers test started before output, so that a tool that never ran is not reported as one that
// ran out of time.
struct PacketToolResult {
    std::optional<QByteArray> output;
    bool started = true;
};

QCoro::Task<PacketToolResult> runPacketTool(QString tool, QStringList arguments, QProcessEnvironment environment,
                                std::chrono::seconds limit)
{
    // The largest qsizetype as the output limit means that in practice only the time limit cuts a
    // run short.
    auto run = std::make_unique<ToolRun>(tool, arguments, environment, limit, std::numeric_limits<qsizetype>::max(),
                                         BundledCLIAccounts::terminateGrace);
    // Awaiting a signal that has already been emitted would never resume, so a run that is already
    // over skips the wait.
    if (!run->ended()) {
        auto ending = qCoro(run.get(), &ToolRun::done);
        co_await std::move(ending);
    }
    // The result is copied out while the run is still owned here; after the release below it
    // belongs to the event loop.
    PacketToolResult result{run->result(), !run->failedToStart()};
    // Its signal is still being delivered: the run goes once the event loop is back.
    run.release()->deleteLater();
    co_return result;
}

// The setup is taken by reference and used again after the account arrives, so the caller must
// keep it alive until this task ends. Both callers pass a copy in their own frame.
QCoro::Task<QStringList> packetCommandLine(const PacketToolSetup& setup, QStringList command)
{
    std::optional<QString> account;
    if (setup.account) {
        auto asking = setup.account();
        account = co_await std::move(asking);
    }
    co_return BundledCLIAccounts::packetArguments(setup.apiBase(), account, command);
}

} // namespace

PacketToolSetup PacketToolSetup::installed()
{
    PacketToolSetup setup;
    setup.locate = []() -> std::optional<QString> {
        const std::optional<BundledCLI> tool = BundledCLI::locateInstalled();
        return tool ? std::optional(tool->executable) : std::nullopt;
    };
    // Read at each call rather than stored, so a change of server applies to the next command.
    setup.apiBase = [] { return server_environment::currentBaseURL().toString(); };
    setup.environment = &processEnvironment;
    return setup;
}

QCoro::Task<PacketPushOutcome> BundledCLIPacketPusher::push(QString packetID)
{
    const std::optional<QString> tool = setup_.locate();
    if (!tool)
        co_return PacketPushOutcome::failed(noPacketTool);
    if (!isSafePacketArgument(packetID))
        co_return PacketPushOutcome::failed(QStringLiteral("The push failed"));
    // Copied before the first await, because members may be gone once the coroutine resumes.
    const PacketToolSetup setup = setup_;
    const std::chrono::seconds timeout = timeout_;
    const QStringList command{QStringLiteral("packet"), QStringLiteral("push"), packetID};
    const QStringList arguments = co_await packetCommandLine(setup, command);
    const PacketToolResult result =
        co_await runPacketTool(*tool, arguments, BundledCLIAccounts::toolEnvironment(setup.environment()), timeout);
    if (!result.started)
        co_return PacketPushOutcome::failed(packetToolDidNotStart);
    if (!result.output)
        co_return PacketPushOutcome::failed(QStringLiteral("The push took too long"));
    // The exit code is not looked at here; the outcome comes from the output alone.
    co_return PacketPushOutcome::parse(*result.output, Clock::system().now());
}

QCoro::Task<PacketPullRequestSearchOutcome> BundledCLIPacketPullRequests::search(QString packetID,
                                                                                 PacketPullRequestSearch mode)
{
    const std::optional<QString> tool = setup_.locate();
    if (!tool)
        co_return PacketPullRequestSearchOutcome::failed(noPacketTool);
    if (!isSafePacketArgument(packetID))
        co_return PacketPullRequestSearchOutcome::failed(QStringLiteral("The search failed"));
    const PacketToolSetup setup = setup_;
    const std::chrono::seconds timeout = timeout_;
    // The environment, with the Codex path, is finished before the first await because codexPath_
    // is a member too. Without a Codex path the variable is left as the environment has it.
    QProcessEnvironment environment = BundledCLIAccounts::toolEnvironment(setup.environment());
    if (const std::optional<QString> codex = codexPath_ ? codexPath_() : std::nullopt)
        environment.insert(QStringLiteral("KELDRA_CODEX_BIN"), *codex);
    // The mode becomes an option after the id, as in "packet prs abc --find".
    const QStringList command{QStringLiteral("packet"), QStringLiteral("prs"), packetID,
                              QStringLiteral("--") + packet_pull_request_search::toRaw(mode)};
    const QStringList arguments = co_await packetCommandLine(setup, command);
    const PacketToolResult result = co_await runPacketTool(*tool, arguments, environment, timeout);
    if (!result.started)
        co_return PacketPullRequestSearchOutcome::failed(packetToolDidNotStart);
    if (!result.output)
        co_return PacketPullRequestSearchOutcome::failed(QStringLiteral("The search took too long"));
    co_return PacketPullRequestSearchOutcome::parse(*result.output);
}

// A stored path that is no longer an executable file does not end the search; the default places
// are tried next, in their order.
std::optional<QString> BundledCLIPacketPullRequests::defaultCodexPath(const QString& home)
{
    std::vector<QString> candidates;
    if (const std::optional<QString> stored = Defaults::shared().string(CodexLocator::pathKey))
        candidates.push_back(*stored);
    for (const QString& place : CodexLocator::defaultCandidates(home))
        candidates.push_back(place);
    for (const QString& candidate : candidates)
        if (CodexLocator::isExecutableFile(candidate))
            return candidate;
    return std::nullopt;
}

} // namespace keldra
