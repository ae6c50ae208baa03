/*
 * Turns design work into requests to the codebase service, and its replies into results or a
 * CodebaseServiceError. Preparing, inspecting and checking first make sure the service runs, then
 * go through request, which talks to the connection, and accept just the reply kind they asked
 * for. Preparing a design also takes a LocalWork lease, which leases_ keeps under the design's id
 * beside the session in designs_. Releasing a run tells a running service and then ends the design
 * here in either case.
 */
#include "codebase/ManagedCodebaseService.h"

#include "core/Detached.h"
#include "core/Graphemes.h"
#include "core/PlainUuid.h"
#include "core/Timestamp.h"

namespace keldra {

QString designText(const QUuid& id)
{
    return id.toString(QUuid::WithoutBraces).toLower();
}

namespace {

// A longer label is cut to this length before prepare sends it.
constexpr int labelCharacters = 80;

// An internet date-time with fractional seconds, else without; anything else is no expiry.
std::optional<QDateTime> expiryOf(const QString& text)
{
    std::optional<Timestamp> parsed = timestamp::parseInternetDateTime(text, true);
    if (!parsed)
        parsed = timestamp::parseInternetDateTime(text, false);
    // An unreadable expiry does not fail the prepare: recordPrepared then stores the session
    // without one.
    if (!parsed)
        return std::nullopt;
    return timestamp::toQDateTime(*parsed);
}

} // namespace

QCoro::Task<ServiceMessage> ManagedCodebaseService::request(ServiceCommand command)
{
    // Stopping has its own error case, so that a caller can tell a shutdown from a service that is
    // simply not running.
    if (!connection_ || phase_ != Phase::running) {
        if (phase_ == Phase::stopping)
            throw CodebaseServiceError(CodebaseServiceError::Case::stopping);
        throw CodebaseServiceError::failed(QStringLiteral("The codebase tool is not running."));
    }
    // This copy keeps the connection alive across the wait, even if connection_ is replaced or
    // cleared meanwhile.
    const std::shared_ptr<ServiceConnection> connection = connection_;
    std::optional<ServiceMessage> reply;
    std::exception_ptr failure;
    // Tasks are named before they are awaited: g++ 12 destroys temporaries of a co_await expression twice.
    auto asking = connection->request(std::move(command), setup_.timing.request);
    // The failure is kept rather than thrown, so that the connection's own error can be translated
    // before it reaches the caller.
    co_await keepingFailure(std::move(asking), reply, failure);
    if (failure)
        std::rethrow_exception(CodebaseServiceError::fromConnection(failure));
    co_return std::move(*reply);
}

// A design that already holds a lease gets the same one back, even after admission has closed. A
// new lease needs open admission, and it is not stored here: recordPrepared does that once the
// service has answered.
std::shared_ptr<LocalWork::Lease> ManagedCodebaseService::leaseFor(const QUuid& designID)
{
    if (const auto held = leases_.find(designID); held != leases_.end())
        return held->second;
    if (!setup_.work || setup_.work->admissionClosed())
        throw CodebaseServiceError(CodebaseServiceError::Case::updateInstalling);
    return setup_.work->begin(LocalWork::Kind::ownedService);
}

QCoro::Task<PreparedDesign> ManagedCodebaseService::prepare(QUuid designID, SessionSummaryPurpose purpose,
                                                           QString folder, std::optional<QString> codexPath, QString label)
{
    const Bound bound(this);
    // Checked before ensureRunning, so that a draining service is not started for a prepare that
    // would be refused.
    if (isDraining_)
        throw CodebaseServiceError(CodebaseServiceError::Case::updateInstalling);
    co_await bound(ensureRunning());
    ServiceCommandPrepare command{designText(designID), purpose, std::move(folder), std::move(codexPath),
                                  leadingCharacters(label, labelCharacters)};
    auto preparing = finishPrepare(designID, std::move(command));
    co_return co_await bound(std::move(preparing));
}

QCoro::Task<PreparedDesign> ManagedCodebaseService::finishPrepare(QUuid designID, ServiceCommandPrepare command)
{
    const Bound bound(this);
    // Taken before the request goes out, so that closed admission refuses the design before the
    // service hears of it.
    const std::shared_ptr<LocalWork::Lease> lease = leaseFor(designID);
    std::optional<ServiceMessage> reply;
    std::exception_ptr failure;
    auto asking = request(ServiceCommand{std::move(command)});
    co_await bound(keepingFailure(std::move(asking), reply, failure));
    const auto* prepared = reply ? std::get_if<ServiceMessagePrepared>(&reply->value) : nullptr;
    // A reply of the wrong kind or with an unreadable id becomes a failure here, so that it passes
    // through the same lease handling as a failed request.
    if (!failure && (!prepared || !plainUuid(prepared->designId)))
        failure = std::make_exception_ptr(CodebaseServiceError::protocolFailure(QStringLiteral("unexpected reply to prepare")));
    // leases_ is looked up after the wait, since it may have changed during it. A failed first
    // prepare finds no entry and ends its lease; a failed second prepare of a stored design leaves
    // the shared lease alone.
    if (failure) {
        // The lease stays only where a stored session still holds it.
        if (!leases_.contains(designID))
            endLease(lease);
        std::rethrow_exception(failure);
    }
    co_return recordPrepared(*prepared, lease);
}

PreparedDesign ManagedCodebaseService::recordPrepared(const ServiceMessagePrepared& prepared,
                                                      const std::shared_ptr<LocalWork::Lease>& lease)
{
    // finishPrepare has read the id already.
    const QUuid id = *plainUuid(prepared.designId);
    // Two overlapping prepares of one design can each begin a lease, as neither finds one stored.
    // The later reply then ends the earlier lease before replacing it; a repeated prepare that
    // reused the stored lease must not end it.
    if (const auto held = leases_.find(id); held != leases_.end() && held->second != lease)
        endLease(held->second);
    leases_[id] = lease;
    const std::optional<QDateTime> expiry = expiryOf(prepared.expiresAt);
    std::map<QUuid, CodebaseDesignSession> designs = designs_;
    const auto existing = designs.find(id);
    // Preparing a known design again renews its worker and expiry but keeps the state it had
    // reached.
    const CodebaseDesignSession::State state =
        existing != designs.end() ? existing->second.state : CodebaseDesignSession::State::prepared;
    designs[id] = CodebaseDesignSession{id, state, prepared.workerId, expiry, std::nullopt};
    setDesigns(std::move(designs));
    return PreparedDesign{id, prepared.workerId, prepared.reading, prepared.codex, expiry};
}

QCoro::Task<CheckoutInspection> ManagedCodebaseService::inspectCheckout(QString folder)
{
    const Bound bound(this);
    co_await bound(ensureRunning());
    auto asking = request(ServiceCommand{ServiceCommandInspectCheckout{std::move(folder)}});
    const ServiceMessage reply = co_await bound(std::move(asking));
    if (const auto* inspected = std::get_if<ServiceMessageInspected>(&reply.value))
        co_return inspected->inspection;
    throw CodebaseServiceError::protocolFailure(QStringLiteral("unexpected reply to inspect"));
}

QCoro::Task<CodexCheck> ManagedCodebaseService::checkCodex(std::optional<QString> path)
{
    const Bound bound(this);
    co_await bound(ensureRunning());
    // The path is copied into the command, not moved, because the result below returns it too.
    auto asking = request(ServiceCommand{ServiceCommandCheckCodex{path}});
    const ServiceMessage reply = co_await bound(std::move(asking));
    if (const auto* checked = std::get_if<ServiceMessageCodexChecked>(&reply.value))
        co_return CodexCheck{path, checked->reading.version, checked->reading.ready, checked->problem};
    throw CodebaseServiceError::protocolFailure(QStringLiteral("unexpected reply to checkCodex"));
}

QCoro::Task<void> ManagedCodebaseService::releaseRun(QUuid designID, ServiceCommandReleaseRunReason reason)
{
    const Bound bound(this);
    // A service that is not running is not started just to be told. A failed request is dropped,
    // so that the design still ends on this side.
    if (phase_ == Phase::running) {
        std::optional<ServiceMessage> ignored;
        std::exception_ptr failure;
        auto asking = request(ServiceCommand{ServiceCommandReleaseRun{designText(designID), reason}});
        co_await bound(keepingFailure(std::move(asking), ignored, failure));
    }
    endDesign(designID);
}

} // namespace keldra
