/*
 * Carries a chat from focus to an attached run: refresh leads to attach, which picks a folder, has
 * the host prepare a design and reports it to the backend. A reply with a run goes on to
 * attachRun, while an unknown chat leaves the design in waiting_, to be finished through
 * pendingReport and confirm. These coroutines share attached_, waiting_ and the watcher ticket,
 * which can change at any suspension, so ids needed later are copied first. A watcher started on
 * either outcome runs check at intervals until its ticket is withdrawn or replaced.
 */
#include "codebase/ChatAskSessions.h"

#include "api/APIError.h"
#include "core/Detached.h"
#include "core/Error.h"
#include "core/ErrorAs.h"
#include "core/PlainUuid.h"
#include "core/PlatformWords.h"
#include "core/TimerSleep.h"

namespace keldra {

namespace {

using Reason = ServiceCommandReleaseRunReason;

CodingAgentSessionReport notReady(QString why)
{
    // The last field is the reason, which post also copies into lastReason_ for status to show.
    return {QStringLiteral("not_ready"), std::nullopt, std::nullopt, std::move(why)};
}

CodingAgentSessionReport attachedReport(const PreparedDesign& prepared)
{
    const RepositoryReading& reading = prepared.reading;
    return {QStringLiteral("attached"), prepared.workerID,
            RepositoryReadingReport{reading.identity, reading.branch, reading.commit, reading.treeFingerprint}, std::nullopt};
}

// The backend's answer for a chat it does not have yet.
bool isUnknownChat(const std::exception_ptr& failure)
{
    // The kind, the status and the payload code must all match. A 404 without a payload counts as
    // an ordinary failure, so prepareAndReport releases the run instead of keeping the design
    // waiting.
    const std::optional<APIError> error = errorAs<APIError>(failure);
    return error && error->kind() == APIError::Kind::serverError && error->statusCode() == 404 && error->payload() &&
           error->payload()->code == QLatin1String("not_found");
}

LocalCodingStatus notReadyStatus(QString reason, QString fix, const std::optional<QString>& device)
{
    return {false, std::move(reason), std::move(fix), std::nullopt, device, false};
}

// Rule 5 of the readiness: what a Codex setup that cannot run yet tells the user, none otherwise.
std::optional<QString> codexFix(const CodexSetup& setup)
{
    if (std::holds_alternative<CodexSetup::Missing>(setup.value))
        return QStringLiteral("Keldra could not find Codex. Install it, or choose where it is.");
    if (const auto* unsupported = std::get_if<CodexSetup::Unsupported>(&setup.value))
        return unsupported->problem;
    if (const auto* unreachable = std::get_if<CodexSetup::Unreachable>(&setup.value))
        return unreachable->message;
    // A setup in none of the states above needs no fix, and status moves on to its next rule.
    return std::nullopt;
}

} // namespace

ChatAskSessions::ChatAskSessions(CodebaseDesignHosting& host, AskSessionAPI* api, CodebaseConnectionStore& store,
                                 CodexLocator& locator, CodebaseInspecting* inspector, QString label,
                                 std::optional<QString> device, QObject* parent)
    : QObject(parent), host_(host), api_(api), store_(store), locator_(locator), inspector_(inspector),
      label_(std::move(label)), device_(std::move(device)), sleep_(timerSleep)
{
}

void ChatAskSessions::clearChats()
{
    // Focus and choices are cleared together under one signal. An attached or waiting session is
    // left as it is; ending one is the work of detach.
    if (!focused_ && choices_.empty())
        return;
    focused_.reset();
    choices_.clear();
    emit changed();
}

bool ChatAskSessions::belongs(const QString& conversationID) const
{
    return (attached_ && attached_->conversationID == conversationID) ||
           (waiting_ && waiting_->conversationID == conversationID);
}

void ChatAskSessions::setAttached(std::optional<Attached> attached)
{
    // Setting an equal value emits nothing, so watchers of changed are not woken for it. The other
    // setters below follow the same rule.
    if (attached_ == attached)
        return;
    attached_ = std::move(attached);
    emit changed();
}

void ChatAskSessions::setWaiting(std::optional<Waiting> waiting)
{
    if (waiting_ == waiting)
        return;
    waiting_ = std::move(waiting);
    emit changed();
}

void ChatAskSessions::setLastReason(std::optional<QString> reason)
{
    if (lastReason_ == reason)
        return;
    lastReason_ = std::move(reason);
    emit changed();
}

void ChatAskSessions::setLastProblem(std::optional<QString> problem)
{
    if (lastProblem_ == problem)
        return;
    lastProblem_ = std::move(problem);
    emit changed();
}

std::optional<CodebaseConnection> ChatAskSessions::connection(const QUuid& id) const
{
    for (const CodebaseConnection& stored : store_.connections()) {
        if (stored.id == id)
            return stored;
    }
    // A choice or session can outlive the stored connection it names, so callers must handle none.
    return std::nullopt;
}

std::vector<CodebaseConnection> ChatAskSessions::readyConnections() const
{
    std::vector<CodebaseConnection> ready;
    for (const CodebaseConnection& stored : store_.connections()) {
        if (stored.isAuthorized() && store_.status(stored.id).ready())
            ready.push_back(stored);
    }
    return ready;
}

QCoro::Task<void> ChatAskSessions::refresh(QString conversationID)
{
    // Focus moves even when the chat already has a session; the check below then keeps that
    // session from being prepared a second time.
    if (focused_ != conversationID) {
        focused_ = conversationID;
        emit changed();
    }
    if (belongs(conversationID))
        co_return;
    co_await Bound(this)(attach(std::move(conversationID)));
}

QCoro::Task<void> ChatAskSessions::attach(QString conversationID)
{
    const Bound bound(this);
    // The conversation id doubles as the design id, so an id that is not a plain UUID ends here
    // without a report.
    const std::optional<QUuid> designID = plainUuid(conversationID);
    if (!api_ || !designID)
        co_return;
    auto choosing = usableConnection(conversationID);
    const std::variant<CodebaseConnection, QString> usable = co_await bound(std::move(choosing));
    if (const auto* why = std::get_if<QString>(&usable)) {
        co_await bound(post(notReady(*why), conversationID));
        co_return;
    }
    // The pointer is into the locator's setup, so the check is passed on by value and
    // prepareAndReport does not depend on the setup staying unchanged while it is suspended.
    const CodexCheck* codex = locator_.setup().ready();
    if (!codex) {
        co_await bound(post(notReady(QStringLiteral("codex_not_found")), conversationID));
        co_return;
    }
    auto preparing = prepareAndReport(conversationID, *designID, std::get<CodebaseConnection>(usable), *codex);
    co_await bound(std::move(preparing));
}

// The chat's own choice while it is stored (whatever its state), else the one ready connection,
// else the first authorized one; its status read afresh.
QCoro::Task<std::variant<CodebaseConnection, QString>> ChatAskSessions::usableConnection(QString conversationID)
{
    const Bound bound(this);
    std::optional<CodebaseConnection> chosen;
    // A choice whose connection is no longer stored gives none here, and the chat falls back to
    // the automatic pick.
    if (const auto choice = choices_.find(conversationID); choice != choices_.end())
        chosen = connection(choice->second);
    if (!chosen) {
        const std::vector<CodebaseConnection> ready = readyConnections();
        // With two or more ready folders nothing is guessed; the user has to choose, and status
        // asks for that choice.
        if (ready.size() >= 2)
            co_return QStringLiteral("several_codebases");
        const auto& stored = store_.connections();
        // With A unauthorized, B authorized but not ready and no ready folder, B is taken here,
        // and the refusal check below then gives the precise reason it cannot serve.
        const auto authorized = std::find_if(stored.begin(), stored.end(), [](const auto& c) { return c.isAuthorized(); });
        if (ready.size() == 1)
            chosen = ready.front();
        else if (authorized != stored.end())
            chosen = *authorized;
        else
            co_return stored.empty() ? QStringLiteral("folder_missing") : QStringLiteral("not_authorized");
    }
    // This runs for a chosen connection too, which may have lost its authorization or its folder
    // since the choice was made.
    if (std::optional<QString> refused = co_await bound(store_.refusal(*chosen, inspector_)))
        co_return *std::move(refused);
    co_return *chosen;
}

// Another chat's session gives way only once this chat's design is prepared.
QCoro::Task<void> ChatAskSessions::prepareAndReport(QString conversationID, QUuid designID, CodebaseConnection connection,
                                                    CodexCheck codex)
{
    const Bound bound(this);
    // A copy, because attached_ is cleared further down while the old conversation and worker ids
    // are still needed to end that session.
    const std::optional<Attached> before = attached_;
    std::optional<PreparedDesign> prepared;
    std::exception_ptr failure;
    auto preparing = host_.prepare(designID, SessionSummaryPurpose::ask, connection.folderPath, codex.path, label_);
    co_await bound(keepingFailure(std::move(preparing), prepared, failure));
    if (failure) {
        // A failure without a preparation reason is reported as busy and leaves lastProblem_
        // alone; one with a reason is reported as not ready under that reason.
        const std::optional<QString> why = preparationReason(failure);
        if (!why) {
            co_await bound(post({QStringLiteral("busy"), std::nullopt, std::nullopt, std::nullopt}, conversationID));
            co_return;
        }
        // A changed checkout is the user's to settle, not a problem of the service.
        if (*why != QLatin1String("checkout_changed"))
            setLastProblem(describe(failure));
        co_await bound(post(notReady(*why), conversationID));
        co_return;
    }
    if (before && before->conversationID != conversationID) {
        setAttached(std::nullopt);
        co_await bound(endSession(before->conversationID, before->workerID));
    }
    if (waiting_ && waiting_->conversationID != conversationID)
        setWaiting(std::nullopt);
    // failure is still null at this point, since every failed preparation returned above, so it
    // can be used again for the report.
    std::optional<CodingAgentSessionReply> reply;
    auto reporting = api_->report(conversationID, attachedReport(*prepared));
    co_await bound(keepingFailure(std::move(reporting), reply, failure));
    // Not an error: the backend learns of the chat with its first message. Until then the design
    // is held in waiting_, where pendingReport reads it, and the watcher keeps it prepared.
    if (failure && isUnknownChat(failure)) {
        setWaiting(Waiting{conversationID, designID, *prepared, connection.id});
        setLastReason(std::nullopt);
        startWatcher();
        co_return;
    }
    if (failure)
        setLastProblem(describe(failure));
    // Attaching needs both a run id and a revision, so a reply with a run id but no revision
    // releases the run as failed. Testing failure first keeps an absent reply from being read.
    if (failure || !reply->runId || !reply->revision) {
        co_await bound(host_.releaseRun(designID, Reason::failed));
        co_return;
    }
    co_await bound(attachRun(conversationID, *prepared, connection.id, *reply));
}

QCoro::Task<void> ChatAskSessions::attachRun(QString conversationID, PreparedDesign prepared, QUuid connectionID,
                                             CodingAgentSessionReply reply)
{
    const Bound bound(this);
    auto attaching = requestAttach(host_, prepared, reply);
    // A value here is a problem and none means success. On a problem the host lets go of the run
    // first, and then the backend is told that the session is over, since it had already handed
    // out a run.
    if (const std::optional<QString> problem = co_await bound(std::move(attaching))) {
        setLastProblem(*problem);
        co_await bound(host_.releaseRun(prepared.designID, Reason::failed));
        co_await bound(endSession(conversationID, prepared.workerID));
        co_return;
    }
    // The host is marked before setAttached emits changed, so whoever reacts to the signal finds
    // the host already up to date.
    host_.markAttached(prepared.designID);
    setAttached(Attached{conversationID, prepared.designID, prepared.workerID, connectionID});
    setLastReason(std::nullopt);
    setLastProblem(std::nullopt);
    startWatcher();
}

QCoro::Task<void> ChatAskSessions::post(CodingAgentSessionReport report, QString conversationID)
{
    const Bound bound(this);
    // An explicit reason wins, a busy report uses its state as the reason, and other reports clear
    // it. For example, notReady with "codex_not_found" stores "codex_not_found", and a busy report
    // stores "busy".
    setLastReason(report.why ? report.why : report.state == QLatin1String("busy") ? std::optional(report.state) : std::nullopt);
    if (!api_)
        co_return;
    std::optional<CodingAgentSessionReply> ignoredReply;
    std::exception_ptr ignored;
    auto posting = api_->report(std::move(conversationID), std::move(report));
    // The reply and any failure are dropped: the local reason is already set, and the session does
    // not depend on this report arriving.
    co_await bound(keepingFailure(std::move(posting), ignoredReply, ignored));
}

QCoro::Task<void> ChatAskSessions::endSession(QString conversationID, QString workerID)
{
    if (!api_)
        co_return;
    // Ending is best effort; a failure must not stop the caller from going on with its local
    // cleanup or the next chat.
    std::exception_ptr ignored;
    co_await Bound(this)(keepingFailure(api_->end(std::move(conversationID), std::move(workerID)), ignored));
}

std::optional<CodingAgentSessionReport> ChatAskSessions::pendingReport(const QString& conversationID) const
{
    // A design the host no longer has must not be announced, because the run handed out for it
    // could not be attached.
    if (!waiting_ || waiting_->conversationID != conversationID || !host_.design(waiting_->designID))
        return std::nullopt;
    return attachedReport(waiting_->prepared);
}

QCoro::Task<void> ChatAskSessions::confirm(QString conversationID, CodingAgentSessionReply reply)
{
    const Bound bound(this);
    if (!waiting_ || waiting_->conversationID != conversationID)
        co_return;
    // Copied and cleared before the first suspension, so a second confirm for the same chat finds
    // nothing waiting and returns instead of attaching twice.
    const Waiting waited = *waiting_;
    setWaiting(std::nullopt);
    if (reply.state == QLatin1String("attached") && reply.runId && reply.revision) {
        co_await bound(attachRun(conversationID, waited.prepared, waited.connectionID, reply));
        co_return;
    }
    setLastProblem(QStringLiteral("Keldra did not attach this chat's codebase (") + reply.state + QStringLiteral(")."));
    co_await bound(host_.releaseRun(waited.designID, Reason::failed));
}

QCoro::Task<void> ChatAskSessions::close(QString conversationID)
{
    if (focused_ == conversationID) {
        focused_.reset();
        emit changed();
    }
    // Closing a chat without a session only drops its focus, so another chat's session goes on.
    if (belongs(conversationID))
        co_await Bound(this)(detach(true));
}

QCoro::Task<void> ChatAskSessions::choose(QUuid connectionID, QString conversationID)
{
    const Bound bound(this);
    // Stored before the detach and refresh below, because usableConnection reads the choice to
    // pick the folder.
    choices_[conversationID] = connectionID;
    emit changed();
    // Choosing the folder already in use keeps the session. If the chat runs on A and B is chosen,
    // the session on A ends, belongs turns false, and the refresh below attaches B.
    if (attached_ && attached_->conversationID == conversationID && attached_->connectionID != connectionID)
        co_await bound(detach(true));
    // No end report is asked for, since the backend has no session yet for a chat that is still
    // waiting.
    if (waiting_ && waiting_->conversationID == conversationID && waiting_->connectionID != connectionID)
        co_await bound(detach(false));
    co_await bound(refresh(conversationID));
}

QCoro::Task<void> ChatAskSessions::forget(QUuid connectionID)
{
    // Chats that had chosen this connection return to the automatic pick; choices of other
    // connections stay.
    if (std::erase_if(choices_, [&](const auto& entry) { return entry.second == connectionID; }) > 0)
        emit changed();
    if ((attached_ && attached_->connectionID == connectionID) || (waiting_ && waiting_->connectionID == connectionID))
        co_await Bound(this)(detach(true));
}

QCoro::Task<void> ChatAskSessions::detach(bool report)
{
    const Bound bound(this);
    // Withdrawing the ticket first makes a sleeping watcher end when it wakes, instead of running
    // check in the middle of the teardown.
    watcher_.reset();
    if (waiting_) {
        const QUuid design = waiting_->designID;
        // State is cleared before the release is awaited, so another call arriving during the
        // suspension does not release the same design again.
        setWaiting(std::nullopt);
        co_await bound(host_.releaseRun(design, Reason::released));
    }
    if (!attached_)
        co_return;
    const Attached ending = *attached_;
    setAttached(std::nullopt);
    co_await bound(host_.releaseRun(ending.designID, Reason::released));
    // Without a report the backend is not told, but the host's run has been released either way.
    if (report)
        co_await bound(endSession(ending.conversationID, ending.workerID));
}

void ChatAskSessions::startWatcher()
{
    // Tickets only grow, so an older watcher cannot match again. If watcher 1 sleeps while a
    // second start sets the ticket to 2, watch(1) wakes, sees 2 and returns, leaving one watcher
    // running.
    const quint64 ticket = ++nextTicket_;
    watcher_ = ticket;
    // The namespace must be spelled out, because the member detach(bool) hides the free function
    // of that name.
    keldra::detach(this, [this, ticket](Bound bound) { return bound(watch(ticket)); }, QStringLiteral("ChatAskSessions"));
}

QCoro::Task<void> ChatAskSessions::watch(quint64 ticket)
{
    const Bound bound(this);
    while (watcher_ == ticket) {
        std::exception_ptr interrupted;
        co_await bound(keepingFailure(sleep_(checkEvery), interrupted));
        // Tested again after the sleep, since a detach or a newer watcher may have changed the
        // ticket meanwhile. The next sleep begins once check has finished, so one watcher's checks
        // do not overlap.
        if (watcher_ != ticket)
            co_return;
        co_await bound(check());
    }
}

// A waiting design is prepared again so the service keeps it until the chat's first message.
QCoro::Task<void> ChatAskSessions::check()
{
    if (!waiting_) {
        // With nothing waiting, the check only looks at whether the host still has the attached
        // design. If it is gone, the session is dropped here and the watcher stops, without a
        // report to the backend.
        if (attached_ && !host_.design(attached_->designID)) {
            setAttached(std::nullopt);
            watcher_.reset();
        }
        co_return;
    }
    const std::optional<CodebaseConnection> folder = connection(waiting_->connectionID);
    const CodexCheck* codex = locator_.setup().ready();
    // Renewing needs the hosted design, the stored connection and a ready setup. When one is gone
    // the chat stops waiting, and a later refresh can start it afresh.
    if (!host_.design(waiting_->designID) || !folder || !codex) {
        setWaiting(std::nullopt);
        co_return;
    }
    std::optional<PreparedDesign> ignoredDesign;
    std::exception_ptr ignored;
    auto preparing = host_.prepare(waiting_->designID, SessionSummaryPurpose::ask, folder->folderPath, codex->path, label_);
    // The outcome is ignored: waiting_ stays set, so a failed renewal is tried again at the next
    // check as long as the conditions above hold.
    co_await Bound(this)(keepingFailure(std::move(preparing), ignoredDesign, ignored));
}

LocalCodingStatus ChatAskSessions::status(const std::optional<QString>& conversationID) const
{
    // A live session comes before every other rule, so an attached chat reads as ready even if its
    // folder's stored status has changed. The name is none once the connection is no longer
    // stored.
    if (conversationID && attached_ && attached_->conversationID == *conversationID) {
        const std::optional<CodebaseConnection> used = connection(attached_->connectionID);
        return {true, std::nullopt, std::nullopt, used ? std::optional(used->displayName) : std::nullopt, device_, false};
    }
    const auto& stored = store_.connections();
    if (stored.empty())
        return notReadyStatus(QStringLiteral("folder_missing"),
                              PlatformWords::local(QStringLiteral("Connect a codebase in Settings › Codebase on this Mac.")), device_);
    if (std::none_of(stored.begin(), stored.end(), [](const auto& c) { return c.isAuthorized(); }))
        return notReadyStatus(QStringLiteral("not_authorized"),
                       QStringLiteral("Allow Keldra to use the codebase folder in Settings › Codebase."), device_);
    const std::vector<CodebaseConnection> ready = readyConnections();
    // Folders are authorized here but none is ready. The reason from the last attempt is shown if
    // there is one, since it says more than the general one.
    if (ready.empty())
        return notReadyStatus(lastReason_.value_or(QStringLiteral("folder_missing")),
                       QStringLiteral("The codebase folder is not ready. Check it in Settings › Codebase."), device_);
    if (const std::optional<QString> fix = codexFix(locator_.setup()))
        return {false, QStringLiteral("codex_not_found"), *fix, std::nullopt, device_, false};
    std::optional<CodebaseConnection> chosen;
    if (conversationID) {
        if (const auto choice = choices_.find(*conversationID); choice != choices_.end())
            chosen = connection(choice->second);
    }
    // The last field is true in this result alone: coding is possible, but the user must first
    // pick one of several ready folders.
    if (!chosen && ready.size() >= 2)
        return {true, std::nullopt, std::nullopt, std::nullopt, device_, true};
    // Here ready holds at least one folder, and exactly one when nothing was chosen, so front() is
    // valid and unambiguous.
    const QString name = chosen ? chosen->displayName : ready.front().displayName;
    // Everything looks ready, yet the last attempt was turned down, so its reason stands until an
    // attempt gets through and clears it.
    if (lastReason_)
        return {false, lastReason_, lastProblem_, name, device_, false};
    return {true, std::nullopt, std::nullopt, name, device_, false};
}

} // namespace keldra
