/*
 * Attaches this computer to the design run of one document at a time and gives the run back later.
 * A refresh lists the document as open, picks a connection, looks for Codex, has the host prepare
 * a design, reports it through the API and attaches the run named in the reply. Other calls can
 * run during each co_await, so attached_ is set only at the very end, after checking that the
 * document is still open. From then on a watcher polls the host until the attachment ends, through
 * detach() or because the host no longer has the design.
 */
#include "codebase/ChatCodingAgentSessions.h"

#include "core/Detached.h"
#include "core/Error.h"
#include "core/ErrorAs.h"
#include "core/PlainUuid.h"
#include "core/TimerSleep.h"

namespace keldra {

namespace {

using Reason = ServiceCommandReleaseRunReason;

// The two empty fields are the worker and the repository reading, which only the "attached" report
// built in prepareAndReport() fills in.
CodingAgentSessionReport stateReport(const QString& state, std::optional<QString> why = std::nullopt)
{
    return {state, std::nullopt, std::nullopt, std::move(why)};
}

// A design with no stage equals none of these, so check() counts it as idle, like one in any other
// stage.
bool isWorking(const std::optional<CodebaseDesignSession::Stage>& stage)
{
    using Stage = CodebaseDesignSession::Stage;
    return stage == Stage::claimed || stage == Stage::investigating || stage == Stage::delivering;
}

} // namespace

ChatCodingAgentSessions::ChatCodingAgentSessions(CodebaseDesignHosting& host, CodingAgentSessionAPI* api,
                                                 CodebaseConnectionStore& store, CodexLocator& locator,
                                                 CodebaseInspecting* inspector, QString label, QObject* parent)
    : QObject(parent), host_(host), api_(api), store_(store), locator_(locator), inspector_(inspector),
      label_(std::move(label)), sleep_(timerSleep)
{
}

// Empties the list only: an existing attachment and its watcher carry on. A start still under way
// finds its document gone in attachRun() and gives its run back.
void ChatCodingAgentSessions::clearOpen()
{
    if (open_.empty())
        return;
    open_.clear();
    emit changed();
}

bool ChatCodingAgentSessions::isOpen(const QString& assetID) const
{
    return std::any_of(open_.begin(), open_.end(), [&](const auto& entry) { return entry.first == assetID; });
}

void ChatCodingAgentSessions::setAttached(std::optional<Attached> attached)
{
    if (attached_ == attached)
        return;
    attached_ = std::move(attached);
    emit changed();
}

void ChatCodingAgentSessions::setLastProblem(std::optional<QString> problem)
{
    if (lastProblem_ == problem)
        return;
    lastProblem_ = std::move(problem);
    emit changed();
}

QCoro::Task<void> ChatCodingAgentSessions::refresh(QString assetID, QString repository)
{
    const Bound bound(this);
    // Dropping the old entry first keeps one entry per document, with the newest repository, and
    // moves it to the end.
    std::erase_if(open_, [&](const auto& entry) { return entry.first == assetID; });
    open_.emplace_back(assetID, repository);
    emit changed();
    if (attached_ && attached_->assetID == assetID)
        co_return;
    // Without an API, or with an id that is not a UUID, the document stays listed as open but
    // nothing is prepared and no reason is reported.
    const std::optional<QUuid> designID = plainUuid(assetID);
    if (!api_ || !designID)
        co_return;
    auto choosing = usableConnection(repository);
    const std::variant<CodebaseConnection, QString> usable = co_await bound(std::move(choosing));
    if (const auto* why = std::get_if<QString>(&usable)) {
        co_await bound(refuse(assetID, *why));
        co_return;
    }
    const CodexCheck* codex = locator_.setup().ready();
    if (!codex) {
        co_await bound(refuse(assetID, QStringLiteral("codex_not_found")));
        co_return;
    }
    auto preparing = prepareAndReport(assetID, *designID, std::get<CodebaseConnection>(usable), *codex);
    co_await bound(std::move(preparing));
}

// An authorized connection of the repository before any other; its status read afresh.
QCoro::Task<std::variant<CodebaseConnection, QString>> ChatCodingAgentSessions::usableConnection(QString repository)
{
    const Bound bound(this);
    // Held as a copy because refusal() can replace the store's list while it is awaited, which
    // would leave a pointer into it dangling.
    std::optional<CodebaseConnection> chosen;
    for (const CodebaseConnection& connection : store_.connections()) {
        if (connection.repositoryIdentity != repository)
            continue;
        // The first match holds its place until an authorized one turns up. With A unauthorized
        // and B and C authorized, B is chosen; A alone is still passed on, and refusal() answers
        // "not_authorized".
        if (!chosen || (!chosen->isAuthorized() && connection.isAuthorized()))
            chosen = connection;
    }
    if (!chosen)
        co_return QStringLiteral("folder_missing");
    if (std::optional<QString> refused = co_await bound(store_.refusal(*chosen, inspector_)))
        co_return *std::move(refused);
    co_return *chosen;
}

QCoro::Task<void> ChatCodingAgentSessions::prepareAndReport(QString assetID, QUuid designID, CodebaseConnection connection,
                                                            CodexCheck codex)
{
    const Bound bound(this);
    const std::optional<Attached> before = attached_;
    std::optional<PreparedDesign> prepared;
    std::exception_ptr failure;
    auto preparing = host_.prepare(designID, SessionSummaryPurpose::chat, connection.folderPath, codex.path, label_);
    co_await bound(keepingFailure(std::move(preparing), prepared, failure));
    if (failure) {
        // A failure with a known reason is reported as "not_ready" with that reason; one without
        // is reported as plain "busy".
        if (const std::optional<QString> why = preparationReason(failure))
            co_await bound(refuse(assetID, *why));
        else
            co_await bound(post(stateReport(QStringLiteral("busy")), assetID));
        co_return;
    }
    // The earlier document loses its place only now that the new design is ready, so a failed
    // preparation leaves it attached.
    if (before && before->assetID != assetID) {
        setAttached(std::nullopt);
        co_await bound(post(stateReport(QStringLiteral("busy")), before->assetID));
    }
    const RepositoryReading& reading = prepared->reading;
    CodingAgentSessionReport report{QStringLiteral("attached"), prepared->workerID,
                                    RepositoryReadingReport{reading.identity, reading.branch, reading.commit, reading.treeFingerprint},
                                    std::nullopt};
    std::optional<CodingAgentSessionReply> reply;
    auto reporting = api_->report(assetID, std::move(report));
    co_await bound(keepingFailure(std::move(reporting), reply, failure));
    // The report got no reply, so the run is released but no end of session is sent, hence the
    // false.
    if (failure) {
        co_await bound(failAttach(assetID, *prepared, describe(failure), false));
        co_return;
    }
    // Attaching needs both the run and its revision; if either is absent the prepared design is
    // released as failed.
    if (!reply->runId || !reply->revision) {
        co_await bound(host_.releaseRun(designID, Reason::failed));
        co_return;
    }
    co_await bound(attachRun(assetID, *prepared, connection.id, *reply));
}

QCoro::Task<void> ChatCodingAgentSessions::attachRun(QString assetID, PreparedDesign prepared, QUuid connectionID,
                                                     CodingAgentSessionReply reply)
{
    const Bound bound(this);
    auto attaching = requestAttach(host_, prepared, reply);
    if (const std::optional<QString> problem = co_await bound(std::move(attaching))) {
        // The API has already answered the "attached" report, so here the session is ended as well
        // as the run released.
        co_await bound(failAttach(assetID, prepared, *problem, true));
        co_return;
    }
    host_.markAttached(prepared.designID);
    // close() may have run during the waits above, when attached_ was not yet set and it had
    // nothing to detach. Without this test a closed document would stay attached until the idle
    // limit.
    if (!isOpen(assetID)) {
        co_await bound(host_.releaseRun(prepared.designID, Reason::released));
        std::exception_ptr ignored;
        co_await bound(keepingFailure(api_->end(assetID, prepared.workerID), ignored));
        co_return;
    }
    setAttached(Attached{assetID, prepared.designID, prepared.workerID, connectionID});
    setLastProblem(std::nullopt);
    // Must be fresh before the watcher starts, or time since construction or an earlier attachment
    // would count as idle.
    lastActivity_ = Clock::now();
    startWatcher();
}

QCoro::Task<void> ChatCodingAgentSessions::failAttach(QString assetID, PreparedDesign prepared, QString problem,
                                                      bool endSession)
{
    const Bound bound(this);
    setLastProblem(std::move(problem));
    co_await bound(host_.releaseRun(prepared.designID, Reason::failed));
    if (!endSession)
        co_return;
    std::exception_ptr ignored;
    co_await bound(keepingFailure(api_->end(assetID, prepared.workerID), ignored));
}

QCoro::Task<void> ChatCodingAgentSessions::refuse(QString assetID, QString why)
{
    co_await Bound(this)(post(stateReport(QStringLiteral("not_ready"), why), assetID));
}

QCoro::Task<void> ChatCodingAgentSessions::post(CodingAgentSessionReport report, QString assetID)
{
    const Bound bound(this);
    // An explicit reason wins, "busy" serves as its own problem, and other states clear the last
    // one. This reads the report before it is moved away below, and works without an API too.
    setLastProblem(report.why ? report.why : report.state == QLatin1String("busy") ? std::optional(report.state) : std::nullopt);
    if (!api_)
        co_return;
    std::optional<CodingAgentSessionReply> ignoredReply;
    std::exception_ptr ignored;
    auto posting = api_->report(std::move(assetID), std::move(report));
    co_await bound(keepingFailure(std::move(posting), ignoredReply, ignored));
}

QCoro::Task<void> ChatCodingAgentSessions::close(QString assetID)
{
    std::erase_if(open_, [&](const auto& entry) { return entry.first == assetID; });
    emit changed();
    if (attached_ && attached_->assetID == assetID)
        co_await Bound(this)(detach(true));
}

QCoro::Task<void> ChatCodingAgentSessions::detach(bool report)
{
    const Bound bound(this);
    watcher_.reset();
    if (!attached_)
        co_return;
    // Copied and cleared before the first wait, so a second detach() arriving meanwhile finds
    // nothing and the run is released once.
    const Attached ending = *attached_;
    setAttached(std::nullopt);
    co_await bound(host_.releaseRun(ending.designID, Reason::released));
    if (!report || !api_)
        co_return;
    std::exception_ptr ignored;
    co_await bound(keepingFailure(api_->end(ending.assetID, ending.workerID), ignored));
}

QCoro::Task<void> ChatCodingAgentSessions::forget(QUuid connectionID)
{
    if (attached_ && attached_->connectionID == connectionID)
        co_await Bound(this)(detach(true));
}

void ChatCodingAgentSessions::startWatcher()
{
    // A new ticket retires any earlier watcher: if ticket 1 is asleep when 2 becomes current, 1
    // wakes, sees the mismatch and ends.
    const quint64 ticket = ++nextTicket_;
    watcher_ = ticket;
    // Qualified because the member detach() would otherwise hide the free function.
    keldra::detach(this, [this, ticket](Bound bound) { return bound(watch(ticket)); }, QStringLiteral("ChatCodingAgentSessions"));
}

QCoro::Task<void> ChatCodingAgentSessions::watch(quint64 ticket)
{
    const Bound bound(this);
    while (watcher_ == ticket) {
        std::exception_ptr interrupted;
        co_await bound(keepingFailure(sleep_(checkEvery), interrupted));
        if (watcher_ != ticket)
            co_return;
        // When the check ends the attachment it also resets watcher_, which stops the loop.
        co_await bound(check(Clock::now()));
    }
}

QCoro::Task<void> ChatCodingAgentSessions::check(Clock::time_point now)
{
    if (!attached_)
        co_return;
    const std::optional<CodebaseDesignSession> design = host_.design(attached_->designID);
    if (!design) {
        // The host no longer has the design, so only the local state is dropped, with no run
        // released and no end sent.
        setAttached(std::nullopt);
        watcher_.reset();
        co_return;
    }
    if (isWorking(design->stage))
        lastActivity_ = now;
    // With the default limits, a design last seen working at 600 s is detached by the first check
    // at or after 1500 s; checks come about 30 s apart, so it may be slightly later.
    if (now - lastActivity_ >= idleLimit)
        co_await Bound(this)(detach(true));
}

} // namespace keldra
