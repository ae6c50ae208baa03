/*
 * Drives the form that starts a thread from the loaded email or adds the email to an existing
 * thread. beginThreadAction resets the form, submit checks it and picks an operation id, and send
 * makes the request and records it as saved or failed. After a save, a detached poll follows the
 * operation through applyStatus until it is done, has failed, is superseded or runs out of
 * attempts. The state, the form's fields and the analysis failure share one change signal, and
 * pollToken_ decides which poll is current.
 */
#include "email/EmailDetailViewModel.h"

#include "api/catalog/EmailServing.h"
#include "core/AwaitInto.h"
#include "core/Detached.h"
#include "core/StoreIfChanged.h"
#include "search/LocalSearch.h"
#include "storage/AppDatabase.h"
#include "storage/DatabasePool.h"

#include <QUuid>

#include <QCoroTimer>

#include <SQLiteCpp/SQLiteCpp.h>

namespace keldra {

namespace {

// Failed status requests count too, so a poll waits at most twenty intervals before it gives up.
constexpr int statusAttempts = 20;

QCoro::Task<void> sleepForPoll(std::chrono::milliseconds duration)
{
    co_await QCoro::sleepFor(duration);
}

} // namespace

EmailThreadActionState EmailThreadActionState::saved(EmailInterestResult result, EmailOperationProgress progress)
{
    return {State::saved, std::move(result), progress, std::nullopt};
}

EmailThreadActionState EmailThreadActionState::failed(EmailFailure failure)
{
    return {State::failed, std::nullopt, EmailOperationProgress::pending, std::move(failure)};
}

// Both values are replaced on each call, so a caller that wants to keep the analysis failure
// passes the current one back in. One signal covers both changes.
void EmailDetailViewModel::setActionState(EmailThreadActionState state, std::optional<EmailOperationFailure> analysisFailure)
{
    bool changed = storeIfChanged(actionState_, std::move(state));
    changed = storeIfChanged(analysisFailure_, std::move(analysisFailure)) || changed;
    if (changed)
        Q_EMIT threadActionChanged();
}

void EmailDetailViewModel::setTitle(QString title)
{
    if (storeIfChanged(title_, std::move(title)))
        Q_EMIT threadActionChanged();
}

void EmailDetailViewModel::setIntent(QString intent)
{
    if (storeIfChanged(intent_, std::move(intent)))
        Q_EMIT threadActionChanged();
}

void EmailDetailViewModel::setSelectedThread(std::optional<EmailThreadChoice> choice)
{
    if (storeIfChanged(selectedThread_, std::move(choice)))
        Q_EMIT threadActionChanged();
}

void EmailDetailViewModel::beginThreadAction(EmailThreadActionKind kind)
{
    threadAction_ = kind;
    // Leaving the saved state also ends a poll from an earlier save: applyStatus no longer finds
    // its result and returns false.
    actionState_ = {};
    selectedThread_.reset();
    intent_.clear();
    const EmailDetail* detail = load_.loadedDetail();
    title_ = kind == EmailThreadActionKind::start && detail ? detail->subject : QString();
    // Without a remembered attempt, the next submit gets a new operation id even if the same words
    // are typed again.
    attempt_.reset();
    Q_EMIT threadActionChanged();
}

void EmailDetailViewModel::closeThreadAction()
{
    // A poll still asleep or waiting for a reply sees the changed token at its next check and
    // stops.
    ++pollToken_;
    threadAction_.reset();
    analysisFailure_.reset();
    actionState_ = {};
    Q_EMIT threadActionChanged();
}

bool EmailDetailViewModel::canSubmit() const
{
    if (!load_.loadedDetail() || !threadAction_ || intent_.trimmed().isEmpty())
        return false;
    // Adding needs a chosen thread and ignores the title; starting needs a title that is more than
    // blanks.
    return *threadAction_ == EmailThreadActionKind::add ? selectedThread_.has_value() : !title_.trimmed().isEmpty();
}

// Resending unchanged input repeats the id of the previous try, while a change in any part of the
// key makes a new one. Only the latest key is remembered, so going back to earlier input also gets
// a new id.
QString EmailDetailViewModel::operationId(const QString& key)
{
    if (attempt_ && attempt_->first == key)
        return attempt_->second;
    const QString id = QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper();
    attempt_ = std::make_pair(key, id);
    return id;
}

QCoro::Task<void> EmailDetailViewModel::submit()
{
    const EmailDetail* detail = load_.loadedDetail();
    const auto state = actionState_.state;
    // A failed state passes this test, which is what allows a retry; submitting and saved do not,
    // so one form is not sent twice.
    if (!service_ || !detail || !threadAction_ || !canSubmit() || state == EmailThreadActionState::State::submitting
        || state == EmailThreadActionState::State::saved)
        co_return;
    const QString intent = intent_.trimmed();
    const QString title = title_.trimmed();
    // The separator keeps neighbouring fields apart: title "ab" with intent "c" and title "a" with
    // intent "bc" would otherwise give the same key.
    const QString key = QStringList{*threadAction_ == EmailThreadActionKind::start ? QStringLiteral("start") : QStringLiteral("add"),
                                    ref_.accountId, ref_.messageId, detail->bodyRevision,
                                    selectedThread_ ? selectedThread_->id : QString(), title, intent}
                            .join(QChar(0x1F));
    // send takes the detail by reference and suspends, so it gets a copy held by this coroutine
    // rather than a pointer into load_, whose content may change during the wait.
    const EmailDetail sent = *detail;
    auto sending = send(sent, operationId(key), intent, title);
    co_await std::move(sending);
}

QCoro::Task<void> EmailDetailViewModel::send(const EmailDetail& detail, QString operationId, QString intent, QString title)
{
    const auto service = service_;
    // Read before the first suspension, because closeThreadAction may empty threadAction_ while
    // the request is under way. submit has checked that it is set.
    const bool isStart = *threadAction_ == EmailThreadActionKind::start;
    setActionState({EmailThreadActionState::State::submitting, std::nullopt, EmailOperationProgress::pending, std::nullopt},
                   analysisFailure_);
    const Bound bound(this);
    std::optional<EmailInterestResult> reply;
    std::exception_ptr failure;
    if (isStart) {
        EmailStartThreadRequest request{operationId, detail.bodyRevision, EmailSelection{}, intent, title};
        auto starting = keepingFailure(
            awaitInto(service->startThreadFromEmail(ref_.accountId, ref_.messageId, std::move(request)), reply), failure);
        co_await bound(std::move(starting));
    } else {
        EmailAddToThreadRequest request{operationId, detail.bodyRevision, EmailSelection{}, intent,
                                        selectedThread_ ? selectedThread_->id : QString()};
        auto adding = keepingFailure(
            awaitInto(service->addEmailToThread(ref_.accountId, ref_.messageId, std::move(request)), reply), failure);
        co_await bound(std::move(adding));
    }
    if (reply) {
        const QString threadId = reply->threadId;
        // A new save clears the analysis failure of an earlier one; the submitting and failed
        // states keep it.
        setActionState(EmailThreadActionState::saved(*reply, EmailOperationProgress::pending), std::nullopt);
        startPolling(operationId, threadId, isStart);
        co_return;
    }
    const EmailFailure refused = EmailFailure::from(failure);
    setActionState(EmailThreadActionState::failed(refused), analysisFailure_);
    // The body revision is part of the attempt's key, so a retry after a different revision has
    // loaded goes out under a new operation id.
    if (refused.kind() == EmailFailure::Kind::bodyChanged) {
        auto reading = reload();
        co_await bound(std::move(reading));
    }
}

void EmailDetailViewModel::startPolling(QString operationId, QString threadId, bool isStart)
{
    // Only the newest poll holds the current token, so starting one retires the one before.
    const int token = ++pollToken_;
    detach(this, [this, token, operationId, threadId, isStart](Bound bound) -> QCoro::Task<void> {
        auto polling = poll(token, operationId, threadId, isStart);
        co_await bound(std::move(polling));
    }, QStringLiteral("[EmailDetail] save status"));
}

QCoro::Task<void> EmailDetailViewModel::poll(int token, QString operationId, QString threadId, bool isStart)
{
    const Bound bound(this);
    const Sleep sleep = sleep_ ? sleep_ : Sleep(sleepForPoll);
    for (int attempt = 0; attempt < statusAttempts; ++attempt) {
        // The sleep comes first, so the first status request goes out one interval after the save.
        auto sleeping = sleep(pollInterval_);
        co_await bound(std::move(sleeping));
        const auto service = service_;
        if (token != pollToken_ || !service)
            co_return;
        std::optional<EmailOperationStatus> status;
        std::exception_ptr failure;
        auto asking = keepingFailure(awaitInto(service->emailInterestOperation(operationId), status), failure);
        co_await bound(std::move(asking));
        // A failed request is not final: it uses up this attempt and the loop sleeps and asks
        // again.
        if (failure)
            continue;
        // The token is tested again because the form may have been closed while the request was
        // out.
        if (token != pollToken_ || !applyStatus(*status, operationId, threadId, isStart))
            co_return;
    }
}

// Returns whether to go on polling: false once the operation is done or failed, or when the form
// no longer shows this operation's saved result.
bool EmailDetailViewModel::applyStatus(const EmailOperationStatus& status, const QString& operationId,
                                       const QString& threadId, bool isStart)
{
    if (actionState_.state != EmailThreadActionState::State::saved || !actionState_.result
        || actionState_.result->operationId != operationId)
        return false;
    const bool failed = status.progress == EmailOperationProgress::failed;
    // The state stays saved even when the progress is failed: the save itself went through, and
    // the reason for the later failure is kept apart in analysisFailure_.
    setActionState(EmailThreadActionState::saved(*actionState_.result, status.progress),
                   failed ? status.failure : std::nullopt);
    if (status.progress == EmailOperationProgress::done) {
        // Only a started thread is announced; adding to an existing one just ends the poll.
        if (isStart && onThreadReady_)
            onThreadReady_(threadId);
        return false;
    }
    return !failed;
}

std::vector<EmailThreadChoice> EmailDetailViewModel::threadChoices(const std::shared_ptr<AppDatabase>& database,
                                                                   const QString& query)
{
    if (!database)
        return {};
    try {
        const std::vector<SearchResult> found = database->dbQueue()->read([&](SQLite::Database& db) {
            // A query of blanks counts as none and lists recent threads instead of searching.
            return query.trimmed().isEmpty() ? local_search::recentResults(SearchScope::threads, db)
                                             : local_search::results(query, SearchScope::threads, db);
        });
        std::vector<EmailThreadChoice> choices;
        for (const SearchResult& result : found)
            choices.push_back({result.id, result.title});
        return choices;
    } catch (...) {
        // An exception from the read gives an empty list, just as a null database does.
        return {};
    }
}

} // namespace keldra
