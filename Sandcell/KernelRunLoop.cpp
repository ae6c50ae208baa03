#include "sandcell/KernelRunLoop.h"

#include "Sleep.h"
#include "sandcell/CancelledError.h"
#include "sandcell/KernelChannel.h"

#include <QNetworkAccessManager>

#include <algorithm>

namespace sandcell {

namespace {

using Status = KernelChannel::Status;

// The loop's state, on the library's own boot clock unless given another.
RunLoopState kernelLoopState(NotebookRunLoop::Parameters parameters, QNetworkAccessManager* network)
{
    if (!parameters.now)
        parameters.now = bootTime;
    if (!parameters.sleep)
        parameters.sleep = sleepOnBootClock;
    QString staging = RunLoopState::stagingFolderFor(parameters.kernel.workFolder);
    return RunLoopState(std::move(parameters), network, std::move(staging));
}

NotebookRunLoop::InterruptResult loopInterruptResult(KernelChannel::InterruptResult::Kind kind)
{
    switch (kind) {
    case KernelChannel::InterruptResult::Kind::failed:
        return NotebookRunLoop::InterruptResult::failed;
    case KernelChannel::InterruptResult::Kind::nothingRunning:
        return NotebookRunLoop::InterruptResult::nothingRunning;
    case KernelChannel::InterruptResult::Kind::stopped:
        return NotebookRunLoop::InterruptResult::stopped;
    case KernelChannel::InterruptResult::Kind::restarted:
        return NotebookRunLoop::InterruptResult::restarted;
    }
    return NotebookRunLoop::InterruptResult::failed;
}

std::vector<RunClaim::Entry> inRunOrder(std::vector<RunClaim::Entry> entries)
{
    std::stable_sort(entries.begin(), entries.end(),
                     [](const RunClaim::Entry& a, const RunClaim::Entry& b) { return a.order < b.order; });
    return entries;
}

} // namespace

std::shared_ptr<NotebookRunLoop> KernelRunLoop::make(Parameters parameters)
{
    return std::make_shared<KernelRunLoop>(std::move(parameters));
}

KernelRunLoop::KernelRunLoop(Parameters parameters)
    : network_(std::make_unique<QNetworkAccessManager>()),
      state_(kernelLoopState(std::move(parameters), network_.get())),
      runner_(state_, network_.get())
{
}

KernelRunLoop::~KernelRunLoop()
{
    heartbeat_.request_stop();
}

QCoro::Task<void> KernelRunLoop::run(std::stop_token stop)
{
    for (;;) {
        if (stop.stop_requested())
            throw CancelledError();
        // A loop whose kernel is lost, or that is out of service, claims nothing: queued runs wait
        // for the next session's loop.
        const bool adopted = adopted_.has_value();
        std::optional<RunClaim> claim = std::exchange(adopted_, std::nullopt);
        if (!claim && state_.canRun())
            claim = co_await claimNext();
        if (!claim) {
            co_await pollWait(stop);
            continue;
        }
        co_await perform(*claim, !adopted);
        if (state_.parameters().afterRun) {
            std::shared_ptr<KernelChannel> channel = state_.parameters().kernel.channel;
            co_await state_.parameters().afterRun(std::move(channel));
        }
    }
}

// Nothing claimed: nothing queued, the claim busy elsewhere, or the call failed.
QCoro::Task<std::optional<RunClaim>> KernelRunLoop::claimNext()
{
    std::vector<QString> capabilities = co_await state_.capabilities();
    const Parameters& p = state_.parameters();
    std::optional<ClaimAnswer> answer;
    try {
        answer = co_await p.api->claim(p.assetId, p.deviceId, std::move(capabilities));
    } catch (const CancelledError&) {
        throw;
    } catch (...) {
        co_return std::nullopt;
    }
    if (const RunClaim* claim = std::get_if<RunClaim>(&answer->value))
        co_return *claim;
    co_return std::nullopt;
}

QCoro::Task<void> KernelRunLoop::pollWait(std::stop_token stop)
{
    const Parameters& p = state_.parameters();
    const std::chrono::nanoseconds deadline = p.now() + p.pollInterval;
    while (p.now() < deadline && !state_.nudged && !stop.stop_requested()) {
        try {
            co_await p.sleep(pollSlice, stop);
        } catch (...) {
        }
    }
    state_.nudged = false;
}

void KernelRunLoop::nudge()
{
    state_.nudged = true;
}

void KernelRunLoop::adopt(RunClaim claim)
{
    adopted_ = std::move(claim);
    nudge();
}

QCoro::Task<void> KernelRunLoop::perform(RunClaim claim, bool mayHandOver)
{
    state_.current = claim;
    state_.stopRequested.reset();
    state_.codeSent = false;
    startHeartbeat(claim);
    try {
        co_await carryOut(claim, mayHandOver);
    } catch (...) {
        heartbeat_.request_stop();
        state_.current.reset();
        throw;
    }
    heartbeat_.request_stop();
    state_.current.reset();
}

QCoro::Task<void> KernelRunLoop::carryOut(RunClaim claim, bool mayHandOver)
{
    if (const std::optional<QString> message = co_await state_.stageFiles()) {
        co_await state_.reportFilesUnavailable(claim, *message);
        co_await finish(claim, QStringLiteral("failed"));
        co_return;
    }
    if (mayHandOver && handedOver(claim))
        co_return;
    const std::optional<QString> status =
        co_await restartIfAsked(claim) ? co_await runEntries(claim, mayHandOver) : std::optional(QStringLiteral("interrupted"));
    if (status && state_.stopRequested != RunLoopState::lostRun)
        co_await finish(claim, *status);
}

bool KernelRunLoop::handedOver(const RunClaim& claim)
{
    const auto& handOver = state_.parameters().onRunHandedOver;
    if (state_.canRun() || !handOver)
        return false;
    handOver(claim);
    return true;
}

QCoro::Task<bool> KernelRunLoop::restartIfAsked(RunClaim claim)
{
    if (claim.kind != u"restartRunAll")
        co_return true;
    const std::shared_ptr<KernelChannel> channel = state_.parameters().kernel.channel;
    if (!channel)
        co_return false;
    const KernelChannel::RestartResult restarted = co_await channel->restart();
    if (std::holds_alternative<KernelChannel::ChannelError>(restarted))
        co_return false;
    co_await state_.endSession(QStringLiteral("restart"));
    if (state_.parameters().onSessionEnded)
        state_.parameters().onSessionEnded(QStringLiteral("restartRunAll"));
    co_return true;
}

QCoro::Task<std::optional<QString>> KernelRunLoop::runEntries(RunClaim claim, bool mayHandOver)
{
    for (const RunClaim::Entry& entry : inRunOrder(claim.manifest)) {
        if (state_.stopRequested)
            co_return QStringLiteral("interrupted");
        Status status = Status::interrupted;
        try {
            status = co_await runner_.runEntry(entry, claim);
        } catch (...) {
            // Lost before any of the run's code reached the kernel: the run is not this loop's to end.
            if (mayHandOver && !state_.codeSent && handedOver(claim))
                co_return std::nullopt;
            co_return QStringLiteral("interrupted");
        }
        if (state_.stopRequested == RunLoopState::lostRun || status == Status::interrupted)
            co_return QStringLiteral("interrupted");
        if (status == Status::error)
            co_return QStringLiteral("failed");
    }
    co_return QStringLiteral("done");
}

QCoro::Task<void> KernelRunLoop::finish(RunClaim claim, QString status)
{
    try {
        co_await state_.parameters().api->finish(claim.runId, claim.attemptId, status);
    } catch (...) {
    }
}

void KernelRunLoop::startHeartbeat(const RunClaim& claim)
{
    heartbeat_ = std::stop_source();
    const Parameters& p = state_.parameters();
    heartbeat(weak_from_this(), p.api, p.sleep, p.heartbeatInterval, claim, heartbeat_.get_token());
}

QCoro::Task<void> KernelRunLoop::heartbeat(std::weak_ptr<KernelRunLoop> loop, std::shared_ptr<NotebookRunAPI> api,
                                           decltype(Parameters::sleep) sleep, std::chrono::milliseconds interval,
                                           RunClaim claim, std::stop_token stop)
{
    while (!stop.stop_requested()) {
        try {
            co_await sleep(interval, stop);
        } catch (...) {
        }
        if (stop.stop_requested())
            co_return;
        PostAnswer answer;
        try {
            answer = co_await api->heartbeat(claim.runId, claim.attemptId);
        } catch (...) {
            continue;
        }
        const std::shared_ptr<KernelRunLoop> running = loop.lock();
        if (stop.stop_requested() || !running)
            co_return;
        if (answer.stop) {
            co_await running->giveUpRun();
            co_return;
        }
    }
}

// The backend gave the run up: the running cell stops, and the run ends without a finish.
QCoro::Task<void> KernelRunLoop::giveUpRun()
{
    state_.stopRequested = RunLoopState::lostRun;
    if (const std::shared_ptr<KernelChannel> channel = state_.parameters().kernel.channel)
        co_await channel->interrupt();
}

QCoro::Task<NotebookRunLoop::InterruptResult> KernelRunLoop::interrupt()
{
    if (!state_.current)
        co_return InterruptResult::nothingRunning;
    if (!state_.stopRequested)
        state_.stopRequested = QStringLiteral("interrupted");
    const std::shared_ptr<KernelChannel> channel = state_.parameters().kernel.channel;
    if (!channel)
        co_return InterruptResult::failed;
    const KernelChannel::InterruptResult result = co_await channel->interrupt();
    co_return loopInterruptResult(result.kind);
}

QCoro::Task<void> KernelRunLoop::endSession(const QString& reason)
{
    QString ending = reason;
    state_.retire();
    co_await state_.endSession(std::move(ending));
}

QCoro::Task<void> KernelRunLoop::endForShutdown(const QString& reason, std::stop_token)
{
    QString ending = reason;
    state_.retire();
    if (state_.current && state_.stopRequested != RunLoopState::lostRun) {
        state_.stopRequested = RunLoopState::lostRun;
        RunClaim claim = *state_.current;
        co_await finish(std::move(claim), QStringLiteral("interrupted"));
    }
    co_await state_.endSession(std::move(ending));
}

} // namespace sandcell
