/*
 * Leads a plan step from a chosen folder to a running draft, and passes documents and chats on to
 * their session objects. A step goes through connectFolder or select, then authorize, then
 * startDraft, which renews the checks, asks need and hands the inputs to grounded_; settleStart
 * turns the result into the answer. Signals of the store, locator and coordinator are joined into
 * stepsChanged, after which listeners read the state again. State can change during an await, so
 * the coroutines take their arguments by value and look connections up by ID.
 */
#include "codebase/CodebaseDesignController.h"

#include "codebase/ManagedCodebaseService.h"
#include "core/AppStorageRoots.h"
#include "core/Defaults.h"
#include "core/Detached.h"
#include "core/PlatformWords.h"
#include "storage/ContentDigest.h"

#include <QDir>
#include <QSysInfo>

namespace keldra {

namespace {

std::unique_ptr<CodexLocator> usualLocator()
{
    return std::make_unique<CodexLocator>(Defaults::shared(), CodexLocator::defaultCandidates(QDir::homePath()),
                                          &CodexLocator::isExecutableFile);
}

} // namespace

CodebaseDesignController::CodebaseDesignController(std::shared_ptr<APIClient> api, ManagedCodebaseService& service, QObject* parent)
    : CodebaseDesignController(service, AppStorageRoots::shared().applicationSupport, nullptr, parent,
                               makeCodebaseGenerationAPI(api), makeCodingAgentSessionAPI(api), makeAskSessionAPI(api))
{
    // The three API makers above each took a copy of the pointer, so it can be given away here;
    // the other constructor leaves packetClient_ empty.
    packetClient_ = std::move(api);
}

void CodebaseDesignController::followRunsWith(std::function<std::shared_ptr<ShapeSyncManager>()> sync)
{
    runObserver_->setSync(std::move(sync));
}

// Members are set up in the order the header declares them, not the order written here.
// codingAgents_ and asks_ are built from *hosting_, store_, *locator_ and their own API pointers,
// so those must stay declared before them; otherwise a pointer not yet set would be dereferenced.
CodebaseDesignController::CodebaseDesignController(ManagedCodebaseService& service, QString applicationSupport,
                                                   std::unique_ptr<CodexLocator> locator, QObject* parent,
                                                   std::unique_ptr<CodebaseGenerationAPI> generation,
                                                   std::unique_ptr<CodingAgentSessionAPI> sessions,
                                                   std::unique_ptr<AskSessionAPI> asks)
    : QObject(parent), service_(service), store_(std::move(applicationSupport)),
      locator_(locator ? std::move(locator) : usualLocator()), runObserver_(std::make_unique<LazyElectricAssetRunObserver>(nullptr)),
      generation_(std::move(generation)), hosting_(makeCodebaseDesignHosting(service)), sessionsAPI_(std::move(sessions)),
      codingAgents_(std::make_unique<ChatCodingAgentSessions>(*hosting_, sessionsAPI_.get(), store_, *locator_, &service_,
                                                              workerLabel())),
      asksAPI_(std::move(asks)),
      asks_(std::make_unique<ChatAskSessions>(*hosting_, asksAPI_.get(), store_, *locator_, &service_, workerLabel(),
                                              hostName()))
{
    connect(locator_.get(), &CodexLocator::setupChanged, this, &CodebaseDesignController::stepsChanged);
    connect(&store_, &CodebaseConnectionStore::connectionsChanged, this, &CodebaseDesignController::stepsChanged);
    connect(&store_, &CodebaseConnectionStore::statusesChanged, this, &CodebaseDesignController::stepsChanged);
    // With no generation API grounded_ stays null, which the methods using it must allow for:
    // startDraft starts nothing, progress answers none, and stop reports that it couldn't.
    if (generation_) {
        grounded_ = std::make_unique<GroundedDesignCoordinator>(*generation_, *hosting_, *runObserver_,
                                                                GroundedDesignCoordinator::Timing{});
        connect(grounded_.get(), &GroundedDesignCoordinator::runsChanged, this, &CodebaseDesignController::stepsChanged);
    }
    // The store is ours, so it never calls this after the controller is gone.
    store_.willForget = [this](CodebaseConnection connection) { return prepareToForget(std::move(connection)); };
}

CodebaseDesignController::~CodebaseDesignController() = default;

std::optional<QString> CodebaseDesignController::hostName()
{
    const QString name = QSysInfo::machineHostName().trimmed();
    return name.isEmpty() ? std::nullopt : std::optional(name);
}

QString CodebaseDesignController::workerLabel()
{
    const QString name = hostName().value_or(QString());
    // A computer called Studio gives "Keldra on Studio"; one whose name is empty or just spaces
    // gets the general wording.
    return name.isEmpty() ? PlatformWords::local(QStringLiteral("Keldra on this Mac")) : QStringLiteral("Keldra on ") + name;
}

CodexChecking& CodebaseDesignController::checker()
{
    return service_;
}

void CodebaseDesignController::setScope(std::optional<CodebaseServiceScope> scope)
{
    // This method can't await, so the open documents and chats are cleared here and the sessions
    // are let go in detached tasks. Those tasks capture the session objects, not the controller.
    codingAgents_->clearOpen();
    ChatCodingAgentSessions* sessions = codingAgents_.get();
    detach(sessions, [sessions](Bound bound) { return bound(sessions->detach(true)); }, QStringLiteral("CodebaseDesignController"));
    asks_->clearChats();
    ChatAskSessions* asks = asks_.get();
    detach(asks, [asks](Bound bound) { return bound(asks->detach(true)); }, QStringLiteral("CodebaseDesignController"));
    // usesCodebase looks for choices in this map alone, so one left over from the previous user
    // would still count although its connection is no longer in the list.
    selections_.clear();
    writesWithoutCodebase_.clear();
    emit stepsChanged();
    store_.setScope(std::move(scope));
}

void CodebaseDesignController::recordCodexReply(const ServiceMessageCodexReply& reply)
{
    // The book is copied first and compared afterwards, so a reply that leaves it equal sends no
    // signal.
    const CodexLogBook before = codexLog_;
    codexLog_.append(reply);
    if (codexLog_ != before)
        emit codexLogChanged();
}

std::vector<CodexLogLine> CodebaseDesignController::codexLines(const std::vector<QString>& designIDs, Timestamp since) const
{
    return codexLog_.linesFor(designIDs, since);
}

std::optional<CodebaseConnection> CodebaseDesignController::connection(const QString& stepKey) const
{
    const auto chosen = selections_.find(stepKey);
    if (chosen == selections_.end())
        return std::nullopt;
    // The choice is just an ID, looked up in the store's current list on each call. A connection
    // moved or authorized since is returned as it is now, and one that was removed gives none even
    // while the selection is still there.
    for (const CodebaseConnection& connection : store_.connections()) {
        if (connection.id == chosen->second)
            return connection;
    }
    return std::nullopt;
}

std::optional<CodebaseConnection> CodebaseDesignController::previousConnection(const QString& stepKey) const
{
    if (selections_.contains(stepKey))
        return std::nullopt;
    return store_.connectionForStep(stepKey);
}

std::optional<QString> CodebaseDesignController::lastProblem(const QString& stepKey) const
{
    const auto found = lastProblem_.find(stepKey);
    return found == lastProblem_.end() ? std::nullopt : std::optional(found->second);
}

void CodebaseDesignController::setLastProblem(const QString& stepKey, std::optional<QString> problem)
{
    // An unchanged problem sends no signal: clearing a step that has none, or meeting the same
    // message twice, is silent. Without this test each repeated check would wake the listeners.
    if (lastProblem(stepKey) == problem)
        return;
    if (problem)
        lastProblem_[stepKey] = *problem;
    else
        lastProblem_.erase(stepKey);
    emit stepsChanged();
}

// Permission first, whatever the folder's state: nothing is read before the user allows it.
std::optional<CodebaseNeed> CodebaseDesignController::need(const QString& stepKey) const
{
    const std::optional<CodebaseConnection> chosen = connection(stepKey);
    // No choice gives the same answer as nothing needed, so callers that must tell the two apart
    // ask connection first, as startDraft does.
    if (!chosen)
        return std::nullopt;
    // The first need found is the one reported: a connection without permission whose folder is
    // also missing answers Authorization, and once it is authorized the next call answers Folder.
    if (!chosen->isAuthorized())
        return CodebaseNeed{CodebaseNeed::Authorization{}};
    const CodebaseConnectionStatus status = store_.status(chosen->id);
    if (!status.ready())
        return CodebaseNeed{CodebaseNeed::Folder{status}};
    if (!locator_->setup().ready())
        return CodebaseNeed{CodebaseNeed::Codex{locator_->setup()}};
    return std::nullopt;
}

QCoro::Task<void> CodebaseDesignController::select(QUuid connectionID, QString stepKey)
{
    const Bound bound(this);
    // The new choice replaces the step's old one and undoes an earlier writeWithoutCodebase. The
    // problem is erased directly, not through setLastProblem, so all three changes share the one
    // signal below, sent before the folder check is awaited.
    selections_[stepKey] = connectionID;
    writesWithoutCodebase_.erase(stepKey);
    lastProblem_.erase(stepKey);
    emit stepsChanged();
    if (const std::optional<CodebaseConnection> chosen = connection(stepKey))
        co_await bound(store_.refreshStatus(*chosen, service_));
}

void CodebaseDesignController::clearChoice(const QString& stepKey)
{
    selections_.erase(stepKey);
    writesWithoutCodebase_.erase(stepKey);
    emit stepsChanged();
}

void CodebaseDesignController::writeWithoutCodebase(const QString& stepKey)
{
    // The selection is kept and merely overruled; select or clearChoice lifts this again. insert
    // reports whether the key was new, so a second call is silent.
    if (writesWithoutCodebase_.insert(stepKey).second)
        emit stepsChanged();
}

QCoro::Task<void> CodebaseDesignController::connectFolder(QString folder, QString stepKey)
{
    const Bound bound(this);
    std::optional<CheckoutInspection> inspection;
    std::exception_ptr failure;
    // The outcome is either a reading in inspection or an exception in failure, so a refused
    // folder becomes text for the step instead of an exception for the caller. inspection may be
    // dereferenced once failure was found empty.
    co_await bound(keepingFailure(service_.inspectCheckout(folder), inspection, failure));
    if (failure) {
        setLastProblem(stepKey, describe(failure));
        co_return;
    }
    const CodebaseConnection connection = store_.connect(inspection->root, inspection->reading.identity);
    co_await bound(select(connection.id, stepKey));
}

void CodebaseDesignController::authorize(const QUuid& connectionID)
{
    store_.authorize(connectionID, QDateTime::currentDateTimeUtc());
}

// Any checkout is taken as the new place; a failed reading becomes the connection's status.
QCoro::Task<void> CodebaseDesignController::locate(CodebaseConnection connection)
{
    const Bound bound(this);
    const std::optional<QString> folder =
        picker_ ? picker_->chooseFolder(QStringLiteral("Choose the folder this codebase is in now.")) : std::nullopt;
    if (!folder)
        co_return;
    std::optional<CheckoutInspection> inspection;
    std::exception_ptr failure;
    co_await bound(keepingFailure(service_.inspectCheckout(*folder), inspection, failure));
    if (failure) {
        store_.setStatus({CodebaseConnectionStatus::Unavailable{describe(failure)}}, connection.id);
        co_return;
    }
    store_.relocate(connection.id, inspection->root, inspection->reading.identity);
    // The connection passed in still names the former folder, so the moved one is found by ID in
    // the store. The loop must end after the await: the list can change while the task is
    // suspended, and the iterator could then be invalid.
    for (const CodebaseConnection& moved : store_.connections()) {
        if (moved.id == connection.id) {
            co_await bound(store_.refreshStatus(moved, service_));
            break;
        }
    }
}

QCoro::Task<void> CodebaseDesignController::chooseCodex()
{
    const Bound bound(this);
    const std::optional<QString> program =
        picker_ ? picker_->chooseProgram(QStringLiteral("Choose the Codex program.")) : std::nullopt;
    if (program)
        co_await bound(locator_->choose(*program, service_));
}

QCoro::Task<void> CodebaseDesignController::forget(CodebaseConnection connection)
{
    const Bound bound(this);
    // The store awaits prepareToForget through willForget before it removes the connection.
    // Choices go afterwards: if two steps chose this folder, both entries are erased and one
    // signal is sent.
    co_await bound(store_.forget(connection.id));
    if (std::erase_if(selections_, [&connection](const auto& entry) { return entry.second == connection.id; }) > 0)
        emit stepsChanged();
}

// A draft still running goes on without the folder: the service lets go of its design.
QCoro::Task<void> CodebaseDesignController::prepareToForget(CodebaseConnection connection)
{
    const Bound bound(this);
    co_await bound(codingAgents_->forget(connection.id));
    co_await bound(asks_->forget(connection.id));
    if (!grounded_)
        co_return;
    for (const QUuid& design : grounded_->liveDesigns(connection.id))
        co_await bound(service_.releaseRun(design, ServiceCommandReleaseRunReason::released));
}

// Works on the list as it stands now: connections added or removed meanwhile wait for the next pass.
QCoro::Task<void> CodebaseDesignController::refreshChecks(std::stop_token stop)
{
    const Bound bound(this);
    if (stop.stop_requested())
        co_return;
    if (!locator_->setup().ready())
        co_await bound(locator_->refresh(service_));
    // A copy, because connections() is a reference to the store's own vector, and a connection
    // added or removed during an await below could invalidate the iterators.
    const std::vector<CodebaseConnection> connections = store_.connections();
    for (const CodebaseConnection& connection : connections) {
        if (stop.stop_requested())
            co_return;
        co_await bound(store_.refreshStatus(connection, service_));
    }
}

QCoro::Task<void> CodebaseDesignController::stop(QString stepKey)
{
    const Bound bound(this);
    bool stopped = false;
    // With no coordinator stopped stays false, so the step gets the same message as after a failed
    // stop; success clears an earlier problem.
    if (grounded_) {
        auto stopping = grounded_->stop(stepKey);
        stopped = co_await bound(std::move(stopping));
    }
    setLastProblem(stepKey, stopped ? std::nullopt : std::optional(QStringLiteral("Keldra couldn't stop it. Try again.")));
}

QWidget* CodebaseDesignController::stepSection(const CodebaseStepContext& context, QWidget* parent)
{
    return viewFactory().stepSection ? viewFactory().stepSection(*this, context, parent) : nullptr;
}

bool CodebaseDesignController::usesCodebase(const QString& stepKey) const
{
    return selections_.contains(stepKey) && !writesWithoutCodebase_.contains(stepKey);
}

// What the step still needs is asked after the checks, of the choice current then; the folder
// written from is the one chosen when the step asked.
QCoro::Task<CodebaseDraftStart> CodebaseDesignController::startDraft(CodebaseStepContext context)
{
    const Bound bound(this);
    const QString key = context.stepKey();
    const std::optional<CodebaseConnection> chosen = connection(key);
    if (!chosen || writesWithoutCodebase_.contains(key))
        co_return CodebaseDraftStart{CodebaseDraftStart::NotGrounded{}};
    kinds_[key] = context.kindName;
    // need reads the stored statuses without looking on disk, so they are renewed first, for every
    // connection and not just the chosen one.
    co_await bound(refreshChecks());
    if (const std::optional<CodebaseNeed> needed = need(key)) {
        setLastProblem(key, needed->message());
        co_return CodebaseDraftStart{CodebaseDraftStart::Blocked{needed->message()}};
    }
    setLastProblem(key, std::nullopt);
    // Tested after the checks, so without a coordinator a step that lacks something answers
    // Blocked, and one that lacks nothing answers NotGrounded.
    if (!grounded_)
        co_return CodebaseDraftStart{CodebaseDraftStart::NotGrounded{}};
    auto starting = grounded_->start(groundedInputs(context, *chosen));
    const GroundedStartResult result = co_await bound(std::move(starting));
    co_return settleStart(key, chosen->id, result);
}

GroundedDesignInputs CodebaseDesignController::groundedInputs(const CodebaseStepContext& context,
                                                              const CodebaseConnection& connection) const
{
    GroundedDesignInputs inputs;
    inputs.taskID = context.taskID;
    inputs.actionID = context.actionID;
    inputs.actionType = context.actionType;
    inputs.actionTitle = context.actionTitle;
    inputs.prompt = context.prompt;
    inputs.folder = connection.folderPath;
    if (const CodexCheck* check = locator_->setup().ready())
        inputs.codexPath = check->path;
    // Worked out from the action and its stance alone: a changed stance text gives another
    // revision, while an edited title or prompt leaves it the same.
    inputs.missionRevision = contentDigest(context.actionID, context.stanceOption, context.stanceText);
    inputs.label = workerLabel();
    inputs.folderID = connection.id;
    return inputs;
}

CodebaseDraftStart CodebaseDesignController::settleStart(const QString& stepKey, const QUuid& connectionID,
                                                         const GroundedStartResult& result)
{
    using Result = GroundedStartResult;
    if (const auto* started = std::get_if<Result::Started>(&result.value)) {
        // Recorded for a newly started draft; previousConnection can later find the step's folder
        // through it. An existing draft returns below without recording anything.
        store_.recordStep(stepKey, connectionID);
        return {CodebaseDraftStart::Started{started->assetID}};
    }
    if (const auto* existing = std::get_if<Result::ExistingDraft>(&result.value))
        return {CodebaseDraftStart::ExistingDraft{existing->assetID}};
    // The three results left differ in where their text comes from. std::get throws on any other
    // alternative, so a new one in GroundedStartResult needs its own branch before the else.
    QString message;
    if (const auto* refused = std::get_if<Result::Refused>(&result.value))
        message = refused->message;
    else if (const auto* unavailable = std::get_if<Result::Unavailable>(&result.value))
        message = unavailable->error.userMessage();
    else
        message = std::get<Result::Failed>(result.value).message;
    setLastProblem(stepKey, message);
    return {CodebaseDraftStart::Blocked{message}};
}

std::optional<CodebaseStepProgress> CodebaseDesignController::progress(const QString& stepKey) const
{
    const std::optional<GroundedRunState> run = grounded_ ? grounded_->run(stepKey) : std::nullopt;
    if (!run)
        return std::nullopt;
    // kinds_ is filled by startDraft and lives in memory, so a run whose step has no entry is
    // worded as a "design".
    const auto kind = kinds_.find(stepKey);
    return CodebaseStepProgress::of(*run, kind == kinds_.end() ? QStringLiteral("design") : kind->second);
}

// Codex is checked first unless it is ready, so a document opened early still finds it; a document
// of no known repository goes on under an empty one.
void CodebaseDesignController::refreshCodingAgent(const QString& assetID, const std::optional<QString>& repository)
{
    detach(this, [this, assetID, repository = repository.value_or(QString())](Bound bound) {
        return bound(openCodingAgent(assetID, repository));
    }, QStringLiteral("CodebaseDesignController"));
}

QCoro::Task<void> CodebaseDesignController::openCodingAgent(QString assetID, QString repository)
{
    const Bound bound(this);
    if (!locator_->setup().ready())
        co_await bound(locator_->refresh(service_));
    co_await bound(codingAgents_->refresh(std::move(assetID), std::move(repository)));
}

void CodebaseDesignController::closeCodingAgent(const QString& assetID)
{
    ChatCodingAgentSessions* sessions = codingAgents_.get();
    detach(sessions, [sessions, assetID](Bound bound) { return bound(sessions->close(assetID)); },
           QStringLiteral("CodebaseDesignController"));
}

// Codex is checked first unless it is ready, as for documents.
void CodebaseDesignController::refreshAsk(const QString& conversationID)
{
    detach(this, [this, conversationID](Bound bound) { return bound(openAsk(conversationID)); },
           QStringLiteral("CodebaseDesignController"));
}

QCoro::Task<void> CodebaseDesignController::openAsk(QString conversationID)
{
    const Bound bound(this);
    // Once Codex is ready, opening another chat goes straight to refresh without a new search.
    if (!locator_->setup().ready())
        co_await bound(locator_->refresh(service_));
    co_await bound(asks_->refresh(std::move(conversationID)));
}

void CodebaseDesignController::leaveAsk(const QString& conversationID)
{
    ChatAskSessions* asks = asks_.get();
    detach(asks, [asks, conversationID](Bound bound) { return bound(asks->close(conversationID)); },
           QStringLiteral("CodebaseDesignController"));
}

std::optional<CodingAgentSessionReport> CodebaseDesignController::askContext(const QString& conversationID) const
{
    return asks_->pendingReport(conversationID);
}

QCoro::Task<void> CodebaseDesignController::completeAsk(CodingAgentSessionReply reply, QString conversationID)
{
    co_await Bound(this)(asks_->confirm(std::move(conversationID), std::move(reply)));
}

std::optional<LocalCodingStatus> CodebaseDesignController::localCodingStatus(const QString& conversationID) const
{
    return asks_->status(conversationID);
}

void CodebaseDesignController::whenStepsChange(QObject* context, std::function<void()> changed)
{
    connect(this, &CodebaseDesignController::stepsChanged, context, std::move(changed));
}

void CodebaseDesignController::whenCodingStatusChanges(QObject* context, std::function<void()> changed)
{
    // The chat's status depends on more than the ask sessions, so four signals lead to the same
    // callback, and one event may call it more than once. The first three connects copy changed
    // and the last moves it; a connect added below that could find it empty.
    connect(asks_.get(), &ChatAskSessions::changed, context, changed);
    connect(&store_, &CodebaseConnectionStore::connectionsChanged, context, changed);
    connect(&store_, &CodebaseConnectionStore::statusesChanged, context, changed);
    connect(locator_.get(), &CodexLocator::setupChanged, context, std::move(changed));
}

std::vector<CodebaseChoice> CodebaseDesignController::codebaseChoices() const
{
    std::vector<CodebaseChoice> choices;
    for (const CodebaseConnection& ready : asks_->readyConnections())
        choices.push_back({ready.id, ready.displayName, ready.repositoryIdentity});
    return choices;
}

QCoro::Task<void> CodebaseDesignController::chooseCodebase(QUuid connectionID, QString conversationID)
{
    co_await Bound(this)(asks_->choose(connectionID, std::move(conversationID)));
}

// Checking once more starts the chat's session afresh, after Codex and every folder were looked at.
QCoro::Task<void> CodebaseDesignController::retryAsk(std::optional<QString> conversationID)
{
    const Bound bound(this);
    co_await bound(refreshChecks());
    if (!conversationID)
        co_return;
    // detach is given no conversation, so it concerns the ask sessions as a whole and not just
    // this chat. It has to finish before refresh, or the chat could meet its former session again.
    co_await bound(asks_->detach(true));
    // refreshChecks looks for Codex when it isn't ready; here it is looked for regardless, so the
    // new session doesn't rest on an older ready answer.
    co_await bound(locator_->refresh(service_));
    co_await bound(asks_->refresh(*conversationID));
}

QWidget* CodebaseDesignController::packetDocument(const QString& assetID, const QString& revision, QWidget* classic)
{
    // Without a factory the caller gets back the very widget it passed in, so the document can
    // still be shown.
    return viewFactory().packetDocument ? viewFactory().packetDocument(*this, assetID, revision, classic) : classic;
}

} // namespace keldra
