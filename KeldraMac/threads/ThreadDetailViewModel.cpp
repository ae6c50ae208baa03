/*
 * Loads one Thread's detail and turns the reply into the state its screen shows. load() fetches
 * the reply, apply() spreads it over the fields, and buildTimeline() has a pool thread work out
 * the timeline and status presentation, which applyBuild() then publishes. A generation counter,
 * raised by each load and by cancelLoading(), and a stop source per build tell a step that resumes
 * after a wait whether its result is still wanted. The worker gets only a copy of the reply.
 */
#include "threads/ThreadDetailViewModel.h"

#include "api/APIError.h"
#include "core/AssignChanged.h"
#include "core/Detached.h"
#include "core/Error.h"

#include <QCoroFuture>
#include <QThreadPool>
#include <QtConcurrent/QtConcurrentRun>

#include <algorithm>

namespace keldra {

namespace {

bool isAlternative(const APIRecommendedAction& action)
{
    return action.role == QStringLiteral("alternative");
}

struct BuildResult {
    ThreadTimelineBuilder::Timeline timeline;
    std::optional<ThreadStatusPresenter::Presentation> presentation;
};

// Works on its own copies: runs on a worker while the model may change or go.
BuildResult buildOffMainThread(const ThreadDetailResponse& reply)
{
    const std::vector<APIThreadWork::Snapshot> snapshots = reply.work ? reply.work->snapshots
                                                                      : std::vector<APIThreadWork::Snapshot>{};
    BuildResult result;
    result.timeline = ThreadTimelineBuilder::build(reply.nodes, reply.timeline, reply.workUpdates, snapshots,
                                                   reply.userUpdates);
    // Comes after the timeline, because the presentation is made from the entries just built.
    if (reply.currentStatus)
        result.presentation = ThreadStatusPresenter::present(*reply.currentStatus, result.timeline.entries);
    return result;
}

QCoro::Task<BuildResult> buildInPool(const ThreadDetailResponse& reply)
{
    // Named, not a temporary of the co_await expression: g++ 12 destroys such temporaries twice.
    QFuture<BuildResult> building = QtConcurrent::run(QThreadPool::globalInstance(),
                                                      [reply] { return buildOffMainThread(reply); });
    co_return co_await building;
}

QString failureText(const std::exception_ptr& failure)
{
    try {
        std::rethrow_exception(failure);
    } catch (const APIError& error) {
        return error.userSentence();
    } catch (...) {
        return describe(failure);
    }
}

} // namespace

std::vector<APIThreadIncomingMessage> ThreadDetailViewModel::oldestFirst(std::vector<APIThreadIncomingMessage> messages)
{
    // Undated messages go first and keep their given order, as the sort is stable: times 5, none,
    // 3 become none, 3, 5. Two undated messages compare as equal, which std::stable_sort needs.
    std::stable_sort(messages.begin(), messages.end(), [](const auto& a, const auto& b) {
        return a.sentAt.has_value() && b.sentAt.has_value() ? *a.sentAt < *b.sentAt
                                                              : !a.sentAt.has_value() && b.sentAt.has_value();
    });
    return messages;
}

ThreadDetailViewModel::ThreadDetailViewModel(QString threadId, Shell shell,
                                             std::shared_ptr<ThreadDetailFetching> apiClient, QObject* parent)
    : QObject(parent), threadId_(std::move(threadId)), shell_(std::move(shell)), apiClient_(std::move(apiClient))
{
}

void ThreadDetailViewModel::setShell(Shell shell)
{
    assignChanged(*this, shell_, std::move(shell), &ThreadDetailViewModel::shellChanged);
}

ThreadDetailViewModel::~ThreadDetailViewModel()
{
    cancelTimelineBuild();
}

ThreadDetailViewModel::Placement ThreadDetailViewModel::placement() const
{
    // Archived wins over the section: an archived Thread in the action section is placed as
    // archived.
    if (isArchived_)
        return Placement::archived;
    switch (listSection_) {
    case ThreadListSection::action:
        return Placement::action;
    case ThreadListSection::resolved:
        return Placement::resolved;
    case ThreadListSection::other:
        break;
    }
    return Placement::other;
}

std::optional<QString> ThreadDetailViewModel::statusNote() const
{
    if (userStatus_ != ThreadUserStatus::reported || listSection_ == ThreadListSection::action || isArchived_)
        return std::nullopt;
    return userStatusNote_.value_or(reportedText);
}

std::vector<APIRecommendedAction> ThreadDetailViewModel::suggestedActions() const
{
    std::vector<APIRecommendedAction> suggested;
    std::copy_if(recommendedActions_.begin(), recommendedActions_.end(), std::back_inserter(suggested),
                 [](const auto& action) { return !isAlternative(action); });
    return suggested;
}

std::vector<APIRecommendedAction> ThreadDetailViewModel::alternativeActions() const
{
    std::vector<APIRecommendedAction> alternatives;
    std::copy_if(recommendedActions_.begin(), recommendedActions_.end(), std::back_inserter(alternatives),
                 isAlternative);
    return alternatives;
}

// ThreadDetailScreenController compares the size of this list with the local row's count to decide
// on a quiet reload.
std::vector<APIThreadIncomingMessage> ThreadDetailViewModel::newIncomingMessages() const
{
    std::vector<APIThreadIncomingMessage> fresh;
    std::copy_if(incomingMessages_.begin(), incomingMessages_.end(), std::back_inserter(fresh),
                 [](const auto& message) { return message.state == APIThreadIncomingMessage::State::new_; });
    return fresh;
}

bool ThreadDetailViewModel::isStatusOutOfDate() const
{
    return statusPresentation_.has_value() && !incomingMessages_.empty();
}

QCoro::Task<void> ThreadDetailViewModel::load(bool visibly)
{
    cancelTimelineBuild();
    // If an earlier load holds 4, this one takes 5, and the earlier reply is dropped when it finds
    // 5 in place of its 4.
    const int generation = ++loadGeneration_;
    setIsMissing(false);
    // A quiet load leaves the shown timeline in place and hides its failure. Without a reply there
    // is nothing to keep, so even load(false) shows its progress.
    const bool showsFailure = visibly || !lastResponse_;
    if (showsFailure)
        setEvidenceState({EvidenceState::Loading{}});

    // A tab may drop the model while a step is awaited; its load then ends there.
    const Bound bound(this);
    const std::shared_ptr<ThreadDetailFetching> fetcher = apiClient_;
    QString id = threadId_;
    std::optional<ThreadDetailResponse> reply;
    std::exception_ptr failure;
    auto fetching = fetcher->threadDetail(std::move(id), this);
    co_await bound(keepingFailure(std::move(fetching), reply, failure));
    if (failure) {
        applyFailure(failure, generation, showsFailure);
        co_return;
    }
    // Tested before apply(), so an overtaken reply cannot replace newer content; applyFailure()
    // makes the same test for failures. With no failure, `reply` holds a value.
    if (loadGeneration_ != generation)
        co_return;
    // The same reply as the one the shown timeline was built from: nothing to build or redraw.
    const bool changed = apply(std::move(*reply));
    // An unchanged reply still needs a build after a visible load, which replaced the timeline
    // with Loading, or when the build for that reply was cancelled. Returning then would leave the
    // loading state or an older timeline on show.
    if (!changed && evidenceState_.loaded() && timelineShowsLastResponse_)
        co_return;
    QCoro::Task<void> building = buildTimeline(*lastResponse_, generation);
    co_await bound(std::move(building));
}

// Does not abort the request: raising the generation makes its reply or failure count for nothing
// when it comes.
void ThreadDetailViewModel::cancelLoading()
{
    ++loadGeneration_;
    cancelTimelineBuild();
}

// A pool job already running still goes to its end. buildTimeline() reads the stop request
// afterwards and throws the result away.
void ThreadDetailViewModel::cancelTimelineBuild()
{
    if (timelineBuild_)
        timelineBuild_->request_stop();
    timelineBuild_.reset();
}

void ThreadDetailViewModel::setEvidenceState(EvidenceState state)
{
    evidenceState_ = std::move(state);
    emit evidenceStateChanged();
}

void ThreadDetailViewModel::setStatusPresentation(std::optional<ThreadStatusPresenter::Presentation> presentation)
{
    assignChanged(*this, statusPresentation_, std::move(presentation),
                  &ThreadDetailViewModel::statusPresentationChanged);
}

void ThreadDetailViewModel::setIsMissing(bool missing)
{
    assignChanged(*this, isMissing_, missing, &ThreadDetailViewModel::isMissingChanged);
}

bool ThreadDetailViewModel::apply(ThreadDetailResponse reply)
{
    // Cleared at once when the reply has no status; otherwise the old presentation stays until
    // applyBuild() brings the new one.
    if (!reply.currentStatus)
        setStatusPresentation(std::nullopt);
    const bool changed = lastResponse_ != reply;
    if (changed) {
        lastResponse_ = std::move(reply);
        // Stays false until applyBuild(), so a load whose build was cancelled does not pass for
        // finished at the next equal reply.
        timelineShowsLastResponse_ = false;
        emit lastResponseChanged();
    }
    // A changed reply has been moved from by now, so the rest reads lastResponse_. It runs for an
    // unchanged reply too, which clears old errors and brings the fields back to the reply's
    // values.
    const ThreadDetailResponse& applied = *lastResponse_;

    // An empty subject or a missing summary or creation time keeps what the shell had, for
    // instance from the local row; the star follows the reply regardless.
    Shell shell{applied.subject.isEmpty() ? shell_.title : applied.subject, applied.summary.value_or(shell_.summary),
                applied.isFavorite, applied.createdAt ? applied.createdAt : shell_.createdAt};
    assignChanged(*this, shell_, std::move(shell), &ThreadDetailViewModel::shellChanged);
    assignChanged(*this, recommendedActions_, applied.recommendedActions,
                  &ThreadDetailViewModel::recommendedActionsChanged);
    setRecommendedError(std::nullopt);
    setPlacement(applied.listSection, applied.archived);
    setUserStatus(applied.userStatus, applied.userStatusNote);
    setMoveError(std::nullopt);
    setIncomingMessages(oldestFirst(applied.incomingMessages));
    setIncomingError(std::nullopt);
    return changed;
}

void ThreadDetailViewModel::setPlacement(ThreadListSection section, bool archived)
{
    // Compared by the derived placement: while archived, a move from the action section to another
    // changes the fields but signals nothing.
    const Placement before = placement();
    listSection_ = section;
    isArchived_ = archived;
    if (placement() != before)
        emit placementChanged();
}

void ThreadDetailViewModel::setUserStatus(ThreadUserStatus status, std::optional<QString> note)
{
    if (userStatus_ == status && userStatusNote_ == note)
        return;
    userStatus_ = status;
    userStatusNote_ = std::move(note);
    emit userStatusChanged();
}

void ThreadDetailViewModel::setIncomingMessages(std::vector<APIThreadIncomingMessage> messages)
{
    assignChanged(*this, incomingMessages_, std::move(messages), &ThreadDetailViewModel::incomingMessagesChanged);
}

void ThreadDetailViewModel::setStatusError(std::optional<QString> text)
{
    assignChanged(*this, statusError_, std::move(text), &ThreadDetailViewModel::statusErrorChanged);
}

void ThreadDetailViewModel::setIsRefreshingStatus(bool refreshing)
{
    assignChanged(*this, isRefreshingStatus_, refreshing, &ThreadDetailViewModel::isRefreshingStatusChanged);
}

void ThreadDetailViewModel::setRecommendedError(std::optional<QString> text)
{
    assignChanged(*this, recommendedError_, std::move(text), &ThreadDetailViewModel::recommendedErrorChanged);
}

void ThreadDetailViewModel::setMoveError(std::optional<QString> text)
{
    assignChanged(*this, moveError_, std::move(text), &ThreadDetailViewModel::moveErrorChanged);
}

void ThreadDetailViewModel::setIncomingError(std::optional<QString> text)
{
    assignChanged(*this, incomingError_, std::move(text), &ThreadDetailViewModel::incomingErrorChanged);
}

void ThreadDetailViewModel::applyFailure(const std::exception_ptr& failure, int generation, bool showsFailure)
{
    if (isCancellation(failure) || loadGeneration_ != generation)
        return;
    if (isServerStatus(failure, 404)) {
        // A 404 counts even in a quiet load. The flag goes up before the signals below, so their
        // listeners already see the Thread as missing, and dropping the reply lets the screen's
        // body state turn to failed.
        setIsMissing(true);
        lastResponse_.reset();
        emit lastResponseChanged();
        setEvidenceState({EvidenceState::Failed{missingText}});
        return;
    }
    if (showsFailure)
        setEvidenceState({EvidenceState::Failed{failureText(failure)}});
}

void ThreadDetailViewModel::applyBuild(ThreadTimelineBuilder::Timeline timeline,
                                       std::optional<ThreadStatusPresenter::Presentation> presentation)
{
    setEvidenceState({std::move(timeline)});
    timelineShowsLastResponse_ = true;
    setStatusPresentation(std::move(presentation));
}

QCoro::Task<void> ThreadDetailViewModel::buildTimeline(const ThreadDetailResponse& reply, int generation)
{
    auto stop = std::make_shared<std::stop_source>();
    // The local copy is what this build checks later: by then the member may be empty or belong to
    // a newer build.
    timelineBuild_ = stop;
    const Bound bound(this);
    BuildResult built = co_await bound(buildInPool(reply));
    // The build cancelled or a newer load started: the result is stale.
    if (stop->stop_requested() || loadGeneration_ != generation)
        co_return;
    // Still this build's own source: load() requests a stop on the old one before a newer build
    // can take its place.
    timelineBuild_.reset();
    applyBuild(std::move(built.timeline), std::move(built.presentation));
}

} // namespace keldra
