/*
 * Applies what the running tool reports to the service's state. An event from the current
 * connection is either a message, sent on by its type, or a close. Session and progress messages
 * change designs already in the table through setDesigns or endDesign, while execution messages
 * keep the list of processes that is reaped once the tool is gone. A close that nobody asked for
 * resets the connection, records a problem and starts that reaping.
 */
#include "codebase/ManagedCodebaseService.h"

#include "core/Detached.h"
#include "core/PlainUuid.h"

#include <algorithm>
#include <utility>

namespace keldra {

namespace {

CodebaseDesignSession::Stage stageOf(ServiceMessageProgressStage stage)
{
    using Stage = CodebaseDesignSession::Stage;
    switch (stage) {
    case ServiceMessageProgressStage::claimed:
        return Stage::claimed;
    case ServiceMessageProgressStage::investigating:
        return Stage::investigating;
    case ServiceMessageProgressStage::delivering:
        return Stage::delivering;
    case ServiceMessageProgressStage::delivered:
        return Stage::delivered;
    case ServiceMessageProgressStage::interrupted:
        break;
    }
    // Also reached by a value outside the listed stages, so an unexpected one does not count as
    // active work.
    return Stage::interrupted;
}

} // namespace

void ManagedCodebaseService::handle(const ServiceConnection::Event& event, const QString& instance)
{
    // A late event from an earlier connection must not change the state of the present one.
    if (connectionInstance_ != instance)
        return;
    if (const auto* message = std::get_if<ServiceMessage>(&event))
        handle(*message);
    else if (std::holds_alternative<ServiceConnection::CloseReason>(event))
        handleClosed();
}

void ManagedCodebaseService::handleClosed()
{
    // A stop, a rejection or endWork sets the flag beforehand and does its own cleanup, so a close
    // is handled here just when the tool went by itself.
    if (expectingClose_ || (phase_ != Phase::running && phase_ != Phase::starting))
        return;
    // Copied first because the reset clears the list. The reaping is detached since this handler
    // cannot wait for it.
    std::vector<OwnedExecution> executions = ownedExecutions_;
    resetConnectionState();
    setProblem(CodebaseServiceError::failed(QStringLiteral("The codebase tool stopped unexpectedly.")));
    detach(
        this, [this, executions](Bound bound) -> QCoro::Task<void> { co_await bound(reap(executions)); },
        QStringLiteral("ManagedCodebaseService"));
}

void ManagedCodebaseService::handle(const ServiceMessage& message)
{
    if (const auto* recovered = std::get_if<ServiceMessageRecovered>(&message.value)) {
        // The count replaces the previous one and is not added to it: reports of 3 and then 2
        // entries leave 2.
        const int count = static_cast<int>(recovered->entries.size());
        if (std::exchange(recoveredAttempts_, count) != count)
            emit recoveredAttemptsChanged();
    } else if (const auto* reply = std::get_if<ServiceMessageCodexReply>(&message.value)) {
        if (onCodexReply)
            onCodexReply(*reply);
    } else if (const auto* diagnostic = std::get_if<ServiceMessageDiagnostic>(&message.value)) {
        appendDiagnostic(diagnostic->line);
    } else if (const auto* session = std::get_if<ServiceMessageSession>(&message.value)) {
        handleSession(*session);
    } else if (const auto* progress = std::get_if<ServiceMessageProgress>(&message.value)) {
        const std::optional<QUuid> id = plainUuid(progress->designId);
        std::map<QUuid, CodebaseDesignSession> designs = designs_;
        // An unreadable ID or a design not in the table is ignored; progress never adds a design.
        if (const auto found = id ? designs.find(*id) : designs.end(); found != designs.end()) {
            found->second.stage = stageOf(progress->stage);
            setDesigns(std::move(designs));
        }
    } else if (const auto* execution = std::get_if<ServiceMessageExecution>(&message.value)) {
        handleExecution(*execution);
    }
}

void ManagedCodebaseService::handleSession(const ServiceMessageSession& session)
{
    const std::optional<QUuid> id = plainUuid(session.designId);
    if (!id)
        return;
    // An ended session goes through endDesign, so its lease is released and the callback told, not
    // just the table changed.
    if (session.state == SessionSummaryState::ended) {
        endDesign(*id);
        return;
    }
    if (session.state != SessionSummaryState::attached && session.state != SessionSummaryState::finishing)
        return;
    std::map<QUuid, CodebaseDesignSession> designs = designs_;
    if (const auto found = designs.find(*id); found != designs.end()) {
        found->second.state = session.state == SessionSummaryState::attached ? CodebaseDesignSession::State::attached
                                                                             : CodebaseDesignSession::State::finishing;
        setDesigns(std::move(designs));
    }
}

void ManagedCodebaseService::handleExecution(const ServiceMessageExecution& execution)
{
    const std::optional<QUuid> id = plainUuid(execution.designId);
    if (!id)
        return;
    const auto pid = static_cast<std::int32_t>(execution.pid);
    // Any earlier entry with this process ID goes first, whatever the phase. A repeated start thus
    // leaves one entry, and any other phase leaves none, so a process that has ended is not reaped
    // later under a reused ID.
    std::erase_if(ownedExecutions_, [pid](const OwnedExecution& owned) { return owned.pid == pid; });
    if (execution.phase != ServiceMessageExecutionPhase::started)
        return;
    std::optional<std::int32_t> group;
    if (execution.processGroup)
        group = static_cast<std::int32_t>(*execution.processGroup);
    ownedExecutions_.push_back(OwnedExecution{*id, execution.attemptId, pid, group, execution.startedAtMs});
}

void ManagedCodebaseService::appendDiagnostic(const QString& line)
{
    diagnostics_.push_back(line);
    // Keeps the newest 50 lines: the 51st makes the range one long, and the oldest is dropped.
    if (diagnostics_.size() > 50)
        diagnostics_.erase(diagnostics_.begin(), diagnostics_.end() - 50);
    emit diagnosticsChanged();
}

} // namespace keldra
